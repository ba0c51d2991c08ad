// The Kiv-Kivs that reach into the level: the climber that also hides and
// opens doors, the puller's beam, the fireball thrower and the baby that the
// others carry.
#pragma once
#include <cstdint>

#include "game/entities/creatures/kivkiv.h"
#include "gfx/fx/fx.h"

struct Model;
struct Texture;

// Kind 8: holding A it climbs a textured wall; standing idle it hides (EF_HIDDEN) from the
// enemies, which turn back on their paths when they walk into it; it opens doors.
class KeyKeyKiv : public KivKiv
{
public:
    KeyKeyKiv() : KivKiv(KIVKIV_KEYKEY) {}
    ~KeyKeyKiv() override; // the climbing sound stops
    static bool IsKind(const Entity* e)
    {
        return e->type == ENTITY_KIVKIV && e->subtype == KIVKIV_KEYKEY;
    }
    int OnMessage(int msg, intptr_t a, intptr_t b) override;
    void UseDoor(); // a door it opens: the use animation and sound 15

    int useState = 0, climbState = 0;
    float climbSpd = 0;
    bool climbing = false;    // a wall was met in the last physics step
    bool leftWall = false;    // an overhang made it let go for this frame
    bool climbWanted = false; // A held while it is the current creature
    uint32_t channel = 0;     // the climbing sound, looping

private:
    void OnWall(QBSP* level, const HitRecord* hit);
    void OnTouched(Entity* e);
    void Hide();
    void Climb();
};

// Kind 9: holding A draws what can be pulled toward it with a PullBeam.
class ChiKiv : public KivKiv
{
public:
    ChiKiv() : KivKiv(KIVKIV_CHI) {}
    ~ChiKiv() override; // the beam's sound stops
    static bool IsKind(const Entity* e)
    {
        return e->type == ENTITY_KIVKIV && e->subtype == KIVKIV_CHI;
    }
    int OnMessage(int msg, intptr_t a, intptr_t b) override;

    int pullState = 0;
    vec3 pullBound = {0, 0, 0}; // the PullBeam's half extents
    float pullSpd = 0, pullDist = 0;
    ObjectID beam = NULL_OBJECTID;
    uint32_t channel = 0; // the beam's sound, looping
};

// Kind 10: holding A charges a fireball at the joint "fireball", letting go throws it.
class KivVatar : public KivKiv
{
public:
    KivVatar() : KivKiv(KIVKIV_VATAR) {}
    ~KivVatar() override; // the fireball's model and trail, and the glow
    static bool IsKind(const Entity* e)
    {
        return e->type == ENTITY_KIVKIV && e->subtype == KIVKIV_VATAR;
    }
    int OnMessage(int msg, intptr_t a, intptr_t b) override;

    int atkPrepState = 0, atkState = 0;
    Model* fireball = nullptr;
    Texture* trail = nullptr;
    float attackRadius = 0;
    uint8_t colour[3] = {0, 0, 0};
    float attackSpd = 0;
    bool charged = false;          // one whole charge has played
    bool released = false;         // A was let go during this charge
    FXHandle charge = FX_NOHANDLE; // the glow while it charges

private:
    void LoadKeys(IniFile* ini);
    void Think();
};

// Kind 11: no ability of its own; a team mate that touches it carries it.
class BabyKivKiv : public KivKiv
{
public:
    BabyKivKiv() : KivKiv(KIVKIV_BABY) {}
    static bool IsKind(const Entity* e)
    {
        return e->type == ENTITY_KIVKIV && e->subtype == KIVKIV_BABY;
    }
    int OnMessage(int msg, intptr_t a, intptr_t b) override;
    void OnKilled() override; // a baby never dies: it is whole again at home

    int hugState = 0;
};
