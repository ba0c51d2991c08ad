// Meshes: the geometry of a model. One vertex layout for every model
// (position, normal, three texture-coordinate sets), one joint byte per vertex.
#pragma once
#include <cstdint>

// Vertex format 0x312: 48 bytes.
struct MeshVertex
{
    float pos[3];
    float normal[3];
    float tex[3][2];
};
static_assert(sizeof(MeshVertex) == 48, "vertex layout 0x312 is 48 bytes");

#define MESH_FVF 0x312
#define MESH_NOJOINT 255

// Bounds of a model or an instance. The centre is the vertex average and the
// radius the largest one-axis distance from it to the maximum corner.
struct ModelBounds
{
    float centre[3];
    float radius;
    float min[3];
    float max[3];
};

// Bounds of a vertex array (count above 0); false and nothing written for none.
bool MeshBoundsOf(const MeshVertex* v, uint32_t count, ModelBounds* out);
