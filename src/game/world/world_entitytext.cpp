// A level's entity text: blocks parsed into pairs while the BSP loads, kept in
// class order, then each loaded by its row of the spawn table; and the key
// readers that look up what the World holds.
#include <strings.h>

#include <cstring>

#include "game/entities/enemies/enemy.h"
#include "game/entities/items/item.h"
#include "game/entities/mapobjects/block.h"
#include "game/entities/mapobjects/movers.h"
#include "game/entities/mapobjects/steak.h"
#include "game/entities/mapobjects/switches.h"
#include "game/entities/mapobjects/turret.h"
#include "game/entities/mapobjects/volumes.h"
#include "game/slots/renderslots.h"
#include "game/world/mapentity.h"
#include "game/world/world.h"
#include "platform/core/errorlog.h"
#include "platform/core/paths.h"
#include "platform/core/timer.h"

// One row per classname, in load order: the target and path points exist before the loaders
// that look them up by name run, and the level settings of the Start block come last.
const EntitySpawn EntitySpawnTable[] = {
    {nullptr, nullptr},
    {"Info_Null", WorldEntityLoadInfoNull},
    {"Waypoint", WorldEntityLoadWaypoint},
    {"Light", WorldEntityLoadLight},
    {"AmbientSound", WorldEntityLoadAmbientSound},
    {"KivKiv", WorldEntityLoadKivKiv},
    {"Enemy", WorldEntityLoadEnemy},
    {"Item", WorldEntityLoadItem},
    {"Block", WorldEntityLoadBlock},
    {"Lever", WorldEntityLoadLever},
    {"Button", WorldEntityLoadButton},
    {"Platform", WorldEntityLoadPlatform},
    {"Turret", WorldEntityLoadTurret},
    {"Geyser", WorldEntityLoadGeyser},
    {"Teleport", WorldEntityLoadTeleport},
    {"Steak", WorldEntityLoadSteak},
    {"Sign", WorldEntityLoadSign},
    {"Trigger", WorldEntityLoadTrigger},
    {"Goal", WorldEntityLoadGoal},
    {"OuchField", WorldEntityLoadOuchField},
    {"Lightning", WorldEntityLoadLightning},
    {"Doodad", WorldEntityLoadDoodad},
    {"Start", WorldEntityLoadStart},
    {"worldspawn", nullptr},
};
const int EntitySpawnCount = (int)(sizeof EntitySpawnTable / sizeof EntitySpawnTable[0]);

ParsedEntityList ParsedEntities;

int EntityClassIndex(const char* classname)
{
    if (!classname) return 0;
    for (int i = 1; i < EntitySpawnCount; ++i)
        if (strcasecmp(classname, EntitySpawnTable[i].classname) == 0) return i;
    return 0;
}

void ParsedEntityList::Add(EntityDef def)
{
    if (def.classIndex < 0 || def.classIndex >= EntitySpawnCount) def.classIndex = 0;
    if (!defs.empty() && defs.back().classIndex > def.classIndex) sorted = false;
    defs.push_back(std::move(def));
}

void ParsedEntityList::clear()
{
    // The last made goes first: freed front to back, the blocks' many small pieces left the
    // allocator a free list that the next map's parse took seven times as long to walk.
    while (!defs.empty()) defs.pop_back();
    sorted = true;
}

bool ParsedEntityList::empty() const
{
    return defs.empty();
}

size_t ParsedEntityList::size() const
{
    return defs.size();
}

const EntityDef* ParsedEntityList::begin()
{
    if (!sorted)
    {
        // By class index in one counting pass, each class in text order: a level of many
        // blocks in the worst order loads as fast as one in the best.
        std::vector<size_t> first(EntitySpawnCount + 1, 0);
        for (const EntityDef& d : defs) first[d.classIndex + 1]++;
        for (int i = 1; i <= EntitySpawnCount; ++i) first[i] += first[i - 1];
        std::vector<EntityDef> ordered(defs.size());
        for (EntityDef& d : defs) ordered[first[d.classIndex]++] = std::move(d);
        defs.swap(ordered);
        sorted = true;
    }
    return defs.data();
}

const EntityDef* ParsedEntityList::end()
{
    return begin() + defs.size();
}

int WorldEntityParse(const char* block, QBSP*, void*)
{
    EntityDef def;
    EntityKeyParse(&def, block);
    def.classIndex = EntityClassIndex(EntityKeyGet(&def, "classname"));
    ParsedEntities.Add(std::move(def));
    return 1;
}

void WorldEntityLoadAll(World* world)
{
    // A status line costs a present; lines closer together than a frame of the screen are
    // not shown, so that a map of many blocks does not wait on the display.
    Timer shown;
    TimerInit(&shown, 16);
    bool first = true;
    for (const EntityDef& def : ParsedEntities)
    {
        const char* classname = EntityKeyGet(&def, "classname");
        if (first || TimerElapsed(&shown) >= 16)
        {
            LoadingScreenText("Loading Object: %s", classname ? classname : "");
            TimerReset(&shown);
            first = false;
        }
        int index = EntityClassIndex(classname);
        if (index == 0)
        {
            ErrorLogAdd("WorldEntityLoadAll Unknown Entity", classname ? classname : "");
            continue;
        }
        EntityLoader loader = EntitySpawnTable[index].loader;
        if (!loader) continue;
        if (loader(world, world ? world->level : nullptr, &def) != 1)
        {
            ErrorLogAdd("WorldEntityLoadAll Error Loading", classname);
            const char* id = EntityKeyGet(&def, "ID");
            if (world && id && *id) world->unmade.push_back(id);
        }
    }
}

std::string WorldMapSceneFile(const World* world)
{
    if (!world) return std::string();
    std::string file = world->mapPath;
    file.resize(PathGetExtension(file.c_str()) - file.c_str());
    return file + ".scn";
}
