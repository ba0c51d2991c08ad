// Entity keys that name something of the live World: a waypoint path, a target. A name that
// names nothing gives nothing and is not told, as everywhere a name finds nothing.
#include "game/entity/entitydef.h"
#include "game/world/world.h"

ObjectID EntityKeyWaypointPath(World* world, const EntityDef* def, const char* key)
{
    const char* v = EntityKeyGet(def, key);
    if (!world || !v) return NULL_OBJECTID;
    return world->FindWaypointPath(v);
}

bool EntityKeyTarget(World* world, const EntityDef* def, const char* key, vec3* out)
{
    const char* v = EntityKeyGet(def, key);
    if (!world || !v) return false;
    return world->GetTarget(v, out);
}
