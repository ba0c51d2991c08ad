// The sky box's six faces and their drawing around the camera.
#include "gfx/level/skybox/skybox.h"

#include <cstring>

#include "gfx/2d/texture.h"
#include "gfx/core/gfx_device.h"
#include "gfx/core/gfx_handle.h"
#include "gfx/scene/light.h"
#include "sys/d3dx/d3dxmath.h"

// Keeps one textured cube in static storage: a vertex buffer and a held texture for each face,
// plus one scale matrix. SkyBoxInit empties these slots and fills them again, SkyBoxRender draws
// from them only when all twelve are filled, and SkyBoxDestroy empties them. Drawing borrows the
// device's view, culling, lighting and texture addressing and puts them back before it returns.
#define SKY_FVF (D9FVF_XYZ | D9FVF_TEX1)

// The field order must match SKY_FVF, position and then one texture coordinate pair: five floats,
// 20 bytes, which is also the stride given to the stream.
struct _SkyVertex
{
    float x, y, z, u, v;
};
static_assert(sizeof(_SkyVertex) == 20, "a sky vertex is 20 bytes");

// Unit cube corners, wound to face inwards, in the order top, bottom, front, back, left, right.
static const _SkyVertex s_faces[6][4] = {
    {{-1, 1, -1, 0, 1}, {1, 1, -1, 1, 1}, {1, 1, 1, 1, 0}, {-1, 1, 1, 0, 0}},
    {{-1, -1, -1, 0, 0}, {-1, -1, 1, 0, 1}, {1, -1, 1, 1, 1}, {1, -1, -1, 1, 0}},
    {{-1, -1, -1, 0, 1}, {1, -1, -1, 1, 1}, {1, 1, -1, 1, 0}, {-1, 1, -1, 0, 0}},
    {{-1, -1, 1, 1, 1}, {-1, 1, 1, 1, 0}, {1, 1, 1, 0, 0}, {1, -1, 1, 0, 1}},
    {{-1, -1, -1, 1, 1}, {-1, 1, -1, 1, 0}, {-1, 1, 1, 0, 0}, {-1, -1, 1, 0, 1}},
    {{1, -1, -1, 0, 1}, {1, -1, 1, 1, 1}, {1, 1, 1, 1, 0}, {1, 1, -1, 0, 0}},
};

// Buffers, textures and the order of SkyBoxInit's arguments share one face index with s_faces, so
// index 2 is the front in each.
static D9VertexBuffer* s_buffers[6];
static Texture* s_textures[6];
static D9Matrix s_scale;

// Returns a buffer the caller must release, or null with nothing left allocated when creation or
// locking fails.
static D9VertexBuffer* _SkyBoxMakeFace(D9Device* dev, int face)
{
    D9VertexBuffer* vb = nullptr;
    D9Result r = dev->CreateVertexBuffer(sizeof(s_faces[face]), D9USAGE_WRITEONLY, SKY_FVF,
                                         D9POOL_MANAGED, &vb, nullptr);
    if (GFXCheckError(r, 1, "SkyBoxInit")) return nullptr;
    void* p = nullptr;
    if (GFXCheckError(vb->Lock(0, 0, &p, 0), 1, "SkyBoxInit"))
    {
        vb->Release();
        return nullptr;
    }
    memcpy(p, s_faces[face], sizeof(s_faces[face]));
    vb->Unlock();
    return vb;
}

int SkyBoxInit(float size, Texture* top, Texture* bottom, Texture* front, Texture* back,
               Texture* left, Texture* right)
{
    // The old references are dropped before the new ones are taken, so a texture passed in again
    // must still be held by the caller.
    SkyBoxDestroy();
    // The corners lie at 1 and -1, so a size of 512 puts the faces 512 units from the centre and
    // makes the cube 1024 wide.
    D9XMatrixScaling(&s_scale, size, size, size);
    Texture* given[6] = {top, bottom, front, back, left, right};
    D9Device* dev = GFXDevice();
    for (int i = 0; i < 6; ++i)
    {
        s_textures[i] = given[i] ? TextureAddRef(given[i]) : nullptr;
        // A face that cannot be made stays missing: the sky is then not drawn.
        s_buffers[i] = dev ? _SkyBoxMakeFace(dev, i) : nullptr;
    }
    return 1;
}

int SkyBoxRender()
{
    D9Device* dev = GFXDevice();
    if (!dev) return 1;
    for (int i = 0; i < 6; ++i)
        if (!s_textures[i] || !s_buffers[i]) return 1;

    uint32_t addrU = 0, addrV = 0;
    GFXGetSamplerState(0, D9SAMP_ADDRESSU, &addrU);
    GFXGetSamplerState(0, D9SAMP_ADDRESSV, &addrV);
    // Clamped, so that the faces meet without seams.
    if (addrU != D9TADDRESS_CLAMP) GFXSetSamplerState(0, D9SAMP_ADDRESSU, D9TADDRESS_CLAMP);
    if (addrV != D9TADDRESS_CLAMP) GFXSetSamplerState(0, D9SAMP_ADDRESSV, D9TADDRESS_CLAMP);
    // The faces are wound for clockwise culling; whatever drew last may have left another mode.
    uint32_t cull = D9CULL_CW;
    dev->GetRenderState(D9RS_CULLMODE, &cull);
    dev->SetRenderState(D9RS_CULLMODE, D9CULL_CW);
    bool lit = GFXGetLighting();
    if (lit) dev->SetRenderState(D9RS_LIGHTING, 0);
    dev->SetRenderState(D9RS_ZENABLE, D9ZB_FALSE);

    // The cube follows the camera: only the view's rotation applies to it.
    D9Matrix view, still;
    dev->GetTransform(D9TS_VIEW, &view);
    still = view;
    // The fourth row holds the view's translation; left in, the camera would move towards the
    // faces.
    still.m[3][0] = still.m[3][1] = still.m[3][2] = 0.0f;
    dev->SetTransform(D9TS_VIEW, &still);
    dev->SetTransform(D9TS_WORLD, &s_scale);
    dev->SetFVF(SKY_FVF);
    for (int i = 0; i < 6; ++i)
    {
        TextureSet(s_textures[i], 0);
        dev->SetStreamSource(0, s_buffers[i], 0, sizeof(_SkyVertex));
        // Two triangles fan out from corner 0: 0-1-2 and 0-2-3.
        GFXCheckError(dev->DrawPrimitive(D9PT_TRIANGLEFAN, 0, 2), 1, "SkyBoxRender");
        dev->SetStreamSource(0, nullptr, 0, 0);
        TextureSet(nullptr, 0);
    }

    dev->SetTransform(D9TS_VIEW, &view);
    if (lit) dev->SetRenderState(D9RS_LIGHTING, 1);
    dev->SetRenderState(D9RS_ZENABLE, D9ZB_TRUE);
    dev->SetRenderState(D9RS_CULLMODE, cull);
    GFXSetSamplerState(0, D9SAMP_ADDRESSU, addrU);
    GFXSetSamplerState(0, D9SAMP_ADDRESSV, addrV);
    return 1;
}

// Can be called repeatedly or before any SkyBoxInit, since empty slots are skipped and released
// ones are set to null.
void SkyBoxDestroy()
{
    for (int i = 0; i < 6; ++i)
    {
        if (s_buffers[i]) s_buffers[i]->Release();
        s_buffers[i] = nullptr;
        if (s_textures[i]) TextureRelease(&s_textures[i]);
        s_textures[i] = nullptr;
    }
}
