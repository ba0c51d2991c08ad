// A level's entity text as the World loads it: the blocks the BSP loader hands
// over while a map loads, kept in class order; the spawn table of classnames
// and their loaders; the key readers that look things up in the World; and
// the loaders of the World's own records.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "game/entity/entitydef.h"
#include "platform/core/idpool.h"

class World;

// What a block of one classname makes; 1 when loaded.
typedef int (*EntityLoader)(World* world, QBSP* level, const EntityDef* def);

// One row of the spawn table. A row's index is its class index, which is also the load order.
struct EntitySpawn
{
    const char* classname; // matched without regard to case
    EntityLoader loader;   // null: recognised and skipped
};

// Row 0 has no name: it stands for every classname that is not in the table.
extern const EntitySpawn EntitySpawnTable[];
extern const int EntitySpawnCount;
int EntityClassIndex(const char* classname); // 0 for null or unknown

// The blocks of the map being loaded. They are added in text order and read by class index,
// in text order within a class: the first read after an add puts them in that order, in time
// linear in their number.
class ParsedEntityList
{
public:
    void Add(EntityDef def);
    void clear();
    bool empty() const;
    size_t size() const;
    const EntityDef* begin();
    const EntityDef* end();

private:
    std::vector<EntityDef> defs;
    bool sorted = true;
};
extern ParsedEntityList ParsedEntities;

// The BSP loader's entity callback: parses the block and files it.
int WorldEntityParse(const char* block, QBSP* level, void* user);
// Every parsed block through its class's loader, with a log line for each that fails.
void WorldEntityLoadAll(World* world);

// The loaders of the level's own records; 1 when loaded.
int WorldEntityLoadInfoNull(World* world, QBSP* level, const EntityDef* def);
int WorldEntityLoadWaypoint(World* world, QBSP* level, const EntityDef* def);
int WorldEntityLoadLight(World* world, QBSP* level, const EntityDef* def);
int WorldEntityLoadAmbientSound(World* world, QBSP* level, const EntityDef* def);
int WorldEntityLoadStart(World* world, QBSP* level, const EntityDef* def);
// A player creature of the map: of the kind its ID names, in the team unless it is bNPC.
int WorldEntityLoadKivKiv(World* world, QBSP* level, const EntityDef* def);
