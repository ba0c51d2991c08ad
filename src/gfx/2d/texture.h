// Textures and the flat-image primitives. Textures loaded from image files are
// shared through a cache keyed by path (without regard to case) with a
// reference count; textures the engine fills itself are made outside it.
// Blits draw through the shared sprite batch (between GFXBeginSprite and
// GFXEndSprite); billboards and ground quads through a small vertex shader.
#pragma once
#include <cstdint>
#include <string>

#include "sys/d3d/d3d.h"

class D9XSprite;

struct Texture
{
    int32_t user;           // stored, not interpreted
    std::string name;       // the path, or the name given to the custom creators
    D9Texture* texture;     // null between a device reset's release and rebuild
    uint32_t width, height; // of level 0
    int32_t extraRefs;      // 0: one owner
    bool fileBacked;        // in the cache, reloaded after a reset
    D9Color colorKey;
    bool useColorKey;
};

// Formats of TextureCreateCustom.
#define GFXFMT_A8R8G8B8 0
#define GFXFMT_R8G8B8 1
#define GFXFMT_R5G6B5 2
#define GFXFMT_A1R5G5B5 3
#define GFXFMT_X1R5G5B5 4
#define GFXFMT_P8 5

// Shared. A file refused for what it declares, or as no image, is logged ("TextureCreate"),
// once a file while a level's images load.
Texture* TextureCreate(int32_t user, const char* path, bool useColorKey, D9Color key);
// Whether the last TextureCreate of a file refused it for the pixels it declares (more than a
// level's image may have, or more than the file holds) rather than for its being no image.
bool TextureRefusedForSize(const char* path);
// Decodes the image files not yet in the cache on a few threads, for the TextureCreate calls
// that follow; the textures come out as they would without it.
void TexturePrefetch(const char* const* paths, int count);
void TexturePrefetchEnd(); // forgets the prefetched images no TextureCreate took
// The budgets image files are weighed by, from their headers before anything is decoded (one
// past it is refused as one that is no image, noted once): what a level names (its textures,
// sky, signs, scene pictures), opened by each level's load, and what a stage list names.
#define TEXTURE_BUDGET_NONE 0
#define TEXTURE_BUDGET_LEVEL 1
#define TEXTURE_BUDGET_STAGES 2
void TextureBudgetOpen(int budget); // the budget whole again
int TextureWeighBy(int budget);     // image files made from now on; the one weighed by before
// Empty managed texture, not cached; null for a format code outside 0-5 or on failure.
Texture* TextureCreateCustom(int32_t user, const char* name, int width, int height, int levels,
                             uint32_t usage, int format);
// A size x size disc of the colour, opaque to a tenth of its radius, clear at its edge.
Texture* TextureCreateRadial(const char* name, uint8_t red, uint8_t green, uint8_t blue,
                             uint32_t usage, int size);
void TextureRelease(Texture** texture); // the last reference frees it; pointer not cleared
Texture* TextureAddRef(Texture* texture);
void TextureSet(Texture* texture, uint32_t stage); // null: no texture on the stage
uint32_t TextureGetWidth(const Texture* texture);
uint32_t TextureGetHeight(const Texture* texture);
// 1 with pitch and bits, 0 when the lock fails
int TextureLock(Texture* texture, uint32_t level, const D9WinRect* rect, uint32_t flags, int* pitch,
                uint8_t** bits);
void TextureUnlock(Texture* texture, uint32_t level);
void TextureDestroyAll();    // graphics shutdown: every cached texture, whatever its count
void TextureInvalidateAll(); // before a reset: cached textures let go of their device texture
void TextureRestoreAll();    // after it: they are loaded again from their paths

// ---- Blits ----
// 2D, inside the sprite batch; src null: the whole texture; colour null: opaque white.
int TextureBlt(Texture* texture, float x, float y, const D9WinRect* src, const D9Color* color,
               float angle);
int TextureBltStretch(Texture* texture, float x, float y, float width, float height,
                      const D9WinRect* src, const D9Color* color, float angle);
void GFXFillRect(const D9WinRect* rect, D9Color color); // a solid rectangle in pixels, at once
// 3D, outside the sprite batch: a 4-vertex fan through the blit shader.
int TextureBlt3D(uint32_t stride, D9VertexBuffer* quad, Texture* texture, const D9Matrix* world,
                 const float color[4]);
void TextureUpdateBillboard(); // the billboard quad faces the current view
int TextureBltBillboard(Texture* texture, const D9Vector3* position, float size,
                        const float color[4]);
int TextureBltGround(Texture* texture, const D9Vector3* position, float size);
