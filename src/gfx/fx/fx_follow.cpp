// Effects that follow a model instance, at its origin or at one of its joints.
#include "gfx/fx/fx_local.h"

// Model instances are not part of the engine yet: an effect made to follow one
// ends on its first update, as it would once the instance were gone.
void _FXAttach(FX* fx, ModelInstance*)
{
    fx->flags |= FXF_ATTACHED;
}

bool _FXInstanceGone(const FX* fx)
{
    return (fx->flags & FXF_ATTACHED) != 0;
}

bool _FXFollowPoint(FX*, D9Vector3*)
{
    return false;
}

bool _FXJointPoint(FX*, int, D9Vector3*)
{
    return false;
}
