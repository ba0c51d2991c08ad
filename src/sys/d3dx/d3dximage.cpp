// Image files to pixels: decoding, power-of-two sizing and mip chains.
#include "sys/d3dx/d3dximage.h"

#include "sys/files/files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stb_image.h>
#include <stb_image_resize.h>
#include <stb_image_write.h>
#include <turbojpeg.h>
#include <utility>

#define _D9XIMAGE_MAX_PIXELS (64ll << 20)
#define _D9XIMAGE_MAX_FILE (256l << 20)

// Level textures are mostly JPEG, so a level's load time is spent in this decoder. Images
// are decoded on several threads at once, so each thread has its own. A header it could not
// read leaves it unable to read the next one, so after a failure it is made afresh.
struct _D9XJpegThread
{
    tjhandle handle = nullptr;
    ~_D9XJpegThread() { Reset(); }
    void Reset()
    {
        if (handle) tjDestroy(handle);
        handle = nullptr;
    }
};

static _D9XJpegThread& _D9XJpegState()
{
    thread_local _D9XJpegThread s_decoder;
    return s_decoder;
}

static tjhandle _D9XJpegDecoder()
{
    _D9XJpegThread& t = _D9XJpegState();
    if (!t.handle) t.handle = tjInitDecompress();
    return t.handle;
}

static bool _D9XImageSizeOk(int w, int h)
{
    return w > 0 && h > 0 && w <= D9XIMAGE_MAX_SIDE && h <= D9XIMAGE_MAX_SIDE &&
           (long long)w * h <= _D9XIMAGE_MAX_PIXELS;
}

static const char* const _D9X_NOT_IMAGE = "not an image the game reads";
static const char* const _D9X_TOO_LARGE = "larger than the game takes";
static const char* const _D9X_SHORT = "declares more pixels than the file holds";
static const char* const _D9X_DAMAGED = "its compressed pixels are cut short or damaged";

static int _D9XImageRefuse(const char** why, const char* reason)
{
    if (why) *why = reason;
    return 0;
}

static unsigned _D9XLe16(const unsigned char* p)
{
    return p[0] | (unsigned)p[1] << 8;
}

static uint32_t _D9XLe32(const unsigned char* p)
{
    return p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

static uint32_t _D9XBe32(const unsigned char* p)
{
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

// The sides a JPEG's frame header declares, found by walking its markers; 0 when it has none.
static int _D9XJpegFrameSides(const unsigned char* d, size_t size, uint32_t* w, uint32_t* h)
{
    for (size_t at = 2; at + 9 <= size && d[at] == 0xFF;)
    {
        unsigned m = d[at + 1];
        bool frame = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
        if (frame)
        {
            *h = (uint32_t)d[at + 5] << 8 | d[at + 6];
            *w = (uint32_t)d[at + 7] << 8 | d[at + 8];
            return 1;
        }
        at += 2 + ((size_t)d[at + 2] << 8 | d[at + 3]);
    }
    return 0;
}

// The kind of a file stb_image reads; TGA has no signature, so it is what is left.
static int _D9XImageKind(const unsigned char* d, size_t size)
{
    if (size >= 4 && d[0] == 0x89 && d[1] == 'P' && d[2] == 'N' && d[3] == 'G') return D9XIFF_PNG;
    if (d[0] == 'B' && d[1] == 'M') return D9XIFF_BMP;
    if (size >= 4 && (memcmp(d, "GIF8", 4) == 0 || memcmp(d, "8BPS", 4) == 0 ||
                      memcmp(d, "S\x80\xF6\x34", 4) == 0))
        return -1;
    if (d[0] == 'P' && (d[1] == '5' || d[1] == '6')) return -1;
    if (d[0] == '#' && d[1] == '?') return -1;
    return D9XIFF_TGA;
}

// Whether a TGA file holds the w x h pixels its header declares: every row of an uncompressed
// one, every run and literal packet of a run-length one. The pixels start where the decoder
// looks for them: after the identification field, and for a colour-mapped image after the map.
static bool _D9XTgaHolds(const unsigned char* d, size_t size, int w, int h)
{
    if (size < 18) return false;
    unsigned type = d[2], bpp = d[16];
    bool mapped = type == 1 || type == 9, rle = type >= 9;
    size_t at = 18 + (size_t)d[0];
    if (mapped) at += _D9XLe16(d + 3) + (size_t)_D9XLe16(d + 5) * ((d[7] + 7u) / 8);
    size_t texel = (bpp + 7) / 8;
    if (texel == 0 || at > size) return false;
    uint64_t pixels = (uint64_t)w * (uint64_t)h;
    if (!rle) return (uint64_t)(size - at) / texel >= pixels;
    for (uint64_t got = 0; got < pixels;)
    {
        if (at >= size) return false;
        unsigned packet = d[at++];
        uint64_t count = (packet & 0x7F) + 1u;
        size_t bytes = packet & 0x80 ? texel : (size_t)count * texel;
        if (size - at < bytes) return false;
        at += bytes;
        got += count;
    }
    return true;
}

// Whether a BMP file holds every row its header declares, from where its pixels start; the
// last row may lack the padding to four bytes. Compressed BMPs are refused by the decoder.
static bool _D9XBmpHolds(const unsigned char* d, size_t size)
{
    if (size < 26) return false;
    uint32_t offset = _D9XLe32(d + 10), header = _D9XLe32(d + 14);
    int64_t w, h;
    unsigned bpp;
    if (header == 12)
    {
        w = _D9XLe16(d + 18), h = _D9XLe16(d + 20), bpp = _D9XLe16(d + 24);
    }
    else
    {
        if (size < 30) return false;
        w = (int32_t)_D9XLe32(d + 18), h = (int32_t)_D9XLe32(d + 22), bpp = _D9XLe16(d + 28);
    }
    if (h < 0) h = -h; // rows stored top-down
    uint64_t start = offset > 14ull + header ? offset : 14ull + header;
    if (w <= 0 || h <= 0 || bpp == 0 || bpp > 32 || start > size) return false;
    uint64_t row = ((uint64_t)w * bpp + 31) / 32 * 4, last = ((uint64_t)w * bpp + 7) / 8;
    return (size - start) >= row * (uint64_t)(h - 1) + last;
}

// The header's sides of data the decoders may try, refusing what cannot be whole.
static int _D9XImageMeasure(const unsigned char* d, size_t size, int* w, int* h, bool* jpeg,
                            const char** why)
{
    if (!d || size < 4) return _D9XImageRefuse(why, _D9X_NOT_IMAGE);
    *jpeg = d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF;
    if (*jpeg)
    {
        tjhandle tj = _D9XJpegDecoder();
        int subsamp, colorspace;
        if (!tj ||
            tjDecompressHeader3(tj, d, (unsigned long)size, w, h, &subsamp, &colorspace) != 0)
        {
            _D9XJpegState().Reset();
            // The decoder takes a frame of more pixels than it allows for no image.
            uint32_t fw, fh;
            if (_D9XJpegFrameSides(d, size, &fw, &fh) && fw && fh &&
                !_D9XImageSizeOk((int)fw, (int)fh))
                return _D9XImageRefuse(why, _D9X_TOO_LARGE);
            return _D9XImageRefuse(why, _D9X_NOT_IMAGE);
        }
    }
    else
    {
        int comp;
        if (size > 0x7FFFFFFF || !stbi_info_from_memory(d, (int)size, w, h, &comp))
        {
            // The decoder takes a PNG header of more pixels than it allows for no image too.
            if (_D9XImageKind(d, size) == D9XIFF_PNG && size >= 24 &&
                memcmp(d + 12, "IHDR", 4) == 0)
            {
                uint32_t pw = _D9XBe32(d + 16), ph = _D9XBe32(d + 20);
                if (pw && ph &&
                    !_D9XImageSizeOk((int)std::min(pw, 0x7FFFFFFFu),
                                     (int)std::min(ph, 0x7FFFFFFFu)))
                    return _D9XImageRefuse(why, _D9X_TOO_LARGE);
            }
            return _D9XImageRefuse(why, _D9X_NOT_IMAGE);
        }
    }
    if (!_D9XImageSizeOk(*w, *h)) return _D9XImageRefuse(why, _D9X_TOO_LARGE);
    long long pixels = (long long)*w * *h;
    // Even the best compression of real pictures stays far below this many pixels a byte.
    if (pixels > D9XIMAGE_SMALL_PIXELS &&
        (unsigned long long)pixels > (unsigned long long)size * D9XIMAGE_MAX_PIXELS_PER_BYTE)
        return _D9XImageRefuse(why, _D9X_SHORT);
    if (!*jpeg)
    {
        int kind = _D9XImageKind(d, size);
        if ((kind == D9XIFF_TGA && !_D9XTgaHolds(d, size, *w, *h)) ||
            (kind == D9XIFF_BMP && !_D9XBmpHolds(d, size)))
            return _D9XImageRefuse(why, _D9X_SHORT);
    }
    return 1;
}

int D9XImageRefusedForSize(const char* why)
{
    return why && (why == _D9X_TOO_LARGE || why == _D9X_SHORT) ? 1 : 0;
}

int D9XImageMeasure(const void* data, size_t size, int* width, int* height, const char** why)
{
    int w = 0, h = 0;
    bool jpeg;
    if (!_D9XImageMeasure((const unsigned char*)data, size, &w, &h, &jpeg, why)) return 0;
    if (width) *width = w;
    if (height) *height = h;
    return 1;
}

// The largest of the decoder's scales at which a w x h JPEG has no more pixels than a
// fit x fit texture (1 when it has no more as it is; the smallest scale when none is enough).
static tjscalingfactor _D9XJpegScale(int w, int h, int fit)
{
    tjscalingfactor best = {1, 1};
    long long most = (long long)fit * fit;
    if (fit <= 0 || (long long)w * h <= most) return best;
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    double bestScale = 0, leastScale = 2;
    for (int i = 0; factors && i < count; i++)
    {
        const tjscalingfactor& f = factors[i];
        double scale = (double)f.num / f.denom;
        if (scale > 1) continue;
        if ((long long)TJSCALED(w, f) * TJSCALED(h, f) <= most && scale > bestScale)
            best = f, bestScale = scale;
        if (bestScale == 0 && scale < leastScale) best = f, leastScale = scale;
    }
    return best;
}

// Each side of the image above fit scaled down to it.
static int _D9XImageFit(D9XImage* img, int fit)
{
    if (fit <= 0 || (img->width <= fit && img->height <= fit)) return 1;
    D9XImage fitted;
    if (!D9XImageResize(*img, img->width > fit ? fit : img->width,
                        img->height > fit ? fit : img->height, &fitted))
        return 0;
    img->width = fitted.width, img->height = fitted.height;
    img->pixels.swap(fitted.pixels);
    return 1;
}

static int _D9XImageDecodeJpeg(const unsigned char* data, size_t size, int w, int h, int fit,
                               D9XImage* out, const char** why)
{
    tjscalingfactor scale = _D9XJpegScale(w, h, fit);
    int sw = TJSCALED(w, scale), sh = TJSCALED(h, scale);
    D9Texels pixels((size_t)sw * sh);
    // TJPF_BGRA writes B, G, R, A bytes with alpha 255: exactly A8R8G8B8. Any warning means
    // that part of the scan was missing or damaged and the rest would be made up. Asked for
    // sw x sh, the decoder takes the scale that gives them.
    if (tjDecompress2(_D9XJpegDecoder(), data, (unsigned long)size, (unsigned char*)pixels.data(),
                      sw, sw * 4, sh, TJPF_BGRA, 0) != 0)
    {
        _D9XJpegState().Reset();
        return _D9XImageRefuse(why, _D9X_DAMAGED);
    }
    out->width = sw;
    out->height = sh;
    out->fileWidth = w;
    out->fileHeight = h;
    out->hasAlpha = false;
    out->fileFormat = D9XIFF_JPG;
    out->pixels.swap(pixels);
    return _D9XImageFit(out, fit) ? 1 : _D9XImageRefuse(why, _D9X_TOO_LARGE);
}

static int _D9XImageDecodeStb(const unsigned char* data, size_t size, int fit, D9XImage* out,
                              const char** why)
{
    int w, h, comp;
    // The file's own channels: a grey image needs a quarter of the memory of its colour copy.
    unsigned char* raw = stbi_load_from_memory(data, (int)size, &w, &h, &comp, 0);
    if (!raw) return _D9XImageRefuse(why, _D9X_NOT_IMAGE);
    if (!_D9XImageSizeOk(w, h) || comp < 1 || comp > 4)
    {
        stbi_image_free(raw);
        return _D9XImageRefuse(why, _D9X_TOO_LARGE);
    }
    // Each side above the fit is scaled down to it before the pixels are widened.
    int ow = fit > 0 && w > fit ? fit : w, oh = fit > 0 && h > fit ? fit : h;
    const unsigned char* src = raw;
    std::vector<unsigned char> fitted;
    if (ow != w || oh != h)
    {
        fitted.resize((size_t)ow * oh * comp);
        int ok = stbir_resize_uint8_generic(
            raw, w, h, w * comp, fitted.data(), ow, oh, ow * comp, comp, STBIR_ALPHA_CHANNEL_NONE,
            0, STBIR_EDGE_CLAMP, STBIR_FILTER_TRIANGLE, STBIR_COLORSPACE_LINEAR, nullptr);
        stbi_image_free(raw);
        raw = nullptr;
        if (!ok) return _D9XImageRefuse(why, _D9X_TOO_LARGE);
        src = fitted.data();
    }
    out->width = ow;
    out->height = oh;
    out->fileWidth = w;
    out->fileHeight = h;
    out->hasAlpha = comp == 2 || comp == 4;
    out->fileFormat = _D9XImageKind(data, size);
    out->pixels.resize((size_t)ow * oh);
    const unsigned char* p = src;
    for (uint32_t& px : out->pixels)
    {
        uint32_t r = p[0], g = comp >= 3 ? p[1] : r, b = comp >= 3 ? p[2] : r;
        uint32_t a = comp == 4 ? p[3] : comp == 2 ? p[1] : 255;
        px = a << 24 | r << 16 | g << 8 | b;
        p += comp;
    }
    if (raw) stbi_image_free(raw);
    return 1;
}

int D9XImageDecode(const void* data, size_t size, D9XImage* out, const char** why, int fit)
{
    const unsigned char* d = (const unsigned char*)data;
    int w, h;
    bool jpeg;
    if (!out || !_D9XImageMeasure(d, size, &w, &h, &jpeg, why)) return 0;
    if (jpeg) return _D9XImageDecodeJpeg(d, size, w, h, fit, out, why);
    return _D9XImageDecodeStb(d, size, fit, out, why);
}

int D9XImageReadFile(const char* path, D9XFileBytes* bytes)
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

int D9XImageLoadFile(const char* path, D9XImage* out, const char** why, int fit)
{
    D9XFileBytes bytes;
    if (!D9XImageReadFile(path, &bytes)) return _D9XImageRefuse(why, "cannot be read whole");
    return D9XImageDecode(bytes.data(), bytes.size(), out, why, fit);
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
    D9Texels pixels((size_t)width * height);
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
    D9Texels pixels((size_t)w * h);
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

// With used (the same image as src, writable), src becomes level 0 when it has the size and is
// freed in any case, as soon as level 0 is made from it.
static int _D9XImageBuildChain(const D9XImage& src, D9XImage* used, int width, int height,
                               int levels, std::vector<D9XImage>* chain)
{
    chain->clear();
    if (src.pixels.empty() || src.pixels.size() != (size_t)src.width * src.height ||
        !_D9XImageSizeOk(width, height))
        return 0;
    int full = D9XImageMipCount(width, height);
    int n = levels <= 0 || levels > full ? full : levels;
    chain->resize(n);
    D9XImage& top = (*chain)[0];
    if (width == src.width && height == src.height)
        top = used ? std::move(*used) : src;
    else if (!D9XImageResize(src, width, height, &top))
    {
        chain->clear();
        return 0;
    }
    if (used) D9Texels().swap(used->pixels);
    for (int i = 1; i < n; i++) D9XImageHalve((*chain)[i - 1], &(*chain)[i]);
    return 1;
}

int D9XImageBuildChain(const D9XImage& src, int width, int height, int levels,
                       std::vector<D9XImage>* chain)
{
    return _D9XImageBuildChain(src, nullptr, width, height, levels, chain);
}

int D9XImageBuildChain(D9XImage&& src, int width, int height, int levels,
                       std::vector<D9XImage>* chain)
{
    return _D9XImageBuildChain(src, &src, width, height, levels, chain);
}

size_t D9XImageChainBytes(int width, int height, int levels)
{
    int full = D9XImageMipCount(width, height);
    int n = levels <= 0 || levels > full ? full : levels;
    size_t bytes = 0;
    for (int i = 0; i < n; i++)
    {
        bytes += (size_t)width * height * 4;
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
    }
    return bytes;
}
