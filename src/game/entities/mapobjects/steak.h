// The Steak: an anchor post the whip takes hold of. It has no behaviour of its
// own; the whip knows it by its kind.
#pragma once
#include "game/entities/mapobjects/mapobject.h"
#include "game/entity/entitydef.h"

class World;

class Steak : public MapObject
{
public:
    Steak();
    static bool IsKind(const Entity* e)
    {
        return e->type == ENTITY_OBJECT && e->subtype == MAPOBJECT_STEAK;
    }
    int OnMessage(int msg, intptr_t a, intptr_t b) override; // never falls
    const char* GetSubTypeName() override;                   // "steak"
};

// A steak's block has the common keys only.
struct SteakSettings
{
};

void WorldEntityReadSteak(World* world, const EntityDef* def, SteakSettings* out);
int WorldEntityLoadSteak(World* world, QBSP* level, const EntityDef* def);
