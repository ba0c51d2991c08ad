// The Item blocks read into their settings, and the level's count of
// collection items. The item classes construct their items from them; until
// they are there the loader makes nothing and reports each block that would
// have made one.
#include "game/entities/item.h"
#include "game/entity/entity.h"
#include "game/world/world.h"
#include "platform/core/ini.h"

void WorldEntityReadItem(World* world, const EntityDef* def, ItemSettings* out)
{
    *out = ItemSettings();
    const char* id = EntityKeyGet(def, "ID");
    if (id) out->kind = ItemTypeByName(id);
    EntityKeyText(def, "type", &out->file);
    EntityKeyPosition(def, &out->position);
    if (out->kind == ITEM_COLLECTION && !out->file.empty() && world && world->profile)
        out->collected = IniGetInt(world->profile, "collection", out->file.c_str()) == 1;
}

int WorldEntityLoadItem(World* world, QBSP*, const EntityDef* def)
{
    ItemSettings settings;
    WorldEntityReadItem(world, def, &settings);
    // An item without a definition file would be neither named nor placed: none is made, and
    // a collection item of none is not counted.
    if (settings.file.empty()) return 1;
    const bool collection = settings.kind == ITEM_COLLECTION;
    if (collection && world)
    {
        world->collectionsInLevel++;
        if (settings.collected)
        {
            world->collectionsFound++;
            return 1;
        }
    }
    if (!collection && settings.kind != ITEM_RESOURCE) return 1; // an egg, or no kind
    // The item classes join here: a ResourceItem or a CollectionItem, Item::Load with the file,
    // placed at the position, then Item::SetBobRange.
    return 0;
}
