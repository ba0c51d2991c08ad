// A graphics device on the recording backend: no window, no GL, every draw kept.
#pragma once
#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "sys/d3d/d3d.h"

struct RecordDevice
{
    D9Direct3D* d3d = nullptr;
    D9Device* dev = nullptr;
    D9PresentParams params; // as the device was created

    explicit RecordDevice(uint32_t w = 640, uint32_t h = 480)
    {
        D9SetBackend(D9BACKEND_RECORD);
        d3d = D9Create(D9_SDK_VERSION);
        D9PresentParams& p = params;
        memset(&p, 0, sizeof p);
        p.BackBufferWidth = w;
        p.BackBufferHeight = h;
        p.BackBufferFormat = D9FMT_X8R8G8B8;
        p.BackBufferCount = 1;
        p.SwapEffect = D9SWAPEFFECT_COPY;
        p.Windowed = 1;
        p.EnableAutoDepthStencil = 1;
        p.AutoDepthStencilFormat = D9FMT_D16;
        D9PresentParams asked = p;
        EXPECT_EQ(d3d->CreateDevice(0, D9DEVTYPE_HAL, nullptr, D9CREATE_HARDWARE_VERTEXPROCESSING,
                                    &asked, &dev),
                  D9_OK);
    }
    ~RecordDevice()
    {
        if (dev) dev->Release();
        if (d3d) d3d->Release();
        D9DebugSetMaxTextureSize(0);
    }
    uint32_t RS(uint32_t code)
    {
        uint32_t v = 0xDEADBEEF;
        dev->GetRenderState(code, &v);
        return v;
    }
};

// What a recording device saw, one word per event: "clear begin draw end present".
inline std::string RecordedEvents(D9Device* device)
{
    static const char* kNames[] = {"?", "clear", "begin", "end", "draw", "present", "reset"};
    std::string out;
    for (const D9RecordEvent& e : D9RecordEvents(device))
    {
        if (!out.empty()) out += ' ';
        out += kNames[e.kind <= D9REC_RESET ? e.kind : 0];
    }
    return out;
}
