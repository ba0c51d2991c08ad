// The device's life: start-up, projection, default states, shutdown.
#include <cmath>
#include <cstring>

#include "gfx/core/gfx_local.h"
#include "sys/d3dx/d3dx.h"
#include "sys/window/syswindow.h"

// Starts and stops the graphics device and keeps the state shared by the rest of the core in _gfx.
// GFXInit picks a device type, fills the present parameters for full screen or a window, creates
// the device, then sets projection and states and has the capture and blit resources built. Other
// modules take part through a table of hooks per slot, so the core calls them without knowing
// them. GFXShutdown runs those hooks while the device still exists, then releases the device and
// after it the Direct3D object.
float GFXSinTable[4096];
D9Matrix GFXViewProj;
uint32_t GFXFlags;
D9XMatrixStack* GFXMatrixStack;

_GFXState _gfx;

// Each slot's hooks as its module registered them, and as they stand now (tests may put
// their own in). Both tables are zero before any module registers, so a module that registers
// from its own static start-up finds them ready.
static GFXResourceHooks s_registered[GFX_RES_COUNT];
static GFXResourceHooks s_hooks[GFX_RES_COUNT];

// Copies the hooks into both tables, so the caller's struct need not live on. It also replaces
// whatever GFXSetResourceHooks had put in the slot.
bool GFXRegisterResourceHooks(int slot, const GFXResourceHooks* hooks)
{
    if (slot < 0 || slot >= GFX_RES_COUNT || !hooks) return false;
    s_registered[slot] = *hooks;
    s_hooks[slot] = *hooks;
    return true;
}

void GFXSetResourceHooks(int slot, const GFXResourceHooks* hooks)
{
    if (slot < 0 || slot >= GFX_RES_COUNT) return;
    s_hooks[slot] = hooks ? *hooks : s_registered[slot];
}

// The slot is not range-checked here or in the two calls below, so pass only GFX_RES_ values. An
// empty hook is skipped, which lets a module leave out the steps it has no use for.
void _GFXRelease(int slot)
{
    if (s_hooks[slot].release) s_hooks[slot].release();
}

void _GFXRestore(int slot, int w, int h)
{
    if (s_hooks[slot].restore) s_hooks[slot].restore(w, h);
}

void _GFXDestroy(int slot)
{
    if (s_hooks[slot].destroy) s_hooks[slot].destroy();
}

D9Device* GFXDevice()
{
    // Waiting blits are drawn before the caller can touch the device, so they stay beneath what it
    // draws next. Even a call that only tests for null does this, so calling it inside a batch
    // splits the batch.
    if (GFXFlags & GFXF_SPRITE) GFXFlushSprite();
    return _gfx.device;
}

D9Direct3D* GFXDirect3D()
{
    return _gfx.d3d;
}

const D9Caps* GFXGetCaps()
{
    return &_gfx.caps;
}

void GFXSetSprite(D9XSprite* sprite)
{
    // The pointer is only borrowed; nothing here releases it.
    _gfx.sprite = sprite;
}

D9XSprite* GFXGetSprite()
{
    return _gfx.sprite;
}

uint32_t _GFXModeFormat(const GFXMode* mode)
{
    if (!mode) return D9FMT_UNKNOWN;
    static const uint32_t formats[] = {D9FMT_X8R8G8B8, D9FMT_R8G8B8,   D9FMT_R5G6B5,
                                       D9FMT_A1R5G5B5, D9FMT_X1R5G5B5, D9FMT_P8};
    // The bound 6 must follow the length of the table. Codes outside it give D9FMT_UNKNOWN, as a
    // null mode does.
    return mode->format >= 0 && mode->format < 6 ? formats[mode->format] : (uint32_t)D9FMT_UNKNOWN;
}

// Returns 0 as soon as a needed step fails and leaves what was already made in _gfx, where
// GFXShutdown finds and frees it.
int GFXInit(SysWindow* window, const GFXMode* mode)
{
    // The factor is 2 pi / 4096, so entry 1024 is sin(pi / 2) = 1.
    for (int i = 0; i < 4096; ++i) GFXSinTable[i] = sinf((float)i * 0.0015339808f);
    _gfx.d3d = D9Create(D9_SDK_VERSION);
    if (!_gfx.d3d) return 0;
    _gfx.deviceType = D9DEVTYPE_HAL;
    if (_gfx.d3d->GetDeviceCaps(0, D9DEVTYPE_HAL, &_gfx.caps) != D9_OK)
    {
        // Without hardware caps the reference device is used, and the format checks and device
        // creation below follow deviceType.
        _gfx.deviceType = D9DEVTYPE_REF;
        _gfx.d3d->GetDeviceCaps(0, D9DEVTYPE_REF, &_gfx.caps);
    }
    _gfx.window = window;
    D9PresentParams& p = _gfx.params;
    memset(&p, 0, sizeof p);
    p.BackBufferCount = 1;
    p.SwapEffect = D9SWAPEFFECT_COPY;
    p.hDeviceWindow = window;
    p.Flags = D9PRESENTFLAG_DISCARD_DEPTHSTENCIL;
    p.PresentationInterval = D9PRESENT_INTERVAL_DEFAULT;
    p.MultiSampleType = D9MULTISAMPLE_NONE;
    if (mode)
    {
        GFXFlags |= GFXF_FULLSCREEN;
        p.Windowed = 0;
        p.BackBufferWidth = (uint32_t)mode->width;
        p.BackBufferHeight = (uint32_t)mode->height;
        p.BackBufferFormat = _GFXModeFormat(mode);
        p.FullScreen_RefreshRateInHz = (uint32_t)mode->refresh;
        _gfx.mode = *mode;
    }
    else
    {
        D9DisplayMode desk;
        if (GFXCheckError(_gfx.d3d->GetAdapterDisplayMode(0, &desk), 1, "Error in GFXInit"))
            return 0;
        p.Windowed = 1;
        // A windowed back buffer takes the desktop's format. Its width and height stay 0 from the
        // memset, which makes Direct3D use the window's client area.
        p.BackBufferFormat = desk.Format;
        int l = 0, t = 0, r = 0, b = 0;
        SysWindowClientRect(window, &l, &t, &r, &b);
        _gfx.mode.width = r - l;
        _gfx.mode.height = b - t;
    }
    p.EnableAutoDepthStencil = 1;
    uint32_t fmt = p.BackBufferFormat;
    // Tries a 32-bit depth buffer first and falls back to 16 bits, each tested against the chosen
    // back buffer format.
    if (_gfx.d3d->CheckDeviceFormat(0, _gfx.deviceType, fmt, D9USAGE_DEPTHSTENCIL, D9RTYPE_SURFACE,
                                    D9FMT_D32) == D9_OK)
        p.AutoDepthStencilFormat = D9FMT_D32;
    else if (_gfx.d3d->CheckDeviceFormat(0, _gfx.deviceType, fmt, D9USAGE_DEPTHSTENCIL,
                                         D9RTYPE_SURFACE, D9FMT_D16) == D9_OK)
        p.AutoDepthStencilFormat = D9FMT_D16;
    // The low word holds the major and minor version: 0xFFFE0300 becomes 0x0300, which passes the
    // test against 1.1. A card that reports 0 gets software vertex processing.
    uint32_t vs = _gfx.caps.VertexShaderVersion & 0xFFFF;
    uint32_t behaviour =
        vs >= 0x0101 ? D9CREATE_HARDWARE_VERTEXPROCESSING : D9CREATE_SOFTWARE_VERTEXPROCESSING;
    if (_gfx.d3d->CreateDevice(0, _gfx.deviceType, window, behaviour, &p, &_gfx.device) != D9_OK)
        return 0;
    // The screen is captured only between a present and the next frame's drawing (the
    // transitions start in the game's update), while the back buffer still holds the
    // presented frame: no frame needs copying aside for it.
    D9SetFrontCopy(_gfx.device, 0);
    // Copied only after the device was created, so these hold settings that have worked.
    _gfx.goodParams = p;
    _gfx.goodMode = _gfx.mode;
    // The capture and the blit resources are built on the shared device below.
    D9XCreateMatrixStack(0, &GFXMatrixStack);
    GFXMatrixStack->LoadIdentity();
    GFXSetLighting(false);
    GFXSetAmbient(0xFFFFFFFFu);
    _GFXSetProjection(_gfx.mode.width, _gfx.mode.height);
    _GFXSetDefaultStates();
    _GFXRestore(GFX_RES_BLIT, _gfx.mode.width, _gfx.mode.height);
    // Every camera applied from now on turns the billboard quad towards its eye.
    _gfx.lost = false;
    return 1;
}

// Sets the projection and also has the capture rebuilt, so it belongs wherever the screen size
// changes. The capture gets the mode's size in full screen and the desktop's in a window. If the
// desktop mode cannot be read, the projection is set but the capture is not rebuilt.
void _GFXSetProjection(int width, int height)
{
    // A client area of no height (a minimised window) would divide by zero.
    unsigned w = (unsigned)width, h = height > 0 ? (unsigned)height : 1u;
    D9Matrix proj;
    // The vertical field of view is 45 degrees; 1024 x 768 gives an aspect of 1.333.
    D9XMatrixPerspectiveFovRH(&proj, 0.7853982f, (float)w / (float)h, 1.0f, GFX_DRAW_DISTANCE);
    if (_gfx.device) _gfx.device->SetTransform(D9TS_PROJECTION, &proj);
    // Any view part is gone from the product until a camera is applied again.
    GFXViewProj = proj;
    if (!_gfx.params.Windowed)
    {
        _GFXRestore(GFX_RES_CAPTURE, width, height);
        return;
    }
    D9DisplayMode desk;
    if (!_gfx.d3d ||
        GFXCheckError(_gfx.d3d->GetAdapterDisplayMode(0, &desk), 1, "Error in GFXInit"))
        return;
    _GFXRestore(GFX_RES_CAPTURE, (int)desk.Width, (int)desk.Height);
}

// A device Reset returns these states to Direct3D's defaults, so they must be set again after one.
// Without a device it does nothing.
void _GFXSetDefaultStates()
{
    D9Device* d = _gfx.device;
    if (!d) return;
    d->SetRenderState(D9RS_ZENABLE, 1);
    // Equal depth passes, so a second pass over the same geometry is still drawn.
    d->SetRenderState(D9RS_ZFUNC, D9CMP_LESSEQUAL);
    for (uint32_t s = 0; s < 2; ++s)
    {
        // Stage 0 multiplies its texture with the diffuse colour, and stage 1 multiplies its own
        // with that result.
        d->SetTextureStageState(s, D9TSS_COLOROP, D9TOP_MODULATE);
        d->SetTextureStageState(s, D9TSS_COLORARG1, D9TA_TEXTURE);
        d->SetTextureStageState(s, D9TSS_COLORARG2, D9TA_CURRENT);
        d->SetTextureStageState(s, D9TSS_ALPHAOP, D9TOP_MODULATE);
        d->SetTextureStageState(s, D9TSS_ALPHAARG1, D9TA_TEXTURE);
        d->SetTextureStageState(s, D9TSS_ALPHAARG2, D9TA_CURRENT);
        d->SetSamplerState(s, D9SAMP_MAGFILTER, D9TEXF_LINEAR);
        d->SetSamplerState(s, D9SAMP_MINFILTER, D9TEXF_LINEAR);
        d->SetSamplerState(s, D9SAMP_MIPFILTER, D9TEXF_LINEAR);
    }
    d->SetRenderState(D9RS_SRCBLEND, D9BLEND_SRCALPHA);
    d->SetRenderState(D9RS_DESTBLEND, D9BLEND_INVSRCALPHA);
    // Lighting takes its colours from the material, so colours stored in vertices do not affect
    // lit geometry.
    d->SetRenderState(D9RS_DIFFUSEMATERIALSOURCE, D9MCS_MATERIAL);
    d->SetRenderState(D9RS_SPECULARMATERIALSOURCE, D9MCS_MATERIAL);
    d->SetRenderState(D9RS_AMBIENTMATERIALSOURCE, D9MCS_MATERIAL);
    d->SetRenderState(D9RS_EMISSIVEMATERIALSOURCE, D9MCS_MATERIAL);
    d->SetRenderState(D9RS_ALPHABLENDENABLE, 1);
}

int GFXShutdown()
{
    // Every step tolerates what never started: this also runs after a failed start-up.
    _GFXDestroy(GFX_RES_LIGHTS);
    _GFXRelease(GFX_RES_CAPTURE);
    _GFXDestroy(GFX_RES_EFFECTS);
    _GFXDestroy(GFX_RES_INSTANCES);
    _GFXDestroy(GFX_RES_MODELS);
    _GFXDestroy(GFX_RES_TEXTURES);
    _GFXRelease(GFX_RES_BLIT);
    // Each pointer is nulled after its release, so a second shutdown finds nothing to free twice.
    if (GFXMatrixStack)
    {
        GFXMatrixStack->Release();
        GFXMatrixStack = nullptr;
    }
    if (_gfx.device)
    {
        _gfx.device->Release();
        _gfx.device = nullptr;
    }
    if (_gfx.d3d)
    {
        _gfx.d3d->Release();
        _gfx.d3d = nullptr;
    }
    GFXHandleClear();
    // GFXInit only ever adds the full-screen flag, so without this a later windowed start would
    // still carry it.
    GFXFlags = 0;
    _gfx.lost = false;
    // Cleared without a release, because the blit hook above has already run for the module that
    // owns it.
    _gfx.sprite = nullptr;
    return 0;
}
