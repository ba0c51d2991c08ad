// Textures: the cache of file textures, custom and radial textures, locks,
// and the release and reload around a device reset.
#include "gfx/2d/texture.h"

#include "gfx/2d/2d_local.h"
#include "gfx/core/gfx_device.h"
#include "gfx/core/gfx_handle.h"
#include "platform/core/errorlog.h"
#include "sys/d3dx/d3dx.h"
#include "sys/files/files.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Loads image files into shared textures and carries them through a device reset, beside textures
// built in memory. File textures sit in one list keyed by path, so a second request for a path
// returns the same record with extraRefs raised, and TextureRelease frees the record only when
// that count is already 0. Before a reset the device textures go but the records stay, so pointers
// held by callers remain valid and the files load again into them. Custom and radial textures
// never enter the list: their creator must release them, and the reset and shutdown hooks pass
// them by.
static std::vector<Texture*> s_cache;
static std::string s_refusedForSize; // the file of the last such refusal

Texture* _TextureFind(const char* path)
{
    if (!path) return nullptr;
    for (Texture* t : s_cache)
        if (SysStrICmp(t->name.c_str(), path) == 0) return t;
    return nullptr;
}

// Used for the first load and for the reload after a reset, so it reads only what the record
// keeps: name, useColorKey and colorKey. Asking for the device also draws waiting blits. Width and
// height are left to the caller.
D9Result _TextureLoad(Texture* t)
{
    D9Device* dev = GFXDevice();
    if (!dev) return D9E_FAIL;
    if (!t->useColorKey) return D9XCreateTextureFromFileA(dev, t->name.c_str(), &t->texture);
    return D9XCreateTextureFromFileExA(dev, t->name.c_str(), D9X_DEFAULT, D9X_DEFAULT, D9X_DEFAULT,
                                       0, D9FMT_UNKNOWN, D9POOL_DEFAULT, D9X_DEFAULT, D9X_DEFAULT,
                                       t->colorKey, nullptr, nullptr, &t->texture);
}

static void _TextureReadSize(Texture* t)
{
    D9SurfaceDesc desc;
    if (t->texture && t->texture->GetLevelDesc(0, &desc) == D9_OK)
    {
        t->width = desc.Width;
        t->height = desc.Height;
    }
}

// A hit ignores user, useColorKey and key: the texture keeps those of its first creation. Two
// calls for one path leave extraRefs at 1, so the first release lowers it to 0 and the second
// frees the record. A failed load leaves nothing in the cache, so the next call tries the file
// again.
Texture* TextureCreate(int32_t user, const char* path, bool useColorKey, D9Color key)
{
    if (!path) return nullptr;
    if (Texture* found = _TextureFind(path))
    {
        found->extraRefs++;
        return found;
    }
    Texture* t = new Texture{};
    t->user = user;
    t->colorKey = key;
    t->useColorKey = useColorKey;
    t->name = path;
    t->fileBacked = true;
    D9Result hr = _TextureLoad(t);
    // Each new load forgets the previous refusal, so TextureRefusedForSize answers for the latest
    // load only. A cache hit returns earlier and leaves the answer as it was.
    s_refusedForSize.clear();
    if (hr == D9XERR_INVALIDDATA)
    {
        const char* note = nullptr;
        if (D9XTextureRefusal(&note)) s_refusedForSize = path;
        if (note) ErrorLogAdd("TextureCreate", note);
    }
    // Every failure counts, also results the device module's check does not list.
    if (GFXCheckError(hr, 1, "Error in TextureCreate") || hr < 0 || !t->texture)
    {
        if (t->texture) t->texture->Release();
        delete t;
        return nullptr;
    }
    _TextureReadSize(t);
    s_cache.push_back(t);
    return t;
}

bool TextureRefusedForSize(const char* path)
{
    return path && !s_refusedForSize.empty() && SysStrICmp(s_refusedForSize.c_str(), path) == 0;
}

// The budget image files are weighed by now (a level's prefetch weighs by the level's).
static int s_weighedBy = TEXTURE_BUDGET_NONE;

// Null paths, paths already cached and repeats are dropped first. If nothing remains, or there is
// no device, the current weighing is left alone.
void TexturePrefetch(const char* const* paths, int count)
{
    std::vector<const char*> wanted;
    for (int i = 0; i < count; i++)
    {
        if (!paths[i] || _TextureFind(paths[i])) continue;
        bool repeated = false;
        for (const char* w : wanted) repeated = repeated || SysStrICmp(w, paths[i]) == 0;
        if (!repeated) wanted.push_back(paths[i]);
    }
    D9Device* dev = GFXDevice();
    if (dev && !wanted.empty())
    {
        D9XTexturePrefetch(dev, wanted.data(), (int)wanted.size());
        s_weighedBy = TEXTURE_BUDGET_LEVEL;
    }
}

void TexturePrefetchEnd()
{
    D9XTexturePrefetchClear();
    s_weighedBy = TEXTURE_BUDGET_NONE;
}

// The stages' set is a function static, so its address holds for the whole run. A null result
// means no budget.
static D9XImageSet* _TextureBudgetSet(int budget)
{
    static D9XImageSet stages;
    if (budget == TEXTURE_BUDGET_LEVEL) return D9XTextureLevelSet();
    if (budget == TEXTURE_BUDGET_STAGES) return &stages;
    return nullptr;
}

void TextureBudgetOpen(int budget)
{
    if (D9XImageSet* set = _TextureBudgetSet(budget)) D9XImageSetOpen(GFXDevice(), set);
}

// Returns the previous budget so that a caller can switch for a while and pass that value back. A
// code without a set is stored as TEXTURE_BUDGET_NONE.
int TextureWeighBy(int budget)
{
    int before = s_weighedBy;
    s_weighedBy = _TextureBudgetSet(budget) ? budget : TEXTURE_BUDGET_NONE;
    D9XTextureWeighBy(_TextureBudgetSet(s_weighedBy));
    return before;
}

// D3D formats of the custom texture codes.
static const uint32_t kCustomFormats[] = {D9FMT_A8R8G8B8, D9FMT_R8G8B8,   D9FMT_R5G6B5,
                                          D9FMT_A1R5G5B5, D9FMT_X1R5G5B5, D9FMT_P8};

// The format code indexes kCustomFormats, so its range is checked first and the table must keep
// the order of the codes. A levels value of 0 asks for the full mip chain. The managed pool lets
// the texture outlive a device reset without the hooks.
Texture* TextureCreateCustom(int32_t user, const char* name, int width, int height, int levels,
                             uint32_t usage, int format)
{
    D9Device* dev = GFXDevice();
    if (!dev || format < 0 || format > GFXFMT_P8 || width < 1 || height < 1 || levels < 0)
        return nullptr;
    Texture* t = new Texture{};
    t->user = user;
    t->name = name ? name : "";
    D9Result hr = D9XCreateTexture(dev, (uint32_t)width, (uint32_t)height, (uint32_t)levels, usage,
                                   kCustomFormats[format], D9POOL_MANAGED, &t->texture);
    if (GFXCheckError(hr, 1, "Error in TextureCreateCustom") || hr < 0 || !t->texture)
    {
        delete t;
        return nullptr;
    }
    _TextureReadSize(t);
    return t;
}

Texture* TextureCreateRadial(const char* name, uint8_t red, uint8_t green, uint8_t blue,
                             uint32_t usage, int size)
{
    Texture* t = TextureCreateCustom(0, name, size, size, 0, usage, GFXFMT_A8R8G8B8);
    if (!t) return nullptr;
    int pitch = 0;
    uint8_t* bits = nullptr;
    // If the lock fails the caller still gets the texture, with its pixels unwritten.
    if (!TextureLock(t, 0, nullptr, 0, &pitch, &bits)) return t;
    int half = (int)t->width / 2;
    for (int y = 0; y < (int)t->height; y++)
    {
        // Pitch counts bytes and may exceed width x 4, so each row starts from it.
        uint32_t* row = (uint32_t*)(bits + (size_t)y * pitch);
        for (int x = 0; x < (int)t->width; x++)
        {
            double dx = x - half, dy = y - (int)t->height / 2;
            double d = sqrt(dx * dx + dy * dy) / half;
            // Distance d is 0 at the centre and 1 at the edge; 1.111 stretches the range 0.1 to 1
            // over 0 to 255. With size 64, a pixel 16 from the centre has d = 0.5, v = 113 and
            // alpha 142. Inside d = 0.1 v is not positive and alpha clamps to 255; in the corners
            // d passes 1 and alpha clamps to 0.
            int v = (int)((d - 0.1) * 1.1111111111111112 * 255 + 0.5);
            int alpha = std::clamp(255 - v, 0, 255);
            row[x] = D9COLOR_ARGB(alpha, red, green, blue);
        }
    }
    TextureUnlock(t, 0);
    return t;
}

void TextureRelease(Texture** texture)
{
    if (!texture || !*texture) return;
    Texture* t = *texture;
    if (t->extraRefs > 0)
    {
        t->extraRefs--;
        return;
    }
    // Must come before the delete, or the hooks would walk over a freed record. For a custom
    // texture it finds nothing to remove.
    s_cache.erase(std::remove(s_cache.begin(), s_cache.end(), t), s_cache.end());
    if (t->texture) t->texture->Release();
    delete t;
}

Texture* TextureAddRef(Texture* texture)
{
    if (texture) texture->extraRefs++;
    return texture;
}

void TextureSet(Texture* texture, uint32_t stage)
{
    if (D9Device* dev = GFXDevice()) dev->SetTexture(stage, texture ? texture->texture : nullptr);
}

uint32_t TextureGetWidth(const Texture* texture)
{
    return texture ? texture->width : 0;
}

uint32_t TextureGetHeight(const Texture* texture)
{
    return texture ? texture->height : 0;
}

// Returns 1 with pitch and bits filled, or 0 with both untouched. A null rect locks the whole
// level.
int TextureLock(Texture* texture, uint32_t level, const D9WinRect* rect, uint32_t flags, int* pitch,
                uint8_t** bits)
{
    if (!texture || !texture->texture || !pitch || !bits) return 0;
    GFXFlushSprite(); // a blit of it that waits shows what it held when it was made
    D9LockedRect lr;
    if (texture->texture->LockRect(level, &lr, rect, flags) != D9_OK) return 0;
    *pitch = lr.Pitch;
    *bits = (uint8_t*)lr.pBits;
    return 1;
}

void TextureUnlock(Texture* texture, uint32_t level)
{
    if (texture && texture->texture) texture->texture->UnlockRect(level);
}

// Frees the records whatever their extraRefs, so no cached Texture pointer may be used afterwards.
void TextureDestroyAll()
{
    for (Texture* t : s_cache)
    {
        if (t->texture) t->texture->Release();
        delete t;
    }
    s_cache.clear();
}

void TextureInvalidateAll()
{
    for (Texture* t : s_cache)
    {
        if (t->texture) t->texture->Release();
        // The null marks the record for TextureRestoreAll, which loads only records without a
        // device texture.
        t->texture = nullptr;
    }
}

void TextureRestoreAll()
{
    // A file that has gone leaves its record without a device texture; the blits skip it.
    for (Texture* t : s_cache)
        if (t->fileBacked && !t->texture) _TextureLoad(t);
}

// Cached textures let go of their device textures before a device reset, load again after it
// and are all freed at graphics shutdown.
static void _TexturesRestore(int, int)
{
    TextureRestoreAll();
}
static const GFXResourceHooks s_textureHooks = {TextureInvalidateAll, _TexturesRestore,
                                                TextureDestroyAll};
// The flag exists so that its initialiser registers the hooks during static start-up, before
// GFXInit can run.
static const bool s_textureHooksJoined =
    GFXRegisterResourceHooks(GFX_RES_TEXTURES, &s_textureHooks);
