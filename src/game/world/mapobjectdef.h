// The settings an Enemy, Item or map-object block of the entity text gives its
// object, one record per class: what each key of the block says, with the
// defaults of the keys it lacks, the paths of its files under the data folder
// and its target points and paths looked up. The classes construct their
// objects from these records and apply them; each reader fills its record
// from a block and makes nothing itself.
#pragma once
#include <cstdint>
#include <string>

#include "gfx/level/qbsp/qbsp.h"
#include "platform/core/idpool.h"

struct EntityDef;
class World;

// Where the keys every map object reads place an object: its position and its collision box
// relative to it (a brush model's bounds, else empty).
struct MapObjectPlacement
{
    vec3 position = {0, 0, 0};
    float boxMin[3] = {0, 0, 0};
    float boxMax[3] = {0, 0, 0};
    int brushModel = -1; // -1: placed by origin
};

// An enemy of the kind the block's Type names.
struct EnemySettings
{
    int type = -1;             // the enemy kind; -1: no enemy is made
    std::string typeName;      // Type as written: the definition file of Creature::Load
    std::string name;          // ID; empty: "enemy_<slot>_<serial>" from the enemy's handle
    vec3 position = {0, 0, 0}; // also the home position
    vec3 direction = {0, 0, -1};
    ObjectID path = NULL_OBJECTID; // the path walked; the null handle: none
    int pathMode = 0;              // WAYPOINT_*
    // FungaSpy only; each unset keeps the kind's own default.
    bool hasScanAngle = false;
    bool hasScanLength = false;
    bool hasScanDelay = false;
    bool hasScanSpeed = false;
    float scanAngle = 0;  // half the sweep, radians
    float scanLength = 0; // the beam's length
    double scanDelay = 0; // ms the sweep rests at each end
    float scanSpeed = 0;  // the turn speed until the definition file names one
};

// A resource or collection item.
struct ItemSettings
{
    int kind = -1;             // ItemTypeByName: 0 resource, 1 egg, 2 collection, -1 unknown
    std::string file;          // type: the item's definition file and name; empty: none
    vec3 position = {0, 0, 0}; // the bob range is taken around it
    bool collected = false;    // a collection item the profile lists as found: not placed
};

struct BlockSettings
{
    std::string debrisModel; // the pieces shown when it breaks; empty: none
    bool pushable = false;   // sets EF_PUSHABLE
};

// A lever or a button: it moves between its rest position and its switched position.
struct LeverSettings
{
    bool once = false;         // EF_ONCE set, else cleared
    vec3 switched = {0, 0, 0}; // the target point, or the rest position when there is none
    std::string sceneFile;     // the map's own scene file, which holds the scripts
    std::string onScript;      // the label run on reaching the switched position; empty: none
    std::string offScript;     // the label run on returning to rest; empty: none
};

struct ButtonSettings
{
    bool pushable = false; // EF_PUSHABLE set, else cleared: creatures press it
    bool once = false;
    vec3 switched = {0, 0, 0};
    std::string sceneFile;
    std::string onScript;
    std::string offScript;
};

// A platform or a door on a path.
struct PlatformSettings
{
    ObjectID path = NULL_OBJECTID; // the null handle: it stands still
    bool backward = false;         // the follower runs the path backward
    int pathMode = 0;              // WAYPOINT_*
    float speed = 0;               // units per second
    bool door = false;             // sets EF_DOOR
};

struct DoodadSettings
{
    ObjectID path = NULL_OBJECTID;
    bool inactive = false; // bActive 0 with a path sets EF_INACTIVE, as the common keys do
    bool backward = false;
    int pathMode = 0;
    float speed = 0;
};

struct TurretSettings
{
    bool inactive = false;    // bActive 0 sets EF_INACTIVE, as the common keys do
    std::string shotModel;    // ProjModel; empty: it never fires
    std::string trailTexture; // TextureFX; empty: it never fires
    uint8_t trailColor[3] = {255, 255, 255};
    float shotSpeed = 0;
    double delay = 0; // the firing period, ms
};

struct GeyserSettings
{
    double onDelay = -1; // ms on; negative: on for good
    double offDelay = 0; // ms off
    float upSpeed = 0;   // units per second
    std::string texture; // the particle column; empty: none
    uint8_t color[3] = {255, 255, 255};
};

struct TeleportSettings
{
    bool teleports = true; // false when its target names no target point
    vec3 destination = {0, 0, 0};
    std::string texture; // the ring; empty: none
    uint8_t color[3] = {255, 255, 255};
};

// A whip anchor; its block has no keys of its own.
struct SteakSettings
{
};

struct SignSettings
{
    std::string image;                       // the picture shown while it is touched; empty: none
    bool hasImage = false;                   // the picture loaded: a screen image is made
    uint8_t color[4] = {255, 255, 255, 255}; // red, green, blue, alpha of the picture
    // The picture at its texture's size centred on a 640 x 480 screen, as fractions of it.
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
};

struct TriggerSettings
{
    bool once = false;          // EF_ONCE set, else cleared
    bool allowMultiple = false; // bAllowMultiple exactly 1
    std::string sceneFile;
    std::string script; // the label run when it is set off; empty: none
};

struct GoalSettings
{
    int type = -1;               // 0 kivkivhome, 1 rescue, 2 gather, 3 destroy; -1 counts nothing
    std::string target = "none"; // the name of the entity watched
    std::string name = "goal";   // the goal's own name, in place of the common keys' one
};

struct OuchFieldSettings
{
    int hitAmount = 0;
    bool gas = false;    // bGas non-zero
    std::string texture; // a gas field's (bGas exactly 1) particles; empty: none
    uint8_t color[3] = {255, 255, 255};
};

struct LightningSettings
{
    double deactivateDelay = 0; // ms; negative: the bolt never switches itself off
    std::string texture;        // FXTexture; empty: none
    uint8_t color[3] = {255, 255, 255};
    float size = 0;          // the billboards' size
    int particleCount = 0;   // read, not used by the bolt
    uint32_t pointCount = 0; // control points
    double fadeTime = 0;     // ms
    double moveTime = 0;     // ms
    // The object's box in the level: its position plus its collision box.
    float boxMin[3] = {0, 0, 0};
    float boxMax[3] = {0, 0, 0};
};

// The position and box the common keys give a block (brush model, else origin): an object's
// place before its class is there to be constructed and take the common keys itself.
void WorldEntityReadPlacement(QBSP* level, const EntityDef* def, MapObjectPlacement* out);

// Each reader fills its record from the block; the World is where targets, paths, the map's
// scene file and the profile are looked up (null: none of them).
void WorldEntityReadEnemy(World* world, const EntityDef* def, EnemySettings* out);
void WorldEntityReadItem(World* world, const EntityDef* def, ItemSettings* out);
void WorldEntityReadBlock(World* world, const EntityDef* def, BlockSettings* out);
// rest: the object's position after the common keys.
void WorldEntityReadLever(World* world, const EntityDef* def, const vec3& rest, LeverSettings* out);
void WorldEntityReadButton(World* world, const EntityDef* def, const vec3& rest,
                           ButtonSettings* out);
void WorldEntityReadPlatform(World* world, const EntityDef* def, PlatformSettings* out);
void WorldEntityReadDoodad(World* world, const EntityDef* def, DoodadSettings* out);
void WorldEntityReadTurret(World* world, const EntityDef* def, TurretSettings* out);
void WorldEntityReadGeyser(World* world, const EntityDef* def, GeyserSettings* out);
void WorldEntityReadTeleport(World* world, const EntityDef* def, TeleportSettings* out);
void WorldEntityReadSteak(World* world, const EntityDef* def, SteakSettings* out);
// Loads the picture to measure it.
void WorldEntityReadSign(World* world, const EntityDef* def, SignSettings* out);
void WorldEntityReadTrigger(World* world, const EntityDef* def, TriggerSettings* out);
void WorldEntityReadGoal(World* world, const EntityDef* def, GoalSettings* out);
void WorldEntityReadOuchField(World* world, const EntityDef* def, OuchFieldSettings* out);
// at: the object's place after the common keys, which bounds the bolt.
void WorldEntityReadLightning(World* world, const EntityDef* def, const MapObjectPlacement& at,
                              LightningSettings* out);

// The loaders of these classes; 1 when the block is loaded (or rightly makes nothing).
int WorldEntityLoadEnemy(World* world, QBSP* level, const EntityDef* def);
int WorldEntityLoadItem(World* world, QBSP* level, const EntityDef* def);
int WorldEntityLoadBlock(World* world, QBSP* level, const EntityDef* def);
int WorldEntityLoadLever(World* world, QBSP* level, const EntityDef* def);
int WorldEntityLoadButton(World* world, QBSP* level, const EntityDef* def);
int WorldEntityLoadPlatform(World* world, QBSP* level, const EntityDef* def);
int WorldEntityLoadTurret(World* world, QBSP* level, const EntityDef* def);
int WorldEntityLoadGeyser(World* world, QBSP* level, const EntityDef* def);
int WorldEntityLoadTeleport(World* world, QBSP* level, const EntityDef* def);
int WorldEntityLoadSteak(World* world, QBSP* level, const EntityDef* def);
int WorldEntityLoadSign(World* world, QBSP* level, const EntityDef* def);
int WorldEntityLoadTrigger(World* world, QBSP* level, const EntityDef* def);
int WorldEntityLoadGoal(World* world, QBSP* level, const EntityDef* def);
int WorldEntityLoadOuchField(World* world, QBSP* level, const EntityDef* def);
int WorldEntityLoadLightning(World* world, QBSP* level, const EntityDef* def);
int WorldEntityLoadDoodad(World* world, QBSP* level, const EntityDef* def);
