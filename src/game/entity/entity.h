// Entities: every object that lives in a level and takes part in the physics
// step (creatures, enemies, map objects, projectiles, items), the messages
// they answer, their flag bits and the kind names of map and script text; and
// the object manager that owns them: two lists of handles, gravity, the
// per-frame update, the physics step, the blob shadows and the level clear.
// Everything else holds an entity by its ObjectID and resolves it at each use.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/entity/collisionbox.h"
#include "gfx/core/gfx_handle.h"
#include "platform/core/idpool.h"

struct IniFile;
struct ModelInstance;
struct Timer;

// Entity types, the order of the entity list.
#define ENTITY_PROJECTILE 0
#define ENTITY_ITEM 1
#define ENTITY_OBJECT 2
#define ENTITY_KIVKIV 3
#define ENTITY_ENEMY 4

// The kinds within a type: an entity's subtype. KivKivType is the Kiv-Kivs' own (kivkiv.h).
// MapObjectType, of the map objects (type 2); the Doodad's are the movers of the object manager.
enum MapObjectType
{
    MAPOBJECT_PLATFORM = 0,
    MAPOBJECT_BUTTON = 1,
    MAPOBJECT_BLOCK = 2,
    MAPOBJECT_LEVER = 3,
    MAPOBJECT_STEAK = 4,
    MAPOBJECT_SIGN = 5,
    MAPOBJECT_DOODAD = 6,
    MAPOBJECT_TRIGGER = 7,
    MAPOBJECT_GOAL = 8,
    MAPOBJECT_TURRET = 9,
    MAPOBJECT_OUCHFIELD = 10,
    MAPOBJECT_GEYSER = 11,
    MAPOBJECT_TELEPORT = 12,
    MAPOBJECT_LIGHTNING = 13,
};

// ProjectileType, of the projectiles (type 0); 2 is no kind's.
enum ProjectileType
{
    PROJECTILE_PUSHBOX = 0,
    PROJECTILE_WRENCHBOX = 1,
    PROJECTILE_HITBOX = 3, // HitBox, SegmentHitBox
    PROJECTILE_SHOT = 4,   // Shot, ModelShot, Fireball
    PROJECTILE_SCANBEAM = 5,
    PROJECTILE_WHIP = 6,
    PROJECTILE_FROSTBEAM = 7,
    PROJECTILE_PULLBEAM = 8,
    PROJECTILE_GASCLOUD = 9,
    PROJECTILE_TELEPORTPROBE = 10,
    PROJECTILE_SPIKE = 11,
};

// EnemyType, of the enemies (type 4): the rows of the enemies' kind table, in its order
// (game/entities/enemies/entities_enemy_kinds.cpp).
enum EnemyType
{
    ENEMY_ZUDODAZID = 0,
    ENEMY_SHROOMGUARD = 1,
    ENEMY_SHROOMSHOOTER = 2,
    ENEMY_FUNGASPY = 3,
    ENEMY_FUNGASMUG = 4,
    ENEMY_FUNGAMUSKETEER = 5,
    ENEMY_SHROOMPA = 6,
    ENEMY_CATTERSHROOM = 7,
    ENEMY_CORRUPKIV = 8,
    ENEMY_TYPE_COUNT // the kinds; the table has a row for each
};

// ItemType, of the items (type 1), in the order of ItemTypeByName's names.
enum ItemType
{
    ITEM_RESOURCE = 0,
    ITEM_EGG = 1,
    ITEM_COLLECTION = 2,
};

// Animation states every creature model numbers alike; each kind names its further states in
// the [special] keys of its definition file.
#define CREATURE_STATE_IDLE 0      // 0, 1 and 2 are idle variants, chosen at random
#define CREATURE_STATE_IDLE_LAST 2 // the last idle variant
#define CREATURE_STATE_WALK 3
#define CREATURE_STATE_BACKWARD 4
#define CREATURE_STATE_AIR 5
#define CREATURE_STATE_HURT 6
#define CREATURE_STATE_DEATH 7
// The state every Kiv-Kiv model has after the shared ones; the kinds' own states follow it.
#define KIVKIV_STATE_VICTORY 8

// What the physics step tells Entity::OnMoveState of a pass.
enum MoveState
{
    MOVESTATE_AIR = 0,     // moved freely with vertical motion
    MOVESTATE_LANDED = 1,  // stopped by something while falling
    MOVESTATE_WALKING = 2, // moved on without vertical motion, or stepped up
};

// Messages. Arguments that carry a pointer carry it whole (intptr_t).
#define MSG_UPDATE 0   // once a frame from the classes' Update; the answer is Update's
#define MSG_GRAVITY 1  // to an entity at rest; nonzero: it starts to fall this frame
#define MSG_HITMAP 2   // a: the level (QBSP*), b: the HitRecord*
#define MSG_COLLIDE 3  // a: the other entity (Entity*), b: the HitRecord*
#define MSG_NEAR 4     // a: a contact (Entity*) that this mover's sweep did not hit first
#define MSG_REMOVE 5   // just before a dead entity is deleted
#define MSG_LOADDATA 6 // a: the definition file (IniFile*); the answer is the load's
#define MSG_ENABLE 7   // a: 1 enable, 0 disable
#define MSG_BEHAVIOR 8 // a: behaviour number
// a: 0 ended without effect, 1 hurt or stunned a foe, 3 the whip took hold; b: int* preset to
// -1 through which the owner answers a sound number
#define MSG_SHOTDONE 9
#define MSG_ACTION 10 // a: 1 while the action button is held, 2 on its release, 0 to an item
#define MSG_HURT 11   // a: the damage taken

// Flag bits read by the object manager, the physics and the world.
#define EF_NOMAPCOLLIDE 0x1    // no sweep against the level, no ground trace
#define EF_NONSOLID 0x2        // others pass through it; as a mover it is told of its own hits
#define EF_DEAD 0x4            // removed and deleted by the next update
#define EF_TOUCHNONSOLID 0x10  // this mover collides with non-solid entities
#define EF_SHADOW 0x20         // a ground trace after its passes places its blob shadow
#define EF_GOAL 0x40           // counted every frame into the goal count
#define EF_INACTIVE 0x800      // deactivated
#define EF_INVULNERABLE 0x1000 // damage is ignored
#define EF_RUN 0x4000          // the current creature runs
#define EF_BACKWARD 0x8000     // the creature walks backward
#define EF_NOTURN 0x10000      // the player's left and right do not turn the creature
// Bits that each entity class gives its own meaning.
#define EF_PULLABLE 0x8        // the pulling beam acts on it
#define EF_PUSHABLE 0x80       // pushed block or button; cannot be frozen into a block
#define EF_PASS 0x100          // shot not absorbed; creature not hurt by gas; switch on
#define EF_ONCE 0x200          // switch works once; creature cannot be stunned
#define EF_DOOR 0x400          // platform that is a door
#define EF_PATHREVERSED 0x2000 // enemy's path turned back once by a hidden creature
#define EF_HIDDEN 0x20000      // the hiding creature is hidden

class Entity : public IDObject
{
public:
    Entity(int type, int subtype); // listed at once in its object-manager list
    ~Entity() override;            // unlisted; the handle resolves to nothing afterwards

    virtual int Update();                                   // once a frame; 1
    virtual int OnMessage(int msg, intptr_t a, intptr_t b); // 1
    virtual void OnMoveState(int state);                    // a MOVESTATE_* of this physics pass
    virtual void OnCollide(Entity* other, HitRecord* hit);  // a mover hit this one
    virtual void OnHitMap(QBSP* level, HitRecord* hit);     // this mover's sweep hit the level
    virtual const char* GetSubTypeName();                   // "dumbass"

    ObjectID GetHandle() const;
    vec3 GetPosition() const;
    vec3 GetVelocity() const;
    vec3 GetDirection() const;
    // Clears the in-motion flag; the model instance or the brush model, and the box, follow.
    void SetPosition(const vec3& p);
    bool SetVelocity(const vec3& v);        // false, nothing changed, while the entity is in motion
    void SetDirection(const vec3& d);       // the model instance turns to face it
    void SetModel(ModelInstance* instance); // releases the one held, keeps this one
    ModelInstance* GetModel() const;        // the model instance, null when none or gone
    void ShowModel(bool show);              // the model instance, else the brush model
    void SetStageReq(int stage, int level); // -1: no requirement
    void SetCollectionReq(const char* name); // null or empty: "none"
    const char* GetTypeName() const;         // "projectile" ... "enemy"; null for other types
    void AddContact(const ObjectID& other);  // appended, duplicates kept
    void ClearContacts();
    void AddRider(const ObjectID& rider); // appended unless already there
    // Riders take this entity's velocity; the list empties into the carried ones of this frame.
    void CarryRiders();
    // Sends MSG_ENABLE as the profile satisfies the requirements; nothing without requirements.
    void UpdateAvailability(IniFile* profile);
    bool IsAtRest() const; // velocity exactly (0, 0, 0)

    CollisionBox box;
    std::string name; // searched without regard to case
    uint32_t flags = 0;
    int type;
    int subtype;
    GFXHandle model = GFX_NULL_HANDLE; // the drawn model instance, owned
    vec3 home = {0, 0, 0};             // the spawn point, set by the creature loaders
    vec3 position = {0, 0, 0};
    vec3 direction = {0, 0, -1};
    vec3 velocity = {0, 0, 0}; // what the next physics step moves it by, in units per frame
    std::string collectionReq = "none";
    int stageReq = -1, levelReq = -1;
    float groundFraction = 1.0f;        // below 1: a ground point was found this physics step
    vec3 groundPoint = {0, 0, 0};       // where the blob shadow is drawn
    bool inMotion = false;              // velocity was left over after a physics pass
    HitRecord hit;                      // the nearest hit of the current physics pass
    ObjectID hitEntity = NULL_OBJECTID; // the last entity whose box gave the nearest hit
    bool hitFlag = false;               // the nearest hit of this pass came from an entity
    std::vector<ObjectID> contacts;     // entities this one may touch this frame
    std::vector<ObjectID> riders;       // entities standing on this one
    std::vector<ObjectID> carried;      // the riders this frame's CarryRiders moved
};

// Kind names of map and script text, without regard to case; -1 for an unknown name. The names
// are the rows of each family's kind table (game/entities), which answers these.
int KivKivTypeByName(const char* name);
int EnemyTypeByName(const char* name);
const char* EnemyTypeName(int kind);      // "ZudodAzid" ... "CorrupKiv"; null outside
int ItemTypeByName(const char* name);     // "resource", "egg", "collection"
int WaypointModeByName(const char* name); // "stopatend", "repeat", "backtrace"; 0 when unknown

// The object manager.
void EntityListAdd(const ObjectID& id);     // into its list by type and subtype
void EntityListRemove(const ObjectID& id);  // out of whichever list holds it
ObjectID EntityFind(const char* name);      // the first of the entity list; the null handle
ObjectID EntityFindMover(const char* name); // the same over the movers
std::vector<ObjectID> EntityListHandles();  // the live entities of the entity list, in update order
void EntityUpdateAll();                     // updates, removes the dead, counts the goals
int EntityGoalCount(); // the EF_GOAL entities of the last EntityUpdateAll, dead ones included
void EntityGravity();  // entities at rest that answer MSG_GRAVITY start to fall
void EntityPhysicsStep(QBSP* level); // moves everything by its velocity and resolves the hits
void EntityDrawShadows();            // the blob shadows the physics step found
void EntityDestroyAllLists();        // deletes every entity (level clear)
void EntityAvailabilityAllLists(IniFile* profile); // UpdateAvailability on every entity
void EntityVictoryAnimAll(); // every creature of the player's kind plays its victory state
void EntitySetDownSpeed(float unitsPerSecond); // the fall speed
float EntityGetDownSpeed();                    // units a second
// A repeating timer of an entity, tested once a frame: -1 before its period is up; else the ms
// it ran past it, which its next period has already had (it restarts with them), so that a
// cycle keeps its length at any frame rate.
double EntityTimerLapse(Timer* t);
// The segment against the current level; true when something is hit before its end. Fits the
// effects' collision test; false, outputs untouched, without a level.
bool WorldTraceRay(const float start[3], const float end[3], float* fraction, float normal[3]);
