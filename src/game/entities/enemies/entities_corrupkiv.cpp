// The CorrupKiv: its states set by scenes, the growth, the meteors and their
// landing rings, the charged fireballs, the suckerball, the teleports, the
// fading force field and the rule of what hurts it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/entities/creatures/creaturekind.h"
#include "game/entities/enemies/corrupkiv.h"
#include "game/entities/enemies/entities_fungus_local.h"
#include "game/entities/projectiles/shots.h"
#include "game/entity/creaturedef.h"
#include "game/entity/sounds.h"
#include "game/world/world.h"
#include "gfx/2d/texture.h"
#include "gfx/level/camera.h"
#include "gfx/level/qbsp/qbsp.h"
#include "gfx/scene/instance.h"
#include "gfx/scene/mesh.h"
#include "gfx/scene/model.h"
#include "platform/core/errorlog.h"
#include "platform/core/ini.h"
#include "sys/audio/sysaudio.h"
#include "sys/files/files.h"

namespace
{
// More teleport points than any arena holds: a garbled count reads no further.
const int kMaxPoints = 256;

// The points name1 .. nameN of a count key, each a target of the level.
std::vector<CorrupKivPoint> _ReadPoints(IniFile* ini, const char* countKey, const char* format)
{
    std::vector<CorrupKivPoint> out;
    // The keys count from 0, so topNum 3 reads teleTop_0 to teleTop_2. A missing count reads -1
    // and gives an empty list.
    int n = std::min(IniGetInt(ini, "teleport", countKey), kMaxPoints);
    for (int i = 0; i < n; ++i)
    {
        char key[32];
        std::snprintf(key, sizeof key, format, i);
        std::string name;
        CorrupKivPoint p;
        p.known = IniGetString(ini, "teleport", key, name) && CurrentWorld &&
                  CurrentWorld->GetTarget(name.c_str(), &p.at);
        // A point whose name or target is missing still takes its place in the list; Teleport
        // gives it a position when it is first picked.
        out.push_back(p);
    }
    return out;
}
} // namespace

CorrupKiv::CorrupKiv() : Boss(ENEMY_CORRUPKIV) {}

CorrupKiv::~CorrupKiv()
{
    FXKill(charge);
    if (fireballModel) ModelRelease(&fireballModel);
    for (Texture** t : {&blastTexture, &fireballTrail, &meteorTrail})
        if (*t) TextureRelease(t);
    // The suck sound is a loop and would play on after the boss is gone.
    if (suckChannel) SysAudioChannelStop(suckChannel);
    suckChannel = 0;
}

int CorrupKiv::OnMessage(int msg, intptr_t a, intptr_t b)
{
    // Boss answers 1 to whatever it is sent, so the 0 given while growing has to come from here.
    if (msg == MSG_GRAVITY) return state == CORRUPKIV_GROW ? 0 : 1;
    if (msg == MSG_BEHAVIOR)
    {
        // The message carries the state number itself. A number Step has no case for does nothing
        // until the next change.
        SetState((int)a);
        return 1;
    }
    return Boss::OnMessage(msg, a, b);
}

void CorrupKiv::_Update()
{
    UpdateForceField();
    Step(false);
}

void CorrupKiv::_Load(IniFile* ini)
{
    _ReadShot(ini, "fireball", &fireballModel, &fireballTrail, &fireballSpeed);
    _ReadSalvo(ini, "fireball", &fireballCount, &fireballAngleMin, &fireballAngleMax,
               &fireballTimer);
    fireballRadius = IniGetFloat(ini, "fireball", "radius");
    fireballBounces = IniGetInt(ini, "fireball", "bounceMax");
    CreatureDefTimer(ini, "fireball", "chargeDelay", &chargeTimer);

    suckSpeed = IniGetFloat(ini, "suckerball", "spd");
    CreatureDefTimer(ini, "suckerball", "delay", &suckTimer);

    meteorTrail = CreatureDefTexture(ini, "meteor", "trail");
    meteorSpeed1 = IniGetFloat(ini, "meteor", "spd1");
    meteorRadius1 = IniGetFloat(ini, "meteor", "radius1");
    CreatureDefTimer(ini, "meteor", "delay1", &meteorTimer1);
    meteorSpeed2 = IniGetFloat(ini, "meteor", "spd2");
    meteorRadius2 = IniGetFloat(ini, "meteor", "radius2");
    CreatureDefTimer(ini, "meteor", "delay2", &meteorTimer2);
    showerCount = IniGetInt(ini, "meteor", "max2");

    std::string fieldPath;
    if (IniGetString(ini, "forcefield", "model", fieldPath))
        if (Model* field = CreatureDefModel(ini, "forcefield", "model"))
        {
            // Its states sit beside it, in the file of the same name.
            std::string anm = "Main\\" + fieldPath;
            // The ending is cut only when the last dot comes after the last slash: boss\field.mdl
            // becomes Main\boss\field.anm, while in v1.2\field the dot belongs to a folder and
            // stays.
            size_t dot = anm.find_last_of('.');
            size_t slash = anm.find_last_of("\\/");
            if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
                anm.erase(dot);
            anm += ".anm";
            forceField = InstanceCreate(0, field, 0, 0, 0, 1, anm.c_str());
            ModelRelease(&field); // the instance holds its own reference
            if (forceField)
            {
                InstanceShow(forceField, false);
                MeshMaterial look;
                if (InstanceGetMaterialCount(forceField) > 0)
                {
                    // Read before SetForceField first sets the alpha to 0, because the fade ends
                    // at this value.
                    InstanceGetMaterial(forceField, 0, &look);
                    fieldAlpha = look.Diffuse.a;
                }
            }
        }
    CreatureDefTimer(ini, "forcefield", "activateDelay", &returnTimer);
    CreatureDefTimer(ini, "forcefield", "growDelay", &fadeTimer);
    _ReadFieldBurstAndGas(ini);

    // Only the target's height is used, to divide the top from the bottom. Without a target the
    // dividing height is 0.
    equator = 0;
    std::string name;
    vec3 at;
    if (IniGetString(ini, "teleport", "equatorTarget", name) && CurrentWorld &&
        CurrentWorld->GetTarget(name.c_str(), &at))
        equator = at.y;
    topPoints = _ReadPoints(ini, "topNum", "teleTop_%d");
    bottomPoints = _ReadPoints(ini, "bottomNum", "teleBtm_%d");

    blastTexture = CreatureDefTexture(ini, "special", "blastFXTxt");
    // One pattern per hit point: its fireballs, then its suckerballs.
    _ReadPatterns(ini, "fireball", "suckerball");

    grownScale = IniGetFloat(ini, "kivkivquorbel", "scale");
    CreatureDefTimer(ini, "kivkivquorbel", "delay", &growTimer);

    // The glow gathering at the palm while it charges: made once, waiting dormant.
    FXGatherParams glow;
    CreatureDefGather(ini, "chargeFX", &glow);
    ModelInstance* inst = GetModel();
    FXKill(charge);
    charge = FXCreate(FX_GATHER, &glow, -1, inst, inst ? InstanceFindJoint(inst, "r_palm") : -1,
                      nullptr);
    if (glow.texture) TextureRelease(&glow.texture);
    FXEnable(charge, false);

    // Dormant has no step of its own: it lasts until a scene's message, or a KivKiv's shot while
    // the field is down, sets another state.
    state = CORRUPKIV_DORMANT;
    Step(true);
}

void CorrupKiv::_Collide(Entity* other)
{
    if (!other) return;
    if (other->type == ENTITY_PROJECTILE && other->subtype == PROJECTILE_SHOT)
    {
        Projectile* shot = IDPoolGet<Projectile>(other->id);
        Entity* owner = shot ? shot->GetOwnerEntity() : nullptr;
        // A shot already turned back belongs to the boss and no longer passes this test, so
        // touching it again neither hurts the boss nor reflects the shot a second time.
        if (!owner || owner->type != ENTITY_KIVKIV) return;
        if (!IsForceFieldUp())
        {
            // Damage comes before the state change, so a death animation it sets is seen by the
            // idle case, which then leaves it alone. Where there is a field model, raising the
            // field at once limits each opening to a single hit.
            Damage(1);
            SetGas(false);
            SetForceField(true);
            SetState(CORRUPKIV_IDLE);
            return;
        }
        // Turned back off the field, whichever side it came from, and now the boss's.
        shot->SetOwner(GetHandle());
        vec3 f = shot->GetDirection(), n = direction;
        float d = f.x * n.x + f.y * n.y + f.z * n.z;
        // Mirrored on the plane square to the facing, which has to be of unit length. With the
        // facing (0, 0, -1), a shot along (0.6, 0, 0.8) has d = -0.8 and leaves along (0.6, 0,
        // -0.8).
        shot->SetDirection({f.x - 2 * d * n.x, f.y - 2 * d * n.y, f.z - 2 * d * n.z});
    }
    else if (other->type == ENTITY_OBJECT && other->subtype == MAPOBJECT_LIGHTNING &&
             !(other->flags & EF_INACTIVE) && IsForceFieldUp())
    {
        // An active lightning opens the field, and the boss moves off in the same moment; its
        // state goes on unchanged.
        SetForceField(false);
        Teleport();
    }
}

void CorrupKiv::SetState(int s)
{
    // A hit or a scene's order can break off the suckerball at any point, so its sound, glow and
    // gas are ended here and not only in its own step. This has to come before the entry step,
    // since the new state may switch the glow or the gas on again.
    if (state == CORRUPKIV_SUCKERBALL) _EndSuck();
    state = s;
    Step(true);
}

void CorrupKiv::_EndSuck()
{
    if (suckChannel) SysAudioChannelStop(suckChannel);
    suckChannel = 0;
    FXEnable(charge, false);
    SetGas(false);
}

void CorrupKiv::SetForceField(bool up)
{
    if (forceField && up && !IsForceFieldUp())
    {
        // It fades in from nothing.
        InstanceSetAlpha(forceField, 0);
        fade = 0;
        TimerReset(&fadeTimer);
        _ShowForceField(true, SOUND_FIELD_UP);
    }
    else if (forceField && !up && IsForceFieldUp())
    {
        // A wide pale green burst, grown with the boss.
        FXBurstParams p = {};
        p.r = 127, p.g = 255, p.b = 127;
        // Once _StepGrow has finished, the radius includes the growth. A radius of 2 gives a size
        // of 1 and a burst radius of 24.
        p.size = 0.5f * box.radius;
        p.radius = 12 * box.radius;
        p.count = 40;
        p.duration = 2000.0;
        _BurstForceField(&p, SOUND_FIELD_DOWN);
    }
    // Restarted on every call, even one that changes nothing, so the delay before the field
    // returns runs from the last call.
    TimerReset(&returnTimer);
}

void CorrupKiv::UpdateForceField()
{
    if (!forceField) return;
    // The first idle state sets fighting; before that, this timer does not raise a field that is
    // down.
    if (!IsForceFieldUp() && fighting)
    {
        if (TimerExpired(&returnTimer)) SetForceField(true);
        return;
    }
    if (fade >= 1) return;
    // A period of 0 counts as finished. With 500 of 2000 elapsed and a model alpha of 0.4, the
    // fade is 0.25 and the alpha set is 0.1.
    fade = fadeTimer.period > 0 ? (float)(TimerElapsed(&fadeTimer) / fadeTimer.period) : 1.0f;
    fade = std::min(fade, 1.0f);
    // Faded in, it keeps the see-through look of its model.
    InstanceSetAlpha(forceField, fade * fieldAlpha);
}

void CorrupKiv::MarkLanding(const Creature* target, double ms)
{
    if (!target) return;
    FXExpandParams p = {};
    p.texture = blastTexture;
    p.g = 255;
    p.position[0] = target->position.x;
    // The ring lies at the creature's feet, raised a little so that it does not coincide with the
    // floor.
    p.position[1] = target->position.y + target->box.min[1] + 0.05f;
    p.position[2] = target->position.z;
    p.facing[1] = 1;
    p.startSize = 0;
    p.endSize = 8 * target->box.radius;
    p.duration = ms / 4;
    p.repeat = 1;
    FXCreate(FX_EXPAND, &p, ms, nullptr, -1, nullptr);
}

void CorrupKiv::Teleport()
{
    Creature* c = _Current();
    if (!c) return;
    // The boss goes to the half its target is in: the top points when the creature is above the
    // equator, the bottom ones when it is level with it or below.
    std::vector<CorrupKivPoint>& list = c->position.y > equator ? topPoints : bottomPoints;
    const int n = (int)list.size();
    if (n == 0) return; // nowhere to go: it stays
    int i = SysRand() % n;
    // One point is used again; with more, never the last one twice in a row.
    while (n > 1 && i == lastTeleport) i = SysRand() % n;
    // Both lists share this index, so after a change of list it rules out the point of the same
    // number in the other one.
    lastTeleport = i;
    // A point without a target becomes the place where the boss stands when it is first chosen,
    // and keeps that position from then on.
    if (!list[i].known) list[i] = {position, true};
    Creature::Teleport(list[i].at);
}

void CorrupKiv::_Meteor(float speed, float radius)
{
    Creature* c = _Current();
    if (!c) return;
    // The fireball leaves along its owner's facing, so the boss is turned downward before one is
    // made.
    SetDirection({0, -1, 0});
    float fraction = 1.0f;
    if (QBSP* level = WorldGetLevel())
    {
        HitRecord hit = {};
        vec3 top = {c->position.x, c->position.y + 100000.0f, c->position.z};
        QBSPTrace(level, nullptr, nullptr, &c->position, &top, &hit, 1.0f);
        fraction = hit.fraction;
        // Under a textured roof it is safe. A ray that met nothing names no surface, so the
        // open sky is never mistaken for the first texture of the level.
        if (fraction < 1.0f && QBSPGetTexture(level, hit.surface)) return;
    }
    // It starts one radius below whatever the ray met: a fraction of 0.004 is 400 above the
    // creature, and a radius of 50 leaves 350. Under open sky the fraction stays 1 and it falls
    // from nearly 100000 up.
    vec3 at = {c->position.x, c->position.y + 100000.0f * fraction - radius, c->position.z};
    new Fireball(GetHandle(), at, speed, fireballModel, meteorTrail, radius, 127, 255, 127, false,
                 0, 36);
    MarkLanding(c, meteorTimer1.period);
    c->PlaySound(SOUND_METEOR);
}

void CorrupKiv::_Throw(bool bounce)
{
    // Takes the current facing, so callers aim first.
    new Fireball(GetHandle(), _JointPosition("r_palm"), fireballSpeed, fireballModel, fireballTrail,
                 fireballRadius, 0, 200, 0, bounce, bounce ? fireballBounces : 0, 36);
}

// The fight goes round from idle to the pattern state, then one fireball or suckerball attack and
// a teleport for each entry, and once the pattern is used up the shower and idle again. Dormant,
// the meteors and the growth lie outside this round, and of these only the growth ends by itself,
// in idle. SetState passes enter true for the first run of a state; Creature::SetState changes
// only the animation.
void CorrupKiv::Step(bool enter)
{
    ModelInstance* inst = GetModel();
    switch (state)
    {
        case CORRUPKIV_DORMANT:
            if (enter) Creature::SetState(CORRUPKIV_ANIM_DORMANT);
            break;
        case CORRUPKIV_IDLE:
            // A dead boss stays here: no new pattern starts and its animation is left alone.
            if (GetState() == CORRUPKIV_ANIM_DEATH) break;
            if (enter)
            {
                if (inst) InstanceSetPlayOnce(inst, false);
                Creature::SetState(CORRUPKIV_ANIM_IDLE);
                TimerReset(&idleTimer);
                fighting = true;
            }
            else if (TimerExpired(&idleTimer))
            {
                _StartPattern();
                SetState(CORRUPKIV_PATTERN);
            }
            else if (Creature* c = _Current())
                _FaceFlat(c);
            break;
        case CORRUPKIV_METEORS:
            if (enter)
            {
                if (inst) InstanceSetPlayOnce(inst, false);
                Creature::SetState(CORRUPKIV_ANIM_METEOR_CALL);
                TimerReset(&meteorTimer1);
            }
            else if (TimerExpired(&meteorTimer1))
                _Meteor(meteorSpeed1, meteorRadius1);
            break;
        case CORRUPKIV_SHOWER: _StepShower(enter); break;
        case CORRUPKIV_GROW: _StepGrow(enter); break;
        case CORRUPKIV_TELEPORT:
            if (enter)
            {
                if (inst) InstanceSetPlayOnce(inst, false);
                Creature::SetState(CORRUPKIV_ANIM_IDLE);
            }
            else
            {
                // The move comes before the pattern state is entered, which restarts patternTimer,
                // so the delay to the next attack counts from the arrival.
                Teleport();
                SetState(CORRUPKIV_PATTERN);
            }
            break;
        case CORRUPKIV_PATTERN:
            if (enter)
            {
                if (inst) InstanceSetPlayOnce(inst, false);
                TimerReset(&patternTimer);
                // With no patterns at all this is true at once, and the boss goes straight to the
                // shower.
                if (_IsPatternDone()) SetState(CORRUPKIV_SHOWER);
            }
            else if (int next = _NextAttack(CORRUPKIV_FIREBALL, CORRUPKIV_SUCKERBALL); next >= 0)
                SetState(next);
            break;
        case CORRUPKIV_FIREBALL: _StepFireball(enter); break;
        case CORRUPKIV_SUCKERBALL: _StepSuckerball(enter); break;
        default: break;
    }
}

void CorrupKiv::_StepGrow(bool enter)
{
    ModelInstance* inst = GetModel();
    if (enter)
    {
        if (inst) InstanceSetPlayOnce(inst, false);
        Creature::SetState(CORRUPKIV_ANIM_SHOWER);
        TimerReset(&growTimer);
        return;
    }
    // Growth follows the elapsed time and is capped at 1, so a long frame cannot overshoot: with
    // grownScale 3, halfway gives (3 - 1) * 0.5 + 1 = 2. A period of 0 finishes on the first step.
    double t = growTimer.period > 0 ? TimerElapsed(&growTimer) / growTimer.period : 1.0;
    t = std::min(t, 1.0);
    float s = (float)((grownScale - 1) * t + 1);
    const float scale[3] = {s, s, s};
    if (inst) InstanceSetScale(inst, scale, false);
    if (t < 1.0) return;
    // Until now only the model has changed size. The box is multiplied in place, so this must run
    // once per growth; the change to idle below keeps the next frame from doing it again.
    for (int a = 0; a < 3; ++a) box.min[a] *= grownScale, box.max[a] *= grownScale;
    box.radius *= grownScale;
    box.BuildPlanes();
    if (inst)
    {
        float lo[3], hi[3];
        for (int a = 0; a < 3; ++a) lo[a] = 2 * grownScale * box.min[a];
        for (int a = 0; a < 3; ++a) hi[a] = 2 * grownScale * box.max[a];
        InstanceSetBounds(inst, lo, hi);
    }
    SetForceField(true);
    SetState(CORRUPKIV_IDLE);
}

void CorrupKiv::_StepShower(bool enter)
{
    ModelInstance* inst = GetModel();
    if (enter)
    {
        if (inst) InstanceSetPlayOnce(inst, false);
        Creature::SetState(CORRUPKIV_ANIM_SHOWER_CALL);
        TimerReset(&meteorTimer2);
        FXEnable(charge, true);
        meteorsMade = 0;
        return;
    }
    if (GetState() == CORRUPKIV_ANIM_SHOWER_CALL)
    {
        if (IsStateEnd())
        {
            Creature::SetState(CORRUPKIV_ANIM_SHOWER);
            FXEnable(charge, false);
        }
    }
    else if (GetState() == CORRUPKIV_ANIM_SHOWER)
    {
        // A count that is 0 or missing ends the shower right after the call animation. Without a
        // current creature no meteor is made or counted, so the shower waits.
        if (meteorsMade >= showerCount)
            SetState(CORRUPKIV_IDLE);
        else if (_Current() && TimerExpired(&meteorTimer2))
        {
            // A meteor the roof holds back still counts.
            _Meteor(meteorSpeed2, meteorRadius2);
            meteorsMade++;
        }
    }
}

void CorrupKiv::_StepFireball(bool enter)
{
    ModelInstance* inst = GetModel();
    if (enter)
    {
        Creature::SetState(CORRUPKIV_ANIM_CHARGE);
        if (inst) InstanceSetPlayOnce(inst, true);
        FXEnable(charge, true);
        TimerReset(&chargeTimer);
        fireballsThrown = 0;
        PlaySound(SOUND_FIRE_CHARGE);
        return;
    }
    if (Creature* c = _Current())
    {
        _FaceFlat(c);
        if (GetState() == CORRUPKIV_ANIM_CHARGE)
        {
            if (TimerExpired(&chargeTimer))
            {
                if (inst) InstanceSetAnimStop(inst, false);
                Creature::SetState(CORRUPKIV_ANIM_THROW);
                FXEnable(charge, false);
                // The delay starts together with the throw animation, so the first ball needs both
                // this delay and the animation's last frame.
                TimerReset(&fireballTimer);
            }
        }
        else if (GetState() == CORRUPKIV_ANIM_THROW && IsStateEnd() && TimerExpired(&fireballTimer))
        {
            // _FaceFlat has just aimed at the creature again, so the spread stays centred on it
            // from throw to throw.
            SetDirection(_FungusRotateY(direction, RandRangeF(fireballAngleMin, fireballAngleMax)));
            _Throw(true);
            fireballsThrown++;
            PlaySound(SOUND_FIRE_THROW);
        }
    }
    // With a count of 3 exactly three are thrown. While there is no current creature the count
    // stands still, so an unfinished attack waits.
    if (fireballsThrown >= fireballCount) SetState(CORRUPKIV_TELEPORT);
}

void CorrupKiv::_StepSuckerball(bool enter)
{
    ModelInstance* inst = GetModel();
    if (enter)
    {
        Creature::SetState(CORRUPKIV_ANIM_CHARGE);
        if (inst) InstanceSetPlayOnce(inst, true);
        FXEnable(charge, true);
        TimerReset(&suckTimer);
        SetGas(true);
        // A loop left from an earlier suck would play on for ever under the new one.
        if (suckChannel) SysAudioChannelStop(suckChannel);
        suckChannel = PlaySound(SOUND_SUCK);
        return;
    }
    Creature* c = _Current();
    if (!c) return;
    vec3 d = {c->position.x - position.x, c->position.y - position.y, c->position.z - position.z};
    float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Unlike the fireball's, this aim keeps its height, because both the pull and the ball follow
    // it. At zero distance the old facing stays.
    if (len > 0) SetDirection({d.x / len, d.y / len, d.z / len});
    if (TimerExpired(&suckTimer))
    {
        if (inst) InstanceSetAnimStop(inst, false);
        Creature::SetState(CORRUPKIV_ANIM_THROW);
        FXEnable(charge, false);
        // Only the glow and the gas end here; the pull and the sound go on until the throw
        // animation has reached its last frame.
        SetGas(false);
    }
    else if (GetState() == CORRUPKIV_ANIM_THROW && IsStateEnd())
    {
        _Throw(false);
        if (suckChannel) SysAudioChannelStop(suckChannel);
        suckChannel = 0;
        PlaySound(SOUND_FIRE_THROW);
        SetState(CORRUPKIV_TELEPORT);
    }
    else
    {
        // Drawn toward the boss, a little more each frame.
        float k = (float)ScaleByFrameTime(suckSpeed);
        vec3 v = c->GetVelocity();
        // direction points from the boss to the creature, so subtracting it pulls the creature in:
        // with (0, 0, -1) and k = 2, its z speed rises by 2, back toward the boss.
        c->SetVelocity({v.x - direction.x * k, v.y - direction.y * k, v.z - direction.z * k});
    }
}
