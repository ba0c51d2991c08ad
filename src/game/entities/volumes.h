// Volumes: map objects that act on what enters them from a fixed place. The
// Trigger runs a script, the Goal counts toward the level's goal, the Sign
// shows a picture, the OuchField hurts, the Teleport sends creatures away, the
// Geyser lifts, and the Lightning shows a bolt once it is set off.
#pragma once
#include <cstdint>
#include <string>

#include "game/entity/entitydef.h"

class World;
struct MapObjectPlacement;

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
    // The picture at its texture's size centred on a 640 x 480 screen, as fractions of it.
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
