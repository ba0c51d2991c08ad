// The Kiv-Kivs that leave the ground or reach far: the hop's jump with its
// steering in the air, the frost beam held on the action button, the glider's
// slow fall and the whip that stuns and swings to anchor posts.
#pragma once
#include <cstdint>

#include "game/entities/creatures/kivkiv.h"

struct Model;
struct Texture;

// Kind 4: A jumps; it rises for as long as the jump lasts, then falls, steered by UP and DOWN.
class HopKivHop : public KivKiv
{
public:
    HopKivHop() : KivKiv(KIVKIV_HOP) {}
    static bool IsKind(const Entity* e)
    {
        return e->type == ENTITY_KIVKIV && e->subtype == KIVKIV_HOP;
    }
    int OnMessage(int msg, intptr_t a, intptr_t b) override;
    void StrafeByInput() override; // also while jumping

    int jumpState = 0;
    float jumpSpd = 0;
    bool airSteering = false;
    double riseLeft = -1; // ms of the rise still to come; -1 before a rise is timed
    double fallOwed = 0;  // ms of fall the frame that ended the rise did not have
};

// Kind 5: holding A freezes the foes before it into blocks with a FrostBeam.
class FrostKiv : public KivKiv
{
public:
    FrostKiv() : KivKiv(KIVKIV_FROST) {}
    ~FrostKiv() override; // its textures, its model and a beam's sound go with it
    static bool IsKind(const Entity* e)
    {
        return e->type == ENTITY_KIVKIV && e->subtype == KIVKIV_FROST;
    }
    int OnMessage(int msg, intptr_t a, intptr_t b) override;

    int attackState = 0;
    vec3 attackBound = {0, 0, 0}; // the FrostBeam's half extents
    Texture* particles = nullptr; // the beam's
    uint8_t colour[3] = {0, 0, 0};
    Texture* frozen = nullptr; // the ice on a frozen foe
    Model* debris = nullptr;   // the pieces of its block
    ObjectID beam = NULL_OBJECTID;
    uint32_t channel = 0; // the beam's sound, looping
};

// Kind 6: holding A while falling it glides down slowly; gas does not hurt it.
class ParaKivKiv : public KivKiv
{
public:
    ParaKivKiv() : KivKiv(KIVKIV_PARA) { flags |= EF_PASS; }
    static bool IsKind(const Entity* e)
    {
        return e->type == ENTITY_KIVKIV && e->subtype == KIVKIV_PARA;
    }
    int OnMessage(int msg, intptr_t a, intptr_t b) override;
    void OnMoveState(int state) override; // gliding is one of its own movement states
    void StrafeByInput() override;        // also while gliding
    void MoveByInput() override;          // also while gliding, never running there

    int glideState = 0;
    float glideSpd = 0;
    bool glideWanted = false; // A is held
    double freeFall = 0;      // ms this fall has fallen freely, without the glide
};

// Kind 7: A lashes the whip from "whip_end": it stuns a foe, and an anchor post pulls the
// creature across to it.
class LoopKivLoop : public KivKiv
{
public:
    LoopKivLoop() : KivKiv(KIVKIV_LOOP) {}
    static bool IsKind(const Entity* e)
    {
        return e->type == ENTITY_KIVKIV && e->subtype == KIVKIV_LOOP;
    }
    int OnMessage(int msg, intptr_t a, intptr_t b) override;

    int attackState = 0, attackEndState = 0, grappleState = 0;
    float whipSpd = 0, whipLength = 0;
    ObjectID whip = NULL_OBJECTID;
    double attackStunDelay = 0; // ms
};
