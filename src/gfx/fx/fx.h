// Particle effects: trails, expanding rings, bursts, pulsing glows, gas clouds,
// flying debris, streams, gathering charges and lightning bolts, kept in one
// list, advanced once a frame and drawn together under additive blending.
// The game holds an effect by its FXHandle, which goes stale when the effect
// ends, so a kept handle is always safe to use.
#pragma once
#include <cstdint>

#include "platform/core/idpool.h"

struct Texture;
struct Model;
struct ModelInstance;

// Effect types: the index passed to FXCreate.
enum FXType
{
    FX_TRAIL = 0,
    FX_EXPAND,
    FX_BURST,
    FX_PULSE,
    FX_CLOUD,
    FX_DEBRIS,
    FX_STREAM,
    FX_GATHER,
    FX_LIGHTNING,
    FX_TYPECOUNT
};

// Effect flags.
#define FXF_ENDLESS 0x1        // no duration: runs until killed or switched off
#define FXF_ATTACHED 0x2       // follows a model instance
#define FXF_KILL 0x4           // finishing: no new particles, ends with its last one
#define FXF_KEEP 0x8           // switched off: finishes, then waits dormant
#define FXF_DORMANT 0x10       // finished and waiting for FXEnable (true)
#define FX_MAX_PARTICLES 65536 // a burst, debris or bolt asking for more is not made

// A reference to a running effect; stale (resolving to nothing) once it has ended.
struct FXHandle
{
    ObjectID id;
};
inline constexpr FXHandle FX_NOHANDLE = {NULL_OBJECTID};

// The game's collision test for debris: true when the segment from start to end
// hits something, with the fraction of the segment up to the hit and the unit normal.
typedef bool (*FXCollideFunc)(const float start[3], const float end[3], float* fraction,
                              float normal[3]);

// Parameter blocks, filled by the game and read once when the effect is made.
// Colours are bytes, times milliseconds. Each effect holds its own reference to the
// texture or model; the caller keeps and releases its own.
struct FXTrailParams
{
    Texture* texture;
    uint8_t r, g, b;
    float source[3];   // the start point when the effect follows nothing
    float velocity[3]; // added to each particle's position once per update
    uint32_t maxParticles;
    float startSize, endSize;
    double life;
};

struct FXExpandParams
{
    Texture* texture;
    uint8_t r, g, b;
    float position[3];
    float facing[3]; // the normal of the quad; axis directions must be unit vectors
    float startSize, endSize;
    double duration; // of one expansion
    uint8_t repeat;  // non-zero: expand again when one ends
};

struct FXBurstParams
{
    Texture* texture;
    uint8_t r, g, b;
    float size;
    float centre[3];
    float radius;
    int32_t count;
    double duration;
};

struct FXPulseParams
{
    Texture* texture;
    uint8_t r, g, b;
    float sizeA, sizeB; // the size fades in from A to B and out from B to A
    float position[3];
    double duration; // of one fade
    uint8_t repeat;
};

struct FXCloudParams
{
    Texture* texture;
    uint8_t r, g, b;
    float driftDir[3];
    float driftSpeed; // units per second
    double spawnInterval;
    float boxMin[3], boxMax[3]; // world box, or offsets from the followed point
    uint32_t maxParticles;
    float fullSize;
    float growMin, growMax; // growing time range
    float fadeMin, fadeMax; // fading time range
    uint8_t spawning;       // 0 spawns nothing
};

struct FXDebrisParams
{
    Model* model;    // of every piece
    float speed;     // distance per update along each piece's direction
    float origin[3]; // when the effect follows nothing
    float velocity[3];
    float accel[3];             // added to the velocity once per update
    float boxMin[3], boxMax[3]; // spawn offsets from the origin
    int32_t count;
    double duration;
};

struct FXStreamParams
{
    Texture* texture;
    uint8_t r, g, b;
    double spawnInterval;
    double travelTime;
    double fadeTime;
    float size;
    float boxMin[3], boxMax[3]; // spawn offsets from the source
    float source[3];
    float dest[3];
    int32_t destJoint; // joint of the followed instance, or -1
    uint32_t maxParticles;
    int32_t followAxis; // 0 x, 1 y, 2 z: that coordinate keeps its spawn value; other: none
    uint8_t spawning;
};

struct FXGatherParams
{
    Texture* texture;
    uint8_t r, g, b;
    float size;
    float source[3];
    float radius;
    uint32_t maxParticles;
    double travelTime;
    double fadeTime;
    double spawnInterval;
};

struct FXLightningParams
{
    Texture* texture;
    uint8_t r, g, b;
    float size;
    float boxMin[3], boxMax[3]; // offsets from the origin
    int32_t particleCount;      // not used
    uint32_t pointCount;
    double fadeTime;
    double moveTime;
};

// A new effect of the type with its parameter block, running durationMs (-1: endless),
// following the instance (at a joint, or -1 for its origin) when one is given;
// FX_NOHANDLE when it cannot be made.
FXHandle FXCreate(int type, const void* params, double durationMs, ModelInstance* follow, int joint,
                  FXCollideFunc collide);
void FXKill(FXHandle fx);            // asks the effect to finish; nothing for a stale handle
void FXEnable(FXHandle fx, bool on); // off: finishes and waits dormant; on: runs again
bool FXIsActive(FXHandle fx);        // false when dormant or ended
bool FXExists(FXHandle fx);          // true until the effect has ended
int FXUpdateAll();                   // one update of every effect; 1
int FXRenderAll();                   // draws every effect that is not dormant; 1
void FXDestroyAll();                 // ends every effect at once, dormant ones too
int FXCount();                       // effects in the list, dormant ones included
