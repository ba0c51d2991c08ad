// What the benchmarks that draw frames share: the frame last presented on the GL device saved as
// a picture (to see what a benchmark drew), the calling thread's processor time and the
// machine's load.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "gfx/core/gfx_device.h"
#include "sys/d3dx/d3dximage.h"

// With KK_FRAME_DIR set, the 640 x 480 frame last presented saved there as <name>.png.
inline void BenchSaveFrame(const std::string& name)
{
    const char* dir = getenv("KK_FRAME_DIR");
    D9Surface* shot = nullptr;
    if (!dir || GFXDevice()->CreateOffscreenPlainSurface(640, 480, D9FMT_A8R8G8B8, D9POOL_SCRATCH,
                                                         &shot, nullptr) != D9_OK)
        return;
    D9LockedRect lr;
    if (GFXDevice()->GetFrontBufferData(0, shot) == D9_OK &&
        shot->LockRect(&lr, nullptr, D9LOCK_READONLY) == D9_OK)
    {
        D9XImage image;
        image.width = 640;
        image.height = 480;
        image.pixels.resize(640 * 480);
        for (int y = 0; y < 480; y++)
            memcpy(&image.pixels[y * 640], (uint8_t*)lr.pBits + y * lr.Pitch, 640 * 4);
        for (uint32_t& p : image.pixels) p &= 0xFFFFFF;
        shot->UnlockRect();
        D9XImageSaveFile((std::string(dir) + "/" + name + ".png").c_str(), image, D9XIFF_PNG);
    }
    shot->Release();
}

// The calling thread's processor time in milliseconds.
inline double BenchThreadMs()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// The machine's load average over the last minute (-1 when unknown).
inline double BenchLoad1()
{
    double load = -1;
    if (FILE* f = fopen("/proc/loadavg", "r"))
    {
        if (fscanf(f, "%lf", &load) != 1) load = -1;
        fclose(f);
    }
    return load;
}
