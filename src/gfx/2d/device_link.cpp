// Until the device module exists the 2D module is handed its device.
#include "gfx/2d/2d_local.h"
#include "gfx/2d/texture.h"
#include "sys/d3dx/d3dx.h"

static D9Device* s_device;
static D9Matrix s_viewProj = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

void GFX2DSetDevice(D9Device* device)
{
    s_device = device;
}
D9Device* _GFX2DDevice()
{
    return s_device;
}
const D9Matrix* _GFX2DViewProj()
{
    return &s_viewProj;
}

void _GFX2DScreenSize(int* w, int* h)
{
    D9Viewport vp = {0, 0, 0, 0, 0, 1};
    if (s_device) s_device->GetViewport(&vp);
    *w = (int)vp.Width;
    *h = (int)vp.Height;
}

bool _GFX2DFailed(D9Result result, const char*)
{
    return result < 0;
}

void _GFX2DBeginSprite()
{
    if (_TextureSprite()) _TextureSprite()->Begin(0);
}

void _GFX2DEndSprite()
{
    if (_TextureSprite()) _TextureSprite()->End();
}
