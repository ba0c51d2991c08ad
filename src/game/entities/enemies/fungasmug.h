// The FungaSmug: an enemy that wraps itself in a cloud of gas while one of
// the player's creatures is within its reach.
#pragma once
#include <cstdint>

#include "game/entities/enemies/enemy.h"

struct Texture;

// Animation states of its model; 0 to 3 are the walkers' own.
#define FUNGASMUG_STATE_GASSING 4

// Stands and gasses while the nearest creature, hiding or not, is within reach; a cloud of
// smell hangs about it always.
class FungaSmug : public Enemy
{
public:
    FungaSmug();
    ~FungaSmug() override; // its gas cloud, when still there, and the gas texture
    static bool IsKind(const Entity* e)
    {
        return e->type == ENTITY_ENEMY && e->subtype == ENEMY_FUNGASMUG;
    }

    int OnMessage(int msg, intptr_t a, intptr_t b) override;
    void OnMoveState(int state) override; // the walkers' animation

    float attackRange2 = 0; // squared
    float attackBounds[3] = {0, 0, 0};
    ObjectID gasCloud = NULL_OBJECTID; // the cloud of the current gassing
    Texture* gasTexture = nullptr;     // owned
    float gasSize = 0;
    uint8_t gasColour[3] = {0, 0, 0};

private:
    void LoadData(IniFile* ini);
    void Gas();
};
