// Model instances: creation, references, the three lists and the hierarchy.
#include "gfx/core/gfx_device.h"
#include "gfx/scene/instance_local.h"
#include "gfx/scene/scene_local.h"
#include "platform/core/paths.h"
#include "sys/files/files.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

// Builds, shares, links and frees model instances. A new instance takes references to its model
// and textures and joins the visible list; attaching, detaching, showing or hiding then moves it
// between that list, the hidden list and a parent's child list. The owner pointer names the list
// that holds it, so every move must go through _LinkTo or _Unlink to keep the two in step. The
// refs field counts owners beyond the first, and an attached instance's parent is one of the
// owners. Release unlinks before it destroys, and destroying a parent takes its whole subtree
// along.
static std::vector<ModelInstance*> _visible, _hidden;
static int _alive;

// This is the live list, not a copy: attaching, hiding, releasing or moving an instance to the
// back changes it, so a loop that does any of these must walk its own copy.
const std::vector<ModelInstance*>& InstanceVisibleList()
{
    return _visible;
}
const std::vector<ModelInstance*>& InstanceHiddenList()
{
    return _hidden;
}
int InstanceCount()
{
    return _alive;
}

// The rest of the list keeps its order. A null owner means in no list, so a second call does
// nothing.
static void _Unlink(ModelInstance* inst)
{
    if (!inst->owner) return;
    std::vector<ModelInstance*>& l = *inst->owner;
    l.erase(std::remove(l.begin(), l.end(), inst), l.end());
    inst->owner = nullptr;
}

// The list pointer is passed by value, so it stays good after _Unlink clears the owner; relinking
// to the same list therefore moves the instance to its end.
static void _LinkTo(ModelInstance* inst, std::vector<ModelInstance*>* list)
{
    _Unlink(inst);
    list->push_back(inst);
    inst->owner = list;
}

// Everything but the handle: also what a failed creation undoes.
static void _InstanceFree(ModelInstance* inst)
{
    // The textures array may be missing or partly filled after a failed creation. The count is
    // read from the model, so the model's reference must be given up after this loop.
    for (uint32_t i = 0; inst->textures && i < inst->model->materialCount; i++)
        if (inst->textures[i]) _sceneTextures.release(inst->textures[i]);
    std::free(inst->textures);
    std::free(inst->materials);
    std::free(inst->states);
    std::free(inst->poses);
    ModelRelease(&inst->model);
    delete inst;
    _alive--;
}

// The instance starts with refs at 0, which stands for the creator's one reference. Each failure
// before the linking step can use _InstanceFree alone, as the instance is in no list and has no
// handle yet.
ModelInstance* InstanceCreate(int user, Model* model, float x, float y, float z, int,
                              const char* animFile)
{
    if (!model) return nullptr;
    // The empty parentheses zero the fields, so a half-made instance has null arrays that are
    // harmless to free.
    ModelInstance* inst = new (std::nothrow) ModelInstance();
    if (!inst) return nullptr;
    // Counted before anything can fail, because _InstanceFree always subtracts one.
    _alive++;
    inst->user = user;
    inst->model = ModelAddRef(model);
    inst->mesh = &model->mesh;
    inst->parent = GFX_NULL_HANDLE;
    inst->parentJoint = -1;
    InstanceSetBounds(inst, model->bounds.min, model->bounds.max);
    // Only ".anm" files give states; an instance without them is never animated.
    if (animFile && animFile[0] && SysStrICmp(PathGetExtension(animFile), ".anm") == 0 &&
        !AnimLoad(inst, animFile))
    {
        _InstanceFree(inst);
        return nullptr;
    }
    if (model->flags & MODELF_SKELETAL)
    {
        // At least one element is asked for, since a zero-sized calloc may return null and would
        // look like a failed allocation.
        inst->poses =
            (JointPose*)std::calloc(model->jointCount ? model->jointCount : 1, sizeof(JointPose));
        if (!inst->poses)
        {
            _InstanceFree(inst);
            return nullptr;
        }
        for (uint32_t j = 0; j < model->jointCount; j++)
            JointPoseInit(&inst->poses[j], &model->joints[j]);
        MeshSkin(inst->mesh, inst->poses, model->jointCount);
    }
    if (model->materialCount)
    {
        inst->materials = (MeshMaterial*)std::malloc(model->materialCount * sizeof(MeshMaterial));
        // Zeroed, so that cleanup after a failed materials allocation finds no texture to release.
        inst->textures = (Texture**)std::calloc(model->materialCount, sizeof(Texture*));
        if (!inst->materials || !inst->textures)
        {
            _InstanceFree(inst);
            return nullptr;
        }
        std::memcpy(inst->materials, model->materials, model->materialCount * sizeof(MeshMaterial));
        for (uint32_t i = 0; i < model->materialCount; i++)
            if ((inst->textures[i] = model->textures[i])) _sceneTextures.addRef(inst->textures[i]);
    }
    MatIdentity(&inst->rotationMatrix);
    const float pos[3] = {x, y, z}, one[3] = {1, 1, 1};
    InstanceSetPosition(inst, pos, false);
    InstanceSetScale(inst, one, false);
    _InstanceCompose(inst);
    inst->speed = 1.0;
    _LinkTo(inst, &_visible);
    // The handle comes last, so a failed creation never takes one.
    GFXHandleAlloc(inst, &inst->handle);
    return inst;
}

ModelInstance* InstanceAddRef(ModelInstance* inst)
{
    if (inst) inst->refs++;
    return inst;
}

// The instance is not taken out of its owner's list here, so a caller must unlink it first or that
// list keeps a dangling pointer.
void InstanceDestroy(ModelInstance** pinst)
{
    if (!pinst || !*pinst) return;
    ModelInstance* inst = *pinst;
    GFXHandleFree(&inst->handle);
    // Children go with their parent, whatever their counts.
    std::vector<ModelInstance*> children;
    // The children are moved to a local list, and each owner is cleared, because the list they
    // point to dies with the parent.
    children.swap(inst->children);
    for (ModelInstance* c : children)
    {
        c->owner = nullptr;
        InstanceDestroy(&c);
    }
    _InstanceFree(inst);
}

// With refs at 2, two calls only count down to 0 and the third destroys the instance.
void InstanceRelease(ModelInstance** pinst)
{
    if (!pinst || !*pinst) return;
    ModelInstance* inst = *pinst;
    if (inst->refs > 0)
    {
        inst->refs--;
        return;
    }
    _Unlink(inst);
    InstanceDestroy(&inst);
}

void InstanceDestroyAll()
{
    for (std::vector<ModelInstance*>* l : {&_visible, &_hidden})
    {
        std::vector<ModelInstance*> all;
        // Each list is emptied before its instances are freed, so it never holds a freed pointer.
        // Attached instances are in neither list and go with their parents.
        all.swap(*l);
        for (ModelInstance* inst : all)
        {
            inst->owner = nullptr;
            InstanceDestroy(&inst);
        }
    }
}

void InstanceGetHandle(GFXHandle* out, const ModelInstance* inst)
{
    *out = inst->handle;
}

ModelInstance* InstanceFromHandle(const GFXHandle* h)
{
    return h ? (ModelInstance*)GFXHandleResolve(h) : nullptr;
}

// The flag decides, not the parent handle, which keeps its old value after a detach.
ModelInstance* _InstanceParent(const ModelInstance* inst)
{
    if (!(inst->flags & INSTF_ATTACHED)) return nullptr;
    return InstanceFromHandle(&inst->parent);
}

// Drops the reference the parent held, as a release does: false when that was the
// last one and the instance is gone.
static bool _DropParentReference(ModelInstance* inst)
{
    if (inst->refs > 0)
    {
        inst->refs--;
        return true;
    }
    _Unlink(inst);
    InstanceDestroy(&inst);
    return false;
}

// Returns 0 for a null argument, for a child that is the parent itself or one of its ancestors,
// and when leaving the old parent destroys the child.
int InstanceAttach(ModelInstance* parent, ModelInstance* child, int joint, bool follow)
{
    if (!parent || !child) return 0;
    // A child cannot hold its own ancestor: drawing and animating would never end.
    for (ModelInstance* p = parent; p; p = _InstanceParent(p))
        if (p == child) return 0;
    // If the old parent held the last reference, the child is freed here and must not be touched
    // again.
    if ((child->flags & INSTF_ATTACHED) && !_DropParentReference(child)) return 0;
    _LinkTo(child, &parent->children);
    // The new parent's own reference: a fresh instance goes from 0 to 1, and detaching brings it
    // back to 0, still owned by its creator.
    child->refs++;
    child->flags |= INSTF_ATTACHED;
    child->parent = parent->handle;
    child->parentJoint = joint;
    if (follow)
    {
        child->flags |= INSTF_FOLLOWSTATE;
        // Only a state the child has: it never indexes past its own states.
        if (parent->state >= 0 && (uint32_t)parent->state < child->stateCount)
            child->state = parent->state;
    }
    return 1;
}

// A child whose creator has already released it has refs at 0, so detaching destroys it instead of
// making it visible; the result is 1 either way.
int InstanceDetach(ModelInstance* child)
{
    if (!child || !(child->flags & INSTF_ATTACHED)) return 1;
    if (!_DropParentReference(child)) return 1;
    _LinkTo(child, &_visible);
    child->flags &= ~(INSTF_ATTACHED | INSTF_FOLLOWSTATE);
    return 1;
}

int InstanceDetachCB(void*, ModelInstance* child)
{
    return InstanceDetach(child);
}

void InstanceShow(ModelInstance* inst, bool show)
{
    if (!inst) return;
    if (inst->flags & INSTF_ATTACHED)
    {
        // Leaving the parent can free the instance, so nothing after this may use it unless a
        // reference was left.
        if (!_DropParentReference(inst)) return;
        inst->flags &= ~(INSTF_ATTACHED | INSTF_FOLLOWSTATE);
    }
    if (show)
    {
        if (inst->flags & INSTF_HIDDEN)
        {
            _LinkTo(inst, &_visible);
            inst->flags &= ~INSTF_HIDDEN;
        }
    }
    else
    {
        _LinkTo(inst, &_hidden);
        inst->flags |= INSTF_HIDDEN;
    }
}

bool InstanceIsHidden(const ModelInstance* inst)
{
    return inst->flags & INSTF_HIDDEN;
}

void InstanceMoveToBack(ModelInstance* inst)
{
    if (inst && inst->owner) _LinkTo(inst, inst->owner);
}

// Materials and textures start from the model, as for any new instance; animation states are
// copied from the source rather than read from a file again.
ModelInstance* InstanceClone(ModelInstance* src, int user, float x, float y, float z)
{
    if (!src) return nullptr;
    ModelInstance* c = InstanceCreate(user, src->model, x, y, z, 0, nullptr);
    if (!c) return nullptr;
    c->frame = src->frame;
    c->state = src->state;
    // The flags tied to a parent or to the hidden list are left out, because the copy starts
    // unattached in the visible list.
    c->flags |= src->flags & ~(INSTF_ATTACHED | INSTF_FOLLOWSTATE | INSTF_HIDDEN);
    InstanceSetDirection(c, src->direction);
    if (src->stateCount)
    {
        c->states = (AnimState*)std::malloc(src->stateCount * sizeof(AnimState));
        if (!c->states)
        {
            InstanceRelease(&c);
            return nullptr;
        }
        std::memcpy(c->states, src->states, src->stateCount * sizeof(AnimState));
        c->stateCount = src->stateCount;
        TimerInit(&c->timer, c->states[c->state].delay);
    }
    for (ModelInstance* child : src->children)
    {
        ModelInstance* copy = InstanceClone(child, child->user, child->position[0],
                                            child->position[1], child->position[2]);
        // A child that cannot be copied is skipped, and the clone is still returned without it.
        if (!copy) continue;
        InstanceAttach(c, copy, child->parentJoint, child->flags & INSTF_FOLLOWSTATE);
    }
    return c;
}

uint32_t InstanceGetMaterialCount(const ModelInstance* inst)
{
    return inst->model->materialCount;
}

// An instance without materials accepts any index and returns 1, changing nothing.
int InstanceSetMaterial(ModelInstance* inst, int index, const MeshMaterial* mat)
{
    if (!inst->materials) return 1;
    if (index < 0 || (uint32_t)index >= inst->model->materialCount) return 0;
    inst->materials[index] = *mat;
    return 1;
}

// On a bad index, or without materials, the output is left as the caller had it.
void InstanceGetMaterial(const ModelInstance* inst, int index, MeshMaterial* out)
{
    if (!inst->materials || index < 0 || (uint32_t)index >= inst->model->materialCount) return;
    *out = inst->materials[index];
}

uint32_t InstanceSetAlpha(ModelInstance* inst, float alpha)
{
    for (uint32_t i = 0; inst->materials && i < inst->model->materialCount; i++)
        inst->materials[i].Diffuse.a = alpha;
    return inst->model->materialCount;
}

int InstanceSetTexture(ModelInstance* inst, int index, Texture* tex)
{
    if (!inst->textures) return 1;
    if (index < 0 || (uint32_t)index >= inst->model->materialCount) return 0;
    // The new texture is referenced before the old one is released, so setting the same texture
    // again cannot drop its last reference in between. A null texture empties the slot.
    if (tex) _sceneTextures.addRef(tex);
    if (inst->textures[index]) _sceneTextures.release(inst->textures[index]);
    inst->textures[index] = tex;
    return 1;
}

// Graphics shutdown frees the instances before the models they share.
static const GFXResourceHooks s_instanceHooks = {nullptr, nullptr, InstanceDestroyAll};
// The variable exists so that its initializer registers the hooks during static initialization.
static const bool s_instanceHooksJoined =
    GFXRegisterResourceHooks(GFX_RES_INSTANCES, &s_instanceHooks);
