// The Block: falls, is pushed, presses buttons, rides platforms and breaks
// into debris under a stomp; the freezing beam turns enemies into blocks too.
#pragma once
#include <string>

#include "game/entities/mapobjects/mapobject.h"
#include "game/entity/entitydef.h"
#include "game/entity/sounds.h"

class World;
struct Model;

// The sound of the frozen: a creature turned into a block of ice.

// Falls unless inactive (then it hangs where the map put it), rides a PushBox that touches it,
// presses buttons, rides platforms; a KivKivTrample's HitBox breaks it (EF_DEAD), and its
// removal throws the pieces of its debris model.
class Block : public MapObject
{
public:
    Block();           // EF_PULLABLE
    ~Block() override; // releases the debris model
    static bool IsKind(const Entity* e)
    {
        return e->type == ENTITY_OBJECT && e->subtype == MAPOBJECT_BLOCK;
    }
    int OnMessage(int msg, intptr_t a, intptr_t b) override;
    const char* GetSubTypeName() override; // "block"
    // Keeps the model's reference that the caller hands over; the one held before is released.
    void SetDebrisModel(Model* model);

    Model* debris = nullptr; // one counted reference, or null
};

// A block's block of entity text: common keys, then debrisModel and bPushable.
struct BlockSettings
{
    std::string debrisModel; // the pieces shown when it breaks; empty: none
    bool pushable = false;   // sets EF_PUSHABLE
};

void WorldEntityReadBlock(World* world, const EntityDef* def, BlockSettings* out);
int WorldEntityLoadBlock(World* world, QBSP* level, const EntityDef* def);
