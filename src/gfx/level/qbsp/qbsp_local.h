// The level record and the helpers shared by the loading, drawing and trace files.
#pragma once
#include "gfx/level/qbsp/qbsp.h"
#include "gfx/level/qbsp/qbsp_file.h"

#include "sys/d3d/d3d.h"

#include <cstddef>
#include <cstdint>

// Slot flag: the slot's faces are never drawn ("invisible", or a texture that would not load).
#define QBSP_SLOT_NODRAW 0x80000000u
// Level flag: vertex colours are shown instead of lightmaps.
#define QBSP_VERTEXCOLORS 0x1u
// Brush model flag: hidden.
#define QBSP_MODEL_HIDDEN 0x1u

// Content flags that stop the world traces: solid and player clip.
#define QBSP_CONTENTS_STOPS (BSP_CONTENTS_SOLID | BSP_CONTENTS_PLAYERCLIP)

// How far a swept box is kept from the surface it meets.
#define QBSP_MARGIN 0.03125f
// Brush-model brushes grow by 1 / QBSP_MODEL_SHRINK about the model's centre.
#define QBSP_MODEL_SHRINK 0.995f

// A level vertex as drawn (52 bytes): position, normal, diffuse colour, three coordinate sets.
struct QBSPVertex
{
    float pos[3];
    float normal[3];
    uint32_t diffuse; // 0xAARRGGBB
    float tex[3][2];  // surface, lightmap, (0, 0)
};
static_assert(sizeof(QBSPVertex) == 52);

struct QBSPTextureSlot
{
    Texture* texture;
    uint32_t flags;   // the file's surface flags, with QBSP_SLOT_NODRAW
    int32_t contents; // the file's content flags, whether or not the image loaded
};

struct QBSPPlane
{
    vec3 normal;
    float dist; // normal . p = dist
};

struct QBSPNode
{
    int plane;
    int children[2]; // negative: -(leaf + 1)
    float mins[3], maxs[3];
};

// A node as the traces walk it: its plane at hand, in one cache line's reach.
struct QBSPTraceNode
{
    float normal[3];
    float dist;
    int children[2];
};

struct QBSPLeaf
{
    int cluster;
    int area;
    float mins[3], maxs[3], centre[3];
    int firstLeafFace, leafFaceCount;
    int firstLeafBrush, leafBrushCount;
};

// An axis-aligned box; a side a brush has no axis-aligned plane for stays open (+-FLT_MAX).
struct QBSPBox
{
    float mins[3], maxs[3];
};

// A brush of a brush model, with its planes in the form normal . p + d = 0.
struct QBSPBrushCopy
{
    QBSPPlane* localPlanes; // relative to the model's position
    QBSPPlane* worldPlanes; // where the model stands now
    int* textures;
    int sideCount;
};

struct QBSPBrushModel
{
    float mins[3], maxs[3]; // model 0: in world space; the others: relative to the position
    float halfSize;
    int firstFace, faceCount;
    int firstBrush, brushCount;
    QBSPBrushCopy* brushes; // models above 0
    vec3 position;
    float matrix[16];
    uint32_t flags;
};

// The level's vertex format: position, normal, diffuse, three coordinate sets.
#define QBSP_FVF (D9FVF_XYZ | D9FVF_NORMAL | D9FVF_DIFFUSE | D9FVF_TEX3)

struct QBSP
{
    D9VertexBuffer* vertexBuffer; // the level's vertices as drawn (QBSPVertex)
    int vertexCount;
    uint8_t* vertexColors; // red, green, blue, alpha per vertex, scaled
    BSPFileFace* faces;    // the file's records, normals turned into the game's axes
    int faceCount;
    uint32_t* faceDrawn;
    int faceDrawnWords;
    uint32_t* brushTested;
    int brushTestedWords;
    QBSPTextureSlot* textures;
    int textureCount;
    Texture** lightmaps;
    int lightmapCount;
    QBSPNode* nodes;
    int nodeCount;
    QBSPTraceNode* traceNodes; // the nodes again, planes inline
    QBSPLeaf* leaves;
    int leafCount;
    QBSPPlane* planes;
    int planeCount;
    int32_t* leafFaces;
    int leafFaceCount;
    D9IndexBuffer* indexBuffer; // 16-bit mesh indices, relative to each face's first vertex
    int indexCount;
    QBSPBrushModel* models;
    int modelCount;
    BSPFileBrush* brushes;
    int brushCount;
    // Per brush, for the world traces: the box its axis-aligned sides close; empty
    // (mins above maxs) for a brush they pass over (no solid or player-clip contents).
    QBSPBox* brushBoxes;
    // Per leaf, for the world traces: the union of its brushes' boxes (empty when none
    // of them stops anything); the file's leaf bounds are not trusted to hold them.
    QBSPBox* leafBrushBoxes;
    int32_t* leafBrushes;
    int leafBrushCount;
    BSPFileBrushSide* brushSides;
    int brushSideCount;
    int clusterCount;
    int clusterBytes;
    uint8_t* vis; // null: every cluster sees every other
    float world[16];
    uint32_t flags;
};

// How the level makes, shows and frees its textures: by default through the
// texture cache (TextureCreate, TextureCreateCustom, TextureSet, TextureRelease,
// TextureBltBillboard); tests put their own in.
struct QBSPTextureHooks
{
    Texture* (*create)(const char* path);                          // a surface texture from a file
    Texture* (*createLightmap)(int index, const uint32_t* texels); // 128 x 128, 0xAARRGGBB
    void (*release)(Texture** texture);
    void (*bind)(Texture* texture, uint32_t stage);          // null: no texture on the stage
    void (*billboard)(Texture* texture, const float pos[3]); // a camera-facing quad of size 1
};
void QBSPSetTextureHooks(const QBSPTextureHooks* hooks); // null: the defaults
const QBSPTextureHooks* _QBSPTextureHooks();
// Decodes the images ahead of the default hook's loads (count 0: forgets the rest).
void _QBSPTexturePrefetch(const char* const* paths, int count);
// Whether the default hook's last load refused the file for the pixels it declares.
bool _QBSPTextureRefused(const char* path);

uint32_t* BitArrayCreate(int bits, int* words); // (bits / 32) + 1 zeroed words
void BitArrayClear(uint32_t* words, int count);
inline bool BitArrayTest(const uint32_t* a, int i)
{
    return (a[i >> 5] >> (i & 31)) & 1u;
}
inline void BitArraySet(uint32_t* a, int i)
{
    a[i >> 5] |= 1u << (i & 31);
}

void _QBSPScaleColor(uint8_t* r, uint8_t* g, uint8_t* b, float factor);
void _QBSPConvert(const float in[3], float out[3]); // map axes (z up) to the game's (y up)
int _QBSPLoadModels(QBSP* level, const uint8_t* file, const BSPFileLump* lumps,
                    QBSPVertex* vertices);
void _QBSPModelPlace(QBSPBrushModel* m); // world planes and matrix from the position
