// A recording graphics device for the model tests: meshes are built on it and
// everything drawn is recorded. Instances are drawn through the engine's matrix
// stack, which is made here as graphics start-up would.
#pragma once
#include "gfx/core/gfx_device.h"
#include "gfx/scene/mesh.h"
#include "sys/d3d/d3d.h"
#include "sys/d3dx/d3dx.h"

#include <gtest/gtest.h>

#include <cstring>

class SceneDevice
{
public:
    D9Direct3D* d3d = nullptr;
    D9Device* dev = nullptr;
    bool ownStack = false;

    SceneDevice()
    {
        D9SetBackend(D9BACKEND_RECORD);
        D9DisplayMode desk = {1024, 768, 60, D9FMT_X8R8G8B8};
        D9DebugSetDesktopMode(&desk);
        d3d = D9Create(D9_SDK_VERSION);
        D9PresentParams p;
        std::memset(&p, 0, sizeof p);
        p.BackBufferWidth = 640;
        p.BackBufferHeight = 480;
        p.BackBufferFormat = D9FMT_X8R8G8B8;
        p.BackBufferCount = 1;
        p.SwapEffect = D9SWAPEFFECT_COPY;
        p.Windowed = 1;
        p.EnableAutoDepthStencil = 1;
        p.AutoDepthStencilFormat = D9FMT_D24S8;
        EXPECT_EQ(d3d->CreateDevice(0, D9DEVTYPE_HAL, nullptr, D9CREATE_HARDWARE_VERTEXPROCESSING,
                                    &p, &dev),
                  D9_OK);
        MeshSetDevice(dev);
        if (!GFXMatrixStack && D9XCreateMatrixStack(0, &GFXMatrixStack) == D9_OK) ownStack = true;
    }
    ~SceneDevice()
    {
        MeshSetDevice(nullptr);
        if (ownStack)
        {
            GFXMatrixStack->Release();
            GFXMatrixStack = nullptr;
        }
        if (dev) dev->Release();
        if (d3d) d3d->Release();
    }
};
