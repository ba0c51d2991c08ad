// The CatterShroom: a boss wrapped in a spinning force field and a cloud of
// gas. While the team's current creature is near it runs one shuffled pattern
// of spits and mucus throws per hit point, closed by a line of spikes and a
// stuck pause. A freezing beam breaks the field, a hit box then takes a hit
// point, and it digs away to the next dig destination.
#pragma once
#include <vector>

#include "game/entities/enemies/boss.h"
#include "platform/core/timer.h"

enum CatterShroomState
{
    CATTERSHROOM_IDLE = 0,
    CATTERSHROOM_PATTERN = 1,
    CATTERSHROOM_SPIT = 2,
    CATTERSHROOM_MUCUS = 3,
    CATTERSHROOM_SPIKES = 4,
    CATTERSHROOM_STUCK = 5,
    CATTERSHROOM_DIG = 6,
};

// Its animation states.
#define CATTERSHROOM_ANIM_IDLE 0
#define CATTERSHROOM_ANIM_SPIT 1
#define CATTERSHROOM_ANIM_WINDUP 2
#define CATTERSHROOM_ANIM_THROW 3
#define CATTERSHROOM_ANIM_SPIKES 4
#define CATTERSHROOM_ANIM_STUCK 5
#define CATTERSHROOM_ANIM_DIG 6
#define CATTERSHROOM_ANIM_HURT 7

// The attack codes of a pattern.
#define CATTERSHROOM_ATTACK_SPIT BOSS_ATTACK_FIRST
#define CATTERSHROOM_ATTACK_MUCUS BOSS_ATTACK_SECOND

class CatterShroom : public Boss
{
public:
    CatterShroom();
    ~CatterShroom() override; // its models, textures and the force field go
    static bool IsKind(const Entity* e)
    {
        return e->type == ENTITY_ENEMY && e->subtype == ENEMY_CATTERSHROOM;
    }
    void OnMoveState(int moveState) override; // a finished hurt back to idle

    void Step(bool enter); // starts (true) or advances (false) the current state
    void SetState(int s);  // the boss state (CatterShroomState), entered at once
    void SetForceField(bool up);
    void SpinForceField();

    int state = CATTERSHROOM_IDLE;
    Model* spitModel = nullptr;
    Texture* spitTrail = nullptr;
    float spitAngleMin = 0, spitAngleMax = 0; // radians
    int spitCount = 0;
    int spitsFired = 0;
    float spitSpeed = 0;
    Timer spitTimer = {};
    Model* mucusModel = nullptr;
    Texture* mucusTrail = nullptr;
    float mucusSpeed = 0;
    Model* spikeModel = nullptr;
    float spikeSpeed = 0;
    int spikeCount = 0;
    int spikesMade = 0;
    Timer spikeTimer = {};
    vec3 spikeTarget = {0, 0, 0};
    vec3 spikeLine = {0, 0, 0}; // toward the target along the ground, not normalised
    float spikeStart = 0, spikeTop = 0;
    float forceFieldSpin = 0; // radians per second
    float attackRadiusSq = 0;
    Timer stuckTimer = {};
    std::vector<vec3> digDest; // one per hit point but the last
    bool creatureNear = false;

private:
    void _Load(IniFile* ini) override;
    void _Update() override;
    void _Collide(Entity* other) override;
    void _StepSpit(bool enter);
    void _StepMucus(bool enter);
    void _StepSpikes(bool enter);
    void _Shot(const vec3& at, float speed, Model* m, Texture* trail, bool shadow);
};
