// Entity keys that name something of the live World: a waypoint path, a target.
#include "game/entity/entitydef.h"
#include "game/world/world.h"

ObjectID EntityKeyWaypointPath(World* world, const EntityDef* def, const char* key)
{
    const char* v = EntityKeyGet(def, key);
    return world && v ? world->FindWaypointPath(v) : NULL_OBJECTID;
}

bool EntityKeyTarget(World* world, const EntityDef* def, const char* key, vec3* out)
{
    const char* v = EntityKeyGet(def, key);
    return world && v && world->GetTarget(v, out);
}
