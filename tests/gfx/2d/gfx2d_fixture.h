// The 2D module on a recording device: the blit resources made, draws kept.
#pragma once
#include <gtest/gtest.h>
#include <vector>

#include "gfx/2d/2d_local.h"
#include "gfx/2d/texture.h"
#include "support/record_device.h"

struct Gfx2DTest : ::testing::Test
{
    RecordDevice rd;
    explicit Gfx2DTest(uint32_t w = 640, uint32_t h = 480) : rd(w, h) {}
    void SetUp() override
    {
        GFX2DSetDevice(rd.dev);
        _TextureInitVtxBuff();
        D9RecordClear(rd.dev);
    }
    void TearDown() override
    {
        TextureDestroyAll();
        _TextureFreeVtxBuff();
        GFX2DSetDevice(nullptr);
    }
    const std::vector<D9DrawRecord>& Draws() { return D9RecordDraws(rd.dev); }
    // The vertices of the last draw from a vertex buffer, as it holds them now.
    template <class V> std::vector<V> BufferVertices(const D9DrawRecord& d, uint32_t count)
    {
        void* p = nullptr;
        D9VertexBuffer* vb = const_cast<D9VertexBuffer*>(d.stream0);
        vb->Lock(0, 0, &p, D9LOCK_READONLY);
        std::vector<V> out((V*)p, (V*)p + count);
        vb->Unlock();
        return out;
    }
};
