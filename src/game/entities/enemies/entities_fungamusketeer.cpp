// The FungaMusketeer: aiming, firing with a flash, and its guard against
// whatever is thrown at it.
#include "game/entities/enemies/entities_fungus_local.h"
#include "game/entities/enemies/fungamusketeer.h"
#include "game/entities/projectiles/shots.h"
#include "game/entity/creaturedef.h"
#include "game/entity/projectile.h"
#include "game/entity/sounds.h"
#include "gfx/2d/texture.h"
#include "gfx/scene/instance.h"
#include "gfx/scene/model.h"
#include "platform/core/ini.h"

// Runs a walker that stops to shoot and shields itself from projectiles. Each update, Fight looks
// for the nearest visible creature in range, then leads through aim, fire and back to idle as each
// animation ends. Collisions take another path: Collide raises the guard from whatever state it
// finds, and Fight lowers it later. Both paths share guardTimer and the creature's state, and
// lockedFacing holds the facing while it is not idle or walking.
FungaMusketeer::FungaMusketeer() : Enemy(ENEMY_FUNGAMUSKETEER)
{
    TimerInit(&guardTimer, 0);
}

// Swaps only idle and walk, so aim, fire and guard survive a change of movement; a finished hurt
// also returns to idle through here, as Fight has no branch for it.
void FungaMusketeer::OnMoveState(int state)
{
    WalkerOnMoveState(state);
}

int FungaMusketeer::OnMessage(int msg, intptr_t a, intptr_t b)
{
    switch (msg)
    {
        case MSG_LOADDATA: LoadData((IniFile*)a); break;
        case MSG_UPDATE:
            if (GetModel()) Fight();
            break;
        case MSG_COLLIDE:
            if (GetModel()) Collide((Entity*)a);
            break;
        // Needs no model. A miss (event 0) has no sound in the kind table, so the caller's answer
        // stays untouched.
        case MSG_SHOTDONE: AnswerShot(a, b); break;
    }
    return 1;
}

void FungaMusketeer::LoadData(IniFile* ini)
{
    // Compared with squared distances in ScanPlayList.
    attackRange2 = CreatureDefRange(ini, "special", "attackRange");
    shot.Read(ini);
    CreatureDefTimer(ini, "special", "blockDelay", &guardTimer);
}

void FungaMusketeer::Fight()
{
    ModelInstance* inst = GetModel();
    int s = GetState();
    if (s != WALKER_STATE_IDLE && s != WALKER_STATE_WALK)
    {
        Stop();
        SetDirection(lockedFacing);
    }
    else
    {
        lockedFacing = direction;
        if (Creature* target = ScanPlayList(ENEMY_SCAN_NEAREST, attackRange2, true))
        {
            FaceToward(target);
            lockedFacing = direction;
            SetState(FUNGAMUSKETEER_STATE_AIM);
        }
    }
    // Tests the state read at the start, so an aim begun in this update is not checked for its end
    // until the next.
    if (s == FUNGAMUSKETEER_STATE_AIM && InstanceIsStateEnd(inst))
        Fire();
    else if (s == FUNGAMUSKETEER_STATE_FIRE && InstanceIsStateEnd(inst))
        SetState(WALKER_STATE_IDLE);
    else if (s == FUNGAMUSKETEER_STATE_GUARD && InstanceIsStateEnd(inst) &&
             TimerExpired(&guardTimer))
    {
        InstanceSetPlayOnce(inst, false);
        SetState(WALKER_STATE_IDLE);
    }
}

void FungaMusketeer::Fire()
{
    ModelInstance* inst = GetModel();
    int muzzle = InstanceFindJoint(inst, "weapon_start");
    float at[3] = {position.x, position.y, position.z};
    if (muzzle >= 0) InstanceGetJointPos(inst, muzzle, at);
    // Without a shot model there is no flash, but the sounds and the fire state still follow, so
    // the cycle goes on.
    if (shot.Fire(GetHandle(), {at[0], at[1], at[2]}))
    {
        FXBurstParams flash = {};
        flash.texture = shot.trail;
        flash.r = shot.colour[0], flash.g = shot.colour[1], flash.b = shot.colour[2];
        flash.size = 1.0f;
        flash.radius = 20.0f;
        flash.count = 10;
        flash.duration = 500.0;
        FXCreate(FX_BURST, &flash, -1, inst, muzzle, nullptr);
    }
    PlaySound(SOUND_MUSKET);
    SetState(FUNGAMUSKETEER_STATE_FIRE);
    PlaySound(SOUND_RELOAD);
}

void FungaMusketeer::Collide(Entity* other)
{
    // Anything that is not a projectile comes back null here and is ignored.
    Projectile* p = other ? IDPoolGet<Projectile>(other->GetHandle()) : nullptr;
    if (!p) return;
    // A spy's gaze and a teleport's probe are no attack: the guard leaves them be, or the spy
    // would go blind and the teleport never start.
    if (p->subtype == PROJECTILE_SCANBEAM || p->subtype == PROJECTILE_TELEPORTPROBE) return;
    bool shot = p->subtype == PROJECTILE_SHOT;
    // Whatever else was thrown cuts its thrower's move short.
    auto cutShort = [p]()
    {
        Entity* thrower = IDPoolGet<Entity>(p->GetOwner());
        if (ModelInstance* m = thrower ? thrower->GetModel() : nullptr) InstanceSetState(m, 0);
    };
    if (GetState() == FUNGAMUSKETEER_STATE_GUARD)
    {
        const vec3 f = p->GetDirection(), n = direction;
        float g = f.x * n.x + f.y * n.y + f.z * n.z;
        if (g > 0) return; // from behind: the projectile goes its own way
        if (shot)
        {
            p->SetOwner(GetHandle());
            // Mirrors the flight about the facing: f (0,0,-1) against n (0,0,1) gives g = -1 and a
            // new direction of (0,0,1).
            p->SetDirection({f.x - 2 * g * n.x, f.y - 2 * g * n.y, f.z - 2 * g * n.z});
        }
        else
        {
            cutShort();
            p->SetOwner(NULL_OBJECTID);
        }
        return;
    }
    // Only raising the guard starts the timer; hits taken while guarding do not prolong it.
    TimerReset(&guardTimer);
    SetState(FUNGAMUSKETEER_STATE_GUARD);
    InstanceSetPlayOnce(GetModel(), true);
    PlaySound(SOUND_SHIELD_UP);
    // Must come before the owner is cleared, since cutShort finds the thrower through it.
    if (!shot) cutShort();
    p->SetOwner(NULL_OBJECTID);
    p->flags |= EF_DEAD;
}
