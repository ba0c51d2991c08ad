// Meshes: the geometry of a model. One vertex layout for every model
// (position, normal, three texture-coordinate sets), one joint byte per vertex.
#pragma once
#include "gfx/scene/skeleton.h"

#include <cstdint>

struct MaterialFX;
struct Texture;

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

// Surface colours of a mesh group, as the device takes them.
typedef D9Material MeshMaterial;

struct MeshGroup
{
    uint8_t flag;           // always 0
    char name[36];          // at most 35 characters
    D9IndexBuffer* indices; // 16-bit indices; none for a group without triangles
    uint32_t indexCount;    // 3 x triangleCount
    uint32_t triangleCount;
    int32_t material; // index into the model's materials; below 0: none
    MaterialFX* fx;   // from the model's ".mfx" file, or null
};

struct Mesh
{
    D9VertexBuffer* vertices; // vertexCount x 48 bytes, managed
    MeshVertex* system;       // system copy: frames and skeletal models read it
    uint8_t* joints;          // one per vertex, MESH_NOJOINT for none
    uint32_t vertexCount;
    MeshGroup* groups;
    uint32_t groupCount;
    uint32_t indexTotal;
    uint32_t triangleTotal;
    // The joint matrices the buffer was last skinned with, while nothing else has written it:
    // an instance of the same pose draws without skinning again. Null: not known.
    Mat4* skinned;
    uint32_t skinnedCount;
};

int MeshCreate(Mesh* m, uint32_t groupCount, uint32_t vertexCount); // empties m first; 0 on failure
int MeshInitGroup(Mesh* m, uint32_t g, const char* name, int material, uint32_t triangles); // 1/0
void MeshFreeGroup(Mesh* m, uint32_t g); // its buffer and effects; counts taken off
void MeshDestroy(Mesh* m);               // frees everything, zeroes the record
uint32_t MeshGetVertexCount(const Mesh* m);
int MeshLockVtx(Mesh* m, uint32_t flags, void** out); // the whole vertex buffer; 1/0
void MeshUnlockVtx(Mesh* m);
int MeshLockInd(Mesh* m, uint32_t g, uint32_t flags, void** out); // a group's indices; 1/0
void MeshUnlockInd(Mesh* m, uint32_t g);
// Draws every group with the materials and textures given (either may be null); 1/0.
int MeshDisplay(Mesh* m, const MeshMaterial* materials, Texture** textures, uint32_t materialCount);
int MeshLerpFrames(const Mesh* a, const Mesh* b, float t, Mesh* target); // positions only; 1/0
// Posed from the system copy; a buffer already posed so is left as it is.
int MeshSkin(Mesh* m, const JointPose* poses, uint32_t poseCount);
int MeshBackupVtx(Mesh* m);                        // buffer -> system copy; 1/0
void MeshComputeBounds(Mesh* m, ModelBounds* out); // nothing written when it cannot be read
// Bounds of a vertex array (count above 0); false and nothing written for none.
bool MeshBoundsOf(const MeshVertex* v, uint32_t count, ModelBounds* out);
