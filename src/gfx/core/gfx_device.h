// The graphics device of the process and everything tied to its life:
// creation on the configured mode or in a window, the frame (clear, scene,
// present), the 2D batch brackets, the projection, the render states every
// other graphics module assumes, device loss (release, reset, rebuild in a
// fixed order), the full-screen mode switch and the shutdown.
#pragma once
#include <cstdint>

#include "platform/core/config.h" // GFXMode, shared with the configuration
#include "sys/d3d/d3d.h"

struct SysWindow;
class D9XMatrixStack;
class D9XSprite;

#define GFXF_FULLSCREEN 0x1 // GFXInit was given a mode
#define GFXF_SPRITE 0x2     // between GFXBeginSprite and GFXEndSprite
#define GFXF_NOLIGHTING 0x4 // fixed-function lighting is off (owned by GFXSetLighting)

#define GFX_DRAW_DISTANCE 1000.0f // the far plane: nothing farther from the eye is drawn

struct GFXSize
{
    int32_t width, height;
};

struct GFXRect // a window's client area in screen coordinates
{
    int32_t left, top, right, bottom;
};

extern float GFXSinTable[4096];        // entry i = sin(i x 2 pi / 4096)
extern D9Matrix GFXViewProj;           // projection, or view x projection once a camera is applied
extern uint32_t GFXFlags;              // GFXF_*
extern D9XMatrixStack* GFXMatrixStack; // model instances' hierarchical transforms

// 1 when ready; null mode: windowed at the client size
int GFXInit(SysWindow* window, const GFXMode* mode);
int GFXShutdown();     // releases everything of the graphics engine; 0
bool GFXCheckDevice(); // true while the device stays lost; resets it when it can be
int GFXReset();        // release, Reset, rebuild; 1, or 0 when it failed (see gfx_device.cpp)
int GFXChangeMode(const GFXMode* mode); // full screen: the new mode through GFXReset; windowed: 1
void GFXGetMode(GFXMode* out);          // the current mode
GFXSize GFXGetScreenSize();             // the current width and height
void GFXSetWindowRect(const GFXRect* rect); // null is ignored
void GFXGetWindowRect(GFXRect* out);
D9Result GFXClear(uint32_t count, const D9Rect* rects, D9Color color); // colour and depth
D9Result GFXClearDepth(); // the depth buffer of the whole target
D9Result GFXBeginScene();
D9Result GFXEndScene();
int GFXUpdate(const D9WinRect* source, const D9WinRect* dest, SysWindow* overrideWindow); // 1: lost
void GFXBeginSprite(); // the shared sprite batch, when one is set
void GFXEndSprite();
// Blits wait in the sprite batch, so that consecutive ones share a draw; whatever else draws,
// sets state or writes a texture while the batch is open calls this first, so that the blits
// keep their place among the other draws. GFXDevice and the frame calls do it for their callers.
void GFXFlushSprite();
int GFXSetSamplerState(uint32_t sampler, uint32_t type, uint32_t value); // 1
D9Result GFXGetSamplerState(uint32_t sampler, uint32_t type, uint32_t* value);

// the device, null before GFXInit and after GFXShutdown; draws the blits waiting first
D9Device* GFXDevice();
D9Direct3D* GFXDirect3D();
const D9Caps* GFXGetCaps();           // of the device type in use
void GFXSetSprite(D9XSprite* sprite); // the shared sprite batch (the blit module owns it)
D9XSprite* GFXGetSprite();

// Modules that hold device resources or live objects join the reset and the shutdown through
// these slots; each registers its own hooks when the program starts (a module that is not
// linked in has nothing to release). Release before a reset: fonts, textures, capture, blit;
// rebuild after it: capture (within the projection), blit, fonts, textures; shutdown: lights,
// capture release, effects, instances, models, textures destroy, blit release. GFXInit builds the
// capture (within the projection) and the blit resources. Restore hooks get the size the resource
// is built for (the capture's: the desktop when windowed).
enum
{
    GFX_RES_FONTS,
    GFX_RES_TEXTURES,
    GFX_RES_CAPTURE,
    GFX_RES_BLIT,
    GFX_RES_LIGHTS,
    GFX_RES_EFFECTS,
    GFX_RES_INSTANCES,
    GFX_RES_MODELS,
    GFX_RES_COUNT
};

struct GFXResourceHooks
{
    // Before a reset (and, for capture and blit, at shutdown).
    void (*release)();
    // After a reset (and, for capture and blit, at init).
    void (*restore)(int width, int height);
    // At shutdown (textures, lights, effects, instances, models).
    void (*destroy)();
};

// A module's own hooks for its slot; true when taken.
bool GFXRegisterResourceHooks(int slot, const GFXResourceHooks* hooks);
// Tests: other hooks in a slot for a while; null puts the module's own back.
void GFXSetResourceHooks(int slot, const GFXResourceHooks* hooks);

// The lighting switch (fixed-function lighting and GFXF_NOLIGHTING together), the global
// ambient colour and the mouse cursor.
void GFXSetLighting(bool on);
bool GFXGetLighting();
void GFXSetAmbient(D9Color color);
void GFXHideCursor();
void GFXShowCursor();

// Four consecutive 4x4 matrices made the identity.
void MatrixIdentity4(float* matrices);
