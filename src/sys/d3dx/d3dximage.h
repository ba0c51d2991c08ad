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

#define D9XIMAGE_MAX_SIDE 16384

// File kinds that D9XImageSaveFile writes.
#define D9XIFF_BMP 0
#define D9XIFF_JPG 1
#define D9XIFF_TGA 2
#define D9XIFF_PNG 3

struct D9XImage
{
    int width = 0, height = 0;
    bool hasAlpha = false;        // the file carries alpha; otherwise every alpha is 255
    int fileFormat = -1;          // D9XIFF_* of the decoded file, -1 for another kind
    std::vector<uint32_t> pixels; // rows top-down, width x height
};

// 1 and the image, or 0 for data that is not a readable image (or larger than the limit).
// Decoding, resizing and chains touch no shared state: any thread may run them at once.
int D9XImageDecode(const void* data, size_t size, D9XImage* out);
// The same from a file, opened with the game's path rules.
int D9XImageLoadFile(const char* path, D9XImage* out);
// A whole image file's bytes (game path rules); 0 for a file that is missing, empty or too large.
int D9XImageReadFile(const char* path, std::vector<unsigned char>* bytes);
// Writes the image as a BMP, JPEG (quality 90), TGA or PNG file (a plain path); 1 on success.
int D9XImageSaveFile(const char* path, const D9XImage& image, int kind);
// The smallest power of two not below n (n below 1 gives 1).
int D9XImageNextPow2(int n);
// The length of a full chain from width x height down to 1 x 1.
int D9XImageMipCount(int width, int height);
// Rescales with a triangle filter and clamped edges; channels are filtered independently.
int D9XImageResize(const D9XImage& src, int width, int height, D9XImage* out);
// The next mip level: each side halved (not below 1), 2 x 2 texels averaged.
void D9XImageHalve(const D9XImage& src, D9XImage* out);
// The levels of a texture made from an image: the image rescaled to width x height when it
// differs, then each level half the one before, levels levels (0: the full chain).
// 0 when the image cannot be rescaled.
int D9XImageBuildChain(const D9XImage& src, int width, int height, int levels,
                       std::vector<D9XImage>* chain);
