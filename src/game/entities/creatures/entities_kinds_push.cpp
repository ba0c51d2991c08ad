// Shield, push, wrench and stomp.
#include "game/entities/creatures/creaturekind.h"
#include "game/entities/creatures/kinds_push.h"
#include "game/entities/projectiles/boxes.h"
#include "game/entity/creaturedef.h"
#include "game/entity/projectile.h"
#include "game/entity/sounds.h"
#include "game/world/world.h"
#include "gfx/scene/instance.h"
#include "platform/core/config.h"
#include "platform/core/ini.h"

// The captain.

bool CaptainKivKiv::BehindShield() const
{
    int s = GetState();
    return s == blockStandState || s == blockMoveState;
}

bool CaptainKivKiv::IsShielding() const
{
    return BehindShield() || GetState() == blockState;
}

void CaptainKivKiv::OnTouched(Entity* e)
{
    Projectile* p = IDPoolGet<Projectile>(e ? e->GetHandle() : NULL_OBJECTID);
    if (!p || !IsShielding()) return;
    // Only what comes at the captain's front; from behind the shield is no cover.
    const vec3 f = direction, g = p->direction;
    float d = g.x * f.x + g.y * f.y + g.z * f.z;
    if (d >= 0) return;
    if (p->subtype == PROJECTILE_SHOT)
    {
        // Turned back the way the captain faces, it is the captain's shot now.
        p->SetOwner(id);
        p->SetDirection({g.x - 2 * d * f.x, g.y - 2 * d * f.y, g.z - 2 * d * f.z});
        return;
    }
    // A sentry's eye and a teleport's probe are no attacks: cut loose, the sentry would stay
    // blind and the creature stuck.
    if (p->subtype == PROJECTILE_SCANBEAM || p->subtype == PROJECTILE_TELEPORTPROBE) return;
    // Any other attack ends, and its maker's blow with it.
    ObjectID owner = p->GetOwner();
    if (Entity* o = IDPoolGet<Entity>(owner))
        if (ModelInstance* inst = o->GetModel()) InstanceSetState(inst, 0);
    p->SetOwner(NULL_OBJECTID);
}

int CaptainKivKiv::OnMessage(int msg, intptr_t a, intptr_t)
{
    IniFile* ini = (IniFile*)a;
    switch (msg)
    {
        case MSG_LOADDATA:
            blockState = CreatureDefState(ini, "special", "blockState");
            blockStandState = CreatureDefState(ini, "special", "blockStandState");
            blockMoveState = CreatureDefState(ini, "special", "blockMoveState");
            blockMoveSpd = IniGetFloat(ini, "special", "blockMoveSpd");
            break;
        case MSG_ACTION:
            if (a != 2) break;
            if (!IsShielding())
            {
                SetState(blockState);
                savedMoveSpd = movespd;
                speedSaved = true;
                movespd = blockMoveSpd;
                PlaySound(SOUND_SHIELD_UP);
            }
            else
            {
                SetState(CREATURE_STATE_IDLE);
                // Only a speed that was saved comes back: none was saved before a first raise.
                if (speedSaved) movespd = savedMoveSpd;
                speedSaved = false;
                PlaySound(SOUND_SHIELD_DOWN);
            }
            break;
        case MSG_UPDATE:
            if (GetState() == blockState && KindStateEnded(this)) SetState(blockStandState);
            // The shield went down some other way (a hit): the walking speed comes back. Only a
            // speed that was saved: a slow speed equal to the walking one is no shield.
            if (!IsShielding() && speedSaved)
            {
                if (movespd == blockMoveSpd) movespd = savedMoveSpd;
                speedSaved = false;
            }
            break;
        case MSG_COLLIDE: OnTouched((Entity*)a); break;
    }
    return 1;
}

void CaptainKivKiv::OnMoveState(int moveState)
{
    if (BehindShield())
    {
        if (moveState == MOVESTATE_LANDED)
            SetState(blockStandState);
        else if (moveState == MOVESTATE_WALKING)
        {
            SetState(blockMoveState);
            flags &= ~EF_BACKWARD;
        }
        return;
    }
    int s = GetState();
    if (s == blockState) return;
    if (s >= CREATURE_STATE_IDLE && s <= CREATURE_STATE_HURT) KivKiv::OnMoveState(moveState);
}

void CaptainKivKiv::TurnByInput()
{
    SteerTurn(BehindShield() ? 0.5f : 1.0f);
}

void CaptainKivKiv::StrafeByInput()
{
    int s = GetState();
    if ((s >= CREATURE_STATE_IDLE && s <= CREATURE_STATE_AIR) || BehindShield()) SteerStrafe();
}

void CaptainKivKiv::MoveByInput()
{
    int s = GetState();
    bool behind = BehindShield();
    if (behind || (s >= CREATURE_STATE_IDLE && s <= CREATURE_STATE_BACKWARD)) SteerWalk(!behind);
}

// The tug.

int KivKivTug::OnMessage(int msg, intptr_t a, intptr_t)
{
    switch (msg)
    {
        case MSG_LOADDATA:
            pushState = CreatureDefState((IniFile*)a, "special", "pushState");
            pushSpd = IniGetFloat((IniFile*)a, "special", "pushSpd");
            if (pushSpd == -1.0f) pushSpd = 0;
            break;
        case MSG_ACTION:
            if (a != 2 || GetState() == pushState) break;
            SetState(pushState);
            PlaySound(SOUND_PUSH);
            new PushBox(id, pushSpd);
            break;
        case MSG_UPDATE:
            if (GetState() == pushState && KindStateEnded(this)) SetState(CREATURE_STATE_IDLE);
            break;
    }
    return 1;
}

// The tinker.

int TinkerKiv::OnMessage(int msg, intptr_t a, intptr_t)
{
    switch (msg)
    {
        case MSG_LOADDATA:
            useState = CreatureDefState((IniFile*)a, "special", "useState");
            useBound = CreatureDefBound((IniFile*)a, "special", "useBound");
            break;
        case MSG_ACTION:
        {
            if (a != 2 || GetState() == useState) break;
            SetState(useState);
            PlaySound(SOUND_WRENCH);
            ModelInstance* inst = GetModel();
            int b = inst ? InstanceFindJoint(inst, "wrench_b") : -1;
            int e = inst ? InstanceFindJoint(inst, "wrench_e") : -1;
            new WrenchBox(id, useBound, b, e);
            break;
        }
        case MSG_UPDATE:
            if (GetState() == useState && KindStateEnded(this)) SetState(CREATURE_STATE_IDLE);
            break;
    }
    return 1;
}

// The trample.

bool KivKivTrample::IsAttacking() const
{
    int s = GetState();
    return s == attackPrepareState || s == attackState || s == attackPrepare2State ||
           s == attack2State;
}

int KivKivTrample::OnMessage(int msg, intptr_t a, intptr_t b)
{
    switch (msg)
    {
        case MSG_LOADDATA:
        {
            IniFile* ini = (IniFile*)a;
            // The wind-ups and the second stomp stay -1 when missing: no such stomp.
            attackPrepareState = IniGetInt(ini, "special", "attackPrepareState");
            attackState = CreatureDefState(ini, "special", "attackState");
            attackPrepare2State = IniGetInt(ini, "special", "attackPrepare2State");
            attack2State = IniGetInt(ini, "special", "attack2State");
            attackBound = CreatureDefBound(ini, "special", "attackBound");
            break;
        }
        case MSG_ACTION:
            if (a != 2 || IsAttacking()) break;
            SetState(PlayerInputGet().IsDown(INPUT_UP) ? attackPrepare2State : attackPrepareState);
            break;
        case MSG_UPDATE:
        {
            int s = GetState();
            if (!KindStateEnded(this)) break;
            if (s == attackPrepareState || s == attackPrepare2State)
            {
                SetState(s == attackPrepareState ? attackState : attack2State);
                PlaySound(SOUND_STOMP);
                ModelInstance* inst = GetModel();
                new HitBox(id, attackBound, inst ? InstanceFindJoint(inst, "tip_b") : -1);
            }
            else if (s == attackState || s == attack2State)
                SetState(CREATURE_STATE_IDLE);
            break;
        }
        case MSG_SHOTDONE:
            // The box plays what the stomp answers: a thud on nothing, a smack on a foe.
            if (b && a == 0) *(int*)b = SOUND_STOMP_MISS;
            if (b && a == 1) *(int*)b = SOUND_FOE_HURT;
            break;
    }
    return 1;
}
