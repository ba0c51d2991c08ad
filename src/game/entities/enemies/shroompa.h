// ShroomPa: the great mushroom that walks its path, charges, spits fans of
// shots and can be hurt only while a shot has left it dizzy.
#pragma once
#include <cstdint>

#include "game/entities/enemies/enemy.h"
#include "gfx/fx/fx.h"
#include "platform/core/timer.h"

struct Model;
struct Texture;

// What it is doing, rolled for at each behaviorDelay.
enum ShroomPaBehaviour
{
    SHROOMPA_WALK = 0,
    SHROOMPA_CHARGE = 1,
    SHROOMPA_SPIT = 2,
    SHROOMPA_DIZZY = 3,
};

// Animation states of its model.
#define SHROOMPA_STATE_STAND 0 // also the charge's wind-up
#define SHROOMPA_STATE_SPITTING 1
#define SHROOMPA_STATE_WALK 2
#define SHROOMPA_STATE_CHARGING 3
#define SHROOMPA_STATE_SPIT_WINDUP 4
#define SHROOMPA_STATE_DIZZY 5
#define SHROOMPA_STATE_HURT 6
#define SHROOMPA_STATE_DEATH 7

// Walks its path and hurts the creatures that touch it; acts only while it has a path.
class ShroomPa : public Enemy
{
public:
    ShroomPa();           // invulnerable; walking; no behaviour ever rolled
    ~ShroomPa() override; // the smell finishes; the spit model and trail go
    static bool IsKind(const Entity* e)
    {
        return e->type == ENTITY_ENEMY && e->subtype == ENEMY_SHROOMPA;
    }

    int OnMessage(int msg, intptr_t a, intptr_t b) override;
    void OnMoveState(int state) override;

    void Step(bool enter); // starts (true) or advances the current behaviour
    void SetBehaviour(int b);
    void Roll(); // each behaviour in turn at its chance; none: the walk goes on

    int behaviour = SHROOMPA_WALK;
    int chances[4] = {-1, -1, -1, -1}; // percent; -1 never
    Timer behaviourTimer;
    Timer dizzyTimer;
    Timer afterHitTimer;
    bool hit = false;
    vec3 chargeStart = {0, 0, 0};
    bool returning = false; // walking back to where the last charge began
    uint8_t spitColour[3] = {0, 0, 0};
    Model* spitModel = nullptr;   // owned
    Texture* spitTrail = nullptr; // owned
    float spitStartAngle = 0;     // radians
    float spitStep = 0;           // radians between two shots of a fan
    int spitCount = 0;
    int shotsFired = 0;
    float spitSpeed = 0;
    float walkSpeed = 0;
    float chargeSpeed = 0;
    Timer chargeTimer;
    vec3 aim = {0, 0, 0};
    FXHandle smell = FX_NOHANDLE;

private:
    void LoadData(IniFile* ini);
    void Think();
    void Charge(bool enter);
    void Spit(bool enter);
    void Dizzy(bool enter);
    void AimAtCurrent();       // at the creature under control; kept when there is none
    void TurnAim(float angle); // about the vertical, kept level
    void Collide(Entity* other);
};
