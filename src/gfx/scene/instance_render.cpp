// Model instances: drawing, culled by the view and the draw distance.
#include "gfx/core/gfx_device.h"
#include "gfx/scene/instance_local.h"
#include "gfx/scene/light.h"
#include "gfx/scene/scene_local.h"

// Until a camera is applied nothing is in view.
static bool _NoBoxVisible(const float*, const float*)
{
    return false;
}
static bool _NoEye(float*)
{
    return false;
}
_SceneView _sceneView = {_NoBoxVisible, _NoEye, LightSelect};

void InstanceSetView(bool (*boxVisible)(const float min[3], const float max[3]),
                     bool (*eye)(float out[3]))
{
    _sceneView.boxVisible = boxVisible ? boxVisible : _NoBoxVisible;
    _sceneView.eye = eye ? eye : _NoEye;
}

#define INSTANCE_DRAW_DISTANCE_SQ (GFX_DRAW_DISTANCE * GFX_DRAW_DISTANCE)

int InstanceRender(ModelInstance* inst, bool pickLights)
{
    D9Device* dev = GFXDevice();
    D9XMatrixStack* stack = GFXMatrixStack;
    if (!inst || !dev || !stack) return 1;
    float p[3], lo[3], hi[3];
    InstanceGetWorldPos(inst, p);
    for (int a = 0; a < 3; a++) lo[a] = p[a] + inst->boxMin[a], hi[a] = p[a] + inst->boxMax[a];
    // Neither it nor its children are drawn when its box is out of view or too far.
    if (!_sceneView.boxVisible(lo, hi)) return 1;
    float eye[3];
    if (_sceneView.eye(eye))
    {
        float d2 = 0;
        for (int a = 0; a < 3; a++) d2 += (p[a] - eye[a]) * (p[a] - eye[a]);
        if (d2 > INSTANCE_DRAW_DISTANCE_SQ) return 1;
    }
    if (pickLights) _sceneView.selectLights(p);
    // All instances share the model's buffer: each skeletal one is skinned just before it draws.
    if (inst->poses) MeshSkin(inst->mesh, inst->poses, inst->model->jointCount);
    dev->SetRenderState(D9RS_CULLMODE, D9CULL_CW);
    dev->SetFVF(MESH_FVF);
    stack->Push();
    stack->MultMatrixLocal(&inst->world);
    dev->SetTransform(D9TS_WORLD, stack->GetTop());
    MeshDisplay(inst->mesh, inst->materials, inst->textures, inst->model->materialCount);
    for (ModelInstance* c : inst->children) InstanceRender(c, false);
    stack->Pop();
    return 1;
}

int InstanceRenderAll()
{
    for (ModelInstance* inst : InstanceVisibleList()) InstanceRender(inst, true);
    return 1;
}
