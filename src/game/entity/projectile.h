// Projectiles: short-lived entities of type 0 that act for another entity,
// their owner, which the physics step never lets them hit.
#pragma once
#include "game/entity/entity.h"

class Projectile : public Entity
{
public:
    // Non-solid; a projectile whose owner is already gone is logged and dies at once.
    Projectile(int subtype, const ObjectID& owner);
    static bool IsKind(const Entity* e) { return e->type == ENTITY_PROJECTILE; }

    ObjectID GetOwner() const; // a copy of the owner's handle

    ObjectID owner;
};
