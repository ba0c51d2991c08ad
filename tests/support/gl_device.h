// Pixel tests on GL (run under Xvfb): a device's back buffer read back as
// 0xRRGGBB, and a device of its own on a pop-up window of a given size.
// With KK_FRAME_DIR set, every frame read is also saved there as a PNG.
#pragma once
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "sys/d3d/d3d.h"
#include "sys/d3dx/d3dximage.h"
#include "sys/window/syswindow.h"

// Distinct colours (to 4 bits a channel) in a grid of samples of a frame: a frame of one colour
// or two shows nothing.
inline int GLFrameColours(const std::vector<uint32_t>& px, int w, int h)
{
    std::vector<uint32_t> seen;
    for (int y = 4; y < h; y += 24)
        for (int x = 4; x < w; x += 24)
        {
            uint32_t c = px[y * w + x] & 0xF0F0F0;
            bool known = false;
            for (uint32_t s : seen) known = known || s == c;
            if (!known) seen.push_back(c);
        }
    return (int)seen.size();
}

// Reads a device's back buffer of w x h pixels.
struct GLReadback
{
    D9Device* dev = nullptr;
    int w = 0, h = 0;
    D9Surface* shot = nullptr;

    GLReadback() = default;
    GLReadback(D9Device* device, int width, int height) { Attach(device, width, height); }
    ~GLReadback() { Detach(); }
    void Attach(D9Device* device, int width, int height)
    {
        Detach();
        dev = device;
        w = width;
        h = height;
        if (dev)
            dev->CreateOffscreenPlainSurface(w, h, D9FMT_A8R8G8B8, D9POOL_SCRATCH, &shot, nullptr);
    }
    void Detach()
    {
        if (shot) shot->Release();
        shot = nullptr;
    }

    // The back buffer (or the last presented frame) as 0xRRGGBB, row by row; saved as
    // name.png when KK_FRAME_DIR is set.
    std::vector<uint32_t> Read(const char* name, bool front = false)
    {
        std::vector<uint32_t> px(w * h, 0);
        if (!shot) return px;
        if (front)
            EXPECT_EQ(D9_OK, dev->GetFrontBufferData(0, shot));
        else
        {
            D9Surface* bb = nullptr;
            dev->GetRenderTarget(0, &bb);
            EXPECT_EQ(D9_OK, dev->GetRenderTargetData(bb, shot));
            bb->Release();
        }
        D9LockedRect lr;
        shot->LockRect(&lr, nullptr, D9LOCK_READONLY);
        for (int y = 0; y < h; y++) memcpy(&px[y * w], (uint8_t*)lr.pBits + y * lr.Pitch, w * 4);
        shot->UnlockRect();
        for (uint32_t& p : px) p &= 0xFFFFFF;
        if (const char* dir = getenv("KK_FRAME_DIR"))
        {
            D9XImage image;
            image.width = w;
            image.height = h;
            image.pixels.assign(px.begin(), px.end());
            D9XImageSaveFile((std::string(dir) + "/" + name + ".png").c_str(), image, D9XIFF_PNG);
        }
        return px;
    }
};
