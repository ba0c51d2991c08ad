// The CatterShroom: a boss wrapped in a spinning force field and a cloud of
// gas. While the team's current creature is near it runs one shuffled pattern
// of spits and mucus throws per hit point, closed by a line of spikes and a
// stuck pause. A freezing beam breaks the field, a hit box then takes a hit
// point, and it digs away to the next dig destination.
#pragma once
#include <vector>

#include "game/entities/enemy.h"
#include "platform/core/timer.h"

struct ModelInstance;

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
#define CATTERSHROOM_ATTACK_SPIT 0
#define CATTERSHROOM_ATTACK_MUCUS 1

class CatterShroom : public Enemy
{
public:
    CatterShroom();
    ~CatterShroom() override; // its models, textures and the force field go
    static bool IsKind(const Entity* e)
    {
        return e->type == ENTITY_ENEMY && e->subtype == ENEMY_CATTERSHROOM;
    }
    // MSG_LOADDATA, MSG_UPDATE, MSG_COLLIDE, MSG_SHOTDONE; 1.
    int OnMessage(int msg, intptr_t a, intptr_t b) override;
    void OnMoveState(int moveState) override; // a finished hurt back to idle

    void Step(bool enter); // starts (true) or advances (false) the current state
    void SetState(int s);  // the boss state (CatterShroomState), entered at once
    void SetGas(bool on);
    void SetForceField(bool up);
    bool IsForceFieldUp() const;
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
    ModelInstance* forceField = nullptr;
    float forceFieldSpin = 0; // radians per second
    Texture* burstTexture = nullptr;
    ObjectID gasCloud = NULL_OBJECTID;
    Texture* gasTexture = nullptr;
    float gasSize = 0;
    vec3 gasBounds = {0, 0, 0};
    float attackRadiusSq = 0;
    Timer stuckTimer = {}, idleTimer = {}, patternTimer = {};
    std::vector<std::vector<int>> patterns; // one per hit point
    int attackIndex = 0;
    std::vector<vec3> digDest; // one per hit point but the last
    bool creatureNear = false;
    int patternIndex = 0;

private:
    void _Load(IniFile* ini);
    void _Update();
    void _Collide(Entity* other);
    void _FaceCurrent(Creature* c);
    void _StepSpit(bool enter);
    void _StepMucus(bool enter);
    void _StepSpikes(bool enter);
    void _Shot(const vec3& at, float speed, Model* m, Texture* trail, bool shadow);
};

// Which of count lists serves a boss with hp of its maxhp left: maxhp - hp, kept within 0 ..
// count - 1 (a script may raise hp above maxhp); 0 without lists.
int BossPatternIndex(int maxhp, int hp, int count);
