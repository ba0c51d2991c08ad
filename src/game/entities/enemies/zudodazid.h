// The ZudodAzid: stands its ground and clubs the first of the team that comes
// within reach with the horn on its cap.
#pragma once
#include "game/entities/enemies/enemy.h"

// Its animation states: 0 to 2 idle variants, then these.
#define ZUDODAZID_STATE_HURT 3
#define ZUDODAZID_STATE_DEATH 4
#define ZUDODAZID_STATE_WINDUP 5
#define ZUDODAZID_STATE_BLOW 6

class ZudodAzid : public Enemy
{
public:
    ZudodAzid();
    static bool IsKind(const Entity* e)
    {
        return e->type == ENTITY_ENEMY && e->subtype == ENEMY_ZUDODAZID;
    }
    // MSG_LOADDATA: its [special] keys; MSG_UPDATE: one step; MSG_SHOTDONE: the answer. 1.
    int OnMessage(int msg, intptr_t a, intptr_t b) override;

    float attackRangeSq = 0;       // [special] attackRange, squared
    vec3 attackBounds = {0, 0, 0}; // half extents of the blow's box
    uint32_t windUpChannel = 0;    // the wind-up sound of this attack; 0: none played yet

private:
    void _Update();
};
