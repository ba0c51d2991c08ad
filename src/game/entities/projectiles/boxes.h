// The projectiles bound to their owner's body or place: the push that runs
// ahead of a pushing creature, the wrench's swept box, the hit boxes of stomps
// and blows, and the probe that tries a creature's box at a teleport's
// destination before the creature jumps there. Each lives while the owner's
// animation that made it plays, and reports to its owner (projectile.h).
#pragma once
#include "game/entity/projectile.h"

// Runs ahead of its owner while the push animation plays; a Block it touches moves itself.
class PushBox : public Projectile
{
public:
    // The owner's box, placed twice the owner's radius before it, facing its way. It advances
    // at its speed from there on its own clock, whatever it touches: a Block it stops against
    // in one step is met again in the next, so a push carries the block for as long as the box
    // lasts, at every frame length.
    PushBox(const ObjectID& owner, float speed);
    static bool IsKind(const Entity* e)
    {
        return Projectile::IsKind(e) && e->subtype == PROJECTILE_PUSHBOX;
    }
    int OnMessage(int msg, intptr_t a, intptr_t b) override;

    float speed;            // units per second
    vec3 start = {0, 0, 0}; // where it was made
    float travelled = 0;    // how far it has advanced from there
};

// Sweeps from one joint of the owner's model to another each frame; a Lever it touches flips
// itself.
class WrenchBox : public Projectile
{
public:
    WrenchBox(const ObjectID& owner, const vec3& half, int jointA, int jointB);
    static bool IsKind(const Entity* e)
    {
        return Projectile::IsKind(e) && e->subtype == PROJECTILE_WRENCHBOX;
    }
    int OnMessage(int msg, intptr_t a, intptr_t b) override;

    int joints[2]; // of the owner's model; -1: none
};

// An attack: hurts the first foe it touches (1 hit point) and ends; anything else it touches
// (a team mate, a door, a map object, the level) ends it and cuts the attack short.
class HitBox : public Projectile
{
public:
    // Kept at the joint, moving one unit along the owner's facing a frame.
    HitBox(const ObjectID& owner, const vec3& half, int joint);
    static bool IsKind(const Entity* e)
    {
        return Projectile::IsKind(e) && e->subtype == PROJECTILE_HITBOX;
    }
    int OnMessage(int msg, intptr_t a, intptr_t b) override;

    int joint; // of the owner's model; -1: none
    // It has told its owner, or ended with the attack: it touches nothing more. Apart from
    // EF_DEAD, which a map object sets on the box it absorbs before the box hears of the touch.
    bool spent = false;

protected:
    virtual void Place(Entity* owner); // this frame's position, facing and sweep
};

// A hit box that sweeps the weapon from one joint of the owner's model to another.
class SegmentHitBox : public HitBox
{
public:
    SegmentHitBox(const ObjectID& owner, const vec3& half, int jointA, int jointB);

    int jointB; // of the owner's model; -1: none

protected:
    void Place(Entity* owner) override;
};

// TeleportProbe states.
#define PROBE_NEW 0
#define PROBE_BLOCKED 1
#define PROBE_CLEAR 2

// Tries the creature's box at the destination for one physics step: a solid entity there
// cancels the creature's waiting teleport, else the teleport starts. The level itself never
// blocks a teleport.
class TeleportProbe : public Projectile
{
public:
    // At the destination with the creature's box; installs the creature's waiting teleport.
    TeleportProbe(const ObjectID& creature, const vec3& destination);
    // A probe ended before it decided (cut loose, cleared) cancels the teleport it installed.
    ~TeleportProbe() override;
    static bool IsKind(const Entity* e)
    {
        return Projectile::IsKind(e) && e->subtype == PROJECTILE_TELEPORTPROBE;
    }
    int OnMessage(int msg, intptr_t a, intptr_t b) override;

    int state = PROBE_NEW;
    vec3 destination;
    ObjectID creature;              // kept apart from the owner, which may be cut loose
    const void* teleport = nullptr; // the effect it installed, compared only, never used
};
