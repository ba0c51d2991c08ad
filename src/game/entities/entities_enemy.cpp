// The Enemy blocks read into their settings. The enemy kinds construct their
// enemies from them; until they are there the loader makes nothing and
// reports each block that would have made one.
#include "game/entities/enemy.h"
#include "game/entity/entity.h"
#include "game/entity/entitydef.h"
#include "game/entity/waypoint.h"

void WorldEntityReadEnemy(World* world, const EntityDef* def, EnemySettings* out)
{
    *out = EnemySettings();
    const char* type = EntityKeyGet(def, "Type");
    if (!type) return;
    out->typeName = type;
    out->type = EnemyTypeByName(type);
    if (out->type < 0) return;
    if (out->type == ENEMY_FUNGASPY) WorldEntityReadFungaSpy(def, &out->spy);
    EntityKeyText(def, "ID", &out->name);
    EntityKeyPosition(def, &out->position);
    EntityKeyFacing(def, &out->direction);
    out->path = EntityKeyWaypointPath(world, def, "waypointID");
    if (!IDPoolGet<WaypointPath>(out->path))
    {
        out->path = NULL_OBJECTID;
        return;
    }
    const char* mode = EntityKeyGet(def, "WPMode");
    if (mode) out->pathMode = WaypointModeByName(mode);
}

int WorldEntityLoadEnemy(World* world, QBSP*, const EntityDef* def)
{
    EnemySettings settings;
    WorldEntityReadEnemy(world, def, &settings);
    if (settings.type < 0) return 1; // no kind of that name: rightly nothing
    // The enemy kinds join here: the kind's class, the scan keys for a FungaSpy, the name, then
    // Creature::Load with the Type as written (an enemy whose definition file does not load is
    // deleted again, as a player creature is), then position, home, facing and path.
    return 0;
}
