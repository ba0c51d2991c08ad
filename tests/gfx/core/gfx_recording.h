// The graphics engine started on the recording device, in a hidden window
// whose client area is 640 x 480, with a 1024 x 768 desktop.
#pragma once
#include <gtest/gtest.h>

#include "gfx/core/gfx_device.h"
#include "sys/window/syswindow.h"

class GFXRecordingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        D9SetBackend(D9BACKEND_RECORD);
        D9DisplayMode desk = {1024, 768, 60, D9FMT_X8R8G8B8};
        D9DebugSetDesktopMode(&desk);
        window = SysWindowCreate("gfx test", SYSWS_OVERLAPPEDWINDOW, 0, 0, 648, 507, nullptr);
        ASSERT_NE(window, nullptr);
    }

    void TearDown() override
    {
        // The modules' own hooks come back first, so that the shutdown frees what they made
        // before a test put recording hooks in their place.
        for (int i = 0; i < GFX_RES_COUNT; ++i) GFXSetResourceHooks(i, nullptr);
        GFXShutdown();
        D9DebugRejectBackBuffer(0, 0);
        SysWindowDestroy(window);
    }

    uint32_t RS(uint32_t code)
    {
        uint32_t v = 0xDEADBEEF;
        GFXDevice()->GetRenderState(code, &v);
        return v;
    }

    SysWindow* window = nullptr;
};
