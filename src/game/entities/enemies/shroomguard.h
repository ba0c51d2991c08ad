// The ShroomGuard: chases the nearest of the team within its follow range,
// stops within reach and strikes along its spear.
#pragma once
#include "game/entities/enemies/enemy.h"

// Its animation states: the walkers' 0 to 3, then these.
#define SHROOMGUARD_STATE_WINDUP 4
#define SHROOMGUARD_STATE_BLOW 5

class ShroomGuard : public Enemy
{
public:
    ShroomGuard();
    ~ShroomGuard() override; // the chase sound stops
    static bool IsKind(const Entity* e)
    {
        return e->type == ENTITY_ENEMY && e->subtype == ENEMY_SHROOMGUARD;
    }
    // MSG_LOADDATA: its [special] keys; MSG_UPDATE: one step; MSG_SHOTDONE: the answer. 1.
    int OnMessage(int msg, intptr_t a, intptr_t b) override;
    void OnMoveState(int moveState) override; // the walkers' idle and walk

    float attackRangeSq = 0;       // [special] attackRange, squared
    float followRangeSq = 0;       // [special] followRange, squared
    vec3 attackBounds = {0, 0, 0}; // half extents of the spear's box
    // The facing held through a blow or a hit: the way to its last target, or before it had
    // one the way it faced when first hit.
    vec3 lockedFacing = {0, 0, -1};
    bool facingLocked = false;
    uint32_t chaseChannel = 0; // the looping chase sound; 0: not playing

private:
    void _Update();
};
