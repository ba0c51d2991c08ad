// The ShroomShooter: spits a shot from its mouth along its facing each time
// its shot timer runs out, at the end of the spit.
#include "game/entities/enemies/shroomshooter.h"
#include "game/entities/projectiles/shots.h"
#include "game/entity/creaturedef.h"
#include "gfx/2d/texture.h"
#include "gfx/scene/instance.h"
#include "gfx/scene/model.h"
#include "platform/core/helpers.h"
#include "platform/core/ini.h"

ShroomShooter::ShroomShooter() : Enemy(ENEMY_SHROOMSHOOTER) {}

int ShroomShooter::OnMessage(int msg, intptr_t a, intptr_t b)
{
    switch (msg)
    {
        case MSG_LOADDATA:
        {
            IniFile* ini = (IniFile*)a;
            shot.Read(ini);
            CreatureDefTimer(ini, "special", "attackDelay", &shotTimer);
            break;
        }
        case MSG_UPDATE: _Update(); break;
        case MSG_SHOTDONE: AnswerShot(a, b); break;
        default: break;
    }
    return 1;
}

void ShroomShooter::_Update()
{
    ModelInstance* inst = GetModel();
    if (!inst) return;
    int s = GetState();
    // Its spits keep their beat at any frame rate.
    if (s != SHROOMSHOOTER_STATE_SPIT && s != SHROOMSHOOTER_STATE_HURT &&
        EntityTimerLapse(&shotTimer) >= 0)
        SetState(SHROOMSHOOTER_STATE_SPIT);
    if (!IsStateEnd()) return;
    if (s == SHROOMSHOOTER_STATE_SPIT && shot.model)
    {
        float from[3];
        InstanceGetJointPos(inst, InstanceFindJoint(inst, "mouth"), from);
        shot.Fire(GetHandle(), {from[0], from[1], from[2]});
    }
    SetState(RandomInt(CREATURE_STATE_IDLE, 1));
}
