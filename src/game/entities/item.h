// Items: the pickups of a level, a model that spins and bobs until a creature
// touches it. A ResourceItem adds to the team's resources, a CollectionItem
// marks a collectible as found in the player's profile.
#pragma once
#include <string>

#include "game/entity/entitydef.h"

class World;

// An Item block: ID (the ItemType's name), type (the definition file), origin. The common keys
// of map objects are not read.
struct ItemSettings
{
    int kind = -1;             // ItemType; -1 unknown
    std::string file;          // type: the item's definition file and name; empty: none
    vec3 position = {0, 0, 0}; // the bob range is taken around it
    bool collected = false;    // a collection item the profile lists as found: not placed
};

void WorldEntityReadItem(World* world, const EntityDef* def, ItemSettings* out);
// Counts the level's collection items, and the ones the profile has found.
int WorldEntityLoadItem(World* world, QBSP* level, const EntityDef* def);
