// The screen capture: the last presented frame copied into 256 x 256 tiles.
#include "gfx/2d/capture.h"
#include "gfx/2d/2d_local.h"
#include "gfx/2d/texture.h"
#include "gfx/2d/transition.h"
#include "gfx/core/gfx_device.h"
#include "gfx/core/gfx_handle.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#define _CAPTURE_TILE 256

static int s_width, s_height; // of the scratch surface
static D9Surface* s_scratch;
static std::vector<std::vector<Texture*>> s_tiles; // rows of columns

void GFX_ScreenCaptureFree()
{
    if (s_scratch) s_scratch->Release();
    s_scratch = nullptr;
    for (auto& row : s_tiles)
        for (Texture*& tile : row)
        {
            TextureRelease(&tile);
            tile = nullptr;
        }
}

void GFX_ScreenCaptureInit(int width, int height)
{
    GFX_ScreenCaptureFree();
    s_tiles.clear();
    s_width = width;
    s_height = height;
    D9Device* dev = GFXDevice();
    if (!dev || width < 1 || height < 1) return;
    if (GFXCheckError(dev->CreateOffscreenPlainSurface((uint32_t)width, (uint32_t)height,
                                                       D9FMT_A8R8G8B8, D9POOL_SCRATCH, &s_scratch,
                                                       nullptr),
                      1, "GFX_ScreenCaptureInit") ||
        !s_scratch)
    {
        s_scratch = nullptr;
        return;
    }
    GFXSize screen = GFXGetScreenSize();
    int sw = screen.width, sh = screen.height;
    s_tiles.assign(sh / _CAPTURE_TILE + 1, std::vector<Texture*>(sw / _CAPTURE_TILE + 1, nullptr));
    for (size_t r = 0; r < s_tiles.size(); r++)
        for (size_t c = 0; c < s_tiles[r].size(); c++)
        {
            char name[32];
            snprintf(name, sizeof name, "scrnTXT_%d_%d", (int)r, (int)c);
            s_tiles[r][c] =
                TextureCreateCustom(0, name, _CAPTURE_TILE, _CAPTURE_TILE, 3, 0, GFXFMT_A8R8G8B8);
            if (!s_tiles[r][c])
            {
                GFX_ScreenCaptureFree();
                return;
            }
        }
}

void GFX_ScreenCapture()
{
    D9Device* dev = GFXDevice();
    if (!dev || !s_scratch) return;
    if (GFXCheckError(dev->GetFrontBufferData(0, s_scratch), 1, "GFX_ScreenCapture")) return;
    D9LockedRect src;
    if (s_scratch->LockRect(&src, nullptr, D9LOCK_READONLY) != D9_OK) return;
    // The front buffer here is the game's own last frame, not the desktop: the tiles start at
    // its corner rather than at the window's place, and nothing beyond the frame is copied.
    GFXSize screen = GFXGetScreenSize();
    int width = std::min(s_width, (int)screen.width),
        height = std::min(s_height, (int)screen.height);
    bool ok = true;
    for (size_t r = 0; ok && r < s_tiles.size(); r++)
        for (size_t c = 0; ok && c < s_tiles[r].size(); c++)
        {
            int x0 = (int)c * _CAPTURE_TILE, y0 = (int)r * _CAPTURE_TILE;
            int w = std::min(_CAPTURE_TILE, width - x0), h = std::min(_CAPTURE_TILE, height - y0);
            if (w <= 0 || h <= 0) continue;
            int pitch = 0;
            uint8_t* bits = nullptr;
            // A tile that cannot be locked ends the capture; the surface is unlocked all the same.
            if (!TextureLock(s_tiles[r][c], 0, nullptr, 0, &pitch, &bits))
            {
                ok = false;
                break;
            }
            for (int y = 0; y < h; y++)
            {
                const uint32_t* from =
                    (const uint32_t*)((const uint8_t*)src.pBits + (size_t)(y0 + y) * src.Pitch) +
                    x0;
                uint32_t* to = (uint32_t*)(bits + (size_t)y * pitch);
                for (int x = 0; x < w; x++) to[x] = from[x] | 0xFF000000u;
                // The filter reaches one texel past the frame's edge: that texel repeats the edge.
                if (w < _CAPTURE_TILE) to[w] = to[w - 1];
            }
            if (h < _CAPTURE_TILE)
                memcpy(bits + (size_t)h * pitch, bits + (size_t)(h - 1) * pitch,
                       (size_t)std::min(w + 1, _CAPTURE_TILE) * 4);
            TextureUnlock(s_tiles[r][c], 0);
        }
    s_scratch->UnlockRect();
}

int GFX_ScreenCaptureDraw(const D9Color* color, float angle)
{
    for (size_t r = 0; r < s_tiles.size(); r++)
        for (size_t c = 0; c < s_tiles[r].size(); c++)
            if (s_tiles[r][c])
                TextureBlt(s_tiles[r][c], (float)(_CAPTURE_TILE * c), (float)(_CAPTURE_TILE * r),
                           nullptr, color, angle);
    return 1;
}

Texture* _GFXScreenCaptureTile(int row, int column)
{
    if (row < 0 || column < 0 || row >= (int)s_tiles.size() || column >= (int)s_tiles[row].size())
        return nullptr;
    return s_tiles[row][column];
}

// The capture's surfaces are default-pool resources: freed before a reset, built again with the
// projection after it.
static const GFXResourceHooks s_captureHooks = {GFX_ScreenCaptureFree, GFX_ScreenCaptureInit,
                                                nullptr};
static const bool s_captureHooksJoined = GFXRegisterResourceHooks(GFX_RES_CAPTURE, &s_captureHooks);
