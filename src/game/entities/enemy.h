// Enemies: the fungus creatures of a level, one class per EnemyType, made
// from the map's Enemy blocks by the kind their Type key names.
#pragma once
#include <string>

#include "game/entities/fungaspy.h"
#include "game/entity/entitydef.h"
#include "platform/core/idpool.h"

class World;

// An Enemy block: Type, the kind's own keys, ID, origin, angle, waypointID, WPMode. The common
// keys of map objects are not read.
struct EnemySettings
{
    int type = -1;             // EnemyType; -1: no enemy is made
    std::string typeName;      // Type as written: the definition file of Creature::Load
    std::string name;          // ID; empty: "enemy_<slot>_<serial>" from the enemy's handle
    vec3 position = {0, 0, 0}; // also the home position
    vec3 direction = {0, 0, -1};
    ObjectID path = NULL_OBJECTID; // the path walked; the null handle: none
    int pathMode = 0;              // WAYPOINT_*
    FungaSpySettings spy;          // read for a FungaSpy only
};

void WorldEntityReadEnemy(World* world, const EntityDef* def, EnemySettings* out);
int WorldEntityLoadEnemy(World* world, QBSP* level, const EntityDef* def);
