// The device the 2D module draws with, handed over by the device module.
#include "gfx/2d/2d_local.h"

static D9Device* s_device;

void GFX2DSetDevice(D9Device* device)
{
    s_device = device;
}

D9Device* _GFX2DDevice()
{
    return s_device;
}
