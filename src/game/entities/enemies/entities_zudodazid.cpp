// The ZudodAzid: winds up at the first creature in reach, turning only its
// model toward it, and clubs it with a short-lived box at the horn's tip.
#include "game/entities/enemies/zudodazid.h"
#include "game/entities/projectiles/boxes.h"
#include "game/entity/creaturedef.h"
#include "game/entity/sounds.h"
#include "gfx/scene/instance.h"
#include "platform/core/helpers.h"
#include "platform/core/ini.h"

ZudodAzid::ZudodAzid() : Enemy(ENEMY_ZUDODAZID) {}

int ZudodAzid::OnMessage(int msg, intptr_t a, intptr_t b)
{
    switch (msg)
    {
        case MSG_LOADDATA:
        {
            IniFile* ini = (IniFile*)a;
            attackRangeSq = CreatureDefRange(ini, "special", "attackRange");
            attackBounds = CreatureDefBound(ini, "special", "attackBound");
            break;
        }
        case MSG_UPDATE: _Update(); break;
        case MSG_SHOTDONE: AnswerShot(a, b); break;
        default: break;
    }
    return 1;
}

void ZudodAzid::_Update()
{
    ModelInstance* inst = GetModel();
    if (!inst) return;
    int s = GetState();
    if (s != ZUDODAZID_STATE_BLOW && s != ZUDODAZID_STATE_HURT)
        if (Creature* c = ScanPlayList(ENEMY_SCAN_FIRST, attackRangeSq, true))
        {
            // It keeps its facing and turns only its body toward the creature.
            const float d[3] = {c->position.x - position.x, c->position.y - position.y,
                                c->position.z - position.z};
            InstanceSetDirection(inst, d);
            SetState(ZUDODAZID_STATE_WINDUP);
            if (!windUpChannel) windUpChannel = PlaySound(SOUND_WINDUP);
        }
    if (!IsStateEnd()) return;
    if (s == ZUDODAZID_STATE_WINDUP)
    {
        SetState(ZUDODAZID_STATE_BLOW);
        new HitBox(GetHandle(), attackBounds, InstanceFindJoint(inst, "tip_b"));
        windUpChannel = 0;
        PlaySound(SOUND_ATTACK);
    }
    else
        SetState(RandomInt(CREATURE_STATE_IDLE, CREATURE_STATE_IDLE_LAST));
}
