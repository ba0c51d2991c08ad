// The ShroomGuard: chases the nearest creature in its follow range with a
// looping sound, winds up within reach and strikes along its spear, holding
// its facing through the blow and through a hit.
#include "game/entities/enemies/shroomguard.h"
#include "game/entities/projectiles/boxes.h"
#include "game/entity/creaturedef.h"
#include "game/entity/sounds.h"
#include "gfx/scene/instance.h"
#include "platform/core/ini.h"
#include "sys/audio/sysaudio.h"

// Runs an enemy that chases a creature and strikes it, moving from walk to wind-up to blow and
// back, one step for each MSG_UPDATE. OnMessage must have handled MSG_LOADDATA first, because the
// squared ranges and the box of the blow come from there. _Update reads the animation state to
// know its phase, and it shares lockedFacing between the chase, the blow and the hurt state.
ShroomGuard::ShroomGuard() : Enemy(ENEMY_SHROOMGUARD) {}

ShroomGuard::~ShroomGuard()
{
    if (chaseChannel) SysAudioChannelStop(chaseChannel);
    chaseChannel = 0;
}

int ShroomGuard::OnMessage(int msg, intptr_t a, intptr_t b)
{
    switch (msg)
    {
        case MSG_LOADDATA:
        {
            IniFile* ini = (IniFile*)a;
            attackRangeSq = CreatureDefRange(ini, "special", "attackRange");
            followRangeSq = CreatureDefRange(ini, "special", "followRange");
            attackBounds = CreatureDefBound(ini, "special", "attackBound");
            break;
        }
        case MSG_UPDATE: _Update(); break;
        case MSG_SHOTDONE: AnswerShot(a, b); break;
        default: break;
    }
    return 1;
}

void ShroomGuard::OnMoveState(int moveState)
{
    WalkerOnMoveState(moveState);
}

void ShroomGuard::_Update()
{
    ModelInstance* inst = GetModel();
    if (!inst) return;
    int s = GetState();
    if (s == SHROOMGUARD_STATE_BLOW || s == WALKER_STATE_HURT)
    {
        // A hit can come before a target was ever seen. The present direction is then kept once,
        // and the later frames restore that same value.
        if (!facingLocked) lockedFacing = direction;
        facingLocked = true;
        SetDirection(lockedFacing);
        if (IsStateEnd())
            SetState(WALKER_STATE_WALK);
        else
            Stop();
        return;
    }
    float t = 0;
    if (Creature* c = ScanPlayList(ENEMY_SCAN_NEAREST, followRangeSq, true, &t))
    {
        lockedFacing = FaceToward(c);
        facingLocked = true;
        // A wind-up under way is not broken off when the target steps out of reach.
        if (s == SHROOMGUARD_STATE_WINDUP)
            Stop();
        else if (t <= attackRangeSq)
            SetState(SHROOMGUARD_STATE_WINDUP);
        else
        {
            Stop();
            MoveForward(1.0f);
        }
        if (!chaseChannel) chaseChannel = PlaySound(SOUND_CHASE);
    }
    else if (chaseChannel)
    {
        SysAudioChannelStop(chaseChannel);
        chaseChannel = 0;
    }
    // Tested outside the scan, so a started wind-up ends in a blow even when nobody is left in
    // range.
    if (GetState() == SHROOMGUARD_STATE_WINDUP && IsStateEnd())
    {
        SetState(SHROOMGUARD_STATE_BLOW);
        PlaySound(SOUND_STOMP);
        new SegmentHitBox(GetHandle(), attackBounds, InstanceFindJoint(inst, "weapon_begin"),
                          InstanceFindJoint(inst, "weapon_end"));
    }
}
