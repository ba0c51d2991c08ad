// Enemies: the fungus creatures of a level, one class per EnemyType, made
// from the map's Enemy blocks by the kind their Type key names. The base holds
// what every kind shares: the look over the player's team, turning toward a
// creature, standing still, the walkers' animations, the answers to their own
// shots and the reading of their definition files' own keys.
#pragma once
#include <cstdint>
#include <string>

#include "game/entities/creatures/creature.h"
#include "game/entity/entitydef.h"
#include "platform/core/idpool.h"

class World;
struct Model;
struct Texture;
struct Timer;

// The animation states the three walkers (ShroomGuard, FungaSmug, FungaMusketeer) share.
#define WALKER_STATE_IDLE 0
#define WALKER_STATE_WALK 1
#define WALKER_STATE_HURT 2
#define WALKER_STATE_DEATH 3

// How a kind picks its target from the team.
#define ENEMY_SCAN_FIRST 0   // the first slot in range
#define ENEMY_SCAN_NEAREST 1 // the nearest in range that also overlaps in height; ties: later slot

class Enemy;

// The enemies' kind table (entities_enemy_kinds.cpp), by EnemyType; names are EnemyTypeName's.
int EnemyTypeDeathAnim(int kind); // the state the corpse plays; 0 outside
int EnemyTypeHurtAnim(int kind);  // the state a hit sets; 0 outside
// The sound a kind's hit box or shot plays when it ended without a hit (event 0) or hurt a
// creature (event 1); -1 for nothing.
int EnemyTypeShotAnswer(int kind, int event);
// The kind's class with the kind's own keys of its Enemy block (def null: none, the kind's
// defaults), not yet loaded; null outside.
Enemy* EnemyTypeMake(int kind, const EntityDef* def);

class Enemy : public Creature
{
public:
    ~Enemy() override;
    static bool IsKind(const Entity* e) { return e->type == ENTITY_ENEMY; }

    // MSG_COLLIDE to its handler, then a live platform it touches carries it.
    void OnCollide(Entity* other, HitRecord* hit) override;
    void OnHitMap(QBSP* level, HitRecord* hit) override; // MSG_HITMAP to its handler
    const char* GetSubTypeName() override;               // the kind's name
    int GetDeathAnim() override;                         // the kind's
    int GetHurtAnim() override;                          // the kind's

    // The walkers' states from the physics step: idle or walk; a finished hurt back to idle;
    // their own attack states are left to them.
    void WalkerOnMoveState(int moveState);

    // The team member this enemy sees within rangeSq (a squared distance), by the rule
    // (ENEMY_SCAN_*); hidden creatures are passed over when skipHidden. distSq, when given,
    // takes the squared distance of the one found. Null when none or without a World.
    Creature* ScanPlayList(int rule, float rangeSq, bool skipHidden, float* distSq = nullptr);
    // Faces the creature along the level: the unit direction toward it without its height, so
    // a creature above or below gives a shorter facing (and a slower walk). The facing set.
    vec3 FaceToward(const Entity* target);
    void Stop(); // no more sideways motion this frame; a fall goes on
    // The model's current state shows its last frame; false without a model.
    bool IsStateEnd() const;
    // MSG_SHOTDONE: writes the kind's answer for the event into the sound the shot plays.
    void AnswerShot(intptr_t event, intptr_t answer) const;

protected:
    explicit Enemy(int kind); // type 4, the kind as subtype
};

// The shot a kind fires, from its [special] attackModel, attackTrail, attackClr and attackSpd.
struct EnemyShotKeys
{
    Model* model = nullptr;        // owned; none: the kind fires no shot
    Texture* trail = nullptr;      // owned
    uint8_t colour[3] = {0, 0, 0}; // black without attackClr
    float speed = 0;

    EnemyShotKeys() = default;
    EnemyShotKeys(const EnemyShotKeys&) = delete;
    EnemyShotKeys& operator=(const EnemyShotKeys&) = delete;
    ~EnemyShotKeys();
    void Read(IniFile* ini); // replaces what it held
    // A model shot of the owner from `from` along its facing, no bounce; false without a model.
    bool Fire(const ObjectID& owner, const vec3& from) const;
};

// An Enemy block: Type, ID, origin, angle, waypointID, WPMode; the kind's own keys are the
// kind's to read (EnemyTypeMake). The common keys of map objects are not read.
struct EnemySettings
{
    int type = -1;             // EnemyType; -1: no enemy is made
    std::string typeName;      // Type as written: the definition file of Creature::Load
    std::string name;          // ID; empty: "enemy_<slot>_<serial>" from the enemy's handle
    vec3 position = {0, 0, 0}; // also the home position
    vec3 direction = {0, 0, -1};
    ObjectID path = NULL_OBJECTID; // the path walked; the null handle: none
    int pathMode = 0;              // WAYPOINT_*
};

void WorldEntityReadEnemy(World* world, const EntityDef* def, EnemySettings* out);
// The enemy of the settings, named, loaded, placed and on its path, with the kind's own keys of
// def (null: none); null when no kind of the name is built, or when its definition file or its
// model did not load (it is deleted again).
Enemy* WorldEntityMakeEnemy(const EnemySettings& settings, const EntityDef* def = nullptr);
int WorldEntityLoadEnemy(World* world, QBSP* level, const EntityDef* def);
