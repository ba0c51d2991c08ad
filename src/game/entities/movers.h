// Movers: the Platform, which carries what stands on it along a path and may
// be a door, and the Doodad, a decoration that moves along a path through
// everything.
#pragma once
#include "game/entity/entitydef.h"
#include "platform/core/idpool.h"

class World;

// A platform's block: common keys, then waypointID, bBackward, mode, spdDelay, bDoor.
struct PlatformSettings
{
    ObjectID path = NULL_OBJECTID; // the null handle: it stands still
    bool backward = false;         // the follower runs the path backward
    int pathMode = 0;              // WAYPOINT_*
    float speed = 0;               // units per second
    bool door = false;             // sets EF_DOOR
};

// A doodad's block: common keys, then waypointID; with a path bActive, bBackward and mode;
// then spdDelay.
struct DoodadSettings
{
    ObjectID path = NULL_OBJECTID;
    bool inactive = false; // bActive 0 with a path sets EF_INACTIVE, as the common keys do
    bool backward = false;
    int pathMode = 0;
    float speed = 0;
};

void WorldEntityReadPlatform(World* world, const EntityDef* def, PlatformSettings* out);
void WorldEntityReadDoodad(World* world, const EntityDef* def, DoodadSettings* out);
int WorldEntityLoadPlatform(World* world, QBSP* level, const EntityDef* def);
int WorldEntityLoadDoodad(World* world, QBSP* level, const EntityDef* def);
