// Beams and the whip: projectiles joined to their owner's body and renewed every
// frame from its joints or facing. Each sets its position at one end and its
// velocity to the other, so that the physics step sweeps its box along the
// whole beam in one frame. The frost beam freezes foes into blocks, the pull
// beam draws what is pullable to its owner, the scan beam of an enemy's eye is
// cut short by the first thing it meets, and the whip stuns the foe it lashes
// and, on an anchor post, pulls its owner along.
#pragma once
#include <cstdint>

#include "game/entity/projectile.h"
#include "gfx/fx/fx.h"

struct Model;
struct Texture;

// Streams particles from joint a to joint b of its owner's model and freezes every foe it
// sweeps over (Creature::FreezeIntoBlock). It has no end of its own: its owner removes it.
class FrostBeam : public Projectile
{
public:
    // Half extents of its box; the textures and the model gain a reference each.
    FrostBeam(const ObjectID& owner, const vec3& half, int jointA, int jointB, Texture* particles,
              Model* debris, Texture* frozen, uint8_t r, uint8_t g, uint8_t b);
    ~FrostBeam() override; // the references go and the stream finishes
    static bool IsKind(const Entity* e)
    {
        return e->type == ENTITY_PROJECTILE && e->subtype == PROJECTILE_FROSTBEAM;
    }
    int OnMessage(int msg, intptr_t a, intptr_t b) override;

    int jointA, jointB;
    Texture* particles = nullptr;
    uint8_t color[3];
    Model* debris = nullptr;
    Texture* frozen = nullptr;
    FXHandle stream = FX_NOHANDLE;
};

// Sweeps every frame from reach units before its owner back to the owner and draws anything
// pullable it meets, team mates and foes alike, toward the owner at the pull speed.
class PullBeam : public Projectile
{
public:
    PullBeam(const ObjectID& owner, const vec3& half, float reach, float pullSpeed);
    static bool IsKind(const Entity* e)
    {
        return e->type == ENTITY_PROJECTILE && e->subtype == PROJECTILE_PULLBEAM;
    }
    int OnMessage(int msg, intptr_t a, intptr_t b) override;

    float reach;
    float pullSpeed; // units per second
};

// An eye's beam: sweeps range units along its owner's facing from joint a and keeps the
// fraction of the sweep at which it first met something; joint b, the beam's visible end, is
// moved to that point. The owner reads what was met from the beam's recorded hit.
class ScanBeam : public Projectile
{
public:
    ScanBeam(const ObjectID& owner, int jointA, int jointB, float range);
    static bool IsKind(const Entity* e)
    {
        return e->type == ENTITY_PROJECTILE && e->subtype == PROJECTILE_SCANBEAM;
    }
    int OnMessage(int msg, intptr_t a, intptr_t b) override;

    int jointA, jointB;
    vec3 beamDirection = {0, 0, 0}; // in model space, level
    float range;
    float fraction = 1.0f; // of the last sweep; 1: nothing met
};

// Lashes out from its owner by moving the owner's end joint at whipSpd up to whipLength. It
// stuns the first foe it meets; on an anchor post (a Steak) the owner takes grappleState and is
// pulled along its facing until the whip has shrunk back to nothing.
class Whip : public Projectile
{
public:
    Whip(const ObjectID& owner, int joint, float whipLength, float whipSpd, double stunMs,
         int grappleState);
    ~Whip() override; // the end joint of a remaining owner goes back in place
    static bool IsKind(const Entity* e)
    {
        return e->type == ENTITY_PROJECTILE && e->subtype == PROJECTILE_WHIP;
    }
    int OnMessage(int msg, intptr_t a, intptr_t b) override;

    int grappleState; // the owner's animation state while it is pulled
    int joint;        // the whip's end
    vec3 extensionDirection = {0, 0, 1};
    float extension = 0;
    float whipLength;
    double stunTime; // ms
    float whipSpd;   // units per second; 0 without an owner's model
};
