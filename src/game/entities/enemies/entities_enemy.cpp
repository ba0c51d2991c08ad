// The enemy base: the look over the team, facing, stopping,
// the walkers' states, the answers to shots, the reading of the kinds' own
// keys; and the loader of the map's Enemy blocks.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "game/entities/enemies/enemy.h"
#include "game/entities/projectiles/shots.h"
#include "game/entity/creaturedef.h"
#include "game/entity/entity.h"
#include "game/entity/entitydef.h"
#include "game/entity/waypoint.h"
#include "game/world/world.h"
#include "gfx/2d/texture.h"
#include "gfx/scene/instance.h"
#include "gfx/scene/model.h"
#include "platform/core/datafiles.h"
#include "platform/core/errorlog.h"
#include "platform/core/ini.h"
#include "platform/core/timer.h"
#include "sys/files/files.h"

Enemy::Enemy(int kind) : Creature(ENTITY_ENEMY, kind) {}

Enemy::~Enemy() {}

void Enemy::OnCollide(Entity* other, HitRecord* hit)
{
    OnMessage(MSG_COLLIDE, (intptr_t)other, (intptr_t)hit);
    if (!other || (other->flags & EF_DEAD)) return;
    if (other->type == ENTITY_OBJECT && other->subtype == MAPOBJECT_PLATFORM)
        other->AddRider(GetHandle());
}

void Enemy::OnHitMap(QBSP* level, HitRecord* hit)
{
    OnMessage(MSG_HITMAP, (intptr_t)level, (intptr_t)hit);
}

const char* Enemy::GetSubTypeName()
{
    const char* name = EnemyTypeName(subtype);
    return name ? name : Entity::GetSubTypeName();
}

int Enemy::GetDeathAnim()
{
    return EnemyTypeDeathAnim(subtype);
}

int Enemy::GetHurtAnim()
{
    return EnemyTypeHurtAnim(subtype);
}

void Enemy::WalkerOnMoveState(int moveState)
{
    int s = GetState();
    if (s == WALKER_STATE_IDLE || s == WALKER_STATE_WALK)
        SetState(moveState == MOVESTATE_LANDED ? WALKER_STATE_IDLE : WALKER_STATE_WALK);
    else if (s == WALKER_STATE_HURT && IsStateEnd())
        SetState(WALKER_STATE_IDLE);
}

Creature* Enemy::ScanPlayList(int rule, float rangeSq, bool skipHidden, float* distSq)
{
    if (!CurrentWorld) return nullptr;
    Creature* found = nullptr;
    float best = rangeSq;
    for (int i = 0; i < 4; ++i)
    {
        Creature* c = IDPoolGet<Creature>(CurrentWorld->GetPlayListSlot(i));
        if (!c || c == this) continue;
        if (skipHidden && (c->flags & EF_HIDDEN)) continue;
        vec3 d = {c->position.x - position.x, c->position.y - position.y,
                  c->position.z - position.z};
        float dd = d.x * d.x + d.y * d.y + d.z * d.z;
        if (rule == ENEMY_SCAN_FIRST)
        {
            if (dd > rangeSq) continue;
            if (distSq) *distSq = dd;
            return c;
        }
        // The height test adds the two boxes' bounds as they are, lower to lower and upper to
        // upper: a creature well above the enemy's head is out of its reach.
        float h = c->position.y - position.y;
        if (h < box.min[1] + c->box.min[1] || h > box.max[1] + c->box.max[1]) continue;
        if (dd > best) continue;
        best = dd;
        found = c;
    }
    if (found && distSq) *distSq = best;
    return found;
}

vec3 Enemy::FaceToward(const Entity* target)
{
    vec3 d = {target->position.x - position.x, target->position.y - position.y,
              target->position.z - position.z};
    float len = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
    // A creature at the enemy's very centre gives no way to face (and no number to divide by):
    // the facing stays. One straight above gives a facing of no length, and no walk.
    if (!(len > 0)) return direction;
    vec3 f = {d.x / len, 0, d.z / len};
    SetDirection(f);
    return f;
}

void Enemy::Stop()
{
    vec3 v = GetVelocity();
    v.x = 0;
    v.z = 0;
    SetVelocity(v);
}

bool Enemy::IsStateEnd() const
{
    ModelInstance* inst = GetModel();
    return inst && InstanceIsStateEnd(inst);
}

void Enemy::AnswerShot(intptr_t event, intptr_t answer) const
{
    int sound = EnemyTypeShotAnswer(subtype, (int)event);
    if (answer && sound >= 0) *(int*)answer = sound;
}

EnemyShotKeys::~EnemyShotKeys()
{
    if (model) ModelRelease(&model);
    if (trail) TextureRelease(&trail);
}

void EnemyShotKeys::Read(IniFile* ini)
{
    if (model) ModelRelease(&model);
    model = CreatureDefModel(ini, "special", "attackModel");
    if (trail) TextureRelease(&trail);
    trail = CreatureDefTexture(ini, "special", "attackTrail");
    CreatureDefColour(ini, "special", "attackClr", colour);
    speed = IniGetFloat(ini, "special", "attackSpd");
}

bool EnemyShotKeys::Fire(const ObjectID& owner, const vec3& from) const
{
    if (!model) return false;
    // Straight along the owner's facing, no bounce, silent in flight.
    new ModelShot(owner, from, speed, model, trail, colour[0], colour[1], colour[2], false, 1, -1);
    return true;
}

void WorldEntityReadEnemy(World* world, const EntityDef* def, EnemySettings* out)
{
    *out = EnemySettings();
    // The ID first: a block that names no kind still tells what it would have been.
    EntityKeyText(def, "ID", &out->name);
    const char* type = EntityKeyGet(def, "Type");
    if (!type) return;
    out->typeName = type;
    out->type = EnemyTypeByName(type);
    if (out->type < 0) return;
    EntityKeyPosition(def, &out->position);
    EntityKeyFacing(def, &out->direction);
    out->path = EntityKeyWaypointPath(world, def, "waypointID");
    if (!IDPoolGet<WaypointPath>(out->path))
    {
        out->path = NULL_OBJECTID;
        return;
    }
    const char* mode = EntityKeyGet(def, "WPMode");
    if (mode) out->pathMode = WaypointModeByName(mode);
}

// Names, loads, places and starts the enemy on its path; null, the enemy deleted, when it did
// not load.
static Enemy* _SetUp(Enemy* e, const EnemySettings& s)
{
    if (!s.name.empty())
        e->name = s.name;
    else
    {
        char name[64];
        ObjectID id = e->GetHandle();
        snprintf(name, sizeof name, "enemy_%d_%d", (int)id.index, (int)(uint32_t)id.serial);
        e->name = name;
    }
    // An enemy that cannot be seen must not lurk in the level (and hold a destroy goal): one
    // whose definition file or model did not load goes again.
    if (!e->Load(s.typeName.c_str()))
    {
        delete e;
        return nullptr;
    }
    if (!e->GetModel())
    {
        ErrorLogAdd("WorldEntityLoadEnemy No Model", s.typeName.c_str());
        delete e;
        return nullptr;
    }
    e->SetPosition(s.position);
    e->home = s.position;
    e->SetDirection(s.direction);
    if (!ObjectIDEqual(s.path, NULL_OBJECTID))
    {
        e->path.Follow(s.path);
        if (e->path.follower) e->path.follower->mode = s.pathMode;
    }
    return e;
}

Enemy* WorldEntityMakeEnemy(const EnemySettings& s, const EntityDef* def)
{
    Enemy* e = EnemyTypeMake(s.type, def);
    return e ? _SetUp(e, s) : nullptr;
}

int WorldEntityLoadEnemy(World* world, QBSP*, const EntityDef* def)
{
    EnemySettings settings;
    WorldEntityReadEnemy(world, def, &settings);
    // No kind of that name (misspelt, empty or gone): nothing is made, and what watches its ID
    // must know it was never there.
    if (settings.type < 0)
    {
        const char* type = EntityKeyGet(def, "Type");
        std::string said = type ? "\"" + settings.typeName + "\"" : std::string("no Type");
        ErrorLogAdd("WorldEntityLoadEnemy Unknown Type",
                    (said + (settings.name.empty() ? "" : " (ID " + settings.name + ")")).c_str());
        if (world && !settings.name.empty()) world->unmade.push_back(settings.name);
        return 1;
    }
    Enemy* e = EnemyTypeMake(settings.type, def);
    // A kind whose class is still to come is reported.
    if (!e) return 0;
    // One that could not be set up (its definition file or its model, said already) is not in
    // the level: what watches it must not find it beaten.
    if (!_SetUp(e, settings) && world && !settings.name.empty())
        world->unmade.push_back(settings.name);
    return 1;
}
