// Until the device module exists the 2D module is handed its device.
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
