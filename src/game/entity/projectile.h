// Projectiles: short-lived entities of type 0 that act for another entity,
// their owner (an attack's hit box, a push, a wrench, a shot, a beam, the whip,
// a gas cloud, a spike, a teleport's probe). The physics step never lets one
// hit its owner; it reports back to the owner with MSG_SHOTDONE and ends by
// EF_DEAD, at the latest one update after its owner is gone.
#pragma once
#include "game/entity/entity.h"

// Events of MSG_SHOTDONE, the projectile's report to its owner.
#define SHOTDONE_MISSED 0   // an attack box ended without hurting anything
#define SHOTDONE_HIT 1      // a foe was hurt (or, for the whip, stunned)
#define SHOTDONE_ANCHORED 3 // the whip caught an anchor

class Projectile : public Entity
{
public:
    // Non-solid; a projectile whose owner is already gone is logged and dies at once.
    Projectile(int subtype, const ObjectID& owner);
    static bool IsKind(const Entity* e) { return e->type == ENTITY_PROJECTILE; }

    // MSG_UPDATE to the class while the owner resolves; else it dies (1).
    int Update() override;
    int OnMessage(int msg, intptr_t a, intptr_t b) override; // MSG_GRAVITY 0, else 1
    // Never the owner; anyone else is MSG_COLLIDE (the other entity, the hit) to the class.
    void OnCollide(Entity* other, HitRecord* hit) override;
    void OnHitMap(QBSP* level, HitRecord* hit) override; // MSG_HITMAP to the class

    ObjectID GetOwner() const; // a copy of the owner's handle
    // A shot changing hands or cut loose; the null handle ends it at its next update.
    void SetOwner(const ObjectID& owner);
    Entity* GetOwnerEntity() const; // the owner resolved; null when gone
    // Whether the other entity is a creature of the other type than the owner's; never
    // without an owner.
    bool IsFoe(const Entity* other) const;
    // MSG_SHOTDONE with the event to the owner; the sound number it answered, -1 for none
    // (also when the owner is gone).
    int TellOwner(int event);
    // Sound n at the projectile, facing its way (audio space); nothing for n below 0. The
    // channel or 0.
    uint32_t PlaySound(int n);

    ObjectID owner;
};
