// The bosses: the enemies that fight in patterns, one shuffled list of
// attacks per hit point, from behind a force field and inside a cloud of gas.
// The base holds what the CatterShroom and the CorrupKiv share: the field,
// the gas, the patterns and their timers; each boss raises and drops its
// field in its own way and picks its own attacks.
#pragma once
#include <vector>

#include "game/entities/enemies/enemy.h"
#include "platform/core/timer.h"

struct FXBurstParams;
struct ModelInstance;

// The attack codes of a pattern, as EnemyReadPatterns lists them.
#define BOSS_ATTACK_FIRST 0
#define BOSS_ATTACK_SECOND 1

// Their patterns: count lists, list i from [pattern_i] with first entries 0 followed by second
// entries 1; a missing or negative count gives none.
std::vector<std::vector<int>> EnemyReadPatterns(IniFile* ini, int count, const char* first,
                                                const char* second);
// Each entry from the second on swapped with the one at SysRand() % (its index + 1), the
// game's one seeded generator.
void EnemyShufflePattern(std::vector<int>* pattern);
// The gas round a boss: on makes a cloud of its own (drifting up, green, until removed) unless
// the one held still lives; off ends the one held.
void EnemySetGas(Enemy* owner, ObjectID* cloud, bool on, Texture* texture, float size,
                 const vec3& half);

class Boss : public Enemy
{
public:
    ~Boss() override; // the field, its burst texture and the gas texture go
    // MSG_LOADDATA, MSG_UPDATE, MSG_COLLIDE to the boss's own handlers, MSG_SHOTDONE; 1.
    int OnMessage(int msg, intptr_t a, intptr_t b) override;
    void SetGas(bool on);
    bool IsForceFieldUp() const;

    Timer idleTimer = {}, patternTimer = {};
    std::vector<std::vector<int>> patterns; // one per hit point
    int attackIndex = 0, patternIndex = 0;
    ModelInstance* forceField = nullptr;
    Texture* burstTexture = nullptr; // the burst of a dropped field
    ObjectID gasCloud = NULL_OBJECTID;
    Texture* gasTexture = nullptr;
    float gasSize = 0;
    vec3 gasBounds = {0, 0, 0};

protected:
    // The flags both carry: never frozen into a block, unhurt by gas, never stunned, inactive.
    explicit Boss(int kind);

    virtual void _Load(IniFile* ini) = 0; // its definition file, once the creature's is read
    virtual void _Update() = 0;           // a frame
    virtual void _Collide(Entity* other) = 0;

    // The look and speed of a shot from [section]: model, trail and spd.
    void _ReadShot(IniFile* ini, const char* section, Model** model, Texture** trail, float* speed);
    // A salvo from [section]: its count of shots (max), each turned by an angle between angleMin
    // and angleMax, delay ms apart.
    void _ReadSalvo(IniFile* ini, const char* section, int* count, float* angleMin, float* angleMax,
                    Timer* delay);
    // [forcefield] FXtexture and [gas] texture, size and bound.
    void _ReadFieldBurstAndGas(IniFile* ini);
    // [special] idleDelay and patternDelay, and the patterns of first and second attacks.
    void _ReadPatterns(IniFile* ini, const char* first, const char* second);
    // The pattern for the hits taken, shuffled, from its first attack.
    void _StartPattern();
    bool _IsPatternDone() const;
    // The state of the pattern's next attack once the pattern's delay is over, first or second
    // by its code (BOSS_ATTACK_*), the attack counted as made; -1 until then, once the pattern
    // is done and for a code of neither.
    int _NextAttack(int first, int second);

    // The field shown round it, playing the boss's animation states with it or not, and the
    // sound; nothing without a field.
    void _ShowForceField(bool followState, int sound);
    // The field taken away in a burst of the look (texture and centre its own) and the sound.
    void _BurstForceField(FXBurstParams* look, int sound);

    void _FaceFlat(const Creature* c);      // the unit direction toward c along the level
    vec3 _JointPosition(const char* joint); // of its model's joint; its own position without one
    static Creature* _Current();            // the team's current creature; null: none
};

// Which of count lists serves a boss with hp of its maxhp left: maxhp - hp, kept within 0 ..
// count - 1 (a script may raise hp above maxhp); 0 without lists.
int BossPatternIndex(int maxhp, int hp, int count);
