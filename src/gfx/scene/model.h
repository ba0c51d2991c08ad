// Models and the model cache: one loaded model file shared by every instance
// placed from it, found again by its path and counted by references.
#pragma once
#include "gfx/scene/mesh.h"
#include "gfx/scene/skeleton.h"

#include <cstdint>
#include <string>

struct Texture;

#define MODELF_MD2 0x2      // read from a ".md2" file
#define MODELF_SKELETAL 0x4 // has joints: instances are posed and skinned
#define MODELF_MORPH 0x8    // has frame meshes: instances interpolate between them

// A morph frame is only ever read from its system copy, never drawn: its mesh has
// no buffers, and the system copies of all frames lie in one block of the model.
struct ModelFrame
{
    char name[17]; // the frame's 16-character name, terminated
    Mesh mesh;     // vertexCount and system only
};

struct Model
{
    int32_t user;
    std::string name; // the path it was loaded from: the cache key
    uint32_t materialCount;
    ModelFrame* frames;        // morph frames, or null
    MeshVertex* frameVertices; // every frame's system copy, frame by frame
    uint32_t frameCount;       // morph frames, or the skeleton's animation frames
    Texture** textures;        // one per material, null where it has none; each a reference
    MeshMaterial* materials;   // one per material
    ModelBounds bounds;
    int32_t refs; // extra references: 0 means one owner
    Mesh mesh;    // what every instance draws
    Joint* joints;
    uint32_t jointCount;
    uint32_t flags;
};

Model* ModelLoad(int user, const char* path); // cached (+1 reference) or newly read; null
Model* ModelFind(const char* path);           // cached by path without regard to case
Model* ModelAddRef(Model* m);                 // +1 reference; returns m
void ModelRelease(Model** m);                 // -1, freeing it at the last; pointer kept
ModelBounds* ModelGetBounds(ModelBounds* out, const Model* m); // copies the bounds; returns out
void ModelDestroyAll(); // frees every model whatever its count
int ModelCount();       // models in the cache

int MS3DLoad(Model* m, const char* path); // a MilkShape 3D file into a zeroed model; 1/0
int MD2Load(Model* m, const char* path);  // a Quake II file into a zeroed model; 1/0
int MFXLoad(Model* m, const char* path);  // an ".mfx" file into the mesh groups; 0 when unreadable
int ModelFindGroup(const Model* m, const char* name); // mesh group of that exact name, or -1

// Forwarders to the material effect of one mesh group; nothing when it has none.
void ModelGroupSetStageState(Model* m, int group, int stage, uint32_t state, uint32_t value);
void ModelGroupSetStageTexture(Model* m, int group, int stage, Texture* tex);
void ModelGroupSetTexTranslate(Model* m, int group, int stage, const float v[8]);
void ModelGroupSetTexRotate(Model* m, int group, int stage, const float v[8]);
void ModelGroupSetTexScale(Model* m, int group, int stage, const float v[8]);
void ModelGroupEnableTexAnim(Model* m, int group, int stage, bool on);
