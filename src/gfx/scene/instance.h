// Model instances: placed, animated, attachable copies of a model. Every
// instance is in exactly one list: the visible list (animated and drawn each
// frame), the hidden list (animated and drawn only by whoever calls on it),
// or its parent's child list. All instances of a model share its mesh.
#pragma once
#include "gfx/core/gfx_handle.h"
#include "gfx/scene/anim.h"
#include "gfx/scene/mesh.h"
#include "gfx/scene/model.h"
#include "gfx/scene/skeleton.h"
#include "platform/core/timer.h"

#include <cstdint>
#include <vector>

struct Texture;

#define INSTF_ATTACHED 0x1    // has a parent
#define INSTF_FOLLOWSTATE 0x2 // takes the parent's animation state
#define INSTF_HIDDEN 0x4      // in the hidden list
#define INSTF_ANIMSTOP 0x8    // animation stopped (a play-once state ended)
#define INSTF_PLAYONCE 0x10   // the state stops on its last frame

struct ModelInstance
{
    int32_t user;
    GFXHandle handle;   // in the graphics handle table: safe to hold after the instance is gone
    Model* model;       // one reference
    Mesh* mesh;         // the model's, shared
    JointPose* poses;   // one per joint of a skeletal model
    Texture** textures; // one per material, each a reference
    MeshMaterial* materials; // copies of the model's
    Timer timer;
    AnimState* states;
    uint32_t stateCount;
    int32_t state, frame, prevFrame;
    float position[3], rotation[3], scale[3];
    Mat4 translationMatrix, rotationMatrix, scaleMatrix, world;
    int32_t refs; // extra references: 0 means one owner
    GFXHandle parent;
    int32_t parentJoint; // -1: the parent's origin
    std::vector<ModelInstance*> children;
    std::vector<ModelInstance*>* owner; // the list that holds it
    float direction[3];
    float boxMin[3], boxMax[3], radius; // local bounds for culling
    double speed;
    uint32_t flags;
};

// Creation and lifetime.
// Appended to the visible list; null when it cannot be made
ModelInstance* InstanceCreate(int user, Model* model, float x, float y, float z, int flag,
                              const char* animFile);
ModelInstance* InstanceClone(ModelInstance* src, int user, float x, float y, float z); // + children
ModelInstance* InstanceAddRef(ModelInstance* inst); // +1 reference; returns it
void InstanceRelease(ModelInstance** inst);         // -1, or unlinked and destroyed; pointer kept
void InstanceDestroy(ModelInstance** inst);         // at once with its children; callers unlink
void InstanceDestroyAll();                          // every instance of both lists
void InstanceGetHandle(GFXHandle* out, const ModelInstance* inst);
ModelInstance* InstanceFromHandle(const GFXHandle* h); // null when stale
int InstanceCount();                                   // instances alive, children included
int AnimLoad(ModelInstance* inst, const char* path);   // ".anm" states; 1, or 0 refused

// Placement.
void InstanceSetPosition(ModelInstance* inst, const float v[3], bool add);
void InstanceSetRotation(ModelInstance* inst, const float radians[3], bool add); // yaw = y
void InstanceRotateY(ModelInstance* inst, float angle);
void InstanceSetDirection(ModelInstance* inst, const float dir[3]); // faces it, turning about y
void InstanceSetScale(ModelInstance* inst, const float v[3], bool add);
void InstanceGetRotation(const ModelInstance* inst, float out[3]);
void InstanceSetBounds(ModelInstance* inst, const float min[3], const float max[3]);
// The model's bounds (world-placed when attached) and those of the children; at most capacity.
int InstanceGetBoxes(ModelInstance* inst, ModelBounds* out, int capacity, bool noChildren);
void InstanceGetWorldPos(ModelInstance* inst, float out[3]);
void InstanceGetWorldMatrix(ModelInstance* inst, Mat4* m); // identity in: the world matrix
void InstanceGetWorldOrigin(ModelInstance* inst, float out[3]);
void InstanceGetJointPos(ModelInstance* inst, int joint, float out[3]);      // in the world
void InstanceGetJointLocalPos(ModelInstance* inst, int joint, float out[3]); // in the model
int InstanceFindJoint(const ModelInstance* inst, const char* name);          // exact name, or -1
void InstanceSetJointOffset(ModelInstance* inst, int joint, const float v[3], bool add);

// Animation.
int InstanceSetState(ModelInstance* inst, int state); // 666 out of range, else 1
int InstanceGetState(const ModelInstance* inst);
bool InstanceIsStateEnd(const ModelInstance* inst); // on the last frame; true without states
void InstanceSetPlayOnce(ModelInstance* inst, bool on);
void InstanceSetAnimStop(ModelInstance* inst, bool on);
void InstanceSetSpeed(ModelInstance* inst, double speed);
int InstanceAnimate(ModelInstance* inst); // one step of it and its children; 1
int InstanceAnimateAll();                 // every instance of the visible list; 1

// Drawing: culled by the view and the 1000-unit draw distance, children with their parent.
// The view instances are drawn in: inside its frustum, and its eye for the draw distance
// (GFX_DRAW_DISTANCE). The camera puts its own in each time it is applied; null: nothing in
// view.
void InstanceSetView(bool (*boxVisible)(const float min[3], const float max[3]),
                     bool (*eye)(float out[3]));
int InstanceRender(ModelInstance* inst, bool pickLights); // 1
int InstanceRenderAll();                                  // every instance of the visible list; 1

// Appearance and the lists.
void InstanceShow(ModelInstance* inst, bool show);
bool InstanceIsHidden(const ModelInstance* inst);
void InstanceMoveToBack(ModelInstance* inst); // last of its list
uint32_t InstanceGetMaterialCount(const ModelInstance* inst);
int InstanceSetMaterial(ModelInstance* inst, int index, const MeshMaterial* mat); // 0 out of range
void InstanceGetMaterial(const ModelInstance* inst, int index, MeshMaterial* out);
uint32_t InstanceSetAlpha(ModelInstance* inst, float alpha);          // every material; the count
int InstanceSetTexture(ModelInstance* inst, int index, Texture* tex); // 0 out of range
const std::vector<ModelInstance*>& InstanceVisibleList();
const std::vector<ModelInstance*>& InstanceHiddenList();

// The hierarchy.
int InstanceAttach(ModelInstance* parent, ModelInstance* child, int joint, bool follow); // 1
int InstanceDetach(ModelInstance* child);                // back to the visible list; 1
int InstanceDetachCB(void* owner, ModelInstance* child); // the same, as a callback
