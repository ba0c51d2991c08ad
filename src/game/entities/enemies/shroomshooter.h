// The ShroomShooter: looks at nobody and spits a shot along its facing at a
// fixed interval, so that the map's angle or its path aims it.
#pragma once
#include "game/entities/enemies/enemy.h"
#include "platform/core/timer.h"

// Its animation states: 0 and 1 idle variants, then these.
#define SHROOMSHOOTER_STATE_SPIT 2
#define SHROOMSHOOTER_STATE_HURT 3
#define SHROOMSHOOTER_STATE_DEATH 4

class ShroomShooter : public Enemy
{
public:
    ShroomShooter();
    static bool IsKind(const Entity* e)
    {
        return e->type == ENTITY_ENEMY && e->subtype == ENEMY_SHROOMSHOOTER;
    }
    // MSG_LOADDATA: its [special] keys; MSG_UPDATE: one step; MSG_SHOTDONE: the answer. 1.
    int OnMessage(int msg, intptr_t a, intptr_t b) override;

    EnemyShotKeys shot;   // none: it spits without a shot
    Timer shotTimer = {}; // period [special] attackDelay

private:
    void _Update();
};
