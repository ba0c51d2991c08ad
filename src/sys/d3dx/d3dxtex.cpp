// Textures made empty or from image files, filled level by level.
#include "sys/d3dx/d3dxtex.h"

#include "sys/files/files.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

// What a prefetch may hold at once: the images of the largest levels take a fifth of it.
#define _D9XPREFETCH_BUDGET ((size_t)256 << 20)
// A level's images: no side above the device's largest texture, taken as at least
// _D9XLEVEL_SIDE_LEAST (a smaller device still fits such images to itself) and at most
// _D9XLEVEL_SIDE_MOST; and no more decoded pixels in all than one image of that side, almost
// twice what the richest shared levels we know declare (about 9 million).
#define _D9XLEVEL_SIDE_LEAST 2048u
#define _D9XLEVEL_SIDE_MOST 4096u
#define _D9XLEVEL_PIXELS ((uint64_t)_D9XLEVEL_SIDE_MOST * _D9XLEVEL_SIDE_MOST)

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

// Hands each level of a chain to the texture; the chain is left empty.
static D9Result _D9XHandLevels(D9Texture* tex, std::vector<D9XImage>* chain)
{
    D9Result hr = chain->size() >= tex->GetLevelCount() ? D9_OK : D9ERR_INVALIDCALL;
    for (uint32_t level = 0; hr == D9_OK && level < tex->GetLevelCount(); level++)
        hr = tex->TakeLevelTexels(level, &(*chain)[level].pixels);
    chain->clear();
    return hr;
}

// The level's set of images, opened by its prefetch and kept until the next one, and the set
// that the files made now are weighed by (the level's during its prefetch; none outside).
static D9XImageSet s_levelSet;
static D9XImageSet* s_weighing = nullptr;
static uint64_t s_levelBudget; // test seam: the level's pixels (0: the default)

void D9XImageSetOpen(D9Device* device, D9XImageSet* set)
{
    if (!set) return;
    *set = D9XImageSet();
    if (!device) return;
    set->open = true;
    set->maxSide = std::clamp(_D9XMaxSide(device), _D9XLEVEL_SIDE_LEAST, _D9XLEVEL_SIDE_MOST);
    set->left = s_levelBudget ? s_levelBudget : _D9XLEVEL_PIXELS;
}

D9XImageSet* D9XTextureLevelSet()
{
    return &s_levelSet;
}

void D9XTextureWeighBy(D9XImageSet* set)
{
    s_weighing = set;
}

static const char* const _D9X_LEVEL_SIDE = "larger than a level's image may be";
static const char* const _D9X_LEVEL_SPENT = "the level's images already take all they may";

// Takes the pixels of a w x h image out of the budget of the set being weighed by; 0 (and why)
// when it is larger than a level's image may be or no longer fits. A file the set took already
// is let by again at no cost (a picture made anew each time a scene shows it). With no set
// being weighed by every image is let by.
static int _D9XLevelAdmit(const char* path, int w, int h, const char** why)
{
    D9XImageSet* set = s_weighing;
    if (!set || !set->open) return 1;
    const char* refused = nullptr;
    uint64_t pixels = (uint64_t)w * (uint64_t)h;
    for (const auto& [taken, size] : set->taken)
        if (size == pixels && SysStrICmp(taken.c_str(), path) == 0) return 1;
    if ((uint32_t)w > set->maxSide || (uint32_t)h > set->maxSide)
        refused = _D9X_LEVEL_SIDE;
    else if (pixels > set->left)
        refused = _D9X_LEVEL_SPENT;
    else
    {
        set->left -= pixels;
        set->taken.emplace_back(path, pixels);
    }
    if (refused && why) *why = refused;
    return refused ? 0 : 1;
}

// The last call's refusal: its note (empty when it left none) and whether it was for the
// pixels the file declares.
static std::string s_refusalNote;
static bool s_refusalForSize;

// A file that is there and cannot be used gets a note, so that whoever made the level can
// tell why a surface is drawn without its image.
static void _D9XNoteRefused(const char* path, const char* why, bool note = true)
{
    if (!why) why = "not an image the game reads";
    s_refusalForSize =
        why == _D9X_LEVEL_SIDE || why == _D9X_LEVEL_SPENT || D9XImageRefusedForSize(why);
    if (!note) return;
    char text[512];
    snprintf(text, sizeof text, "texture file \"%s\" not loaded: %s", path, why);
    s_refusalNote = text;
    D9LogNote(text);
}

// A whole file decoded, first weighed against the level's budget from its header when admit.
static int _D9XLoadFile(const char* path, bool admit, D9XImage* out, const char** why, int fit)
{
    D9XFileBytes bytes;
    if (!D9XImageReadFile(path, &bytes))
    {
        *why = "cannot be read whole";
        return 0;
    }
    int w = 0, h = 0;
    if (admit && !(D9XImageMeasure(bytes.data(), bytes.size(), &w, &h, why) &&
                   _D9XLevelAdmit(path, w, h, why)))
        return 0;
    return D9XImageDecode(bytes.data(), bytes.size(), out, why, fit);
}

// An image decoded ahead of its texture, as the chain the default sizing gives it; the
// decoded image itself is not kept.
struct _D9XPrefetched
{
    std::string path;
    int state = -1;            // 1 decoded, 0 refused, -1 left to decode when it is made
    const char* why = nullptr; // why a refused file was refused
    bool noted = false;        // its refusal has been told
    int width = 0, height = 0; // the file's own sides
    bool hasAlpha = false;
    int fileFormat = -1;
    std::vector<D9XImage> chain;
};
static std::vector<_D9XPrefetched> s_prefetched;
static size_t s_prefetchBudget;

static uint32_t _D9XSide(uint32_t asked, int fileSide)
{
    if (asked == D9X_DEFAULT || asked == 0) return (uint32_t)D9XImageNextPow2(fileSide);
    if (asked == D9X_DEFAULT_NONPOW2 || asked == D9X_FROM_FILE) return (uint32_t)fileSide;
    return asked;
}

static _D9XPrefetched* _D9XFindPrefetched(const char* path)
{
    for (_D9XPrefetched& p : s_prefetched)
        if (p.path == path) return &p;
    return nullptr;
}

// Takes the prefetched record out of the list.
static void _D9XTakePrefetched(_D9XPrefetched* found, _D9XPrefetched* out)
{
    *out = std::move(*found);
    s_prefetched.erase(s_prefetched.begin() + (found - s_prefetched.data()));
}

D9Result D9XCreateTextureFromFileExA(D9Device* device, const char* path, uint32_t width,
                                     uint32_t height, uint32_t levels, uint32_t usage,
                                     uint32_t format, uint32_t pool, uint32_t, uint32_t,
                                     D9Color colorKey, D9XImageInfo* info, void* palette,
                                     D9Texture** out)
{
    if (!out) return D9ERR_INVALIDCALL;
    *out = nullptr;
    s_refusalNote.clear();
    s_refusalForSize = false;
    if (!device || !path || palette) return D9ERR_INVALIDCALL;
    if (!SysFileExists(path)) return D9ERR_NOTFOUND;
    bool defaultSize = (width == D9X_DEFAULT || width == 0) &&
                       (height == D9X_DEFAULT || height == 0) &&
                       (levels == D9X_DEFAULT || levels == 0);
    // A file the level's prefetch refused stays refused until the level is loaded, told once;
    // one it weighed is not weighed again.
    _D9XPrefetched* found = _D9XFindPrefetched(path);
    if (found && found->state == 0)
    {
        _D9XNoteRefused(path, found->why, !found->noted);
        found->noted = true;
        return D9XERR_INVALIDDATA;
    }
    bool admit = !found;
    _D9XPrefetched got;
    if (found && colorKey == 0 && defaultSize)
        _D9XTakePrefetched(found, &got);
    else
        got.state = -1;
    // An image larger than the device's largest texture is fitted to it as it is decoded, so
    // that it never costs more than such a texture beyond what its decoder holds.
    uint32_t maxSide = _D9XMaxSide(device);
    D9XImage img;
    if (got.state < 0)
    {
        const char* why = nullptr;
        if (!_D9XLoadFile(path, admit, &img, &why, (int)maxSide))
        {
            _D9XNoteRefused(path, why);
            // The later asks of a prefetched level are refused at once, untold.
            if (s_weighing == &s_levelSet && s_levelSet.open && !found)
            {
                s_prefetched.emplace_back();
                _D9XPrefetched& refused = s_prefetched.back();
                refused.path = path, refused.state = 0, refused.why = why, refused.noted = true;
            }
            return D9XERR_INVALIDDATA;
        }
        got.width = img.fileWidth, got.height = img.fileHeight;
        got.hasAlpha = img.hasAlpha, got.fileFormat = img.fileFormat;
    }
    uint32_t fileFormat = got.hasAlpha ? D9FMT_A8R8G8B8 : D9FMT_X8R8G8B8;
    if (info)
        *info = {(uint32_t)got.width, (uint32_t)got.height,    1, 1, fileFormat,
                 D9RTYPE_TEXTURE,     (uint32_t)got.fileFormat};
    if (format == D9FMT_UNKNOWN || format == D9X_FROM_FILE) format = fileFormat;
    // A colour key needs somewhere to put its transparency.
    if (colorKey && format == D9FMT_X8R8G8B8) format = D9FMT_A8R8G8B8;
    if (format != D9FMT_A8R8G8B8 && format != D9FMT_X8R8G8B8) return D9ERR_INVALIDCALL;
    if (colorKey)
        for (uint32_t& px : img.pixels)
            if (px == colorKey) px = 0;

    uint32_t w = _D9XSide(width, got.width), h = _D9XSide(height, got.height);
    if (w > maxSide) w = maxSide;
    if (h > maxSide) h = maxSide;
    if (levels == D9X_FROM_FILE) levels = 1;
    if (levels == D9X_DEFAULT) levels = 0;
    D9Texture* tex = nullptr;
    D9Result hr = device->CreateTexture(w, h, levels, usage, format, pool, &tex, nullptr);
    if (hr != D9_OK) return hr;
    std::vector<D9XImage>& chain = got.chain;
    // A prefetched chain is used where it is the one built here (its top levels when the
    // texture has fewer); otherwise the file is decoded again.
    uint32_t count = tex->GetLevelCount();
    bool fits = got.state > 0 && chain.size() >= count && chain[0].width == (int)w &&
                chain[0].height == (int)h;
    if (got.state > 0 && !fits)
    {
        chain.clear();
        const char* why = nullptr;
        if (!D9XImageLoadFile(path, &img, &why, (int)maxSide))
        {
            tex->Release();
            _D9XNoteRefused(path, why);
            return D9XERR_INVALIDDATA;
        }
    }
    if (!fits && !D9XImageBuildChain(std::move(img), (int)w, (int)h, (int)count, &chain))
        hr = D9E_OUTOFMEMORY;
    if (hr == D9_OK) hr = _D9XHandLevels(tex, &chain);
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

int D9XTextureRefusal(const char** note)
{
    if (note) *note = s_refusalNote.empty() ? nullptr : s_refusalNote.c_str();
    return s_refusalForSize ? 1 : 0;
}

void D9XTexturePrefetchClear()
{
    s_prefetched.clear();
    if (s_weighing == &s_levelSet) s_weighing = nullptr;
}

void D9XTexturePrefetchBudget(size_t bytes)
{
    s_prefetchBudget = bytes;
}

void D9XTextureLevelBudget(uint64_t pixels)
{
    s_levelBudget = pixels;
}

void D9XTexturePrefetch(D9Device* device, const char* const* paths, int count)
{
    s_prefetched.clear();
    D9XImageSetOpen(device, &s_levelSet);
    s_weighing = &s_levelSet;
    if (!device) return;
    uint32_t maxSide = _D9XMaxSide(device);
    if (!paths || count <= 0) return;
    // The file layer is not thread-safe, so the files are read here, and each is weighed from
    // its header: what it can cost at once (its bytes, its decoded image and its chain) comes
    // out of the budget, and a file that no longer fits is left to be decoded when its
    // texture is made, after the others are taken.
    size_t budget = s_prefetchBudget ? s_prefetchBudget : _D9XPREFETCH_BUDGET;
    std::vector<_D9XPrefetched> jobs((size_t)count);
    std::vector<D9XFileBytes> files((size_t)count);
    std::vector<int> order;
    for (int i = 0; i < count; i++)
    {
        _D9XPrefetched& job = jobs[i];
        job.path = paths[i] ? paths[i] : "";
        D9XFileBytes& file = files[i];
        int w = 0, h = 0;
        if (!paths[i] || !D9XImageReadFile(paths[i], &file))
            job.state = 0, job.why = "cannot be read whole";
        else if (!D9XImageMeasure(file.data(), file.size(), &w, &h, &job.why) ||
                 !_D9XLevelAdmit(job.path.c_str(), w, h, &job.why))
            job.state = 0;
        else
        {
            uint32_t cw = std::min((uint32_t)D9XImageNextPow2(w), maxSide);
            uint32_t ch = std::min((uint32_t)D9XImageNextPow2(h), maxSide);
            size_t cost = file.size() + (size_t)w * h * 4 + D9XImageChainBytes((int)cw, (int)ch, 0);
            if (cost <= budget)
            {
                budget -= cost;
                job.state = 1;
                order.push_back(i);
                continue;
            }
        }
        D9XFileBytes().swap(file);
    }
    // The largest files first, so that no thread is left with a big one at the end.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return files[a].size() > files[b].size(); });
    int jobCount = (int)order.size();
    std::atomic<int> next{0};
    auto work = [&]()
    {
        for (int k; (k = next.fetch_add(1)) < jobCount;)
        {
            int i = order[k];
            _D9XPrefetched& job = jobs[i];
            D9XImage img;
            bool decoded =
                D9XImageDecode(files[i].data(), files[i].size(), &img, &job.why, (int)maxSide);
            D9XFileBytes().swap(files[i]);
            if (!decoded)
            {
                job.state = 0;
                continue;
            }
            job.width = img.fileWidth, job.height = img.fileHeight;
            job.hasAlpha = img.hasAlpha, job.fileFormat = img.fileFormat;
            uint32_t w = std::min((uint32_t)D9XImageNextPow2(job.width), maxSide);
            uint32_t h = std::min((uint32_t)D9XImageNextPow2(job.height), maxSide);
            // A chain that cannot be built here is tried again when its texture is made.
            if (!D9XImageBuildChain(std::move(img), (int)w, (int)h, 0, &job.chain)) job.state = -1;
        }
    };
    unsigned threads =
        std::max(1u, std::min({std::thread::hardware_concurrency(), 6u, (unsigned)jobCount}));
    std::vector<std::thread> pool;
    for (unsigned k = 1; k < threads; k++) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
    s_prefetched.swap(jobs);
}
