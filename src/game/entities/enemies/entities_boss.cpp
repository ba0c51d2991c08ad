// The boss base: the force field and its burst, the gas round it, the
// patterns of attacks and their delays.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "game/entities/enemies/boss.h"
#include "game/entities/projectiles/shots.h"
#include "game/entity/creaturedef.h"
#include "game/world/world.h"
#include "gfx/2d/texture.h"
#include "gfx/fx/fx.h"
#include "gfx/scene/instance.h"
#include "platform/core/ini.h"
#include "sys/files/files.h"

// Holds what a boss needs whatever its attacks are: shared definition keys, a force field that is
// a model instance attached to its own, a gas cloud kept by handle, and shuffled attack patterns.
// Loading builds one pattern per hit point; _StartPattern picks the one for the damage taken and
// shuffles it, then _NextAttack hands out its entries as the derived class's own state numbers
// until _IsPatternDone. The field has no flag of its own: whether its instance is hidden is the
// state. OnMessage routes loading, updates and collisions to the derived class's handlers.
std::vector<std::vector<int>> EnemyReadPatterns(IniFile* ini, int count, const char* first,
                                                const char* second)
{
    std::vector<std::vector<int>> out;
    for (int i = 0; i < count; ++i)
    {
        char section[32];
        std::snprintf(section, sizeof section, "pattern_%d", i);
        // The clamp turns the -1 of a missing key into no entries. With 2 and 1 the pattern starts
        // out as 0 0 1.
        std::vector<int> p(std::max(0, IniGetInt(ini, section, first)), 0);
        p.insert(p.end(), std::max(0, IniGetInt(ini, section, second)), 1);
        out.push_back(p);
    }
    return out;
}

void EnemyShufflePattern(std::vector<int>* pattern)
{
    std::vector<int>& p = *pattern;
    // Each entry trades places with one at or before it, itself included, so any order can come
    // up; empty and single patterns skip the loop.
    for (size_t i = 1; i < p.size(); ++i) std::swap(p[i], p[SysRand() % (i + 1)]);
}

void EnemySetGas(Enemy* owner, ObjectID* cloud, bool on, Texture* texture, float size,
                 const vec3& half)
{
    // The handle is looked up afresh, so a cloud that is gone by now counts as off and a new one
    // can be made.
    GasCloud* gas = IDPoolGet<GasCloud>(*cloud);
    if (on && !gas)
    {
        gas = new GasCloud(owner->GetHandle(), owner->position, half, {0, 1, 0}, texture, size, 100,
                           255, 100, -1.0);
        *cloud = gas->GetHandle();
    }
    else if (!on && gas)
        gas->flags |= EF_DEAD;
}

int BossPatternIndex(int maxhp, int hp, int count)
{
    // Lost hit points choose the entry: with maxhp 3 and count 3, hp 3, 2 and 1 give 0, 1 and 2.
    // Count 0 still gives 0, so callers check for an empty list.
    int i = maxhp - hp;
    if (i > count - 1) i = count - 1;
    return i < 0 ? 0 : i;
}

Boss::Boss(int kind) : Enemy(kind)
{
    flags |= EF_PUSHABLE | EF_PASS | EF_ONCE | EF_DOOR | EF_INACTIVE;
}

Boss::~Boss()
{
    for (Texture** t : {&burstTexture, &gasTexture})
        if (*t) TextureRelease(t);
    if (forceField)
    {
        InstanceDetach(forceField);
        InstanceRelease(&forceField);
    }
    forceField = nullptr;
}

int Boss::OnMessage(int msg, intptr_t a, intptr_t b)
{
    switch (msg)
    {
        case MSG_LOADDATA: _Load((IniFile*)a); break;
        case MSG_UPDATE: _Update(); break;
        case MSG_COLLIDE: _Collide((Entity*)a); break;
        case MSG_SHOTDONE: AnswerShot(a, b); break;
        default: break;
    }
    return 1;
}

void Boss::_ReadShot(IniFile* ini, const char* section, Model** model, Texture** trail,
                     float* speed)
{
    *model = CreatureDefModel(ini, section, "model");
    *trail = CreatureDefTexture(ini, section, "trail");
    *speed = IniGetFloat(ini, section, "spd");
}

void Boss::_ReadSalvo(IniFile* ini, const char* section, int* count, float* angleMin,
                      float* angleMax, Timer* delay)
{
    *count = IniGetInt(ini, section, "max");
    *angleMin = CreatureDefAngle(ini, section, "angleMin");
    *angleMax = CreatureDefAngle(ini, section, "angleMax");
    CreatureDefTimer(ini, section, "delay", delay);
}

void Boss::_ReadFieldBurstAndGas(IniFile* ini)
{
    burstTexture = CreatureDefTexture(ini, "forcefield", "FXtexture");
    gasTexture = CreatureDefTexture(ini, "gas", "texture");
    gasSize = IniGetFloat(ini, "gas", "size");
    float bound[3];
    if (CreatureDefVector(ini, "gas", "bound", bound)) gasBounds = {bound[0], bound[1], bound[2]};
}

void Boss::_ReadPatterns(IniFile* ini, const char* first, const char* second)
{
    CreatureDefTimer(ini, "special", "idleDelay", &idleTimer);
    CreatureDefTimer(ini, "special", "patternDelay", &patternTimer);
    patterns = EnemyReadPatterns(ini, maxhp, first, second);
}

void Boss::_StartPattern()
{
    patternIndex = BossPatternIndex(maxhp, hp, (int)patterns.size());
    attackIndex = 0;
    if (!patterns.empty()) EnemyShufflePattern(&patterns[patternIndex]);
}

bool Boss::_IsPatternDone() const
{
    // An index past the list, as with no patterns at all, reads as done.
    size_t length = patternIndex < (int)patterns.size() ? patterns[patternIndex].size() : 0;
    return (size_t)attackIndex >= length;
}

int Boss::_NextAttack(int first, int second)
{
    // The delay is only counted while attacks are left.
    if (_IsPatternDone() || !TimerExpired(&patternTimer)) return -1;
    // The index moves on before the attack starts, so the pattern resumes with the next entry
    // afterwards.
    int code = patterns[patternIndex][attackIndex++];
    return code == BOSS_ATTACK_FIRST ? first : code == BOSS_ATTACK_SECOND ? second : -1;
}

void Boss::SetGas(bool on)
{
    EnemySetGas(this, &gasCloud, on, gasTexture, gasSize, gasBounds);
}

bool Boss::IsForceFieldUp() const
{
    return forceField && !InstanceIsHidden(forceField);
}

void Boss::_ShowForceField(bool followState, int sound)
{
    if (!forceField) return;
    InstanceShow(forceField, true);
    if (ModelInstance* inst = GetModel()) InstanceAttach(inst, forceField, -1, followState);
    PlaySound(sound);
}

void Boss::_BurstForceField(FXBurstParams* look, int sound)
{
    // Needs an existing field: callers test IsForceFieldUp first, which is false without one. They
    // fill in the look except for the texture and centre.
    InstanceDetach(forceField);
    InstanceShow(forceField, false);
    look->texture = burstTexture;
    look->centre[0] = position.x, look->centre[1] = position.y, look->centre[2] = position.z;
    FXCreate(FX_BURST, look, -1, nullptr, -1, nullptr);
    PlaySound(sound);
}

void Boss::_FaceFlat(const Creature* c)
{
    vec3 d = {c->position.x - position.x, 0, c->position.z - position.z};
    float len = std::sqrt(d.x * d.x + d.z * d.z);
    // Straight above or below there is no level direction, so the old facing stays.
    if (len > 0) SetDirection({d.x / len, 0, d.z / len});
}

vec3 Boss::_JointPosition(const char* joint)
{
    ModelInstance* inst = GetModel();
    int j = inst ? InstanceFindJoint(inst, joint) : -1;
    // Without the model or the joint, shots start from the boss's own position.
    if (j < 0) return position;
    float p[3];
    InstanceGetJointPos(inst, j, p);
    return {p[0], p[1], p[2]};
}

Creature* Boss::_Current()
{
    return CurrentWorld ? IDPoolGet<Creature>(CurrentWorld->GetCurrent()) : nullptr;
}
