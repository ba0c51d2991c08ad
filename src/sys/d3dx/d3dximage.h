// The pixel half of texture loading, free of any device: image files decoded
// into 32-bit pixels, sized to powers of two and cut into a mip chain.
// Pixels are 0xAARRGGBB words (B, G, R, A bytes in memory, as A8R8G8B8).
// JPEG goes through TurboJPEG; TGA, PNG and BMP (and the other types stb_image
// reads) through stb_image. The type is told by the file's content, not its name.
// A file is believed only as far as it holds its pixels: an uncompressed TGA or BMP
// must hold every row it declares, a JPEG must decode without a warning (its scan cut
// short or damaged), and no file may declare more than D9XIMAGE_MAX_PIXELS_PER_BYTE
// pixels for each of its bytes (beyond a small image that any file may be).
// Left out: DDS, HDR and PFM files, palettes (they come out as 32-bit pixels), dithering.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sys/d3d/d3d.h"

#define D9XIMAGE_MAX_SIDE 16384
#define D9XIMAGE_MAX_PIXELS_PER_BYTE 1024
#define D9XIMAGE_SMALL_PIXELS (256 * 256)

// File kinds that D9XImageSaveFile writes.
#define D9XIFF_BMP 0
#define D9XIFF_JPG 1
#define D9XIFF_TGA 2
#define D9XIFF_PNG 3

struct D9XImage
{
    int width = 0, height = 0;
    int fileWidth = 0, fileHeight = 0; // the sides the file declares (decoding may fit them)
    bool hasAlpha = false;             // the file carries alpha; otherwise every alpha is 255
    int fileFormat = -1;               // D9XIFF_* of the decoded file, -1 for another kind
    D9Texels pixels;                   // rows top-down, width x height
};

// 1 and the image, or 0 for data that is not a readable image (or larger than the limit);
// why, when given, then says what was wrong in a few words. With fit above 0 no side of the
// image comes out above fit (each such side scaled down to it), as a device whose largest
// texture is fit x fit takes it: a JPEG of more pixels than such a texture is decoded at the
// largest of its scales that has no more, other files are decoded whole first.
// Decoding, resizing and chains touch no shared state: any thread may run them at once.
int D9XImageDecode(const void* data, size_t size, D9XImage* out, const char** why = nullptr,
                   int fit = 0);
// What the decoder would try from the header alone: 1 and the declared sides, or 0 (and why)
// for data it refuses before decoding.
int D9XImageMeasure(const void* data, size_t size, int* width, int* height,
                    const char** why = nullptr);
// 1 when a refusal's why is about the pixels the file declares (more sides or pixels than the
// game takes, or more than the file holds) rather than its not being an image.
int D9XImageRefusedForSize(const char* why);
// The same from a file, opened with the game's path rules.
int D9XImageLoadFile(const char* path, D9XImage* out, const char** why = nullptr, int fit = 0);
// A file's bytes, read straight into memory that is not cleared first.
typedef std::vector<unsigned char, D9NoClearAllocator<unsigned char>> D9XFileBytes;
// A whole image file's bytes (game path rules); 0 for a file that is missing, empty or too large.
int D9XImageReadFile(const char* path, D9XFileBytes* bytes);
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
// The same, using up the image: it becomes level 0 when it has the size, and is freed either way.
int D9XImageBuildChain(D9XImage&& src, int width, int height, int levels,
                       std::vector<D9XImage>* chain);
// The bytes of the chain D9XImageBuildChain makes at width x height (levels 0: full).
size_t D9XImageChainBytes(int width, int height, int levels);
