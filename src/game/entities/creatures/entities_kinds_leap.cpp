// Jump, frost, glide and whip.
#include "game/entities/creatures/creaturekind.h"
#include "game/entities/creatures/kinds_leap.h"
#include "game/entities/projectiles/beams.h"
#include "game/entity/creaturedef.h"
#include "game/entity/sounds.h"
#include "gfx/2d/texture.h"
#include "gfx/scene/instance.h"
#include "gfx/scene/model.h"
#include "platform/core/ini.h"
#include "platform/core/timer.h"

#include <algorithm>

// Set again where it stands, a creature in the middle of a move takes a new velocity.
static void _KindRise(Creature* c, float y)
{
    c->SetPosition(c->GetPosition());
    vec3 v = c->GetVelocity();
    c->SetVelocity({v.x, y, v.z});
}

// The hop.

int HopKivHop::OnMessage(int msg, intptr_t a, intptr_t)
{
    switch (msg)
    {
        case MSG_LOADDATA:
            jumpState = CreatureDefState((IniFile*)a, "special", "jumpState");
            jumpSpd = IniGetFloat((IniFile*)a, "special", "jumpSpd");
            break;
        case MSG_ACTION:
            if (a != 2 || GetState() == jumpState) break;
            SetState(jumpState);
            PlaySound(SOUND_JUMP);
            break;
        case MSG_UPDATE:
        {
            // The part of this frame, in ms, that the fall and the steering in the air have.
            double air = airSteering ? FrameDelta : 0;
            if (GetState() == jumpState)
            {
                // It rises for exactly as long as the jump plays, then falls: a rise that ends
                // within a frame rises for its part of the frame only, so the jump is as high at
                // any frame rate, and the fall it did not have in that frame comes on top of the
                // next frame's, so that it lands when it would have.
                if (riseLeft < 0) riseLeft = KindStateLength(this);
                const bool timed = riseLeft >= 0;
                const double rise = timed ? std::min(FrameDelta, riseLeft) : FrameDelta;
                if (timed) riseLeft -= rise;
                _KindRise(this, (float)(jumpSpd * rise * 0.001));
                if (timed ? riseLeft <= 0 : KindStateEnded(this))
                {
                    air = FrameDelta - rise;
                    fallOwed = air;
                    airSteering = true;
                    SetState(CREATURE_STATE_AIR);
                }
            }
            else if (fallOwed > 0)
            {
                // Falling since the frame before: the rest of that frame's fall too.
                if (GetState() == CREATURE_STATE_AIR && velocity.y < 0)
                    _KindRise(this, velocity.y - (float)(EntityGetDownSpeed() * fallOwed * 0.001));
                fallOwed = 0;
            }
            if (GetState() != jumpState) riseLeft = -1;
            int s = GetState();
            if (s != jumpState && s != CREATURE_STATE_AIR) airSteering = false;
            // The World does not walk a creature in the air: this is its only steering there.
            if (airSteering && KindIsCurrent(this) && FrameDelta > 0)
            {
                const float part = (float)(air / FrameDelta);
                if (PlayerInputGet().IsDown(INPUT_UP))
                    MoveForward(part);
                else if (PlayerInputGet().IsDown(INPUT_DOWN))
                    MoveForward(-part);
            }
            break;
        }
    }
    return 1;
}

void HopKivHop::StrafeByInput()
{
    int s = GetState();
    if ((s >= CREATURE_STATE_IDLE && s <= CREATURE_STATE_AIR) || s == jumpState) SteerStrafe();
}

// The frost.

FrostKiv::~FrostKiv()
{
    // Deleted in the middle of freezing, it gets no update to end the beam's sound.
    KindStopSound(&channel);
    if (particles) TextureRelease(&particles);
    if (frozen) TextureRelease(&frozen);
    if (debris) ModelRelease(&debris);
}

int FrostKiv::OnMessage(int msg, intptr_t a, intptr_t)
{
    switch (msg)
    {
        case MSG_LOADDATA:
        {
            IniFile* ini = (IniFile*)a;
            attackState = CreatureDefState(ini, "special", "attackState");
            attackBound = CreatureDefBound(ini, "special", "attackBound");
            if (particles) TextureRelease(&particles);
            if (frozen) TextureRelease(&frozen);
            if (debris) ModelRelease(&debris);
            particles = CreatureDefTexture(ini, "special", "frostFXTxt");
            CreatureDefColour(ini, "special", "frostFXClr", colour);
            debris = CreatureDefModel(ini, "special", "frostMDL");
            frozen = CreatureDefTexture(ini, "special", "frostTxt");
            break;
        }
        case MSG_ACTION:
            if (a == 1 && GetState() != attackState)
            {
                SetState(attackState);
                if (!IDPoolGetObject(&beam))
                {
                    ModelInstance* inst = GetModel();
                    int ja = inst ? InstanceFindJoint(inst, "freeze_start") : -1;
                    int jb = inst ? InstanceFindJoint(inst, "freeze_end") : -1;
                    FrostBeam* b = new FrostBeam(id, attackBound, ja, jb, particles, debris, frozen,
                                                 colour[0], colour[1], colour[2]);
                    KindStopSound(&channel);
                    channel = PlaySound(SOUND_FREEZE_BEAM);
                    beam = b->GetHandle();
                }
            }
            else if (a == 2 && GetState() == attackState)
                SetState(CREATURE_STATE_IDLE);
            break;
        case MSG_UPDATE:
            // Let go or hurt, the beam ends; taken away by something else, its sound ends too.
            if (GetState() != attackState || !IDPoolGetObject(&beam)) KindEndBeam(&beam, &channel);
            break;
    }
    return 1;
}

// The glider.

// How long a fall is free before the glide takes hold: one frame of the 60 Hz the levels were
// made at.
static const double kGlideOpenMs = 1000.0 / 60;

int ParaKivKiv::OnMessage(int msg, intptr_t a, intptr_t)
{
    switch (msg)
    {
        case MSG_LOADDATA:
            glideState = CreatureDefState((IniFile*)a, "special", "glideState");
            glideSpd = IniGetFloat((IniFile*)a, "special", "glideSpd");
            break;
        case MSG_UPDATE:
        {
            // Only a fall is slowed: a glide never brakes a rise. The glide takes hold a
            // sixtieth of a second into a fall with A held, or after A is pressed in a fall, at
            // any frame rate: a frame longer than that falls freely for that sixtieth only and
            // glides for the rest.
            const int s = GetState();
            const bool wanted = PlayerInputGet().IsDown(INPUT_A);
            const bool afoot = s >= CREATURE_STATE_IDLE && s <= CREATURE_STATE_AIR;
            if (wanted && !glideWanted) freeFall = 0; // A pressed: the wait begins now
            if ((s == glideState || (wanted && afoot)) && velocity.y < 0)
            {
                const double free = std::clamp(kGlideOpenMs - freeFall, 0.0, FrameDelta);
                freeFall += free;
                const double fall = EntityGetDownSpeed() * free + glideSpd * (FrameDelta - free);
                const float y = -(float)(fall * 0.001);
                SetPosition(position);
                if (s == glideState || y > velocity.y) SetVelocity({velocity.x, y, velocity.z});
            }
            // Read whether or not it is selected, as it always was.
            glideWanted = wanted;
            break;
        }
    }
    return 1;
}

void ParaKivKiv::OnMoveState(int moveState)
{
    int s = GetState();
    if (s == glideState || (s >= CREATURE_STATE_IDLE && s <= CREATURE_STATE_AIR))
    {
        if (moveState == MOVESTATE_AIR)
        {
            SetState(glideWanted ? glideState : CREATURE_STATE_AIR);
            return;
        }
        // On the ground a glide is a fall like any other: a landing ends it.
        if (s == glideState) SetState(CREATURE_STATE_AIR);
    }
    if (moveState != MOVESTATE_AIR) freeFall = 0; // on the ground: the next fall is a new one
    KivKiv::OnMoveState(moveState);
}

void ParaKivKiv::StrafeByInput()
{
    int s = GetState();
    if ((s >= CREATURE_STATE_IDLE && s <= CREATURE_STATE_AIR) || s == glideState) SteerStrafe();
}

void ParaKivKiv::MoveByInput()
{
    int s = GetState();
    bool gliding = s == glideState;
    if (gliding || (s >= CREATURE_STATE_IDLE && s <= CREATURE_STATE_BACKWARD)) SteerWalk(!gliding);
}

// The whip.

int LoopKivLoop::OnMessage(int msg, intptr_t a, intptr_t b)
{
    switch (msg)
    {
        case MSG_LOADDATA:
        {
            IniFile* ini = (IniFile*)a;
            attackState = CreatureDefState(ini, "special", "attackState");
            attackEndState = CreatureDefState(ini, "special", "attackEndState");
            grappleState = CreatureDefState(ini, "special", "grappleState");
            whipSpd = IniGetFloat(ini, "special", "whipSpd");
            whipLength = IniGetFloat(ini, "special", "whipLength");
            attackStunDelay = IniGetFloat(ini, "special", "attackStunDelay");
            break;
        }
        case MSG_ACTION:
        {
            int s = GetState();
            if (a != 2 || s == attackState || s == attackEndState || s == grappleState) break;
            SetState(attackState);
            // The wind-up is aimed: the player cannot turn it away.
            flags |= EF_NOTURN;
            break;
        }
        case MSG_UPDATE:
        {
            if (GetState() == attackState && KindStateEnded(this))
            {
                SetState(attackEndState);
                PlaySound(SOUND_WHIP);
                ModelInstance* inst = GetModel();
                int joint = inst ? InstanceFindJoint(inst, "whip_end") : -1;
                Whip* w = new Whip(id, joint, whipLength, whipSpd, attackStunDelay, grappleState);
                whip = w->GetHandle();
            }
            int s = GetState();
            if ((s == attackEndState || s == grappleState) && !IDPoolGetObject(&whip))
            {
                whip = NULL_OBJECTID;
                SetState(CREATURE_STATE_IDLE);
            }
            if (GetState() != attackState) flags &= ~EF_NOTURN;
            break;
        }
        case MSG_SHOTDONE:
            if (b && a == 1) *(int*)b = SOUND_WHIP_STUN;   // a foe stunned
            if (b && a == 3) *(int*)b = SOUND_WHIP_ANCHOR; // an anchor caught
            break;
    }
    return 1;
}
