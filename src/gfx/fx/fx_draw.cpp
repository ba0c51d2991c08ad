// Drawing the effects: billboards through the blit shader, the expanding quad
// in fixed function, debris as model instances, all inside the additive state.
#include <cstring>

#include "gfx/2d/texture.h"
#include "gfx/core/gfx_device.h"
#include "gfx/core/gfx_handle.h"
#include "gfx/fx/fx_local.h"
#include "gfx/level/camera.h"
#include "gfx/scene/light.h"

// Makes the device calls for effects and manages the textures and vertex buffer they hold.
// _FXBlendBegin and _FXBlendEnd bracket additive drawing and share the saved render states, so the
// pairs must not nest; _fxDebrisDraw steps out of the bracket and back in. The expanding quad is
// filled once by _fxExpandMakeQuad, recoloured in place by _fxExpandSetColour, and sized and
// positioned through the world matrix in _fxExpandDraw.
void _FXTexRef::Set(Texture* t)
{
    // The new reference is taken before the old one is dropped, so setting the same texture again
    // cannot release it in between.
    if (t) TextureAddRef(t);
    if (tex) TextureRelease(&tex);
    tex = t;
}

_FXTexRef::~_FXTexRef()
{
    if (tex) TextureRelease(&tex);
}

// One set of saved values: a second begin without an end would save the additive states over the
// scene's own.
static uint32_t s_srcBlend, s_destBlend, s_zWrite;

void _FXBlendBegin()
{
    D9Device* dev = GFXDevice();
    if (!dev) return;
    GFXSetLighting(false);
    dev->SetRenderState(D9RS_CULLMODE, D9CULL_NONE);
    dev->GetRenderState(D9RS_SRCBLEND, &s_srcBlend);
    dev->GetRenderState(D9RS_DESTBLEND, &s_destBlend);
    dev->GetRenderState(D9RS_ZWRITEENABLE, &s_zWrite);
    // Additive: effects brighten what lies behind them and hide nothing.
    dev->SetRenderState(D9RS_SRCBLEND, D9BLEND_SRCALPHA);
    dev->SetRenderState(D9RS_DESTBLEND, D9BLEND_ONE);
    dev->SetRenderState(D9RS_ZWRITEENABLE, 0);
}

void _FXBlendEnd()
{
    D9Device* dev = GFXDevice();
    if (!dev) return;
    // Lighting and culling go to fixed values, whatever they were before; only the two blend
    // factors and depth writing are restored.
    GFXSetLighting(true);
    dev->SetRenderState(D9RS_CULLMODE, D9CULL_CW);
    dev->SetRenderState(D9RS_SRCBLEND, s_srcBlend);
    dev->SetRenderState(D9RS_DESTBLEND, s_destBlend);
    dev->SetRenderState(D9RS_ZWRITEENABLE, s_zWrite);
}

void _fxBillboard(Texture* tex, const D9Vector3& pos, float size, const float colour[4])
{
    if (GFXDevice()) TextureBltBillboard(tex, &pos, size, colour);
}

bool _fxBoxVisible(const D9Vector3& min, const D9Vector3& max)
{
    return FrustumTestBox(min.x, min.y, min.z, max.x, max.y, max.z);
}

// ---- The expanding quad: position, colour, one texture pair (24 bytes) ----

#define FX_QUAD_FVF (D9FVF_XYZ | D9FVF_DIFFUSE | D9FVF_TEX1)

struct _FXQuadVertex
{
    float x, y, z;
    uint32_t colour;
    float u, v;
};
// Must match FX_QUAD_FVF: 12 bytes of position, 4 of colour, 8 of texture coordinates.
static_assert(sizeof(_FXQuadVertex) == 24, "the quad's vertex is 24 bytes");

FXExpandData::~FXExpandData()
{
    if (quad) quad->Release();
}

// Locks the whole buffer. Null means nothing is locked, so callers unlock only after a non-null
// result.
static _FXQuadVertex* _fxExpandLock(FXExpandData* d)
{
    void* p = nullptr;
    if (!d->quad || GFXCheckError(d->quad->Lock(0, 0, &p, 0), 1, "fxExpandFunc")) return nullptr;
    return (_FXQuadVertex*)p;
}

int _fxExpandMakeQuad(FXExpandData* d)
{
    D9Device* dev = GFXDevice();
    if (!dev) return 0;
    // A managed buffer survives a device reset, so the quad needs no rebuilding after one.
    D9Result r = dev->CreateVertexBuffer(4 * sizeof(_FXQuadVertex), D9USAGE_WRITEONLY, FX_QUAD_FVF,
                                         D9POOL_MANAGED, &d->quad, nullptr);
    if (GFXCheckError(r, 1, "fxExpandFunc")) return 0;
    _FXQuadVertex* v = _fxExpandLock(d);
    if (!v) return 0;
    // Corners must run around the quad, since the fan draws triangles 0-1-2 and 0-2-3.
    static const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i)
        v[i] = {d->corners[i].x, d->corners[i].y, d->corners[i].z, d->colour, uv[i][0], uv[i][1]};
    d->quad->Unlock();
    return 1;
}

void _fxExpandSetColour(FXExpandData* d)
{
    _FXQuadVertex* v = _fxExpandLock(d);
    if (!v) return;
    for (int i = 0; i < 4; ++i) v[i].colour = d->colour;
    d->quad->Unlock();
}

int _fxExpandDraw(FXExpandData* d)
{
    D9Device* dev = GFXDevice();
    if (!dev || !d->quad) return 0;
    D9Matrix world;
    D9XMatrixScaling(&world, d->size, d->size, d->size);
    // Row 3 holds the translation, applied after scaling: a corner at x 1 with size 3 and position
    // x 10 lands at 13.
    world.m[3][0] = d->position.x;
    world.m[3][1] = d->position.y;
    world.m[3][2] = d->position.z;
    dev->SetTransform(D9TS_WORLD, &world);
    dev->SetFVF(FX_QUAD_FVF);
    dev->SetStreamSource(0, d->quad, 0, sizeof(_FXQuadVertex));
    TextureSet(d->texture.tex, 0);
    int ok = !GFXCheckError(dev->DrawPrimitive(D9PT_TRIANGLEFAN, 0, 2), 1, "Error in TextureBlt3D");
    // Unbound so that the device does not keep hold of a buffer the effect may release.
    dev->SetStreamSource(0, nullptr, 0, 0);
    TextureSet(nullptr, 0);
    return ok;
}

// ---- Debris ----

void _fxDebrisDraw(FXDebrisData* d)
{
    // The pieces are models: lit, culled and depth-written as any other.
    _FXBlendEnd();
    for (_FXDebrisPiece& p : d->pieces)
    {
        ModelInstance* inst = InstanceFromHandle(&p.inst);
        // An instance may have gone while the effect still lists its piece.
        if (!inst) continue;
        InstanceAnimate(inst);
        InstanceRender(inst, false);
    }
    // Saves the states again and returns to additive drawing for the effects that follow.
    _FXBlendBegin();
}
