// The FungaMusketeer: an enemy that shoots the nearest creature in range and
// raises its guard against anything thrown at it.
#pragma once
#include <cstdint>

#include "game/entities/enemies/enemy.h"
#include "platform/core/timer.h"

struct Model;
struct Texture;

// Animation states of its model; 0 to 3 are the walkers' own.
#define FUNGAMUSKETEER_STATE_AIM 4
#define FUNGAMUSKETEER_STATE_FIRE 5
#define FUNGAMUSKETEER_STATE_GUARD 6 // held on its last frame

// Turns to the nearest creature in range, aims and fires a model shot with a muzzle flash. A
// projectile that touches it raises its guard for at least blockDelay ms; on guard, shots
// coming at its front go back the way they came, as its own.
class FungaMusketeer : public Enemy
{
public:
    FungaMusketeer(); // black shots until the definition file gives a colour
    static bool IsKind(const Entity* e)
    {
        return e->type == ENTITY_ENEMY && e->subtype == ENEMY_FUNGAMUSKETEER;
    }

    int OnMessage(int msg, intptr_t a, intptr_t b) override;
    void OnMoveState(int state) override; // the walkers' animation

    float attackRange2 = 0; // squared
    EnemyShotKeys shot;
    Timer guardTimer;
    vec3 lockedFacing = {0, 0, 0}; // held while it aims, fires, guards or is hurt

private:
    void LoadData(IniFile* ini);
    void Fight();
    void Fire();
    void Collide(Entity* other);
};
