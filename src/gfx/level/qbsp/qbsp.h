// Quake III BSP levels: loading, the brush models (doors, platforms) that move
// and hide one by one, and point and box traces through the level.
// Positions are the game's (y up): a map point x, y, z is (x, z, -y) here.
#pragma once
#include <cstdint>

#include "sys/d3d/d3d.h"

typedef D9Vector3 vec3;

struct Camera;
struct Texture;
struct QBSP;

// The result of a swept test; the level traces and the entity box tests both fill it.
struct HitRecord
{
    int32_t surface;    // texture slot of the brush side hit; -1 for entity boxes and no hit
    uint8_t allSolid;   // the whole move lies inside a brush
    uint8_t startSolid; // the move starts inside a brush
    float fraction;     // part of the move made before the hit; the maximum when nothing was hit
    vec3 normal;        // of the plane hit, pointing out of the brush
    float distance;     // of that plane: normal . p = distance (level traces)
    int32_t spare;      // 0 from the traces; -1 from the entity start-inside test
    int32_t brush;      // the world brush hit by a level trace; -1 otherwise
};
static_assert(sizeof(HitRecord) == 36);

// Called once per entity block of the map, in file order, with the text between its braces.
typedef int (*QBSPEntityCallback)(const char* block, QBSP* level, void* user);

// The level, or null when it cannot be loaded
QBSP* QBSPLoad(const char* path, const char* textureFolder, QBSPEntityCallback callback,
               void* user);
void QBSPDestroy(QBSP** level);                 // frees the level; the caller's pointer stays
int QBSPRender(QBSP* level, Camera* camera);    // brush models, then the world seen from the camera
void QBSPUseVertexColors(QBSP* level, bool on); // vertex colours (on) or lightmaps (off)
bool QBSPUsesVertexColors(const QBSP* level);   // the lighting the level shows: vertex colours
int QBSPFindLeaf(QBSP* level, const vec3* point); // the leaf holding a point
Texture* QBSPGetTexture(QBSP* level, int slot);   // a texture slot's texture; null for none
int QBSPModelCount(QBSP* level);                  // brush models, the world (0) included

void QBSPModelMove(QBSP* level, int model, const vec3* v, bool add); // to v, or by v when add
void QBSPModelShow(QBSP* level, int model, bool show);   // hidden models are neither drawn nor hit
void QBSPModelGetMin(QBSP* level, int model, vec3* out); // the model's lowest corner
void QBSPModelGetMax(QBSP* level, int model, vec3* out); // the model's highest corner
void QBSPModelGetOffset(QBSP* level, int model, vec3* out); // the model's position

// Sweeps a point (mins or maxs null) or a box from start to end through the world.
void QBSPTrace(QBSP* level, const vec3* mins, const vec3* maxs, const vec3* start, const vec3* end,
               HitRecord* out, float maxFraction);
// The same against one brush model; 1 when it was hit nearer than maxFraction.
int QBSPTraceModel(QBSP* level, int model, const vec3* mins, const vec3* maxs, const vec3* start,
                   const vec3* end, HitRecord* out, float maxFraction);
// Does start + t x d, t in 0..1, meet the box? Then the entry t (0 inside) and the face's normal.
int RayBoxIntersect(const vec3* start, const vec3* d, const vec3* boxMin, const vec3* boxMax,
                    float* t, vec3* normal);
