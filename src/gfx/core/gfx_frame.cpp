// The frame (clear, scene, present), device loss and reset, display modes.
#include <cstring>

#include "gfx/core/gfx_local.h"
#include "sys/d3dx/d3dx.h"

D9Result GFXClear(uint32_t count, const D9Rect* rects, D9Color color)
{
    GFXFlushSprite();
    if (!_gfx.device) return D9ERR_INVALIDCALL;
    return _gfx.device->Clear(count, rects, D9CLEAR_TARGET | D9CLEAR_ZBUFFER, color, 1.0f, 0);
}

D9Result GFXClearDepth()
{
    GFXFlushSprite();
    if (!_gfx.device) return D9ERR_INVALIDCALL;
    return _gfx.device->Clear(0, nullptr, D9CLEAR_ZBUFFER, 0, 1.0f, 0);
}

D9Result GFXBeginScene()
{
    GFXFlushSprite();
    return _gfx.device ? _gfx.device->BeginScene() : D9ERR_INVALIDCALL;
}

D9Result GFXEndScene()
{
    GFXFlushSprite();
    return _gfx.device ? _gfx.device->EndScene() : D9ERR_INVALIDCALL;
}

int GFXUpdate(const D9WinRect* source, const D9WinRect* dest, SysWindow* overrideWindow)
{
    GFXFlushSprite();
    if (!_gfx.device) return 0;
    D9Result r = _gfx.device->Present(source, dest, overrideWindow, nullptr);
    if (r == D9ERR_DEVICELOST)
    {
        _gfx.lost = true;
        return 1;
    }
    GFXCheckError(r, 1, "Error in GFXUpdate");
    return 0;
}

bool GFXCheckDevice()
{
    if (!_gfx.lost || !_gfx.device) return false;
    D9Result r = _gfx.device->TestCooperativeLevel();
    if (r == D9ERR_DEVICELOST) return true; // the frame is drawn anyway; the device drops it
    // A reset that could not bring the device back is tried again next frame.
    if (r == D9ERR_DEVICENOTRESET && !GFXReset() && _gfx.lost) return true;
    _gfx.lost = false;
    return false;
}

// Lighting and the white ambient light as the game last set them; a reset forgets both.
static void _GFXRestoreLighting()
{
    GFXSetLighting(!(GFXFlags & GFXF_NOLIGHTING));
    GFXSetAmbient(0xFFFFFFFFu);
}

static void _GFXRebuild()
{
    _GFXSetProjection(_gfx.mode.width, _gfx.mode.height);
    _GFXSetDefaultStates();
    _GFXRestore(GFX_RES_BLIT, _gfx.mode.width, _gfx.mode.height);
    _GFXRestore(GFX_RES_FONTS, _gfx.mode.width, _gfx.mode.height);
    _GFXRestore(GFX_RES_TEXTURES, _gfx.mode.width, _gfx.mode.height);
    _GFXRestoreLighting();
}

int GFXReset()
{
    if (!_gfx.device) return 0;
    if (_gfx.params.Windowed)
    {
        D9DisplayMode desk;
        if (GFXCheckError(_gfx.d3d->GetAdapterDisplayMode(0, &desk), 1, "GFXReset")) return 0;
        _gfx.params.BackBufferFormat = desk.Format;
    }
    // Everything here may run again after a failed reset: each release tolerates what is gone.
    _GFXRelease(GFX_RES_FONTS);
    _GFXRelease(GFX_RES_TEXTURES);
    _GFXRelease(GFX_RES_CAPTURE);
    _GFXRelease(GFX_RES_BLIT);
    D9PresentParams p = _gfx.params;
    D9Result r = _gfx.device->Reset(&p);
    if (!GFXCheckError(r, 1, "GFXReset"))
    {
        _gfx.params = p;
        _gfx.goodParams = p;
        _gfx.goodMode = _gfx.mode;
        _gfx.lost = false;
        _GFXRebuild();
        return 1;
    }
    // A mode the screen cannot show: back to the one that worked, and the failure reported.
    _gfx.params = _gfx.goodParams;
    _gfx.mode = _gfx.goodMode;
    p = _gfx.params;
    if (GFXCheckError(_gfx.device->Reset(&p), 1, "GFXReset"))
    {
        _gfx.lost = true; // still lost: the next frame's check tries again
        return 0;
    }
    _gfx.params = p;
    _gfx.lost = false;
    _GFXRebuild();
    return 0;
}

int GFXChangeMode(const GFXMode* mode)
{
    if (!mode || _gfx.params.Windowed) return 1;
    _gfx.params.BackBufferWidth = (uint32_t)mode->width;
    _gfx.params.BackBufferHeight = (uint32_t)mode->height;
    _gfx.params.BackBufferFormat = _GFXModeFormat(mode);
    _gfx.mode.width = mode->width;
    _gfx.mode.height = mode->height;
    _gfx.mode.format = mode->format;
    if (mode->refresh != 0)
    {
        _gfx.mode.refresh = mode->refresh;
        _gfx.params.FullScreen_RefreshRateInHz = (uint32_t)mode->refresh;
    }
    return GFXReset();
}

void GFXGetMode(GFXMode* out)
{
    if (out) *out = _gfx.mode;
}

GFXSize GFXGetScreenSize()
{
    return {_gfx.mode.width, _gfx.mode.height};
}

void GFXSetWindowRect(const GFXRect* rect)
{
    if (rect) _gfx.windowRect = *rect;
}

void GFXGetWindowRect(GFXRect* out)
{
    if (out) *out = _gfx.windowRect;
}

void GFXBeginSprite()
{
    if (_gfx.sprite) _gfx.sprite->Begin(0);
    GFXFlags |= GFXF_SPRITE;
}

void GFXFlushSprite()
{
    if ((GFXFlags & GFXF_SPRITE) && _gfx.sprite) _gfx.sprite->Flush();
}

void GFXEndSprite()
{
    if (_gfx.sprite) _gfx.sprite->End();
    GFXFlags &= ~GFXF_SPRITE;
}

int GFXSetSamplerState(uint32_t sampler, uint32_t type, uint32_t value)
{
    GFXFlushSprite();
    if (_gfx.device) _gfx.device->SetSamplerState(sampler, type, value);
    return 1;
}

D9Result GFXGetSamplerState(uint32_t sampler, uint32_t type, uint32_t* value)
{
    GFXFlushSprite();
    return _gfx.device ? _gfx.device->GetSamplerState(sampler, type, value) : D9ERR_INVALIDCALL;
}
