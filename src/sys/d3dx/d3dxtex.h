// D3DX texture stand-in: textures made empty or loaded from image files (the
// pixel work is d3dximage.h). By default a file's sides are rounded up to
// powers of two and the image rescaled, with a full mip chain, as D3DX does;
// no side exceeds the device's largest texture, and a larger image is fitted
// to it as it is decoded.
// Left out: formats other than A8R8G8B8 and X8R8G8B8 for file textures.
// Left out: the filter arguments (images are always triangle-filtered, mips box-filtered).
// Left out: palettes (the palette argument must be null), cube and volume textures.
#pragma once
#include "sys/d3d/d3d.h"
#include "sys/d3dx/d3dximage.h"

#include <string>
#include <utility>
#include <vector>

#define D9X_DEFAULT 0xFFFFFFFFu         // width, height, levels: from the file, rounded
#define D9X_DEFAULT_NONPOW2 0xFFFFFFFEu // width, height: the file's own size
#define D9X_FROM_FILE 0xFFFFFFFDu       // width, height: the file's; levels: 1; format: the file's

inline constexpr D9Result D9XERR_INVALIDDATA = (D9Result)0x88760B59u;

struct D9XImageInfo
{
    uint32_t Width, Height, Depth, MipLevels, Format, ResourceType, ImageFileFormat;
};

// An empty texture; D9X_DEFAULT sides are 256, sides are limited to the device's largest.
D9Result D9XCreateTexture(D9Device* device, uint32_t width, uint32_t height, uint32_t levels,
                          uint32_t usage, uint32_t format, uint32_t pool, D9Texture** out);
// A managed texture of the file's format with a full chain, sides rounded to powers of two.
D9Result D9XCreateTextureFromFileA(D9Device* device, const char* path, D9Texture** out);
// colorKey (0: none) is an opaque ARGB value whose texels become transparent black.
// D9ERR_NOTFOUND for a file that cannot be opened, D9XERR_INVALIDDATA for one that is no image
// or holds fewer pixels than it declares (with a note on the device's log, D9SetLogHook).
D9Result D9XCreateTextureFromFileExA(D9Device* device, const char* path, uint32_t width,
                                     uint32_t height, uint32_t levels, uint32_t usage,
                                     uint32_t format, uint32_t pool, uint32_t filter,
                                     uint32_t mipFilter, D9Color colorKey, D9XImageInfo* info,
                                     void* palette, D9Texture** out);
// 1 when the last D9XCreateTextureFromFile(Ex)A call refused its file for the pixels it
// declares (a level's limits below, more than the game takes, more than the file holds) rather
// than for its not being an image; note: the note that call left, or null when it left none
// (a file of the level's already told).
int D9XTextureRefusal(const char** note);
// A set of images that share a budget: those a level names (its textures, sky, signs, scene
// pictures) or a list of stages' pictures. While a set is weighed by, each image file made is
// weighed from its header before anything is decoded, and refused (as data that is no image,
// with a note once per file) when a side is above the device's largest texture (taken as at
// least 2048 and at most 4096) or its pixels no longer fit in what the set's images may take in
// all (as many as one image of 4096 x 4096); a file the set took already costs nothing again.
struct D9XImageSet
{
    bool open = false;
    uint32_t maxSide = 0; // no image side above it
    uint64_t left = 0;    // decoded pixels the set's images may still take
    std::vector<std::pair<std::string, uint64_t>> taken; // each file it took and its pixels
};
void D9XImageSetOpen(D9Device* device, D9XImageSet* set); // the whole budget again
D9XImageSet* D9XTextureLevelSet();                        // the level's, opened by its prefetch
void D9XTextureWeighBy(D9XImageSet* set); // file textures made from now on; null: none
// A level's images, weighed by the level's set (opened anew here) until
// D9XTexturePrefetchClear.
// Reads the files (on the calling thread), then decodes them and builds their default chains
// on a few worker threads; the next D9XCreateTextureFromFileA (or Ex with default sides and
// levels and no colour key) of each exact path takes the result instead of decoding again.
// What it holds at once stays within a budget: files beyond it are decoded when made.
void D9XTexturePrefetch(D9Device* device, const char* const* paths, int count);
void D9XTexturePrefetchClear(); // forgets what was prefetched, and weighs by the level no more
void D9XTexturePrefetchBudget(size_t bytes); // test seam: the budget in bytes (0: the default)
void D9XTextureLevelBudget(uint64_t pixels); // test seam: a level's pixels (0: the default)
