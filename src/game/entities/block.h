// The Block: falls, is pushed, presses buttons, rides platforms and breaks
// into debris under a stomp; the freezing beam turns enemies into blocks too.
#pragma once
#include <string>

#include "game/entity/entitydef.h"

class World;

// A block's block of entity text: common keys, then debrisModel and bPushable.
struct BlockSettings
{
    std::string debrisModel; // the pieces shown when it breaks; empty: none
    bool pushable = false;   // sets EF_PUSHABLE
};

void WorldEntityReadBlock(World* world, const EntityDef* def, BlockSettings* out);
int WorldEntityLoadBlock(World* world, QBSP* level, const EntityDef* def);
