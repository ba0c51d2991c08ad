// Movers: the Platform, which carries what stands on it along a path and may
// be a door, and the Doodad, a decoration that moves along a path through
// everything.
#pragma once
#include "game/entities/mapobjects/mapobject.h"
#include "game/entity/entitydef.h"
#include "game/entity/waypoint.h"
#include "platform/core/idpool.h"

class World;

// Moves along its path at its speed toward the follower's point, waits there for the point's
// delay and goes on; sweeps against entities (never the level) and carries its riders. A door
// (EF_DOOR) placed inactive stands still until a KeyKeyKiv touches it.
class Platform : public MapObject
{
public:
    Platform(); // EF_NOMAPCOLLIDE
    static bool IsKind(const Entity* e)
    {
        return e->type == ENTITY_OBJECT && e->subtype == MAPOBJECT_PLATFORM;
    }
    int OnMessage(int msg, intptr_t a, intptr_t b) override;
    const char* GetSubTypeName() override; // "platform"

    WaypointSlot path;
    float speed = 0; // units per second
};

// A decoration moved along the spline through its path's points, facing the points' look
// targets, without any collision; MSG_ENABLE shows or hides it, and hidden it moves on.
class Doodad : public MapObject
{
public:
    Doodad(); // EF_NOMAPCOLLIDE; in the object manager's mover list
    static bool IsKind(const Entity* e)
    {
        return e->type == ENTITY_OBJECT && e->subtype == MAPOBJECT_DOODAD;
    }
    int OnMessage(int msg, intptr_t a, intptr_t b) override;
    const char* GetSubTypeName() override; // "doodad"

    WaypointSlot path;
    float speed = 0; // units per second
};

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
