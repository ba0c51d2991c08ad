// The graphics engine on the recording device, windowed at 640 x 480 on a
// 1024 x 768 desktop (or on a full-screen mode): the 2D resources made, draws kept.
#pragma once
#include <gtest/gtest.h>
#include <vector>

#include "gfx/2d/2d_local.h"
#include "gfx/2d/texture.h"
#include "gfx/core/gfx_device.h"
#include "support/engine.h"

struct Gfx2DTest : GFXRecordingTest
{
    D9Device* dev = nullptr;
    GFXMode mode = {0, 0, 0, 0}; // a width above 0 starts in full screen with it

    void SetUp() override
    {
        GFXRecordingTest::SetUp();
        ASSERT_EQ(GFXInit(window, mode.width > 0 ? &mode : nullptr), 1);
        dev = GFXDevice();
        D9RecordClear(dev);
    }
    void TearDown() override
    {
        GFXRecordingTest::TearDown();
        D9DebugSetMaxTextureSize(0);
    }
    const std::vector<D9DrawRecord>& Draws() { return D9RecordDraws(dev); }
    // The vertices of a draw from a vertex buffer, as the buffer holds them now.
    template <class V> std::vector<V> BufferVertices(const D9DrawRecord& d, uint32_t count)
    {
        void* p = nullptr;
        D9VertexBuffer* vb = const_cast<D9VertexBuffer*>(d.stream0);
        vb->Lock(0, 0, &p, D9LOCK_READONLY);
        std::vector<V> out((V*)p, (V*)p + count);
        vb->Unlock();
        return out;
    }
    // Lost and reset through the device module, as a lost device is met in the main loop.
    void LoseAndReset()
    {
        D9DebugSetLost(dev, D9ERR_DEVICENOTRESET);
        GFXUpdate(nullptr, nullptr, nullptr);
        GFXCheckDevice();
    }
};
