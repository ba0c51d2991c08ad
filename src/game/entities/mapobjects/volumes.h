// Volumes: map objects that act on what enters them from a fixed place. The
// Trigger runs a script, the Goal counts toward the level's goal, the Sign
// shows a picture, the OuchField hurts, the Teleport sends creatures away, the
// Geyser lifts, and the Lightning shows a bolt once it is set off.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/entities/mapobjects/mapobject.h"
#include "game/entity/entitydef.h"
#include "gfx/fx/fx.h"
#include "platform/core/timer.h"

class World;
struct Script;
struct Texture;

// A trigger's block: common keys, then bOnce, bAllowMultiple, script.
struct TriggerSettings
{
    bool once = false;          // EF_ONCE set, else cleared
    bool allowMultiple = false; // bAllowMultiple exactly 1
    std::string sceneFile;
    std::string script; // the label run when it is set off; empty: none
};

// A goal's block: common keys, then type and ID.
struct GoalSettings
{
    int type = -1;               // 0 kivkivhome, 1 rescue, 2 gather, 3 destroy; -1 counts nothing
    std::string target = "none"; // the name of the entity watched
    std::string name = "goal";   // the goal's own name, in place of the common keys' one
};

// A sign's block: common keys, then image and color.
struct SignSettings
{
    std::string image;                       // the picture shown while it is touched; empty: none
    bool hasImage = false;                   // the picture loaded: a screen image is made
    uint8_t color[4] = {255, 255, 255, 255}; // red, green, blue, alpha of the picture
    // The picture at its texture's size centred on a 640 x 480 screen, as fractions of it (a
    // picture meant for a corner is drawn in that corner of a clear picture of the screen's size).
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
};

// An ouch field's block: common keys, then hitamt, bGas and, for bGas 1, TextureFX and clrFX.
struct OuchFieldSettings
{
    int hitAmount = 0;
    bool gas = false;    // bGas non-zero
    std::string texture; // a gas field's (bGas exactly 1) particles; empty: none
    uint8_t color[3] = {255, 255, 255};
};

// A teleport's block: common keys, then target, TextureFX, clrFX.
struct TeleportSettings
{
    bool teleports = true; // false when its target names no target point
    vec3 destination = {0, 0, 0};
    std::string texture; // the ring; empty: none
    uint8_t color[3] = {255, 255, 255};
};

// A geyser's block: common keys, then onDelay, offDelay, upSpd, TextureFX, clrFX.
struct GeyserSettings
{
    double onDelay = -1; // ms on; negative: on for good
    double offDelay = 0; // ms off
    float upSpeed = 0;   // units per second
    std::string texture; // the particle column; empty: none
    uint8_t color[3] = {255, 255, 255};
};

// A lightning's block: common keys, then deactivateDelay and the bolt's FX keys.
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

// Runs a section of the map's scene file when something enters it: once per entry, or on every
// physics step of contact with allow multiple; once in the whole level with EF_ONCE.
class Trigger : public MapObject
{
public:
    Trigger();
    ~Trigger() override; // the script goes with it
    static bool IsKind(const Entity* e)
    {
        return e->type == ENTITY_OBJECT && e->subtype == MAPOBJECT_TRIGGER;
    }
    int OnMessage(int msg, intptr_t a, intptr_t b) override;
    const char* GetSubTypeName() override; // "trigger"

    // The section [label_begin] .. [label_end] of the file in place of the script held; 1.
    int SetScript(const char* sceneFile, const char* label);
    void SetAllowMultiple(bool on);
    ObjectID GetEntity() const; // the entity that set it off last; the null handle at first

    bool occupied = false; // single entry: an entity is inside
    Script* script = nullptr;
    std::string scriptLabel; // the section it came from, for the log
    bool spent = false;      // a once-only trigger that has run
    bool allowMultiple = false;
    ObjectID occupant = NULL_OBJECTID;
    // Its StageReq or CollectionReq not met (MSG_ENABLE 0): what enters runs nothing.
    bool locked = false;
};

// GoalType
#define GOAL_KIVKIVHOME 0 // a Kiv-Kiv standing on it counts
#define GOAL_RESCUE 1     // a carried baby handed over counts for good
#define GOAL_GATHER 2     // the watched entity standing on it counts
#define GOAL_DESTROY 3    // the watched entity gone counts for good

// Counts toward the level's goal.
class Goal : public MapObject
{
public:
    Goal();
    static bool IsKind(const Entity* e)
    {
        return e->type == ENTITY_OBJECT && e->subtype == MAPOBJECT_GOAL;
    }
    int OnMessage(int msg, intptr_t a, intptr_t b) override;
    const char* GetSubTypeName() override; // "goal"

    // "kivkivhome", "rescue", "gather" or "destroy" in any case as its GoalType; -1 otherwise.
    static int TypeFromName(const char* name);
    void SetType(int type);
    void SetTarget(const char* name);

    int type = -1;
    bool occupied = false;        // gather: an entity stands on it
    std::string watched = "none"; // the entity the goal is about; "none": any
    ObjectID occupant = NULL_OBJECTID;
    bool seen = false; // destroy: the watched entity was there at an update
    bool said = false; // destroy: the log was told that it never was
    // The entities this goal flagged EF_GOAL: only those lose the flag when they step off it,
    // so that a neighbouring goal cannot take away what another one gave.
    std::vector<ObjectID> flagged;
};

// Shows a picture while the player's creature touches it.
class Sign : public MapObject
{
public:
    Sign();
    ~Sign() override; // the screen image goes with it
    static bool IsKind(const Entity* e)
    {
        return e->type == ENTITY_OBJECT && e->subtype == MAPOBJECT_SIGN;
    }
    int OnMessage(int msg, intptr_t a, intptr_t b) override;
    const char* GetSubTypeName() override; // "sign"

    void SetImage(const ObjectID& image);
    // Fades the picture in (on) or out; without a World only shown changes, and 0.
    int Show(bool on);

    bool shown = false; // touched since its last update
    ObjectID image = NULL_OBJECTID;
};

// Hurts creatures that touch it on every step of contact and breaks blocks; a gas field hurts
// only Kiv-Kivs that do not glide above it.
class OuchField : public MapObject
{
public:
    OuchField();
    static bool IsKind(const Entity* e)
    {
        return e->type == ENTITY_OBJECT && e->subtype == MAPOBJECT_OUCHFIELD;
    }
    int OnMessage(int msg, intptr_t a, intptr_t b) override;
    const char* GetSubTypeName() override; // "ouchfield"

    void SetHitAmount(int amount);
    void SetGas(bool gas);
    // The gas cloud over the field's box; the field does not keep it.
    FXHandle SetFX(Texture* texture, uint8_t red, uint8_t green, uint8_t blue);

    int hitAmount = 0;
    bool gas = false;
};

// Sends the creatures that touch it to its destination.
class Teleport : public MapObject
{
public:
    Teleport();
    static bool IsKind(const Entity* e)
    {
        return e->type == ENTITY_OBJECT && e->subtype == MAPOBJECT_TELEPORT;
    }
    int OnMessage(int msg, intptr_t a, intptr_t b) override;

    void SetDestination(const vec3& destination);
    // The ring growing and fading over it, again and again; the teleport holds no reference.
    FXHandle SetFX(Texture* texture, uint8_t red, uint8_t green, uint8_t blue);

    vec3 destination = {0, 0, 0};
    bool sends = true; // false: its target named no point, and it sends nobody
};

// Lifts what stands in it while on; on and off by turns, or on for good.
class Geyser : public MapObject
{
public:
    Geyser();
    ~Geyser() override; // the column finishes
    static bool IsKind(const Entity* e)
    {
        return e->type == ENTITY_OBJECT && e->subtype == MAPOBJECT_GEYSER;
    }
    int OnMessage(int msg, intptr_t a, intptr_t b) override;

    void SetOnDelay(double ms); // negative: on for good; either way it is on now
    void SetOffDelay(double ms);
    void SetUpSpeed(float unitsPerSecond);
    // The particle column in place of the one held; none without a texture.
    void SetFX(Texture* texture, uint8_t red, uint8_t green, uint8_t blue);

    float upSpeed = 0;
    FXHandle fx = FX_NOHANDLE;
    Timer onTimer;
    Timer offTimer;
    bool alwaysOn = true;
    bool off = false;
    std::vector<ObjectID> lifted; // touched it since its last update
};

// A bolt shown for a while once it is activated, then inactive again by itself.
class Lightning : public MapObject
{
public:
    Lightning();
    ~Lightning() override; // the bolt finishes
    static bool IsKind(const Entity* e)
    {
        return e->type == ENTITY_OBJECT && e->subtype == MAPOBJECT_LIGHTNING;
    }
    int OnMessage(int msg, intptr_t a, intptr_t b) override;

    void SetDeactivateDelay(double ms); // negative: it never switches itself off
    // The bolt from the block in place of the one held, switched off at once.
    void SetFX(const FXLightningParams& params);

    FXHandle fx = FX_NOHANDLE;
    Timer deactivate;
    bool neverOff = false;
    // The bolt is switched on: its time runs from that moment, and one still fading out of an
    // earlier showing is waited for instead.
    bool lit = false;
};

void WorldEntityReadTrigger(World* world, const EntityDef* def, TriggerSettings* out);
void WorldEntityReadGoal(World* world, const EntityDef* def, GoalSettings* out);
// Loads the picture to measure it.
void WorldEntityReadSign(World* world, const EntityDef* def, SignSettings* out);
// A sign's picture of w x h pixels centred on a 640 x 480 screen, its halves cut to whole
// pixels, as fractions of that screen.
void SignPlacement(int w, int h, SignSettings* out);
void WorldEntityReadOuchField(World* world, const EntityDef* def, OuchFieldSettings* out);
void WorldEntityReadTeleport(World* world, const EntityDef* def, TeleportSettings* out);
void WorldEntityReadGeyser(World* world, const EntityDef* def, GeyserSettings* out);
// at: the object's place after the common keys, which bounds the bolt.
void WorldEntityReadLightning(World* world, const EntityDef* def, const MapObjectPlacement& at,
                              LightningSettings* out);

int WorldEntityLoadTrigger(World* world, QBSP* level, const EntityDef* def);
int WorldEntityLoadGoal(World* world, QBSP* level, const EntityDef* def);
int WorldEntityLoadSign(World* world, QBSP* level, const EntityDef* def);
int WorldEntityLoadOuchField(World* world, QBSP* level, const EntityDef* def);
int WorldEntityLoadTeleport(World* world, QBSP* level, const EntityDef* def);
int WorldEntityLoadGeyser(World* world, QBSP* level, const EntityDef* def);
int WorldEntityLoadLightning(World* world, QBSP* level, const EntityDef* def);
