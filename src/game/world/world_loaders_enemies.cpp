// The Enemy and Item blocks read into their settings. The enemy kinds and the
// item classes construct their objects from them; until they are there the
// loaders make nothing and report each block that would have made one.
#include "game/entity/entity.h"
#include "game/world/mapentity.h"
#include "game/world/mapobjectdef.h"
#include "game/world/waypoint.h"
#include "game/world/world.h"
#include "game/world/world_local.h"
#include "platform/core/ini.h"

void WorldEntityReadEnemy(World* world, const EntityDef* def, EnemySettings* out)
{
    *out = EnemySettings();
    const char* type = EntityKeyGet(def, "Type");
    if (!type) return;
    out->typeName = type;
    out->type = EnemyTypeByName(type);
    if (out->type < 0) return;
    if (out->type == EnemyTypeByName("FungaSpy"))
    {
        float degrees;
        if ((out->hasScanAngle = _EntityKeyFloat(def, "scanAngle", &degrees)))
            out->scanAngle = degrees * 0.017453292f;
        out->hasScanLength = _EntityKeyFloat(def, "scanLength", &out->scanLength);
        out->hasScanDelay = _EntityKeyDouble(def, "scanDelay", &out->scanDelay);
        out->hasScanSpeed = _EntityKeyFloat(def, "scanSpd", &out->scanSpeed);
    }
    _EntityKeyText(def, "ID", &out->name);
    _EntityKeyPosition(def, &out->position);
    _EntityKeyFacing(def, &out->direction);
    out->path = _EntityKeyWaypointPath(world, def, "waypointID");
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

void WorldEntityReadItem(World* world, const EntityDef* def, ItemSettings* out)
{
    *out = ItemSettings();
    const char* id = EntityKeyGet(def, "ID");
    if (id) out->kind = ItemTypeByName(id);
    _EntityKeyText(def, "type", &out->file);
    _EntityKeyPosition(def, &out->position);
    if (out->kind == ItemTypeByName("collection") && !out->file.empty() && world && world->profile)
        out->collected = IniGetInt(world->profile, "collection", out->file.c_str()) == 1;
}

int WorldEntityLoadItem(World* world, QBSP*, const EntityDef* def)
{
    ItemSettings settings;
    WorldEntityReadItem(world, def, &settings);
    // An item without a definition file would be neither named nor placed: none is made, and
    // a collection item of none is not counted.
    if (settings.file.empty()) return 1;
    const bool collection = settings.kind == ItemTypeByName("collection");
    if (collection && world)
    {
        world->collectionsInLevel++;
        if (settings.collected)
        {
            world->collectionsFound++;
            return 1;
        }
    }
    if (!collection && settings.kind != ItemTypeByName("resource")) return 1; // an egg, or no kind
    // The item classes join here: a ResourceItem or a CollectionItem, Item::Load with the file,
    // placed at the position, then Item::SetBobRange.
    return 0;
}
