// Items: the pickups of a level, a model that spins and bobs until a creature
// touches it. A ResourceItem adds to the team's resources, a CollectionItem
// marks a collectible as found in the player's profile.
#pragma once
#include <cstdint>
#include <string>

#include "game/entity/entity.h"
#include "game/entity/entitydef.h"

class World;
struct IniFile;
struct Texture;

// The base of the pickups: floats (no gravity), spins and bobs, passes through everything and
// is drawn by the pulling beam. A creature that touches it sends MSG_ACTION 0: the pickup.
class Item : public Entity
{
public:
    explicit Item(int kind); // the ItemType as subtype
    ~Item() override;        // the burst texture
    static bool IsKind(const Entity* e) { return e->type == ENTITY_ITEM; }

    // The definition file found by name, which also names the item: [main] model (required)
    // and flag, then the kind's [special] keys. 0 when the file or the model is missing.
    int Load(const char* dataName);
    void SetBobRange();    // 4 units below and above the current height
    int Update() override; // spins, and bobs between the bounds; 1

    float bobSpeed = 15;    // units per second
    float spinSpeed = 6;    // radians per second
    float bobDirection = 1; // +1 up, -1 down
    float bobLow = 0, bobHigh = 0;
    Texture* burst = nullptr; // both kinds' [special] particleImg; null: no burst

protected:
    void LoadBurst(IniFile* ini); // [special] particleImg, replacing the one held
    // Particles flying out from the item once it is taken; nothing without a texture.
    void Burst();
};

// Adds its love and care to the World's resources.
class ResourceItem : public Item
{
public:
    ResourceItem();
    static bool IsKind(const Entity* e)
    {
        return e->type == ENTITY_ITEM && e->subtype == ITEM_RESOURCE;
    }
    int OnMessage(int msg, intptr_t a, intptr_t b) override;

    uint16_t love = 0, care = 0; // a missing key adds nothing
};

// Marks itself found in the profile's "collection" section and counts in the level.
class CollectionItem : public Item
{
public:
    CollectionItem();
    static bool IsKind(const Entity* e)
    {
        return e->type == ENTITY_ITEM && e->subtype == ITEM_COLLECTION;
    }
    int OnMessage(int msg, intptr_t a, intptr_t b) override;
};

// A name the profile can keep as a key of its own line and read back: one word of printable
// characters, without brackets, '=' or path separators.
bool ItemCollectionNameIsValid(const char* name);

// An Item block: ID (the ItemType's name), type (the definition file), origin. The common keys
// of map objects are not read.
struct ItemSettings
{
    int kind = -1;             // ItemType; -1 unknown
    std::string file;          // type: the item's definition file and name; empty: none
    vec3 position = {0, 0, 0}; // the bob range is taken around it
    bool collected = false;    // a collection item the profile lists as found: not placed
};

void WorldEntityReadItem(World* world, const EntityDef* def, ItemSettings* out);
// Counts the level's collection items, and the ones the profile has found; makes the others.
int WorldEntityLoadItem(World* world, QBSP* level, const EntityDef* def);
