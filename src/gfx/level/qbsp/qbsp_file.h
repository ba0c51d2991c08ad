// The on-disk records of a Quake III BSP level (version 46), as the level
// loader reads them and the level compiler (tools/kk_mapc) writes them.
// All fields are little-endian; map coordinates are z up.
#pragma once
#include <cstdint>

// Lays out a level file as a header whose table gives the byte place of each lump, an array of
// equal records found by number. Records refer to each other by index or by first and count: nodes
// lead to leaves, leaves through two index lists to faces and brushes, and brushes through their
// sides to planes. The loader copies records out byte for byte, so field order and size must not
// change.
enum
{
    BSP_LUMP_ENTITIES = 0,
    BSP_LUMP_TEXTURES = 1,
    BSP_LUMP_PLANES = 2,
    BSP_LUMP_NODES = 3,
    BSP_LUMP_LEAVES = 4,
    BSP_LUMP_LEAFFACES = 5,
    BSP_LUMP_LEAFBRUSHES = 6,
    BSP_LUMP_MODELS = 7,
    BSP_LUMP_BRUSHES = 8,
    BSP_LUMP_BRUSHSIDES = 9,
    BSP_LUMP_VERTICES = 10,
    BSP_LUMP_MESHINDICES = 11,
    BSP_LUMP_EFFECTS = 12,
    BSP_LUMP_FACES = 13,
    BSP_LUMP_LIGHTMAPS = 14,
    BSP_LUMP_LIGHTGRID = 15,
    BSP_LUMP_VISIBILITY = 16,
    BSP_LUMP_COUNT = 17
};

enum
{
    BSP_FACE_POLYGON = 1,
    BSP_FACE_PATCH = 2,
    BSP_FACE_MESH = 3,
    BSP_FACE_BILLBOARD = 4
};

#define BSP_VERSION 46
#define BSP_LIGHTMAP_SIZE 128
// 49152 bytes per lightmap; a lump of 100000 bytes counts as two, the rest being ignored.
#define BSP_LIGHTMAP_BYTES (BSP_LIGHTMAP_SIZE * BSP_LIGHTMAP_SIZE * 3)

// Content flags the compiler writes (the loader keeps them as read); the
// format's own bits.
#define BSP_CONTENTS_SOLID 0x1
#define BSP_CONTENTS_LAVA 0x8
#define BSP_CONTENTS_SLIME 0x10
#define BSP_CONTENTS_WATER 0x20
#define BSP_CONTENTS_FOG 0x40
#define BSP_CONTENTS_PLAYERCLIP 0x10000
#define BSP_CONTENTS_TRIGGER 0x40000000
// Surface flag of faces that are never drawn.
#define BSP_SURF_NODRAW 0x80

struct BSPFileLump
{
    int32_t offset;
    int32_t length;
};

struct BSPFileHeader
{
    char magic[4]; // "IBSP"
    int32_t version;
    BSPFileLump lumps[BSP_LUMP_COUNT];
};

struct BSPFileTexture
{
    // May fill all 64 bytes without a final zero, so the loader copies it into a longer buffer and
    // ends it there.
    char name[64];
    int32_t surfaceFlags;
    // Kept even when the image is missing, because a brush's own texture decides whether it stops
    // traces.
    int32_t contentFlags;
};

struct BSPFilePlane
{
    float normal[3];
    float dist;
};

struct BSPFileNode
{
    int32_t plane;
    // So -1 is leaf 0 and -5 is leaf 4. A child node must have a higher number than its parent, or
    // the load fails.
    int32_t children[2]; // negative: -(leaf + 1)
    // Turning to y up negates map y, so the loader sorts the corners again: y 10..20 becomes z
    // -20..-10.
    int32_t mins[3];
    int32_t maxs[3];
};

struct BSPFileLeaf
{
    int32_t cluster;
    int32_t area;
    int32_t mins[3];
    int32_t maxs[3];
    int32_t firstLeafFace;
    int32_t leafFaceCount;
    int32_t firstLeafBrush;
    int32_t leafBrushCount;
};

struct BSPFileModel
{
    float mins[3];
    float maxs[3];
    int32_t firstFace;
    int32_t faceCount;
    int32_t firstBrush;
    int32_t brushCount;
};

struct BSPFileBrush
{
    int32_t firstSide;
    int32_t sideCount;
    int32_t texture;
};

struct BSPFileBrushSide
{
    int32_t plane;
    int32_t texture;
};

struct BSPFileVertex
{
    float position[3];
    float texCoord[2];
    float lightmapCoord[2];
    float normal[3];
    uint8_t color[4];
};

struct BSPFileFace
{
    int32_t texture;
    int32_t effect;
    int32_t type;
    int32_t firstVertex;
    int32_t vertexCount;
    // Mesh indices count from the face's firstVertex and must stay below vertexCount.
    int32_t firstMeshIndex;
    int32_t meshIndexCount;
    int32_t lightmap;
    int32_t lightmapStart[2];
    int32_t lightmapSize[2];
    float lightmapOrigin[3];
    float lightmapVecs[2][3];
    float normal[3];
    int32_t patchSize[2];
};

// Record sizes are also the strides through the lumps, so padding would shift every later record.
static_assert(sizeof(BSPFileHeader) == 8 + BSP_LUMP_COUNT * 8);
static_assert(sizeof(BSPFileTexture) == 72);
static_assert(sizeof(BSPFilePlane) == 16);
static_assert(sizeof(BSPFileNode) == 36);
static_assert(sizeof(BSPFileLeaf) == 48);
static_assert(sizeof(BSPFileModel) == 40);
static_assert(sizeof(BSPFileBrush) == 12);
static_assert(sizeof(BSPFileBrushSide) == 8);
static_assert(sizeof(BSPFileVertex) == 44);
static_assert(sizeof(BSPFileFace) == 104);
