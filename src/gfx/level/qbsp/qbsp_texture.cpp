// Where the level's textures come from and how they are shown: the texture
// cache by default; tests put their own hooks in.
#include "gfx/level/qbsp/qbsp_local.h"

#include "gfx/2d/texture.h"

#include <cstdio>
#include <cstring>

namespace
{

Texture* _Create(const char* path)
{
    return TextureCreate(0, path, false, 0);
}

// Made by the level and filled by it: only level 0 is written.
Texture* _CreateLightmap(int index, const uint32_t* texels)
{
    char name[32];
    snprintf(name, sizeof name, "QBSPLightMap%d", index);
    Texture* t =
        TextureCreateCustom(0, name, BSP_LIGHTMAP_SIZE, BSP_LIGHTMAP_SIZE, 0, 0, GFXFMT_A8R8G8B8);
    if (!t) return nullptr;
    int pitch = 0;
    uint8_t* bits = nullptr;
    if (!TextureLock(t, 0, nullptr, 0, &pitch, &bits))
    {
        TextureRelease(&t);
        return nullptr;
    }
    for (int y = 0; y < BSP_LIGHTMAP_SIZE; y++)
        memcpy(bits + (size_t)y * pitch, texels + y * BSP_LIGHTMAP_SIZE, BSP_LIGHTMAP_SIZE * 4);
    TextureUnlock(t, 0);
    return t;
}

void _Release(Texture** t)
{
    TextureRelease(t);
}
void _Bind(Texture* t, uint32_t stage)
{
    TextureSet(t, stage);
}

void _Billboard(Texture* t, const float pos[3])
{
    static const float white[4] = {1, 1, 1, 1};
    D9Vector3 p = {pos[0], pos[1], pos[2]};
    TextureBltBillboard(t, &p, 1.0f, white);
}

const QBSPTextureHooks s_defaultHooks = {_Create, _CreateLightmap, _Release, _Bind, _Billboard};
QBSPTextureHooks s_hooks = s_defaultHooks;

} // namespace

void QBSPSetTextureHooks(const QBSPTextureHooks* hooks)
{
    s_hooks = hooks ? *hooks : s_defaultHooks;
}

const QBSPTextureHooks* _QBSPTextureHooks()
{
    return &s_hooks;
}

void _QBSPTexturePrefetch(const char* const* paths, int count)
{
    if (s_hooks.create != _Create) return; // tests' own hooks load nothing from files
    if (count > 0)
        TexturePrefetch(paths, count);
    else
        TexturePrefetchEnd();
}

bool _QBSPTextureRefused(const char* path)
{
    return s_hooks.create == _Create && TextureRefusedForSize(path);
}
