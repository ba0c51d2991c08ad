// Effects that follow a model instance, at its origin or at one of its joints.
// The instance is held by its handle and resolved at every use.
#include "gfx/fx/fx_local.h"

void _FXAttach(FX* fx, ModelInstance* inst)
{
    InstanceGetHandle(&fx->attached, inst);
    fx->flags |= FXF_ATTACHED;
}

ModelInstance* FXGetAttached(FX* fx)
{
    if (!(fx->flags & FXF_ATTACHED)) return nullptr;
    return InstanceFromHandle(&fx->attached);
}

bool _FXInstanceGone(const FX* fx)
{
    return (fx->flags & FXF_ATTACHED) && !InstanceFromHandle(&fx->attached);
}

void FXGetAttachPos(FX* fx, ModelInstance* inst, float out[3])
{
    if (fx->joint != -1)
        InstanceGetJointPos(inst, fx->joint, out);
    else
        InstanceGetWorldOrigin(inst, out);
}

bool _FXFollowPoint(FX* fx, D9Vector3* out)
{
    ModelInstance* inst = FXGetAttached(fx);
    if (!inst) return false;
    FXGetAttachPos(fx, inst, &out->x);
    return true;
}

bool _FXJointPoint(FX* fx, int joint, D9Vector3* out)
{
    ModelInstance* inst = FXGetAttached(fx);
    if (!inst) return false;
    InstanceGetJointPos(inst, joint, &out->x);
    return true;
}
