// The pixel half of texture loading, free of any device: image files decoded
// into 32-bit pixels, sized to powers of two and cut into a mip chain.
// Pixels are 0xAARRGGBB words (B, G, R, A bytes in memory, as A8R8G8B8).
// JPEG goes through TurboJPEG; TGA, PNG and BMP (and the other types stb_image
// reads) through stb_image. The type is told by the file's content, not its name.
// Left out: DDS, HDR and PFM files, palettes (they come out as 32-bit pixels), dithering.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#define D3DXIMAGE_MAX_SIDE 16384

// File kinds that D3DXImageSaveFile writes.
#define D3DXIFF_BMP 0
#define D3DXIFF_JPG 1
#define D3DXIFF_TGA 2
#define D3DXIFF_PNG 3

struct D3DXImage
{
    int width = 0, height = 0;
    bool hasAlpha = false;        // the file carries alpha; otherwise every alpha is 255
    std::vector<uint32_t> pixels; // rows top-down, width x height
};

// 1 and the image, or 0 for data that is not a readable image (or larger than the limit).
int D3DXImageDecode(const void* data, size_t size, D3DXImage* out);
// The same from a file, opened with the game's path rules.
int D3DXImageLoadFile(const char* path, D3DXImage* out);
// Writes the image as a BMP, JPEG (quality 90), TGA or PNG file (a plain path); 1 on success.
int D3DXImageSaveFile(const char* path, const D3DXImage& image, int kind);
// The smallest power of two not below n (n below 1 gives 1).
int D3DXImageNextPow2(int n);
// The length of a full chain from width x height down to 1 x 1.
int D3DXImageMipCount(int width, int height);
// Rescales with a triangle filter and clamped edges; channels are filtered independently.
int D3DXImageResize(const D3DXImage& src, int width, int height, D3DXImage* out);
// The next mip level: each side halved (not below 1), 2 x 2 texels averaged.
void D3DXImageHalve(const D3DXImage& src, D3DXImage* out);
// What loading a texture file makes of an image: each side rounded up to a power of two
// and limited to maxSide, the image rescaled to that size when it differs, then
// levels levels (0: the full chain). 0 when the image cannot be rescaled.
int D3DXImageBuildChain(const D3DXImage& src, int maxSide, int levels,
                        std::vector<D3DXImage>* chain);
