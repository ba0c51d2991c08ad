// A graphics device on GL for pixel tests (run under Xvfb): a pop-up window of
// the given size, the device on it, and the back buffer read back as 0xRRGGBB.
// With KK_FRAME_DIR set, every frame read is also saved there as a PNG.
#pragma once
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "sys/d3d/d3d.h"
#include "sys/d3dx/d3dximage.h"
#include "sys/window/window.h"

struct GLDevice
{
    int w, h;
    SysWindow* win = nullptr;
    D9Direct3D* d3d = nullptr;
    D9Device* dev = nullptr;
    D9Surface* shot = nullptr;

    GLDevice(int width, int height) : w(width), h(height)
    {
        D9SetBackend(D9BACKEND_GL);
        D9SetPresentPacing(0);
        win = SysWindowCreate("gl test", SYSWS_POPUP, 0, 0, w, h, nullptr);
        if (!win) return;
        d3d = D9Create(D9_SDK_VERSION);
        D9PresentParams p;
        memset(&p, 0, sizeof p);
        p.BackBufferCount = 1;
        p.SwapEffect = D9SWAPEFFECT_COPY;
        p.hDeviceWindow = win;
        p.Windowed = 1;
        p.EnableAutoDepthStencil = 1;
        p.AutoDepthStencilFormat = D9FMT_D24S8;
        if (d3d->CreateDevice(0, D9DEVTYPE_HAL, win, D9CREATE_HARDWARE_VERTEXPROCESSING, &p,
                              &dev) != D9_OK)
            dev = nullptr;
        if (dev)
            dev->CreateOffscreenPlainSurface(w, h, D9FMT_A8R8G8B8, D9POOL_SCRATCH, &shot, nullptr);
    }
    ~GLDevice()
    {
        if (shot) shot->Release();
        if (dev) dev->Release();
        if (d3d) d3d->Release();
        if (win) SysWindowDestroy(win);
    }
    bool Ok() const { return dev && shot; }

    // The back buffer as 0xRRGGBB, row by row; saved as name.png when KK_FRAME_DIR is set.
    std::vector<uint32_t> Read(const char* name)
    {
        std::vector<uint32_t> px(w * h, 0);
        D9Surface* bb = nullptr;
        dev->GetRenderTarget(0, &bb);
        EXPECT_EQ(D9_OK, dev->GetRenderTargetData(bb, shot));
        bb->Release();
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
            image.pixels = px;
            D9XImageSaveFile((std::string(dir) + "/" + name + ".png").c_str(), image, D9XIFF_PNG);
        }
        return px;
    }
};
