// Climb, pull, fireball and baby.
#include "game/entities/creatures/creaturekind.h"
#include "game/entities/creatures/kinds_reach.h"
#include "game/entities/projectiles/beams.h"
#include "game/entities/projectiles/shots.h"
#include "game/entity/creaturedef.h"
#include "game/entity/sounds.h"
#include "game/world/world.h"
#include "gfx/2d/texture.h"
#include "gfx/level/qbsp/qbsp.h"
#include "gfx/scene/instance.h"
#include "gfx/scene/model.h"
#include "platform/core/ini.h"
#include "platform/core/timer.h"
#include "sys/audio/sysaudio.h"

// The climber.

KeyKeyKiv::~KeyKeyKiv()
{
    KindStopSound(&channel);
}

void KeyKeyKiv::UseDoor()
{
    SetState(useState);
    PlaySound(SOUND_KEY_DOOR);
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
        if (!channel) channel = PlaySound(SOUND_CLIMB);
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
    // A walker still on its way out of its from point (the first leg of its path, as the follower
    // holds it, or the frame it turned toward its next point) has that point behind it: the way
    // back leads there, not round the path to the point before it.
    if (f->from != f->to)
        f->to = f->from;
    else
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
        MoveForward(PlayerInputGet().IsDown(INPUT_UP) && KindIsCurrent(this) ? 1.0f : -1.0f);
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
            useState = CreatureDefState((IniFile*)a, "special", "useState");
            climbState = CreatureDefState((IniFile*)a, "special", "climbState");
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
            climbWanted = KindIsCurrent(this) && PlayerInputGet().IsDown(INPUT_A);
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

// The puller.

ChiKiv::~ChiKiv()
{
    KindStopSound(&channel);
}

int ChiKiv::OnMessage(int msg, intptr_t a, intptr_t)
{
    switch (msg)
    {
        case MSG_LOADDATA:
        {
            IniFile* ini = (IniFile*)a;
            pullState = CreatureDefState(ini, "special", "pullState");
            pullBound = CreatureDefBound(ini, "special", "pullBound");
            pullSpd = IniGetFloat(ini, "special", "pullSpd");
            pullDist = IniGetFloat(ini, "special", "pullDist");
            break;
        }
        case MSG_ACTION:
            if (a == 1 && GetState() != pullState)
            {
                SetState(pullState);
                if (!IDPoolGetObject(&beam))
                {
                    PullBeam* p = new PullBeam(id, pullBound, pullDist, pullSpd);
                    beam = p->GetHandle();
                    KindStopSound(&channel);
                    channel = PlaySound(SOUND_PULL_BEAM);
                }
            }
            else if (a == 2 && GetState() == pullState)
            {
                SetState(CREATURE_STATE_IDLE);
                KindEndBeam(&beam, &channel);
            }
            break;
        case MSG_UPDATE:
        {
            bool pulling = GetState() == pullState;
            bool there = IDPoolGetObject(&beam) != nullptr;
            if (pulling && there) break;
            // Taken away by something else, the beam ends the pull; out of the pull (hurt),
            // the beam ends.
            if (pulling) SetState(CREATURE_STATE_IDLE);
            KindEndBeam(&beam, &channel);
            break;
        }
    }
    return 1;
}

// The fireball thrower.

KivVatar::~KivVatar()
{
    if (fireball) ModelRelease(&fireball);
    if (trail) TextureRelease(&trail);
    FXKill(charge);
}

void KivVatar::LoadKeys(IniFile* ini)
{
    atkPrepState = IniGetInt(ini, "special", "atkPrepState");
    if (atkPrepState < 0) atkPrepState = 0;
    atkState = IniGetInt(ini, "special", "atkState");
    if (atkState < 0) atkState = 0;
    if (fireball) ModelRelease(&fireball);
    if (trail) TextureRelease(&trail);
    fireball = CreatureDefModel(ini, "special", "attackModel");
    trail = CreatureDefTexture(ini, "special", "attackTrail");
    CreatureDefColour(ini, "special", "attackClr", colour);
    attackRadius = IniGetFloat(ini, "special", "attackRadius");
    attackSpd = IniGetFloat(ini, "special", "attackSpd");

    // The glow gathering at the hand while it charges: made once, waiting dormant.
    FXGatherParams glow = {};
    CreatureDefGather(ini, "chargeFX", &glow);
    FXKill(charge);
    ModelInstance* inst = GetModel();
    charge = FXCreate(FX_GATHER, &glow, -1, inst, inst ? InstanceFindJoint(inst, "fireball") : -1,
                      nullptr);
    // The effect holds its own reference.
    if (glow.texture) TextureRelease(&glow.texture);
    FXEnable(charge, false);
}

void KivVatar::Think()
{
    int s = GetState();
    if (released && charged && s == atkPrepState && KindStateEnded(this))
    {
        released = false;
        SetState(atkState);
    }
    if (KindStateEnded(this))
    {
        if (GetState() == atkPrepState)
            charged = true;
        else if (GetState() == atkState)
        {
            ModelInstance* inst = GetModel();
            float at[3] = {position.x, position.y, position.z};
            if (inst) InstanceGetJointPos(inst, InstanceFindJoint(inst, "fireball"), at);
            new Fireball(id, {at[0], at[1], at[2]}, attackSpd, fireball, trail, attackRadius,
                         colour[0], colour[1], colour[2], false, 0, SOUND_FIRE_FLIGHT);
            SetState(CREATURE_STATE_IDLE);
        }
    }
    // Out of the charge (thrown, hurt), the glow is off.
    if (GetState() != atkPrepState) FXEnable(charge, false);
}

int KivVatar::OnMessage(int msg, intptr_t a, intptr_t b)
{
    switch (msg)
    {
        case MSG_LOADDATA: LoadKeys((IniFile*)a); break;
        case MSG_ACTION:
        {
            int s = GetState();
            if (a == 1 && s != atkPrepState && s != atkState)
            {
                charged = false;
                // A release left over from an earlier charge would throw this one at once.
                released = false;
                SetState(atkPrepState);
                FXEnable(charge, true);
            }
            if (a == 2) released = true;
            break;
        }
        case MSG_UPDATE: Think(); break;
        case MSG_SHOTDONE:
            if (b && a == 1) *(int*)b = SOUND_FIRE_HIT;
            break;
    }
    return 1;
}

// The baby.

void BabyKivKiv::OnKilled()
{
    hp = maxhp;
    Teleport(home);
}

int BabyKivKiv::OnMessage(int msg, intptr_t a, intptr_t)
{
    switch (msg)
    {
        case MSG_LOADDATA: hugState = CreatureDefState((IniFile*)a, "special", "hugState"); break;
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
