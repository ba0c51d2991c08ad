// Entity keys that name something of the live World: a waypoint path, a target.
#include <strings.h>

#include "game/entity/entitydef.h"
#include "game/world/world.h"

// A name that named nothing is told, unless it is the word "none": the author's "no such".
static void _ReportUnnamed(const EntityDef* def, const char* key, const char* what)
{
    if (strcasecmp(EntityKeyGet(def, key), "none") != 0) EntityKeyReport(def, key, what);
}

ObjectID EntityKeyWaypointPath(World* world, const EntityDef* def, const char* key)
{
    const char* v = EntityKeyGet(def, key);
    if (!world || !v) return NULL_OBJECTID;
    ObjectID path = world->FindWaypointPath(v);
    if (!IDPoolGetObject(&path)) _ReportUnnamed(def, key, "names no waypoint path");
    return path;
}

bool EntityKeyTarget(World* world, const EntityDef* def, const char* key, vec3* out)
{
    const char* v = EntityKeyGet(def, key);
    if (!world || !v) return false;
    if (world->GetTarget(v, out)) return true;
    _ReportUnnamed(def, key, "names no target");
    return false;
}
