// The Item blocks read into their settings, and the level's count of
// collection items. The item classes construct their items from them; until
// they are there the loader makes nothing and reports each block that would
// have made one.
#include "game/entity/entity.h"
#include "game/world/mapentity.h"
#include "game/world/mapobjectdef.h"
#include "game/world/world.h"
#include "game/world/world_local.h"
#include "platform/core/ini.h"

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
