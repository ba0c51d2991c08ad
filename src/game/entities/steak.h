// The Steak: an anchor the whip takes hold of.
#pragma once
#include "game/entity/entitydef.h"

class World;

// A steak's block has the common keys only.
struct SteakSettings
{
};

void WorldEntityReadSteak(World* world, const EntityDef* def, SteakSettings* out);
int WorldEntityLoadSteak(World* world, QBSP* level, const EntityDef* def);
