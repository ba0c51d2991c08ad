// The Kiv-Kivs that work the action button on what stands before them: the
// captain's shield that turns shots back, the tug's push, the tinker's wrench
// and the trample's stomp.
#pragma once
#include <cstdint>

#include "game/entities/creatures/kivkiv.h"

// Kind 0: A raises the shield and A again lowers it. Behind it the captain walks slowly,
// turns at half speed, takes over shots that fly against it and cuts other attacks short.
class CaptainKivKiv : public KivKiv
{
public:
    CaptainKivKiv() : KivKiv(KIVKIV_CAPTAIN) {}
    static bool IsKind(const Entity* e)
    {
        return e->type == ENTITY_KIVKIV && e->subtype == KIVKIV_CAPTAIN;
    }

    int OnMessage(int msg, intptr_t a, intptr_t b) override;
    void OnMoveState(int state) override; // standing or walking behind the shield
    void TurnByInput() override;          // half as fast behind the shield
    void StrafeByInput() override;        // also behind the shield
    void MoveByInput() override;          // also behind the shield, never running there
    bool IsShielding() const;             // raising, standing or walking behind the shield

    int blockState = 0, blockStandState = 0, blockMoveState = 0;
    float savedMoveSpd = 0;
    float blockMoveSpd = 0;
    bool speedSaved = false; // the shield was raised and the walking speed is kept here

private:
    bool BehindShield() const; // standing or walking behind it
    void OnTouched(Entity* e);
};

// Kind 1: A pushes; a PushBox goes before it while the push lasts.
class KivKivTug : public KivKiv
{
public:
    KivKivTug() : KivKiv(KIVKIV_TUG) {}
    static bool IsKind(const Entity* e)
    {
        return e->type == ENTITY_KIVKIV && e->subtype == KIVKIV_TUG;
    }
    int OnMessage(int msg, intptr_t a, intptr_t b) override;

    int pushState = 0;
    float pushSpd = 0;
};

// Kind 2: A turns the wrench; a WrenchBox sweeps from "wrench_b" to "wrench_e".
class TinkerKiv : public KivKiv
{
public:
    TinkerKiv() : KivKiv(KIVKIV_TINKER) {}
    static bool IsKind(const Entity* e)
    {
        return e->type == ENTITY_KIVKIV && e->subtype == KIVKIV_TINKER;
    }
    int OnMessage(int msg, intptr_t a, intptr_t b) override;

    int useState = 0;
    vec3 useBound = {0, 0, 0}; // the WrenchBox's half extents
};

// Kind 3: A stomps, UP held at the release the second stomp; a HitBox at "tip_b" once the
// wind-up is over.
class KivKivTrample : public KivKiv
{
public:
    KivKivTrample() : KivKiv(KIVKIV_TRAMPLE) {}
    static bool IsKind(const Entity* e)
    {
        return e->type == ENTITY_KIVKIV && e->subtype == KIVKIV_TRAMPLE;
    }
    int OnMessage(int msg, intptr_t a, intptr_t b) override;
    bool IsAttacking() const;

    // A model without the key's state refuses -1, so a missing wind-up is no stomp at all.
    int attackPrepareState = -1, attackState = 0, attackPrepare2State = -1, attack2State = -1;
    vec3 attackBound = {0, 0, 0}; // the HitBox's half extents
};
