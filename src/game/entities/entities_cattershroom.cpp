// The CatterShroom: its patterns of spits and mucus throws, the spike line,
// the stuck pause, the dig, the spinning force field and the gas round it.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/entities/cattershroom.h"
#include "game/entities/entities_fungus_local.h"
#include "game/entities/shots.h"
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

// Runs an enemy that fights in rounds, as a state machine. SetState stores the new state and
// enters it at once through Step(true), and _Update carries it on through Step(false). Idle starts
// a pattern, which deals out spits and mucus throws one by one and gets control back after each;
// then the spike line and the stuck pause lead to idle again. A hit box touching it while the
// force field is down breaks into this with a dig. Creature::SetState changes only the model's
// animation, so the two SetState methods must not be confused.
int BossPatternIndex(int maxhp, int hp, int count)
{
    // The hit points lost choose the entry: with a maxhp of 4, 4 hp gives 0 and 1 hp gives 3. A
    // shorter list repeats its last entry. An empty list also gives 0, so callers check for that
    // before indexing.
    int i = maxhp - hp;
    if (i > count - 1) i = count - 1;
    return i < 0 ? 0 : i;
}

CatterShroom::CatterShroom() : Enemy(ENEMY_CATTERSHROOM)
{
    flags |= EF_PUSHABLE | EF_PASS | EF_ONCE | EF_DOOR | EF_INACTIVE;
}

CatterShroom::~CatterShroom()
{
    for (Model** m : {&spitModel, &mucusModel, &spikeModel})
        if (*m) ModelRelease(m);
    for (Texture** t : {&spitTrail, &mucusTrail, &burstTexture, &gasTexture})
        if (*t) TextureRelease(t);
    // The field is one instance that is shown and hidden throughout the fight, so it is released
    // only here.
    if (forceField)
    {
        InstanceDetach(forceField);
        InstanceRelease(&forceField);
    }
    forceField = nullptr;
}

int CatterShroom::OnMessage(int msg, intptr_t a, intptr_t b)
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

void CatterShroom::_Load(IniFile* ini)
{
    spitModel = EnemyReadModel(ini, "spit", "model");
    spitTrail = EnemyReadTexture(ini, "spit", "trail");
    spitSpeed = IniGetFloat(ini, "spit", "spd");
    spitCount = IniGetInt(ini, "spit", "max");
    spitAngleMin = EnemyReadAngle(ini, "spit", "angleMin");
    spitAngleMax = EnemyReadAngle(ini, "spit", "angleMax");
    EnemyReadTimer(ini, "spit", "delay", &spitTimer);

    mucusModel = EnemyReadModel(ini, "mucus", "model");
    mucusTrail = EnemyReadTexture(ini, "mucus", "trail");
    mucusSpeed = IniGetFloat(ini, "mucus", "spd");

    spikeModel = EnemyReadModel(ini, "spike", "model");
    spikeSpeed = IniGetFloat(ini, "spike", "spd");
    spikeCount = IniGetInt(ini, "spike", "max");
    EnemyReadTimer(ini, "spike", "delay", &spikeTimer);

    if (Model* field = EnemyReadModel(ini, "forcefield", "model"))
    {
        forceField = InstanceCreate(0, field, 0, 0, 0, 0, nullptr);
        ModelRelease(&field); // the instance holds its own reference
        // A hidden field counts as down. Starting hidden lets the SetForceField(true) at the end
        // of loading attach and show it.
        if (forceField) InstanceShow(forceField, false);
    }
    forceFieldSpin = IniGetFloat(ini, "forcefield", "rotSpd");
    burstTexture = EnemyReadTexture(ini, "forcefield", "FXtexture");

    gasTexture = EnemyReadTexture(ini, "gas", "texture");
    gasSize = IniGetFloat(ini, "gas", "size");
    std::string bound;
    if (IniGetString(ini, "gas", "bound", bound))
        std::sscanf(bound.c_str(), "%f,%f,%f", &gasBounds.x, &gasBounds.y, &gasBounds.z);

    attackRadiusSq = EnemyReadRange(ini, "special", "attackRadius");
    EnemyReadTimer(ini, "special", "stuckDelay", &stuckTimer);
    EnemyReadTimer(ini, "special", "idleDelay", &idleTimer);
    EnemyReadTimer(ini, "special", "patternDelay", &patternTimer);

    // One pattern per hit point: its spits, then its mucus throws, shuffled at each start. A
    // missing key reads -1 and counts as none.
    patterns = EnemyReadPatterns(ini, maxhp, "spit", "mucus");
    digDest.clear();
    // The loss of the last hit point brings no dig, so there is one destination fewer than hit
    // points: with a maxhp of 4, digDest_0 to digDest_2.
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
        // An entry is added even for a name that was not found. Skipping it would shift the later
        // destinations to the wrong hit points.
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
    Creature* c = CurrentWorld ? IDPoolGet<Creature>(CurrentWorld->GetCurrent()) : nullptr;
    // With no creature under control, creatureNear keeps its last value.
    if (c)
    {
        vec3 d = {c->position.x - position.x, c->position.y - position.y,
                  c->position.z - position.z};
        float h = d.y;
        // For boxes centred on their origins this asks whether the two overlap in height. If both
        // reach from -1 to 1, h may lie from -2 to 2.
        bool level = h >= box.min[1] + c->box.min[1] && h <= box.max[1] + c->box.max[1];
        creatureNear = d.x * d.x + d.y * d.y + d.z * d.z <= attackRadiusSq && level;
    }
    Step(false);
}

void CatterShroom::_Collide(Entity* other)
{
    if (!other || other->type != ENTITY_PROJECTILE) return;
    // The frost beam only takes the field down and does no damage itself. Hit boxes count only
    // after that, until the pattern state raises the field again.
    if (other->subtype == PROJECTILE_FROSTBEAM)
    {
        if (IsForceFieldUp()) SetForceField(false);
    }
    else if (other->subtype == PROJECTILE_HITBOX && !IsForceFieldUp())
    {
        // A hit in the hurt blink takes nothing, but it still sends it digging.
        Damage(1);
        // This must follow Damage, because the dig step looks at hp and does nothing once it has
        // reached zero.
        SetState(CATTERSHROOM_DIG);
    }
}

void CatterShroom::OnMoveState(int)
{
    // Only the end of the hurt animation is handled here. It goes through Creature::SetState so
    // that the attack state is not entered anew.
    if (GetState() == CATTERSHROOM_ANIM_HURT && IsStateEnd())
        Creature::SetState(CATTERSHROOM_ANIM_IDLE);
}

void CatterShroom::SetState(int s)
{
    state = s;
    // Entering a state may lead straight to another, as a finished pattern does to the spikes, so
    // state can differ from s when this returns.
    Step(true);
}

void CatterShroom::SetGas(bool on)
{
    EnemySetGas(this, &gasCloud, on, gasTexture, gasSize, gasBounds);
}

bool CatterShroom::IsForceFieldUp() const
{
    return forceField && !InstanceIsHidden(forceField);
}

void CatterShroom::SetForceField(bool up)
{
    // Without a field model this does nothing. Asking for the state it is already in does nothing
    // either, so the sounds and the burst come only with a real change.
    if (!forceField) return;
    if (up && !IsForceFieldUp())
    {
        InstanceShow(forceField, true);
        if (ModelInstance* inst = GetModel()) InstanceAttach(inst, forceField, -1, false);
        PlaySound(31);
    }
    else if (!up && IsForceFieldUp())
    {
        InstanceDetach(forceField);
        InstanceShow(forceField, false);
        FXBurstParams p = {};
        p.texture = burstTexture;
        p.r = 255;
        p.size = 5.0f;
        p.centre[0] = position.x, p.centre[1] = position.y, p.centre[2] = position.z;
        p.radius = 2 * box.radius;
        p.count = 30;
        p.duration = 1500.0;
        FXCreate(FX_BURST, &p, -1, nullptr, -1, nullptr);
        PlaySound(30);
    }
}

void CatterShroom::SpinForceField()
{
    if (IsForceFieldUp()) InstanceRotateY(forceField, (float)ScaleByFrameTime(forceFieldSpin));
}

void CatterShroom::_FaceCurrent(Creature* c)
{
    vec3 d = {c->position.x - position.x, 0, c->position.z - position.z};
    float len = std::sqrt(d.x * d.x + d.z * d.z);
    // The facing stays level whatever the height of the creature. Straight above or below there is
    // no level direction, and the old facing is kept.
    if (len > 0) SetDirection({d.x / len, 0, d.z / len});
}

void CatterShroom::_Shot(const vec3& at, float speed, Model* m, Texture* trail, bool shadow)
{
    if (!m) return; // no model, no shot: the attack goes on without it
    ModelShot* s = new ModelShot(GetHandle(), at, speed, m, trail, 0, 255, 0, false, 1, -1);
    if (shadow) s->flags |= EF_SHADOW;
}

static vec3 _Mouth(ModelInstance* inst, const vec3& fallback)
{
    // The fallback serves both a missing model and a model without the joint.
    int j = inst ? InstanceFindJoint(inst, "mouth") : -1;
    if (j < 0) return fallback;
    float p[3];
    InstanceGetJointPos(inst, j, p);
    return {p[0], p[1], p[2]};
}

void CatterShroom::Step(bool enter)
{
    ModelInstance* inst = GetModel();
    switch (state)
    {
        case CATTERSHROOM_IDLE:
            if (enter)
            {
                // Spits and spikes switch the model to play-once, so idle has to switch it back.
                if (inst) InstanceSetPlayOnce(inst, false);
                Creature::SetState(CATTERSHROOM_ANIM_IDLE);
                TimerReset(&idleTimer);
            }
            else if (creatureNear && TimerExpired(&idleTimer) && !patterns.empty())
            {
                // Each hit point lost moves on to the next pattern. The shuffle works on the
                // stored list, so the order changes from round to round while the numbers of spits
                // and throws stay the same.
                patternIndex = BossPatternIndex(maxhp, hp, (int)patterns.size());
                attackIndex = 0;
                EnemyShufflePattern(&patterns[patternIndex]);
                SetState(CATTERSHROOM_PATTERN);
            }
            break;
        case CATTERSHROOM_PATTERN:
        {
            // A pattern index outside the list counts as a pattern of no attacks, which leads on
            // to the spikes.
            size_t length = patternIndex < (int)patterns.size() ? patterns[patternIndex].size() : 0;
            if (enter)
            {
                // This state is entered again after each attack, so a field broken during a spit
                // or a throw is back up before the next one.
                SetForceField(true);
                SetGas(true);
                if (inst) InstanceSetPlayOnce(inst, false);
                // The end of the pattern is tested first, so the spikes follow even when the
                // creature has left. If it leaves earlier, the rest of the pattern is dropped and
                // idle later starts a fresh one.
                if ((size_t)attackIndex >= length)
                    SetState(CATTERSHROOM_SPIKES);
                else if (creatureNear)
                {
                    Creature::SetState(CATTERSHROOM_ANIM_IDLE);
                    TimerReset(&patternTimer);
                }
                else
                    SetState(CATTERSHROOM_IDLE);
            }
            else if ((size_t)attackIndex < length && TimerExpired(&patternTimer))
            {
                // The index moves on before the attack starts, because the attack returns through
                // the entry above. In a pattern of 3 it stands at 3 after the last attack, and
                // that entry goes on to the spikes.
                int code = patterns[patternIndex][attackIndex++];
                if (code == CATTERSHROOM_ATTACK_SPIT)
                    SetState(CATTERSHROOM_SPIT);
                else if (code == CATTERSHROOM_ATTACK_MUCUS)
                    SetState(CATTERSHROOM_MUCUS);
            }
            break;
        }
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
            // With no hit points left it neither moves nor returns to idle.
            if (hp <= 0) break;
            if (enter)
                Creature::SetState(CATTERSHROOM_ANIM_DIG);
            else if (GetState() == CATTERSHROOM_ANIM_DIG && IsStateEnd())
            {
                if (!digDest.empty())
                {
                    // The hit is already taken off hp, so 1 is added back: with a maxhp of 4, the
                    // first hit leaves 3 and gives index 0. A dig without damage at full health
                    // would give -1, which is clamped to 0.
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
        PlaySound(19);
        return;
    }
    if (Creature* c = CurrentWorld ? IDPoolGet<Creature>(CurrentWorld->GetCurrent()) : nullptr)
        _FaceCurrent(c);
    if (GetState() == CATTERSHROOM_ANIM_SPIT && IsStateEnd() && TimerExpired(&spitTimer))
    {
        // The random turn starts from the facing just set toward the creature, so while one is
        // under control the deviations do not add up from spit to spit.
        SetDirection(_FungusRotateY(direction, RandRangeF(spitAngleMin, spitAngleMax)));
        _Shot(_Mouth(inst, position), spitSpeed, spitModel, spitTrail, false);
        spitsFired++;
    }
    // The count has to be passed, not just reached: a spitCount of 3 gives four spits.
    if (spitsFired > spitCount) SetState(CATTERSHROOM_PATTERN);
}

void CatterShroom::_StepMucus(bool enter)
{
    ModelInstance* inst = GetModel();
    if (enter)
    {
        Creature::SetState(CATTERSHROOM_ANIM_WINDUP);
        return;
    }
    Creature* c = CurrentWorld ? IDPoolGet<Creature>(CurrentWorld->GetCurrent()) : nullptr;
    // With no creature under control the throw waits where it is, since the second glob needs a
    // place to fall.
    if (!c) return;
    _FaceCurrent(c);
    if (!IsStateEnd()) return;
    ModelBounds mb = {};
    if (mucusModel) ModelGetBounds(&mb, mucusModel);
    if (GetState() == CATTERSHROOM_ANIM_WINDUP)
    {
        Creature::SetState(CATTERSHROOM_ANIM_THROW);
        // A shot flies along its owner's facing, so the facing itself is pointed up for this throw
        // and down for the next.
        SetDirection({0, 1, 0});
        vec3 at = _Mouth(inst, position);
        // Raised by the radius of the glob, so that it starts above the mouth and not around it.
        at.y += mb.radius;
        _Shot(at, 2 * mucusSpeed, mucusModel, mucusTrail, false);
        PlaySound(33);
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
            // The fraction is the part of the trace that was free: a ceiling 500 units up gives
            // 0.0005, and so h is 500. The trace rises from its own position, not from the
            // creature's.
            h = 1000000.0f * hit.fraction;
        }
        // The glob starts above the creature but at the height measured here. With h at 500 and a
        // model top of 10, that is 480 above its own position.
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
        if (Creature* c = CurrentWorld ? IDPoolGet<Creature>(CurrentWorld->GetCurrent()) : nullptr)
        {
            // The target is taken once, on entry. The line does not follow a creature that moves
            // away afterwards.
            spikeTarget = c->position;
            // Left at its full length, because the spikes are placed by fractions of it. Only the
            // facing needs a unit vector.
            spikeLine = {spikeTarget.x - position.x, 0, spikeTarget.z - position.z};
            float len = std::sqrt(spikeLine.x * spikeLine.x + spikeLine.z * spikeLine.z);
            if (len > 0) SetDirection({spikeLine.x / len, 0, spikeLine.z / len});
        }
        ModelBounds mb = {};
        if (spikeModel) ModelGetBounds(&mb, spikeModel);
        // Both heights are measured from the bottom of its own box, so the whole line rises from
        // that level, whatever the height of the target.
        spikeStart = position.y + box.min[1] + mb.min[1];
        spikeTop = position.y + box.min[1] + mb.max[1];
        TimerReset(&spikeTimer);
        // The gas stays off through the spikes and the stuck pause, until a pattern is entered
        // again.
        SetGas(false);
        return;
    }
    if (GetState() == CATTERSHROOM_ANIM_SPIKES && IsStateEnd() && TimerExpired(&spikeTimer))
    {
        // With no count the only spike rises under the CatterShroom itself.
        float t = spikeCount > 0 ? (float)spikesMade / (float)spikeCount : 0.0f;
        // With a spikeCount of 4, t runs 0, 0.25, 0.5, 0.75 and 1: the first spike rises at its
        // own place and the fifth where the creature stood.
        vec3 at = {position.x + t * spikeLine.x, spikeStart, position.z + t * spikeLine.z};
        new Spike(GetHandle(), spikeModel, at, spikeTop, spikeSpeed);
        spikesMade++;
    }
    // Passing the count, not reaching it, lets the spike at t = 1 be made before the state
    // changes.
    if (spikesMade > spikeCount) SetState(CATTERSHROOM_STUCK);
}
