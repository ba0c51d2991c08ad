// The CatterShroom: its patterns of spits and mucus throws, the spike line,
// the stuck pause, the dig, the spinning force field and the gas round it.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/entities/enemies/cattershroom.h"
#include "game/entities/enemies/entities_fungus_local.h"
#include "game/entities/projectiles/shots.h"
#include "game/entity/creaturedef.h"
#include "game/entity/sounds.h"
#include "game/world/world.h"
#include "gfx/2d/texture.h"
#include "gfx/fx/fx.h"
#include "gfx/level/camera.h"
#include "gfx/level/qbsp/qbsp.h"
#include "gfx/scene/instance.h"
#include "gfx/scene/mesh.h"
#include "gfx/scene/model.h"
#include "platform/core/errorlog.h"
#include "platform/core/ini.h"

// Runs the CatterShroom as a state machine: SetState names a behaviour and runs Step once with
// enter true, then _Update steps it each frame, while Creature::SetState picks only the animation.
// From idle a near creature starts a pattern; each spit or mucus throw returns to the pattern
// state, and when the pattern is used up come the spikes, the stuck pause and idle again. Entering
// the pattern state raises the field and the gas. The frost beam drops the field, and a hit box
// then costs a hit point and sends it digging to another place.
CatterShroom::CatterShroom() : Boss(ENEMY_CATTERSHROOM) {}

CatterShroom::~CatterShroom()
{
    for (Model** m : {&spitModel, &mucusModel, &spikeModel})
        if (*m) ModelRelease(m);
    for (Texture** t : {&spitTrail, &mucusTrail})
        if (*t) TextureRelease(t);
}

void CatterShroom::_Load(IniFile* ini)
{
    _ReadShot(ini, "spit", &spitModel, &spitTrail, &spitSpeed);
    _ReadSalvo(ini, "spit", &spitCount, &spitAngleMin, &spitAngleMax, &spitTimer);
    _ReadShot(ini, "mucus", &mucusModel, &mucusTrail, &mucusSpeed);

    spikeModel = CreatureDefModel(ini, "spike", "model");
    spikeSpeed = IniGetFloat(ini, "spike", "spd");
    spikeCount = IniGetInt(ini, "spike", "max");
    CreatureDefTimer(ini, "spike", "delay", &spikeTimer);

    if (Model* field = CreatureDefModel(ini, "forcefield", "model"))
    {
        forceField = InstanceCreate(0, field, 0, 0, 0, 0, nullptr);
        ModelRelease(&field); // the instance holds its own reference
        // Hidden first: IsForceFieldUp reads the visibility, so the SetForceField(true) at the end
        // of loading finds it down and attaches it.
        if (forceField) InstanceShow(forceField, false);
    }
    forceFieldSpin = IniGetFloat(ini, "forcefield", "rotSpd");
    _ReadFieldBurstAndGas(ini);

    attackRadiusSq = CreatureDefRange(ini, "special", "attackRadius");
    CreatureDefTimer(ini, "special", "stuckDelay", &stuckTimer);
    // One pattern per hit point: its spits, then its mucus throws, shuffled at each start. A
    // missing key reads -1 and counts as none.
    _ReadPatterns(ini, "spit", "mucus");
    digDest.clear();
    // One place fewer than hit points, since the last hit kills instead of sending it digging:
    // maxhp 3 reads digDest_0 and digDest_1.
    for (int i = 0; i < maxhp - 1; ++i)
    {
        char key[32];
        std::snprintf(key, sizeof key, "digDest_%d", i);
        std::string name;
        vec3 at = position;
        bool known = IniGetString(ini, "special", key, name) && CurrentWorld &&
                     CurrentWorld->GetTarget(name.c_str(), &at);
        if (!known)
        {
            // It still digs there, to the origin, but the level's author should know.
            std::string what = std::string(key) + " Not Found: " + name;
            ErrorLogAdd("CatterShroom::Load", what.c_str());
            at = position;
        }
        digDest.push_back(at);
    }
    if (ModelInstance* inst = GetModel())
    {
        float r = box.radius;
        const float lo[3] = {-r, -r, -r}, hi[3] = {r, r, r};
        InstanceSetBounds(inst, lo, hi);
    }
    state = CATTERSHROOM_IDLE;
    Step(true);
    SetForceField(true);
    SetGas(true);
}

void CatterShroom::_Update()
{
    SpinForceField();
    if (Creature* c = _Current())
    {
        vec3 d = {c->position.x - position.x, c->position.y - position.y,
                  c->position.z - position.z};
        float h = d.y;
        // The reach of the two boxes adds up: with boxes from -2 to 2 and from -1 to 1, a height
        // difference from -3 to 3 counts as level. Without a current creature, creatureNear keeps
        // its last value.
        bool level = h >= box.min[1] + c->box.min[1] && h <= box.max[1] + c->box.max[1];
        creatureNear = d.x * d.x + d.y * d.y + d.z * d.z <= attackRadiusSq && level;
    }
    Step(false);
}

void CatterShroom::_Collide(Entity* other)
{
    if (!other || other->type != ENTITY_PROJECTILE) return;
    // The beam costs no hit point, it only opens the field. The pattern state raises the field on
    // each entry, so an opening made during a spit ends with it, while one made during the spikes
    // lasts through the stuck pause and idle.
    if (other->subtype == PROJECTILE_FROSTBEAM)
    {
        if (IsForceFieldUp()) SetForceField(false);
    }
    else if (other->subtype == PROJECTILE_HITBOX && !IsForceFieldUp())
    {
        // A hit in the hurt blink takes nothing, but it still sends it digging.
        Damage(1);
        SetState(CATTERSHROOM_DIG);
    }
}

void CatterShroom::OnMoveState(int)
{
    if (GetState() == CATTERSHROOM_ANIM_HURT && IsStateEnd())
        Creature::SetState(CATTERSHROOM_ANIM_IDLE);
}

void CatterShroom::SetState(int s)
{
    // The entry step may itself call SetState, as the pattern state does when it is used up, so
    // state can already be another one when this returns.
    state = s;
    Step(true);
}

void CatterShroom::SetForceField(bool up)
{
    // Asking for what already holds changes nothing and plays no sound. Without a field model it
    // reads as down whatever is asked, so hit boxes count at any time.
    if (up && !IsForceFieldUp())
        _ShowForceField(false, SOUND_FIELD_UP);
    else if (!up && IsForceFieldUp())
    {
        // A small red burst close round it.
        FXBurstParams p = {};
        p.r = 255;
        p.size = 5.0f;
        p.radius = 2 * box.radius;
        p.count = 30;
        p.duration = 1500.0;
        _BurstForceField(&p, SOUND_BURST);
    }
}

void CatterShroom::SpinForceField()
{
    if (IsForceFieldUp()) InstanceRotateY(forceField, (float)ScaleByFrameTime(forceFieldSpin));
}

void CatterShroom::_Shot(const vec3& at, float speed, Model* m, Texture* trail, bool shadow)
{
    if (!m) return; // no model, no shot: the attack goes on without it
    // The shot flies along the owner's facing, so callers set the direction first.
    ModelShot* s = new ModelShot(GetHandle(), at, speed, m, trail, 0, 255, 0, false, 1, -1);
    if (shadow) s->flags |= EF_SHADOW;
}

void CatterShroom::Step(bool enter)
{
    ModelInstance* inst = GetModel();
    switch (state)
    {
        case CATTERSHROOM_IDLE:
            if (enter)
            {
                if (inst) InstanceSetPlayOnce(inst, false);
                Creature::SetState(CATTERSHROOM_ANIM_IDLE);
                TimerReset(&idleTimer);
            }
            else if (creatureNear && TimerExpired(&idleTimer) && !patterns.empty())
            {
                // The hit points at this moment choose the pattern. One broken off because nobody
                // was near does not resume: it is shuffled anew and starts from its first entry.
                _StartPattern();
                SetState(CATTERSHROOM_PATTERN);
            }
            break;
        case CATTERSHROOM_PATTERN:
            if (enter)
            {
                SetForceField(true);
                SetGas(true);
                if (inst) InstanceSetPlayOnce(inst, false);
                // Done is tested before near, so the spikes follow a finished pattern even when
                // the creature has walked off.
                if (_IsPatternDone())
                    SetState(CATTERSHROOM_SPIKES);
                else if (creatureNear)
                {
                    Creature::SetState(CATTERSHROOM_ANIM_IDLE);
                    TimerReset(&patternTimer);
                }
                else
                    SetState(CATTERSHROOM_IDLE);
            }
            else if (int next = _NextAttack(CATTERSHROOM_SPIT, CATTERSHROOM_MUCUS); next >= 0)
                SetState(next);
            break;
        case CATTERSHROOM_SPIT: _StepSpit(enter); break;
        case CATTERSHROOM_MUCUS: _StepMucus(enter); break;
        case CATTERSHROOM_SPIKES: _StepSpikes(enter); break;
        case CATTERSHROOM_STUCK:
            if (enter)
            {
                Creature::SetState(CATTERSHROOM_ANIM_STUCK);
                if (inst) InstanceSetPlayOnce(inst, false);
                TimerReset(&stuckTimer);
            }
            else if (TimerExpired(&stuckTimer))
                SetState(CATTERSHROOM_IDLE);
            break;
        case CATTERSHROOM_DIG:
            // Dead, it neither plays the dig nor leaves this state, so nothing here replaces the
            // death animation.
            if (hp <= 0) break;
            if (enter)
                Creature::SetState(CATTERSHROOM_ANIM_DIG);
            else if (GetState() == CATTERSHROOM_ANIM_DIG && IsStateEnd())
            {
                if (!digDest.empty())
                {
                    // The hit has already lowered hp, so hp + 1 gives the first hit the first
                    // place: with maxhp 3, hp 2 gives 3 - 3 = 0 and hp 1 gives 3 - 2 = 1.
                    int i = BossPatternIndex(maxhp, hp + 1, (int)digDest.size());
                    SetPosition(digDest[i]);
                }
                SetState(CATTERSHROOM_IDLE);
            }
            break;
        default: break;
    }
}

void CatterShroom::_StepSpit(bool enter)
{
    ModelInstance* inst = GetModel();
    if (enter)
    {
        Creature::SetState(CATTERSHROOM_ANIM_SPIT);
        if (inst) InstanceSetPlayOnce(inst, true);
        spitsFired = 0;
        TimerReset(&spitTimer);
        PlaySound(SOUND_SPIT);
        return;
    }
    // Aimed anew each frame, so the random turn below scatters round the line to the creature and
    // does not add up from spit to spit.
    if (Creature* c = _Current()) _FaceFlat(c);
    if (GetState() == CATTERSHROOM_ANIM_SPIT && IsStateEnd() && TimerExpired(&spitTimer))
    {
        SetDirection(_FungusRotateY(direction, RandRangeF(spitAngleMin, spitAngleMax)));
        _Shot(_JointPosition("mouth"), spitSpeed, spitModel, spitTrail, false);
        spitsFired++;
    }
    if (spitsFired > spitCount) SetState(CATTERSHROOM_PATTERN);
}

void CatterShroom::_StepMucus(bool enter)
{
    if (enter)
    {
        Creature::SetState(CATTERSHROOM_ANIM_WINDUP);
        return;
    }
    Creature* c = _Current();
    if (!c) return;
    _FaceFlat(c);
    if (!IsStateEnd()) return;
    ModelBounds mb = {};
    if (mucusModel) ModelGetBounds(&mb, mucusModel);
    // The throw is two shots: one straight up at twice the speed, then, when the throw animation
    // ends, one straight down over the place where the creature is at that moment.
    if (GetState() == CATTERSHROOM_ANIM_WINDUP)
    {
        Creature::SetState(CATTERSHROOM_ANIM_THROW);
        SetDirection({0, 1, 0});
        vec3 at = _JointPosition("mouth");
        at.y += mb.radius;
        _Shot(at, 2 * mucusSpeed, mucusModel, mucusTrail, false);
        PlaySound(SOUND_MUCUS);
    }
    else if (GetState() == CATTERSHROOM_ANIM_THROW)
    {
        SetDirection({0, -1, 0});
        // The free height above it: the glob drops from just under the ceiling.
        float h = 1000000.0f;
        if (QBSP* level = WorldGetLevel())
        {
            HitRecord hit = {};
            vec3 top = {position.x, position.y + 1000000.0f, position.z};
            QBSPTrace(level, nullptr, nullptr, &position, &top, &hit, 1.0f);
            // The trace gives the share of its length that was free: 0.0005 of a million units is
            // a height of 500. Without a level the full million stays.
            h = 1000000.0f * hit.fraction;
        }
        _Shot({c->position.x, position.y + h - 2 * mb.max[1], c->position.z}, mucusSpeed,
              mucusModel, mucusTrail, true);
        SetState(CATTERSHROOM_PATTERN);
    }
}

void CatterShroom::_StepSpikes(bool enter)
{
    ModelInstance* inst = GetModel();
    if (enter)
    {
        Creature::SetState(CATTERSHROOM_ANIM_SPIKES);
        if (inst) InstanceSetPlayOnce(inst, true);
        spikesMade = 0;
        if (Creature* c = _Current())
        {
            spikeTarget = c->position;
            // Kept at full length, since each spike is placed at a fraction of it. The creature's
            // position is read only here, so it can walk away from the line.
            spikeLine = {spikeTarget.x - position.x, 0, spikeTarget.z - position.z};
            _FaceFlat(c);
        }
        ModelBounds mb = {};
        if (spikeModel) ModelGetBounds(&mb, spikeModel);
        // Both heights are measured from the bottom of the box. With that at 100 and a spike model
        // from -20 to 20, the spike starts at 80, its tip level with the feet, and its top
        // position is 120, where it stands on them.
        spikeStart = position.y + box.min[1] + mb.min[1];
        spikeTop = position.y + box.min[1] + mb.max[1];
        TimerReset(&spikeTimer);
        // The gas stays off until the pattern state is entered again.
        SetGas(false);
        return;
    }
    if (GetState() == CATTERSHROOM_ANIM_SPIKES && IsStateEnd() && TimerExpired(&spikeTimer))
    {
        // With no count the only spike rises under the CatterShroom itself.
        float t = spikeCount > 0 ? (float)spikesMade / (float)spikeCount : 0.0f;
        // The line holds one spike more than the count: with 4 they stand at 0, 1/4, 1/2, 3/4 and
        // the whole way to the remembered position.
        vec3 at = {position.x + t * spikeLine.x, spikeStart, position.z + t * spikeLine.z};
        new Spike(GetHandle(), spikeModel, at, spikeTop, spikeSpeed);
        spikesMade++;
    }
    if (spikesMade > spikeCount) SetState(CATTERSHROOM_STUCK);
}
