// Jump, frost, glide and whip.
#include "game/entities/kinds_leap.h"
#include "game/entities/kinds_push.h"
#include "gfx/scene/instance.h"
#include "platform/core/ini.h"
#include "platform/core/timer.h"
#include "platform/input/input.h"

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
            jumpState = KindReadState((IniFile*)a, "jumpState");
            jumpSpd = IniGetFloat((IniFile*)a, "special", "jumpSpd");
            break;
        case MSG_ACTION:
            if (a != 2 || GetState() == jumpState) break;
            SetState(jumpState);
            PlaySound(21);
            break;
        case MSG_UPDATE:
        {
            // It rises for exactly as long as the jump plays, then falls.
            if (GetState() == jumpState)
            {
                _KindRise(this, (float)ScaleByFrameTime(jumpSpd));
                if (KindStateEnded(this))
                {
                    airSteering = true;
                    SetState(CREATURE_STATE_AIR);
                }
            }
            int s = GetState();
            if (s != jumpState && s != CREATURE_STATE_AIR) airSteering = false;
            // The World does not walk a creature in the air: this is its only steering there.
            if (airSteering && KindIsCurrent(this))
            {
                if (InputIsDown(INPUT_UP))
                    MoveForward(1);
                else if (InputIsDown(INPUT_DOWN))
                    MoveForward(-1);
            }
            break;
        }
    }
    return 1;
}

void HopKivHop::StrafeByInput()
{
    int s = GetState();
    if ((s >= CREATURE_STATE_IDLE && s <= CREATURE_STATE_AIR) || s == jumpState)
        KindStrafeByInput(this);
}

// The glider.

int ParaKivKiv::OnMessage(int msg, intptr_t a, intptr_t)
{
    switch (msg)
    {
        case MSG_LOADDATA:
            glideState = KindReadState((IniFile*)a, "glideState");
            glideSpd = IniGetFloat((IniFile*)a, "special", "glideSpd");
            break;
        case MSG_UPDATE:
            // Only a fall is slowed: a glide never brakes a rise.
            if (GetState() == glideState)
            {
                SetPosition(position);
                if (velocity.y < 0)
                    SetVelocity({velocity.x, -(float)ScaleByFrameTime(glideSpd), velocity.z});
            }
            // Read whether or not it is selected, as it always was.
            glideWanted = InputIsDown(INPUT_A);
            break;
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
    KivKiv::OnMoveState(moveState);
}

void ParaKivKiv::StrafeByInput()
{
    int s = GetState();
    if ((s >= CREATURE_STATE_IDLE && s <= CREATURE_STATE_AIR) || s == glideState)
        KindStrafeByInput(this);
}

void ParaKivKiv::MoveByInput()
{
    int s = GetState();
    bool gliding = s == glideState;
    if (gliding || (s >= CREATURE_STATE_IDLE && s <= CREATURE_STATE_BACKWARD))
        KindMoveByInput(this, !gliding);
}
