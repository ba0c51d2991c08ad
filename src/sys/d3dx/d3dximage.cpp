// Image files to pixels: decoding, power-of-two sizing and mip chains.
#include "sys/d3dx/d3dximage.h"

#include "sys/files/files.h"

#include <cstdio>
#include <cstring>
#include <stb_image.h>
#include <stb_image_resize.h>
#include <stb_image_write.h>
#include <turbojpeg.h>

#define _D9XIMAGE_MAX_PIXELS (64ll << 20)
#define _D9XIMAGE_MAX_FILE (256l << 20)

static bool _D9XImageSizeOk(int w, int h)
{
    return w > 0 && h > 0 && w <= D9XIMAGE_MAX_SIDE && h <= D9XIMAGE_MAX_SIDE &&
           (long long)w * h <= _D9XIMAGE_MAX_PIXELS;
}

static int _D9XImageDecodeJpeg(const unsigned char* data, size_t size, D9XImage* out)
{
    // Level textures are mostly JPEG, so a level's load time is spent here. Images
    // are decoded on several threads at once, so each has its own decoder.
    struct Decoder
    {
        tjhandle handle = tjInitDecompress();
        ~Decoder()
        {
            if (handle) tjDestroy(handle);
        }
    };
    thread_local Decoder s_decoder;
    tjhandle s_tj = s_decoder.handle;
    if (!s_tj) return 0;
    int w, h, subsamp, colorspace;
    if (tjDecompressHeader3(s_tj, data, (unsigned long)size, &w, &h, &subsamp, &colorspace) != 0)
        return 0;
    if (!_D9XImageSizeOk(w, h)) return 0;
    std::vector<uint32_t> pixels((size_t)w * h);
    // TJPF_BGRA writes B, G, R, A bytes with alpha 255: exactly A8R8G8B8.
    if (tjDecompress2(s_tj, data, (unsigned long)size, (unsigned char*)pixels.data(), w, w * 4, h,
                      TJPF_BGRA, 0) != 0 &&
        tjGetErrorCode(s_tj) == TJERR_FATAL)
        return 0;
    out->width = w;
    out->height = h;
    out->hasAlpha = false;
    out->fileFormat = D9XIFF_JPG;
    out->pixels.swap(pixels);
    return 1;
}

// The kind of a file stb_image read; TGA has no signature, so it is what is left.
static int _D9XImageKind(const unsigned char* d, size_t size)
{
    if (size >= 4 && d[0] == 0x89 && d[1] == 'P' && d[2] == 'N' && d[3] == 'G') return D9XIFF_PNG;
    if (d[0] == 'B' && d[1] == 'M') return D9XIFF_BMP;
    if (size >= 4 && (memcmp(d, "GIF8", 4) == 0 || memcmp(d, "8BPS", 4) == 0)) return -1;
    if (d[0] == 'P' && (d[1] == '5' || d[1] == '6')) return -1;
    if (d[0] == '#' && d[1] == '?') return -1;
    return D9XIFF_TGA;
}

static int _D9XImageDecodeStb(const unsigned char* data, size_t size, D9XImage* out)
{
    if (size > 0x7FFFFFFF) return 0;
    int w, h, comp;
    if (!stbi_info_from_memory(data, (int)size, &w, &h, &comp) || !_D9XImageSizeOk(w, h)) return 0;
    unsigned char* rgba = stbi_load_from_memory(data, (int)size, &w, &h, &comp, 4);
    if (!rgba) return 0;
    if (!_D9XImageSizeOk(w, h))
    {
        stbi_image_free(rgba);
        return 0;
    }
    out->width = w;
    out->height = h;
    out->hasAlpha = comp == 2 || comp == 4;
    out->fileFormat = _D9XImageKind(data, size);
    out->pixels.resize((size_t)w * h);
    const unsigned char* p = rgba;
    for (uint32_t& px : out->pixels)
    {
        px = (uint32_t)p[3] << 24 | (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
        p += 4;
    }
    stbi_image_free(rgba);
    return 1;
}

int D9XImageDecode(const void* data, size_t size, D9XImage* out)
{
    const unsigned char* d = (const unsigned char*)data;
    if (!d || !out || size < 4) return 0;
    if (d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return _D9XImageDecodeJpeg(d, size, out);
    return _D9XImageDecodeStb(d, size, out);
}

int D9XImageReadFile(const char* path, std::vector<unsigned char>* bytes)
{
    bytes->clear();
    FILE* f = SysFileOpen(path, "rb");
    if (!f) return 0;
    long size = -1;
    if (fseek(f, 0, SEEK_END) == 0) size = ftell(f);
    if (size > 0 && size <= _D9XIMAGE_MAX_FILE && fseek(f, 0, SEEK_SET) == 0)
    {
        bytes->resize((size_t)size);
        if (fread(bytes->data(), 1, bytes->size(), f) != bytes->size()) bytes->clear();
    }
    fclose(f);
    return !bytes->empty();
}

int D9XImageLoadFile(const char* path, D9XImage* out)
{
    std::vector<unsigned char> bytes;
    return D9XImageReadFile(path, &bytes) && D9XImageDecode(bytes.data(), bytes.size(), out);
}

int D9XImageSaveFile(const char* path, const D9XImage& image, int kind)
{
    if (!path || image.pixels.size() != (size_t)image.width * image.height || image.pixels.empty())
        return 0;
    // Opaque images are written without an alpha channel.
    int comp = image.hasAlpha ? 4 : 3;
    std::vector<unsigned char> bytes(image.pixels.size() * comp);
    unsigned char* p = bytes.data();
    for (uint32_t px : image.pixels)
    {
        *p++ = (px >> 16) & 0xFF;
        *p++ = (px >> 8) & 0xFF;
        *p++ = px & 0xFF;
        if (comp == 4) *p++ = px >> 24;
    }
    int w = image.width, h = image.height;
    const unsigned char* d = bytes.data();
    switch (kind)
    {
        case D9XIFF_BMP: return stbi_write_bmp(path, w, h, comp, d) != 0;
        case D9XIFF_JPG: return stbi_write_jpg(path, w, h, comp, d, 90) != 0;
        case D9XIFF_TGA: return stbi_write_tga(path, w, h, comp, d) != 0;
        case D9XIFF_PNG: return stbi_write_png(path, w, h, comp, d, w * comp) != 0;
    }
    return 0;
}

int D9XImageNextPow2(int n)
{
    int p = 1;
    while (p < n && p < (1 << 30)) p <<= 1;
    return p;
}

int D9XImageMipCount(int width, int height)
{
    int n = 1;
    while (width > 1 || height > 1)
    {
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
        n++;
    }
    return n;
}

int D9XImageResize(const D9XImage& src, int width, int height, D9XImage* out)
{
    if (!_D9XImageSizeOk(width, height) || src.pixels.size() != (size_t)src.width * src.height ||
        src.pixels.empty())
        return 0;
    std::vector<uint32_t> pixels((size_t)width * height);
    if (!stbir_resize_uint8_generic((const unsigned char*)src.pixels.data(), src.width, src.height,
                                    src.width * 4, (unsigned char*)pixels.data(), width, height,
                                    width * 4, 4, STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP,
                                    STBIR_FILTER_TRIANGLE, STBIR_COLORSPACE_LINEAR, nullptr))
        return 0;
    out->width = width;
    out->height = height;
    out->hasAlpha = src.hasAlpha;
    out->pixels.swap(pixels);
    return 1;
}

void D9XImageHalve(const D9XImage& src, D9XImage* out)
{
    int w = src.width > 1 ? src.width / 2 : 1, h = src.height > 1 ? src.height / 2 : 1;
    // A side of 1 averages the two texels along the other side only.
    int dx = src.width > 1 ? 1 : 0, dy = src.height > 1 ? src.width : 0;
    std::vector<uint32_t> pixels((size_t)w * h);
    for (int y = 0; y < h; y++)
    {
        const uint32_t* row = src.pixels.data() + (size_t)(src.height > 1 ? 2 * y : y) * src.width;
        uint32_t* o = pixels.data() + (size_t)y * w;
        for (int x = 0; x < w; x++)
        {
            const uint32_t* p = row + (src.width > 1 ? 2 * x : x);
            uint32_t a = p[0], b = p[dx], c = p[dy], d = p[dx + dy];
            // Two channels at a time in 16-bit lanes: each sum of four bytes fits.
            uint64_t lo = (a & 0x00FF00FFu) + (uint64_t)(b & 0x00FF00FFu) + (c & 0x00FF00FFu) +
                          (d & 0x00FF00FFu) + 0x00020002u;
            uint64_t hi = ((a >> 8) & 0x00FF00FFu) + (uint64_t)((b >> 8) & 0x00FF00FFu) +
                          ((c >> 8) & 0x00FF00FFu) + ((d >> 8) & 0x00FF00FFu) + 0x00020002u;
            o[x] = (uint32_t)(((lo >> 2) & 0x00FF00FFu) | (((hi >> 2) & 0x00FF00FFu) << 8));
        }
    }
    out->width = w;
    out->height = h;
    out->hasAlpha = src.hasAlpha;
    out->pixels.swap(pixels);
}

int D9XImageBuildChain(const D9XImage& src, int width, int height, int levels,
                       std::vector<D9XImage>* chain)
{
    chain->clear();
    if (src.pixels.empty() || src.pixels.size() != (size_t)src.width * src.height ||
        !_D9XImageSizeOk(width, height))
        return 0;
    int full = D9XImageMipCount(width, height);
    int n = levels <= 0 || levels > full ? full : levels;
    chain->resize(n);
    if (width == src.width && height == src.height)
        (*chain)[0] = src;
    else if (!D9XImageResize(src, width, height, &(*chain)[0]))
    {
        chain->clear();
        return 0;
    }
    for (int i = 1; i < n; i++) D9XImageHalve((*chain)[i - 1], &(*chain)[i]);
    return 1;
}
