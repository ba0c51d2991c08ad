// The CorrupKiv: the final boss. Scenes set its state (entitysetbehavior): it
// sleeps, grows to its fighting size, rains meteors on the current creature
// or fights. In the fight it stands behind a fading force field, throws
// charged bouncing fireballs or sucks the creature in inside its gas before
// one fireball, teleports after each attack and closes each pattern with a
// meteor shower. Only the team's shots hurt it, while the field is down; a
// woken Lightning drops the field, and shots on the raised field come back.
#pragma once
#include <vector>

#include "game/entities/enemies/boss.h"
#include "gfx/fx/fx.h"
#include "platform/core/timer.h"

enum CorrupKivState
{
    CORRUPKIV_DORMANT = 0,
    CORRUPKIV_IDLE = 1,
    CORRUPKIV_METEORS = 2,
    CORRUPKIV_SHOWER = 3,
    CORRUPKIV_GROW = 4,
    CORRUPKIV_TELEPORT = 5,
    CORRUPKIV_PATTERN = 6,
    CORRUPKIV_FIREBALL = 7,
    CORRUPKIV_SUCKERBALL = 8,
};

// Its animation states.
#define CORRUPKIV_ANIM_DORMANT 0
#define CORRUPKIV_ANIM_METEOR_CALL 1
#define CORRUPKIV_ANIM_IDLE 2
#define CORRUPKIV_ANIM_CHARGE 3
#define CORRUPKIV_ANIM_THROW 4
#define CORRUPKIV_ANIM_SHOWER_CALL 5
#define CORRUPKIV_ANIM_SHOWER 6 // also while it grows
#define CORRUPKIV_ANIM_HURT 7
#define CORRUPKIV_ANIM_DEATH 8

// The attack codes of a pattern.
#define CORRUPKIV_ATTACK_FIREBALL BOSS_ATTACK_FIRST
#define CORRUPKIV_ATTACK_SUCKERBALL BOSS_ATTACK_SECOND

// A teleport point; one whose name the level does not know takes the boss's position when it is
// first used (at load the boss still stands at the origin).
struct CorrupKivPoint
{
    vec3 at = {0, 0, 0};
    bool known = false;
};

class CorrupKiv : public Boss
{
public:
    CorrupKiv();
    ~CorrupKiv() override; // the glow, textures, models, the field and the suck sound go
    static bool IsKind(const Entity* e)
    {
        return e->type == ENTITY_ENEMY && e->subtype == ENEMY_CORRUPKIV;
    }
    // MSG_BEHAVIOR sets its state; MSG_GRAVITY: 0 only while it grows; the rest as every boss.
    int OnMessage(int msg, intptr_t a, intptr_t b) override;

    void Step(bool enter); // starts (true) or advances (false) the current state
    // The boss state (CorrupKivState), entered at once. Leaving the suckerball, by its throw, a
    // hit or a script, stops the suck sound, pauses the glow and takes the gas away.
    void SetState(int s);
    void SetForceField(bool up); // either way the field's return time starts again
    void UpdateForceField();     // back after its delay once fighting, fading in
    // A ring growing again and again on the ground under the target for the duration.
    void MarkLanding(const Creature* target, double ms);
    // To a top or bottom point, by where the current creature stands against the equator,
    // never the one used last while there are two or more; none: it stays.
    void Teleport();

    int state = CORRUPKIV_DORMANT;
    FXHandle charge = FX_NOHANDLE; // the glow at the palm
    bool fighting = false;         // idle once: the field comes back by itself
    Texture* blastTexture = nullptr;
    Model* fireballModel = nullptr;
    Texture* fireballTrail = nullptr;
    float fireballAngleMin = 0, fireballAngleMax = 0; // radians
    int fireballCount = 0;
    int fireballsThrown = 0;
    float fireballSpeed = 0, fireballRadius = 0;
    int fireballBounces = 0;
    Timer fireballTimer = {}, chargeTimer = {};
    float suckSpeed = 0;
    Timer suckTimer = {};
    uint32_t suckChannel = 0; // the looping suck sound; 0: none
    Texture* meteorTrail = nullptr;
    float meteorSpeed1 = 0, meteorRadius1 = 0;
    Timer meteorTimer1 = {};
    float meteorSpeed2 = 0, meteorRadius2 = 0;
    Timer meteorTimer2 = {};
    int showerCount = 0;
    int meteorsMade = 0;
    float equator = 0; // 0 without a known target
    std::vector<CorrupKivPoint> topPoints, bottomPoints;
    Timer returnTimer = {}; // how long the field stays down
    Timer fadeTimer = {};   // how long it takes to fade in
    float fade = 1.0f;
    float fieldAlpha = 1.0f; // the field's own see-through alpha, that the fade rises to
    int lastTeleport = -1;
    float grownScale = 1.0f;
    Timer growTimer = {};

private:
    void _Load(IniFile* ini) override;
    void _Update() override; // the field, then the state
    void _Collide(Entity* other) override;
    void _Meteor(float speed, float radius);
    void _Throw(bool bounce);
    void _StepGrow(bool enter);
    void _StepShower(bool enter);
    void _StepFireball(bool enter);
    void _StepSuckerball(bool enter);
    void _EndSuck();
};
