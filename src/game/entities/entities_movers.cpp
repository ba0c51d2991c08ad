// The Platform's and the Doodad's keys and loaders. Until the classes are
// there a block is read into its settings and reported as not loaded.
#include "game/entities/movers.h"
#include "game/entity/entity.h"
#include "game/entity/entitydef.h"
#include "game/entity/waypoint.h"

// The follower's direction and mode are read only with a path.
template <typename S> static bool _ReadMover(World* world, const EntityDef* def, S* out)
{
    out->path = EntityKeyWaypointPath(world, def, "waypointID");
    if (!IDPoolGet<WaypointPath>(out->path))
    {
        out->path = NULL_OBJECTID;
        return false;
    }
    out->backward = EntityKeyFlag(def, "bBackward");
    const char* mode = EntityKeyGet(def, "mode");
    if (mode) out->pathMode = WaypointModeByName(mode);
    return true;
}

void WorldEntityReadPlatform(World* world, const EntityDef* def, PlatformSettings* out)
{
    *out = PlatformSettings();
    _ReadMover(world, def, out);
    EntityKeyFloat(def, "spdDelay", &out->speed);
    out->door = EntityKeyFlag(def, "bDoor");
}

void WorldEntityReadDoodad(World* world, const EntityDef* def, DoodadSettings* out)
{
    *out = DoodadSettings();
    if (_ReadMover(world, def, out))
    {
        int active = 1;
        out->inactive = EntityKeyInt(def, "bActive", &active) && active == 0;
    }
    EntityKeyFloat(def, "spdDelay", &out->speed);
}

// The class, when it comes, is constructed here, takes the common keys (WorldEntityLoadCommon)
// and then its settings, and the loader returns 1.
int WorldEntityLoadPlatform(World* world, QBSP*, const EntityDef* def)
{
    PlatformSettings settings;
    WorldEntityReadPlatform(world, def, &settings);
    return 0;
}

int WorldEntityLoadDoodad(World* world, QBSP*, const EntityDef* def)
{
    DoodadSettings settings;
    WorldEntityReadDoodad(world, def, &settings);
    return 0;
}
