// The device module's own state.
#pragma once
#include "gfx/core/gfx_device.h"
#include "gfx/core/gfx_handle.h"

struct _GFXState
{
    D9Direct3D* d3d;
    D9Device* device;
    uint32_t deviceType;
    D9Caps caps;
    D9PresentParams params;     // kept and passed again to every reset
    D9PresentParams goodParams; // the last ones a device worked with
    GFXMode mode, goodMode;
    bool lost;
    GFXRect windowRect;
    SysWindow* window;
    D9XSprite* sprite;
};

extern _GFXState _gfx;

void _GFXRelease(int slot);
void _GFXRestore(int slot, int width, int height);
void _GFXDestroy(int slot);

uint32_t _GFXModeFormat(const GFXMode* mode);  // the display format of its code
void _GFXSetProjection(int width, int height); // projection and screen-capture grid
void _GFXSetDefaultStates();
void _GFXHandleAddPage();
void _GFXHandleGrow();
