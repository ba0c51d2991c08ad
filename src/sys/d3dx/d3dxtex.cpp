// Textures made empty or from image files, filled level by level.
#include "sys/d3dx/d3dxtex.h"

#include "sys/files/files.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>

static uint32_t _D9XMaxSide(D9Device* device)
{
    D9Caps caps;
    if (device->GetDeviceCaps(&caps) != D9_OK || caps.MaxTextureWidth == 0) return 2048;
    return caps.MaxTextureWidth < caps.MaxTextureHeight || caps.MaxTextureHeight == 0
               ? caps.MaxTextureWidth
               : caps.MaxTextureHeight;
}

D9Result D9XCreateTexture(D9Device* device, uint32_t width, uint32_t height, uint32_t levels,
                          uint32_t usage, uint32_t format, uint32_t pool, D9Texture** out)
{
    if (!out) return D9ERR_INVALIDCALL;
    *out = nullptr;
    if (!device) return D9ERR_INVALIDCALL;
    uint32_t maxSide = _D9XMaxSide(device);
    if (width == D9X_DEFAULT || width == 0) width = width ? 256 : 1;
    if (height == D9X_DEFAULT || height == 0) height = height ? 256 : 1;
    if (width > maxSide) width = maxSide;
    if (height > maxSide) height = maxSide;
    if (levels == D9X_DEFAULT) levels = 0;
    return device->CreateTexture(width, height, levels, usage, format, pool, out, nullptr);
}

// Copies one image into one level; 32-bit formats only.
static D9Result _D9XFillLevel(D9Texture* tex, uint32_t level, const D9XImage& img)
{
    D9LockedRect lr;
    D9Result hr = tex->LockRect(level, &lr, nullptr, 0);
    if (hr != D9_OK) return hr;
    for (int y = 0; y < img.height; y++)
        memcpy((uint8_t*)lr.pBits + (size_t)y * lr.Pitch, img.pixels.data() + (size_t)y * img.width,
               (size_t)img.width * 4);
    return tex->UnlockRect(level);
}

// An image decoded ahead of its texture, with the chain the default sizing gives it.
struct _D9XPrefetched
{
    std::string path;
    bool decoded = false;
    D9XImage image;
    std::vector<D9XImage> chain;
};
static std::vector<_D9XPrefetched> s_prefetched;

static uint32_t _D9XSide(uint32_t asked, int fileSide)
{
    if (asked == D9X_DEFAULT || asked == 0) return (uint32_t)D9XImageNextPow2(fileSide);
    if (asked == D9X_DEFAULT_NONPOW2 || asked == D9X_FROM_FILE) return (uint32_t)fileSide;
    return asked;
}

// 1 with the prefetched image and chain of the path, 0 when its file did not decode, -1 when
// it was not prefetched.
static int _D9XTakePrefetched(const char* path, D9XImage* image, std::vector<D9XImage>* chain)
{
    for (size_t i = 0; i < s_prefetched.size(); i++)
    {
        _D9XPrefetched& p = s_prefetched[i];
        if (p.path != path) continue;
        int found = p.decoded ? 1 : 0;
        image->pixels.swap(p.image.pixels);
        image->width = p.image.width;
        image->height = p.image.height;
        image->hasAlpha = p.image.hasAlpha;
        image->fileFormat = p.image.fileFormat;
        chain->swap(p.chain);
        s_prefetched.erase(s_prefetched.begin() + (long)i);
        return found;
    }
    return -1;
}

D9Result D9XCreateTextureFromFileExA(D9Device* device, const char* path, uint32_t width,
                                     uint32_t height, uint32_t levels, uint32_t usage,
                                     uint32_t format, uint32_t pool, uint32_t, uint32_t,
                                     D9Color colorKey, D9XImageInfo* info, void* palette,
                                     D9Texture** out)
{
    if (!out) return D9ERR_INVALIDCALL;
    *out = nullptr;
    if (!device || !path || palette) return D9ERR_INVALIDCALL;
    if (!SysFileExists(path)) return D9ERR_NOTFOUND;
    D9XImage img;
    std::vector<D9XImage> chain;
    bool defaultSize = (width == D9X_DEFAULT || width == 0) &&
                       (height == D9X_DEFAULT || height == 0) &&
                       (levels == D9X_DEFAULT || levels == 0);
    int taken = colorKey == 0 && defaultSize ? _D9XTakePrefetched(path, &img, &chain) : -1;
    if (taken == 0 || (taken < 0 && !D9XImageLoadFile(path, &img))) return D9XERR_INVALIDDATA;
    uint32_t fileFormat = img.hasAlpha ? D9FMT_A8R8G8B8 : D9FMT_X8R8G8B8;
    if (info)
        *info = {(uint32_t)img.width, (uint32_t)img.height,    1, 1, fileFormat,
                 D9RTYPE_TEXTURE,     (uint32_t)img.fileFormat};
    if (format == D9FMT_UNKNOWN || format == D9X_FROM_FILE) format = fileFormat;
    // A colour key needs somewhere to put its transparency.
    if (colorKey && format == D9FMT_X8R8G8B8) format = D9FMT_A8R8G8B8;
    if (format != D9FMT_A8R8G8B8 && format != D9FMT_X8R8G8B8) return D9ERR_INVALIDCALL;
    if (colorKey)
        for (uint32_t& px : img.pixels)
            if (px == colorKey) px = 0;

    uint32_t maxSide = _D9XMaxSide(device);
    uint32_t w = _D9XSide(width, img.width), h = _D9XSide(height, img.height);
    if (w > maxSide) w = maxSide;
    if (h > maxSide) h = maxSide;
    if (levels == D9X_FROM_FILE) levels = 1;
    if (levels == D9X_DEFAULT) levels = 0;
    D9Texture* tex = nullptr;
    D9Result hr = device->CreateTexture(w, h, levels, usage, format, pool, &tex, nullptr);
    if (hr != D9_OK) return hr;
    // A prefetched chain is used only where it is the one built here.
    if ((chain.size() != tex->GetLevelCount() || chain[0].width != (int)w ||
         chain[0].height != (int)h) &&
        !D9XImageBuildChain(img, (int)w, (int)h, (int)tex->GetLevelCount(), &chain))
        hr = D9E_OUTOFMEMORY;
    for (uint32_t level = 0; hr == D9_OK && level < chain.size(); level++)
        hr = _D9XFillLevel(tex, level, chain[level]);
    if (hr != D9_OK)
    {
        tex->Release();
        return hr;
    }
    *out = tex;
    return D9_OK;
}

D9Result D9XCreateTextureFromFileA(D9Device* device, const char* path, D9Texture** out)
{
    return D9XCreateTextureFromFileExA(device, path, D9X_DEFAULT, D9X_DEFAULT, D9X_DEFAULT, 0,
                                       D9FMT_UNKNOWN, D9POOL_MANAGED, D9X_DEFAULT, D9X_DEFAULT, 0,
                                       nullptr, nullptr, out);
}

void D9XTexturePrefetchClear()
{
    s_prefetched.clear();
}

void D9XTexturePrefetch(D9Device* device, const char* const* paths, int count)
{
    s_prefetched.clear();
    if (!device || !paths || count <= 0) return;
    uint32_t maxSide = _D9XMaxSide(device);
    // The file layer is not thread-safe, so the files are read here.
    std::vector<_D9XPrefetched> jobs((size_t)count);
    std::vector<std::vector<unsigned char>> files((size_t)count);
    for (int i = 0; i < count; i++)
    {
        jobs[i].path = paths[i] ? paths[i] : "";
        if (paths[i]) D9XImageReadFile(paths[i], &files[i]);
    }
    // The largest files first, so that no thread is left with a big one at the end.
    std::vector<int> order((size_t)count);
    for (int i = 0; i < count; i++) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return files[a].size() > files[b].size(); });
    std::atomic<int> next{0};
    auto work = [&]()
    {
        for (int k; (k = next.fetch_add(1)) < count;)
        {
            int i = order[k];
            _D9XPrefetched& job = jobs[i];
            D9XImage& img = job.image;
            job.decoded =
                !files[i].empty() && D9XImageDecode(files[i].data(), files[i].size(), &img);
            std::vector<unsigned char>().swap(files[i]);
            if (!job.decoded) continue;
            uint32_t w = std::min((uint32_t)D9XImageNextPow2(img.width), maxSide);
            uint32_t h = std::min((uint32_t)D9XImageNextPow2(img.height), maxSide);
            if (!D9XImageBuildChain(img, (int)w, (int)h, 0, &job.chain)) job.chain.clear();
        }
    };
    unsigned threads =
        std::max(1u, std::min({std::thread::hardware_concurrency(), 6u, (unsigned)count}));
    std::vector<std::thread> pool;
    for (unsigned k = 1; k < threads; k++) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
    s_prefetched.swap(jobs);
}
