// ShroomPa: its rolls between walking, charging, spitting and reeling, the
// hurt it does to those who touch it and the shots that make it dizzy.
#include <cmath>
#include <cstdio>

#include "game/entities/enemies/entities_fungus_local.h"
#include "game/entities/enemies/shroompa.h"
#include "game/entities/projectiles/shots.h"
#include "game/entity/creaturedef.h"
#include "game/entity/sounds.h"
#include "game/world/world.h"
#include "gfx/2d/texture.h"
#include "gfx/scene/instance.h"
#include "gfx/scene/model.h"
#include "platform/core/helpers.h"
#include "platform/core/ini.h"

// Drives an enemy through two layers of state: behaviour says what it is doing, and the animation
// state says how far that has got. SetBehaviour stores the new behaviour and starts it through
// Step(true), while Think carries it on through Step(false) at each update. Only walking rolls for
// something else, and charging, spitting and dizziness lead back to walking. Charging and spitting
// share aim, which keeps its last value between them.
ShroomPa::ShroomPa() : Enemy(ENEMY_SHROOMPA)
{
    flags |= EF_INVULNERABLE;
    TimerInit(&behaviourTimer, 0);
    TimerInit(&dizzyTimer, 0);
    TimerInit(&afterHitTimer, 0);
    TimerInit(&chargeTimer, 0);
}

ShroomPa::~ShroomPa()
{
    FXKill(smell);
    smell = FX_NOHANDLE;
    if (spitModel) ModelRelease(&spitModel);
    spitModel = nullptr;
    if (spitTrail) TextureRelease(&spitTrail);
    spitTrail = nullptr;
}

void ShroomPa::OnMoveState(int state)
{
    ModelInstance* inst = GetModel();
    if (!inst) return;
    int s = GetState();
    // Movement swaps only the stand and walk animations. The charging, spitting and dizzy ones are
    // left to their behaviours, which wait for them to end.
    if (s == SHROOMPA_STATE_STAND || s == SHROOMPA_STATE_WALK)
        SetState(state == MOVESTATE_LANDED ? SHROOMPA_STATE_STAND : SHROOMPA_STATE_WALK);
    else if (s == SHROOMPA_STATE_HURT && InstanceIsStateEnd(inst))
        SetState(SHROOMPA_STATE_STAND);
}

int ShroomPa::OnMessage(int msg, intptr_t a, intptr_t b)
{
    switch (msg)
    {
        case MSG_LOADDATA: LoadData((IniFile*)a); break;
        case MSG_UPDATE:
            if (GetModel()) Think();
            break;
        case MSG_COLLIDE: Collide((Entity*)a); break;
        case MSG_SHOTDONE: AnswerShot(a, b); break;
        case MSG_HURT:
            // Dizzy reads this flag and then waits for afterHitTimer instead of dizzyTimer, so the
            // wait is counted from the hit.
            hit = true;
            TimerReset(&afterHitTimer);
            break;
    }
    return 1;
}

void ShroomPa::LoadData(IniFile* ini)
{
    // A charge overwrites movespd, so the loaded speed is kept here to be put back afterwards.
    walkSpeed = movespd;
    CreatureDefTimer(ini, "special", "behaviorDelay", &behaviourTimer);
    CreatureDefTimer(ini, "special", "dizzyDelay", &dizzyTimer);
    CreatureDefTimer(ini, "special", "dizzyAfterHitDelay", &afterHitTimer);
    for (int i = 0; i < 4; ++i)
    {
        char key[16];
        snprintf(key, sizeof key, "%d", i);
        // The keys "0" to "3" are the values of ShroomPaBehaviour. A missing key reads -1, which
        // Roll skips.
        chances[i] = IniGetInt(ini, "behavior", key);
    }
    // Loading again replaces the model, so the reference from an earlier load has to be given up
    // first.
    if (spitModel) ModelRelease(&spitModel);
    spitModel = CreatureDefModel(ini, "spit", "model");
    if (spitTrail) TextureRelease(&spitTrail);
    spitTrail = CreatureDefTexture(ini, "spit", "trail");
    CreatureDefColour(ini, "spit", "clr", spitColour);
    spitSpeed = IniGetFloat(ini, "spit", "spd");
    spitCount = IniGetInt(ini, "spit", "max");
    spitStartAngle = CreatureDefAngle(ini, "spit", "angleStart");
    // Without shots in a fan the step is never used.
    spitStep = spitCount > 0 ? CreatureDefAngle(ini, "spit", "angleMax") / spitCount : 0;
    chargeSpeed = IniGetFloat(ini, "charge", "spd");
    CreatureDefTimer(ini, "charge", "delay", &chargeTimer);
    FXKill(smell);
    // The smell hangs low about it.
    smell = _FungusSmell(this, ini, "FX", 0.25f);
}

void ShroomPa::Think()
{
    flags |= EF_INVULNERABLE; // only a dizzy spell clears it again
    if (!path.follower)
    {
        FXEnable(smell, false);
        return;
    }
    if (behaviour != SHROOMPA_WALK)
    {
        // Whatever the path step did this frame is undone.
        SetPosition(GetPosition());
        Stop();
    }
    else if (returning)
    {
        // After a charge it heads straight for chargeStart. At equal height, 10 units away with a
        // step of 4, it moves 4, then 4, then the remaining 2 unscaled, so it does not overshoot
        // and swing back.
        vec3 d = {chargeStart.x - position.x, chargeStart.y - position.y,
                  chargeStart.z - position.z};
        float dist = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
        float s = (float)ScaleByFrameTime(movespd);
        if (dist > s)
        {
            d = {d.x / dist, d.y / dist, d.z / dist};
            SetDirection(d);
            d = {d.x * s, d.y * s, d.z * s};
        }
        else
            returning = false; // the last step lands on the spot
        // The vertical speed is carried over, so that walking back does not cancel a fall.
        d.y = velocity.y;
        SetVelocity(d);
    }
    Step(false);
}

void ShroomPa::Roll()
{
    // The order matters: the first behaviour to pass wins, and a later one is drawn for only when
    // those before it failed. With a chance of 100 at index 0, the others are never reached.
    for (int i = 0; i < 4; ++i)
    {
        // rand() % 100, a fresh number for each behaviour.
        int r = 99 - RandomInt(0, 99);
        if (chances[i] != -1 && r <= chances[i])
        {
            // This comes before SetBehaviour because entering the walk turns the smell on. If
            // walking is rolled, or a charge falls back to walking, the smell must end up enabled.
            FXEnable(smell, false);
            SetBehaviour(i);
            return;
        }
    }
}

void ShroomPa::SetBehaviour(int b)
{
    // Step chooses its case by this field, so it is set first. The entry step may call
    // SetBehaviour again, so behaviour need not equal b on return.
    behaviour = b;
    Step(true);
}

void ShroomPa::Step(bool enter)
{
    switch (behaviour)
    {
        case SHROOMPA_WALK:
            if (enter)
            {
                FXEnable(smell, true);
                SetState(SHROOMPA_STATE_WALK);
            }
            else if (TimerExpired(&behaviourTimer))
                Roll();
            break;
        case SHROOMPA_CHARGE: Charge(enter); break;
        case SHROOMPA_SPIT: Spit(enter); break;
        case SHROOMPA_DIZZY: Dizzy(enter); break;
    }
}

void ShroomPa::AimAtCurrent()
{
    Entity* c = CurrentWorld ? IDPoolGet<Creature>(CurrentWorld->GetCurrent()) : nullptr;
    if (!c) return;
    vec3 d = {c->position.x - position.x, c->position.y - position.y, c->position.z - position.z};
    float len = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
    // At zero distance there is no direction to take, so the old aim stays.
    if (len > 0) aim = {d.x / len, d.y / len, d.z / len};
}

void ShroomPa::TurnAim(float angle)
{
    // The turned direction is flattened and brought back to length 1: an aim of (0.6, 0.8, 0)
    // turned by 0 becomes (1, 0, 0). An aim straight up or down has no level part and is left as
    // it was.
    vec3 d = _FungusRotateY(aim, angle);
    d.y = 0;
    float len = sqrtf(d.x * d.x + d.z * d.z);
    if (len > 0) aim = {d.x / len, 0, d.z / len};
}

void ShroomPa::Charge(bool enter)
{
    if (enter)
    {
        // A charge rolled on the way back is turned down. Starting it would overwrite chargeStart,
        // and the spot where it left its path would be lost.
        if (returning)
        {
            SetBehaviour(SHROOMPA_WALK);
            return;
        }
        movespd = chargeSpeed;
        SetState(SHROOMPA_STATE_STAND);
        PlaySound(SOUND_CHARGE);
        TimerReset(&chargeTimer);
        chargeStart = position;
        // Never aimed before: it charges the way it faces until it has seen someone.
        if (aim.x == 0 && aim.y == 0 && aim.z == 0) aim = direction;
        return;
    }
    SetDirection(aim);
    int s = GetState();
    // The stand animation is the wind-up. Until it ends the aim follows the creature under
    // control; after that it is fixed, so the charge runs in a straight line.
    if (s == SHROOMPA_STATE_STAND)
    {
        if (InstanceIsStateEnd(GetModel()))
            SetState(SHROOMPA_STATE_CHARGING);
        else
            AimAtCurrent();
    }
    else if (s == SHROOMPA_STATE_CHARGING)
    {
        MoveForward(1.0f);
        // The charge timer runs from the start of the wind-up.
        if (TimerExpired(&chargeTimer))
        {
            movespd = walkSpeed;
            // Set before walking resumes, so that Think steers back to chargeStart.
            returning = true;
            SetBehaviour(SHROOMPA_WALK);
        }
    }
}

void ShroomPa::Spit(bool enter)
{
    if (enter)
    {
        SetState(SHROOMPA_STATE_SPIT_WINDUP);
        shotsFired = 0;
        PlaySound(SOUND_SPIT_WINDUP);
        if (aim.x == 0 && aim.y == 0 && aim.z == 0) aim = direction;
        return;
    }
    // Each shot flies along the facing set here, before the aim turns on for the next.
    SetDirection(aim);
    ModelInstance* inst = GetModel();
    int s = GetState();
    if (s == SHROOMPA_STATE_SPIT_WINDUP)
    {
        if (InstanceIsStateEnd(inst))
        {
            SetState(SHROOMPA_STATE_SPITTING);
            TurnAim(spitStartAngle);
        }
        else
            AimAtCurrent();
    }
    else if (s == SHROOMPA_STATE_SPITTING)
    {
        // The end of the animation closes the spit even when shots of the fan are left.
        if (InstanceIsStateEnd(inst))
        {
            SetBehaviour(SHROOMPA_WALK);
            return;
        }
        if (shotsFired < spitCount)
        {
            // One shot leaves per update, along the facing set above, while this turns the aim for
            // the next. With a start angle of -30 degrees, an angleMax of 60 and 3 shots, the step
            // is 20 and the shots go at -30, -10 and 10.
            TurnAim(spitStep);
            if (spitModel)
            {
                int mouth = InstanceFindJoint(inst, "mouth");
                // Without a mouth joint the shot starts from its own position.
                float at[3] = {position.x, position.y, position.z};
                if (mouth >= 0) InstanceGetJointPos(inst, mouth, at);
                PlaySound(SOUND_TURRET);
                new ModelShot(GetHandle(), {at[0], at[1], at[2]}, spitSpeed, spitModel, spitTrail,
                              spitColour[0], spitColour[1], spitColour[2], false, 1, -1);
            }
            // Counted without a model too, so the fan still runs out and the aim returns to the
            // creature.
            ++shotsFired;
        }
        if (shotsFired >= spitCount) AimAtCurrent();
    }
}

void ShroomPa::Dizzy(bool enter)
{
    if (enter)
    {
        SetState(SHROOMPA_STATE_DIZZY);
        TimerReset(&dizzyTimer);
        return;
    }
    if (hit)
    {
        // Hit once: it stays safe until it walks again.
        if (TimerExpired(&afterHitTimer))
        {
            hit = false;
            SetBehaviour(SHROOMPA_WALK);
            movespd = walkSpeed;
        }
        else if (InstanceIsStateEnd(GetModel()) && GetState() != SHROOMPA_STATE_DIZZY)
            SetState(SHROOMPA_STATE_DIZZY); // reeling again after the hurt
        return;
    }
    // Think sets the flag again at each update before this step runs, so it has to be cleared at
    // each update of the spell. The branch for a hit returns earlier and so leaves it set.
    flags &= ~EF_INVULNERABLE;
    if (TimerExpired(&dizzyTimer)) SetBehaviour(SHROOMPA_WALK);
}

void ShroomPa::Collide(Entity* other)
{
    if (!other) return;
    // Touching it does no harm during a dizzy spell. A shot starts the spell from any behaviour,
    // and a further shot during it resets dizzyTimer.
    if (other->type == ENTITY_KIVKIV && behaviour != SHROOMPA_DIZZY)
    {
        Creature* c = IDPoolGet<Creature>(other->GetHandle());
        if (c && c->Damage(1)) c->PlaySound(SOUND_FOE_HURT);
    }
    else if (other->type == ENTITY_PROJECTILE && other->subtype == PROJECTILE_SHOT)
        SetBehaviour(SHROOMPA_DIZZY);
}
