// Climb, pull, fireball and baby.
#include "game/entities/kinds_push.h"
#include "game/entities/kinds_reach.h"
#include "game/world/world.h"
#include "gfx/level/qbsp/qbsp.h"
#include "gfx/scene/instance.h"
#include "platform/core/ini.h"
#include "platform/core/timer.h"
#include "platform/input/input.h"
#include "sys/audio/sysaudio.h"

// The climber.

KeyKeyKiv::~KeyKeyKiv()
{
    KindStopSound(&channel);
}

void KeyKeyKiv::UseDoor()
{
    SetState(useState);
    PlaySound(15);
}

void KeyKeyKiv::OnWall(QBSP* level, const HitRecord* hit)
{
    if (!hit) return;
    const vec3 n = hit->normal;
    // Only a wall that stands upright and shows a face of the level gives a hold.
    if (!leftWall && climbWanted && n.y == 0 && (n.x != 0 || n.z != 0) &&
        QBSPGetTexture(level, hit->surface))
    {
        if (GetState() != climbState) SetDirection({-n.x, 0, -n.z});
        climbing = true;
        SetState(climbState);
        if (!channel) channel = PlaySound(14);
    }
    else if (n.y < 0)
    {
        // An overhang: it lets go for this frame.
        climbing = false;
        leftWall = true;
    }
}

void KeyKeyKiv::OnTouched(Entity* e)
{
    // A hidden climber is not seen: an enemy walking its path into it turns back, once until
    // it reaches its next point.
    Creature* enemy = IDPoolGet<Creature>(e ? e->GetHandle() : NULL_OBJECTID);
    if (!enemy || enemy->type != ENTITY_ENEMY || (enemy->flags & EF_PATHREVERSED)) return;
    if (!(flags & EF_HIDDEN)) return;
    WaypointFollower* f = enemy->path.follower;
    if (!f) return;
    f->StepBack();
    f->backward = !f->backward;
    f->Restart();
    enemy->flags |= EF_PATHREVERSED;
}

void KeyKeyKiv::Hide()
{
    ModelInstance* inst = GetModel();
    int s = GetState();
    if (GetEffectType() != CREATURE_EFFECT_NONE)
        flags &= ~EF_HIDDEN; // blinking or dazed, it shows; the effect sets the alpha
    else if (s >= CREATURE_STATE_IDLE && s <= CREATURE_STATE_IDLE_LAST)
    {
        if (!(flags & EF_HIDDEN))
        {
            flags |= EF_HIDDEN;
            if (inst)
            {
                InstanceSetAlpha(inst, 0.8f);
                InstanceMoveToBack(inst);
            }
        }
    }
    else if (flags & EF_HIDDEN)
    {
        flags &= ~EF_HIDDEN;
        if (inst) InstanceSetAlpha(inst, 1.0f);
    }
}

void KeyKeyKiv::Climb()
{
    if (climbing)
    {
        flags |= EF_NOTURN;
        SetPosition(position);
        SetVelocity({velocity.x, (float)ScaleByFrameTime(climbSpd), velocity.z});
        climbing = false;
        // Pressed into the wall it keeps its hold; else it comes away from it.
        MoveForward(InputIsDown(INPUT_UP) && KindIsCurrent(this) ? 1.0f : -1.0f);
        return;
    }
    int s = GetState();
    if (s == climbState)
    {
        flags &= ~EF_NOTURN;
        SetState(CREATURE_STATE_IDLE);
    }
    else if (s == useState && KindStateEnded(this))
        SetState(CREATURE_STATE_IDLE);
}

int KeyKeyKiv::OnMessage(int msg, intptr_t a, intptr_t b)
{
    switch (msg)
    {
        case MSG_LOADDATA:
            useState = KindReadState((IniFile*)a, "useState");
            climbState = KindReadState((IniFile*)a, "climbState");
            climbSpd = IniGetFloat((IniFile*)a, "special", "climbSpd");
            break;
        case MSG_ACTION:
            if (a == 1) climbWanted = true;
            if (a == 2) climbWanted = false;
            break;
        case MSG_HITMAP: OnWall((QBSP*)a, (const HitRecord*)b); break;
        case MSG_COLLIDE: OnTouched((Entity*)a); break;
        case MSG_UPDATE:
        {
            // The World tells neither a creature in the air nor one no longer selected that A
            // was let go: the wish is A held while this is the current creature.
            climbWanted = KindIsCurrent(this) && InputIsDown(INPUT_A);
            if (GetState() == climbState && channel)
            {
                SysAudioVector pos = {position.x, position.y, -position.z};
                SysAudioVector front = {direction.x, direction.y, -direction.z};
                SysAudioChannelSet3DPosition(channel, &pos, &front, nullptr);
            }
            else if (GetState() != climbState)
                KindStopSound(&channel);
            Hide();
            Climb();
            leftWall = false;
            break;
        }
    }
    return 1;
}

// The baby.

int BabyKivKiv::OnMessage(int msg, intptr_t a, intptr_t)
{
    switch (msg)
    {
        case MSG_LOADDATA: hugState = KindReadState((IniFile*)a, "hugState"); break;
        case MSG_COLLIDE:
        {
            // Picked up by a team mate whose hands are free.
            KivKiv* k = IDPoolGet<KivKiv>(a ? ((Entity*)a)->GetHandle() : NULL_OBJECTID);
            if (!k || k == this || !CurrentWorld || k->IsCarrying()) break;
            if (!CurrentWorld->IsOnPlayList(k->name.c_str())) break;
            k->Carry(this, hugState);
            break;
        }
    }
    return 1;
}
