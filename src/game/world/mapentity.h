// A level's entity text: the key/value blocks the BSP loader hands over while
// a map loads, kept in class order, the table of classnames, and the loaders
// that turn each block into an entity or a record of the World.
#pragma once
#include <string>
#include <vector>

struct QBSP;
class Entity;
class World;

struct EntityKeyValue
{
    std::string key, value;
};

// One block of the entity text, its pairs in text order; a repeated key keeps the first.
struct EntityDef
{
    std::vector<EntityKeyValue> pairs;
    int classIndex = 0; // the classname's index in EntityClassNames, 0 when unknown
};

#define ENTITY_CLASS_COUNT 24
#define ENTITY_CLASS_WORLDSPAWN 23

// Classnames by class index, which is also the load order; entry 0 has no name.
extern const char* const EntityClassNames[ENTITY_CLASS_COUNT];
// The blocks of the map being loaded, by class index, text order within a class.
extern std::vector<EntityDef> ParsedEntities;

// The BSP loader's entity callback: parses the block and files it in class order.
int WorldEntityParse(const char* block, QBSP* level, void* user);
void EntityKeyParse(EntityDef* def, const char* text);
void EntityKeyAdd(EntityDef* def, const char* key, const char* value); // unless the key is there
const char* EntityKeyGet(const EntityDef* def, const char* key); // any case; null when missing
int EntityClassIndex(const char* classname);                     // 0 for null or unknown
// Every parsed block through its class's loader, with a log line for each that fails.
void WorldEntityLoadAll(World* world);
// The keys every map object reads, on one just constructed; 1.
int WorldEntityLoadCommon(World* world, QBSP* level, const EntityDef* def, Entity* entity);

// The loaders of the level's own records; 1 when loaded.
int WorldEntityLoadInfoNull(World* world, QBSP* level, const EntityDef* def);
int WorldEntityLoadWaypoint(World* world, QBSP* level, const EntityDef* def);
int WorldEntityLoadLight(World* world, QBSP* level, const EntityDef* def);
int WorldEntityLoadAmbientSound(World* world, QBSP* level, const EntityDef* def);
int WorldEntityLoadStart(World* world, QBSP* level, const EntityDef* def);
// A player creature of the map: of the kind its ID names, in the team unless it is bNPC.
int WorldEntityLoadKivKiv(World* world, QBSP* level, const EntityDef* def);
