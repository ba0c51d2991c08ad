// Where the level's textures come from and how they are shown. Until the
// texture cache is part of the engine, the default hooks make no textures:
// every surface is then skipped as not drawable and the level has no lightmaps.
#include "gfx/level/qbsp/qbsp_local.h"

#include "gfx/core/core.h"

static Texture* _NoTexture(const char*)
{
    return nullptr;
}
static Texture* _NoLightmap(int, const uint32_t*)
{
    return nullptr;
}
static void _NoRelease(Texture**) {}
static void _BindNothing(Texture*, uint32_t stage)
{
    if (D9Device* dev = GFXDevice()) dev->SetTexture(stage, nullptr);
}
static void _NoBillboard(Texture*, const float*) {}

static const QBSPTextureHooks s_defaultHooks = {_NoTexture, _NoLightmap, _NoRelease, _BindNothing,
                                                _NoBillboard};
static QBSPTextureHooks s_hooks = s_defaultHooks;

void QBSPSetTextureHooks(const QBSPTextureHooks* hooks)
{
    s_hooks = hooks ? *hooks : s_defaultHooks;
}

const QBSPTextureHooks* _QBSPTextureHooks()
{
    return &s_hooks;
}
