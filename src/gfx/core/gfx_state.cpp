// State helpers every drawing module shares: the lighting switch, the ambient colour, the
// mouse cursor, and identity matrices.
#include <cstring>

#include "gfx/core/gfx_local.h"
#include "sys/window/syswindow.h"

void GFXSetLighting(bool on)
{
    if (D9Device* dev = GFXDevice()) dev->SetRenderState(D9RS_LIGHTING, on ? 1 : 0);
    if (on)
        GFXFlags &= ~GFXF_NOLIGHTING;
    else
        GFXFlags |= GFXF_NOLIGHTING;
}

bool GFXGetLighting()
{
    return !(GFXFlags & GFXF_NOLIGHTING);
}

void GFXSetAmbient(D9Color color)
{
    if (D9Device* dev = GFXDevice()) dev->SetRenderState(D9RS_AMBIENT, color);
}

void GFXHideCursor()
{
    SysShowCursor(0);
}

void GFXShowCursor()
{
    SysShowCursor(1);
}

void MatrixIdentity4(float* m)
{
    if (!m) return;
    memset(m, 0, sizeof(float) * 64);
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 4; ++i) m[k * 16 + i * 5] = 1.0f;
}
