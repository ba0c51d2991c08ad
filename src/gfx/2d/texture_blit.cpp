// Blits: 2D images through the sprite batch, solid rectangles, and the 3D
// billboard and ground quads through the blit shader.
#include "gfx/2d/2d_local.h"
#include "gfx/2d/texture.h"
#include "gfx/core/gfx_device.h"
#include "gfx/core/gfx_handle.h"
#include "sys/d3dx/d3dx.h"

#include <cstring>

// Draws textured images and solid rectangles by three routes. 2D blits set a transform on one
// shared sprite batch and queue the image there; solid rectangles go straight to the device as
// screen-space vertices; billboards and ground quads build a world matrix and pass through
// TextureBlt3D with a small vertex shader. The batch, shader, vertex declaration and two quad
// buffers are file statics, created together and freed together by hooks registered during static
// initialisation. The billboard buffer is also rewritten from the view matrix, so that must happen
// after the view changes and before billboards are drawn.
struct _BlitVertex // position and one texture coordinate, 20 bytes
{
    float x, y, z, u, v;
};

static D9XSprite* s_sprite;
static D9VertexShader* s_shader;
static D9VertexDeclaration* s_decl;
static D9VertexBuffer* s_billboard;
static D9VertexBuffer* s_ground;

// Corners in fan order. They lie one unit from the centre, so the size given to a blit is half the
// quad's side. v grows downwards, hence 1 at the bottom corners.
static const _BlitVertex kBillboard[4] = {
    {-1, -1, 0, 0, 1}, {1, -1, 0, 1, 1}, {1, 1, 0, 1, 0}, {-1, 1, 0, 0, 0}};
static const _BlitVertex kGround[4] = {
    {-1, 0, 1, 0, 1}, {1, 0, 1, 1, 1}, {1, 0, -1, 1, 0}, {-1, 0, -1, 0, 0}};

// Constants c0 to c3 hold the transposed world-view-projection matrix and c4 the colour, as
// TextureBlt3D loads them. The colour goes out unlit as the diffuse value.
static const char kBlitShader[] = "vs.1.1\n"
                                  "dcl_position v0\n"
                                  "dcl_texcoord v8\n"
                                  "m4x4 oPos, v0, c0\n"
                                  "mov oT0, v8\n"
                                  "mov oD0, c4\n";

D9XSprite* _TextureSprite()
{
    return s_sprite;
}

int _TextureVSInit()
{
    D9Device* dev = GFXDevice();
    if (!dev) return 0;
    // Must match _BlitVertex: the texture coordinate starts at byte 12, after three 4-byte floats.
    static const D9VertexElement decl[] = {
        {0, 0, D9DECLTYPE_FLOAT3, D9DECLMETHOD_DEFAULT, D9DECLUSAGE_POSITION, 0},
        {0, 12, D9DECLTYPE_FLOAT2, D9DECLMETHOD_DEFAULT, D9DECLUSAGE_TEXCOORD, 0},
        D9DECL_END()};
    GFXCheckError(dev->CreateVertexDeclaration(decl, &s_decl), 1, "Error in _TextureVSInit");
    D9XBuffer* code = nullptr;
    D9Result hr = D9XAssembleShader(kBlitShader, (uint32_t)strlen(kBlitShader), nullptr, nullptr, 0,
                                    &code, nullptr);
    GFXCheckError(hr, 1, "Error in _TextureVSInit");
    // The buffer stays null when assembly fails. Once the shader is made the bytecode is no longer
    // needed.
    if (code)
    {
        GFXCheckError(dev->CreateVertexShader((const uint32_t*)code->GetBufferPointer(), &s_shader),
                      1, "Error in _TextureVSInit");
        code->Release();
    }
    return 1;
}

static int _TextureFillQuad(D9VertexBuffer* vb, const _BlitVertex* quad)
{
    void* p = nullptr;
    if (!vb || vb->Lock(0, 0, &p, 0) != D9_OK) return 0;
    memcpy(p, quad, 4 * sizeof(_BlitVertex));
    vb->Unlock();
    return 1;
}

int _TextureInitVtxBuff()
{
    D9Device* dev = GFXDevice();
    if (!dev) return 0;
    GFXCheckError(D9XCreateSprite(dev, &s_sprite), 1, "Error in _TextureInitVtxBuff");
    _TextureVSInit();
    for (D9VertexBuffer** vb : {&s_billboard, &s_ground})
        GFXCheckError(dev->CreateVertexBuffer(4 * sizeof(_BlitVertex), D9USAGE_WRITEONLY,
                                              D9FVF_XYZ | D9FVF_TEX1, D9POOL_MANAGED, vb, nullptr),
                      1, "Error in _TextureInitVtxBuff");
    if (_TextureFillQuad(s_billboard, kBillboard)) _TextureFillQuad(s_ground, kGround);
    GFXSetSprite(s_sprite);
    return 1;
}

// Takes the pointer by reference so that the static itself becomes null; freeing twice is then
// harmless, and the null tests in the blits hold after a release.
template <class T> static void _TextureFree(T*& object)
{
    if (object) object->Release();
    object = nullptr;
}

void _TextureFreeVtxBuff()
{
    // Withdraws the batch before its release, so the shared pointer does not outlive the object,
    // but leaves a batch set by someone else in place.
    if (GFXGetSprite() == s_sprite) GFXSetSprite(nullptr);
    _TextureFree(s_decl);
    _TextureFree(s_shader);
    _TextureFree(s_sprite);
    _TextureFree(s_billboard);
    _TextureFree(s_ground);
}

// Source size of a blit: the rectangle's, or the whole texture's.
static void _TextureSourceSize(const Texture* t, const D9WinRect* src, float* sw, float* sh)
{
    *sw = src ? (float)(src->right - src->left) : (float)t->width;
    *sh = src ? (float)(src->bottom - src->top) : (float)t->height;
}

int TextureBltStretch(Texture* texture, float x, float y, float width, float height,
                      const D9WinRect* src, const D9Color* color, float angle)
{
    // A texture whose file went missing at a reset draws nothing.
    if (!s_sprite || !texture || !texture->texture) return 1;
    float sw, sh;
    _TextureSourceSize(texture, src, &sw, &sh);
    // An empty source would divide by zero in the scale below.
    if (sw == 0 || sh == 0) return 1;
    D9Matrix s, t1, r, t2, t3, m;
    D9XMatrixScaling(&s, width / sw, height / sh, 0);
    D9XMatrixTranslation(&t1, -width / 2, -height / 2, 0);
    D9XMatrixRotationZ(&r, angle);
    D9XMatrixTranslation(&t2, width / 2, height / 2, 0);
    D9XMatrixTranslation(&t3, x, y, 0);
    // Vectors are rows, so the product applies left to right: scale, centre on the origin, turn,
    // move back, place. A 32 x 32 frame drawn 64 x 64 at (100, 50) scales by 2, and its middle
    // lands on (132, 82) at any angle.
    m = s * t1 * r * t2 * t3;
    s_sprite->SetTransform(&m);
    D9Vector3 centre = {0, 0, 0};
    // It waits in the batch: consecutive blits share a draw (GFXFlushSprite).
    s_sprite->Draw(texture->texture, src, &centre, nullptr, color ? *color : 0xFFFFFFFF);
    return 1;
}

int TextureBlt(Texture* texture, float x, float y, const D9WinRect* src, const D9Color* color,
               float angle)
{
    if (!s_sprite || !texture || !texture->texture) return 1;
    D9Matrix m;
    D9Vector3 centre = {0, 0, 0}, position = {x, y, 0};
    D9Vector3* at = &position;
    // Exactly one of the matrix and Draw's position argument carries (x, y). Unturned, the matrix
    // is the identity and Draw places the image; turned, the matrix places it and the position is
    // null, or the offset would count twice.
    if (angle == 0)
        D9XMatrixIdentity(&m);
    else
    {
        // Turns about its own centre, keeping its unturned top-left corner at (x, y).
        float sw, sh;
        _TextureSourceSize(texture, src, &sw, &sh);
        D9Matrix t1, r, t2, t3;
        D9XMatrixTranslation(&t1, -sw / 2, -sh / 2, 0);
        D9XMatrixRotationZ(&r, angle);
        D9XMatrixTranslation(&t2, sw / 2, sh / 2, 0);
        D9XMatrixTranslation(&t3, x, y, 0);
        m = t1 * r * t2 * t3;
        at = nullptr;
    }
    // The transform stays on the batch between draws, so even an unturned blit must set it, or it
    // would inherit the previous blit's.
    s_sprite->SetTransform(&m);
    s_sprite->Draw(texture->texture, src, &centre, at, color ? *color : 0xFFFFFFFF);
    return 1;
}

void GFXFillRect(const D9WinRect* rect, D9Color color)
{
    D9Device* dev = GFXDevice();
    if (!dev || !rect) return;
    // Already in screen space with rhw 1, so no matrix applies. The fan makes triangles 0-1-2 and
    // 0-2-3; its order runs counter-clockwise on screen, which is why culling has to be off.
    struct
    {
        float x, y, z, rhw;
        D9Color color;
    } v[4] = {{(float)rect->left, (float)rect->top, 0, 1, color},
              {(float)rect->left, (float)rect->bottom, 0, 1, color},
              {(float)rect->right, (float)rect->bottom, 0, 1, color},
              {(float)rect->right, (float)rect->top, 0, 1, color}};
    _GFX2DPlainDraw plain(dev);
    dev->SetFVF(D9FVF_XYZRHW | D9FVF_DIFFUSE);
    dev->DrawPrimitiveUP(D9PT_TRIANGLEFAN, 2, v, sizeof v[0]);
}

// Saves stage 0's texture and the cull mode for the object's lifetime, then sets what an
// untextured, two-sided draw needs. GetTexture adds a reference, which the destructor releases
// after putting the texture back.
_GFX2DPlainDraw::_GFX2DPlainDraw(D9Device* dev) : m_dev(dev)
{
    m_dev->GetTexture(0, &m_texture);
    m_dev->GetRenderState(D9RS_CULLMODE, &m_cull);
    m_dev->SetTexture(0, nullptr);
    m_dev->SetRenderState(D9RS_CULLMODE, D9CULL_NONE);
}

_GFX2DPlainDraw::~_GFX2DPlainDraw()
{
    m_dev->SetRenderState(D9RS_CULLMODE, m_cull);
    m_dev->SetTexture(0, m_texture);
    if (m_texture) m_texture->Release();
}

int TextureBlt3D(uint32_t stride, D9VertexBuffer* quad, Texture* texture, const D9Matrix* world,
                 const float color[4])
{
    D9Device* dev = GFXDevice();
    if (!dev || !world || !color) return 0;
    dev->SetStreamSource(0, quad, 0, stride);
    D9Matrix wvp, constants;
    D9XMatrixMultiply(&wvp, world, &GFXViewProj);
    // The shader's m4x4 takes a dot product with each constant register, so each register must
    // hold a column of the row-vector matrix.
    D9XMatrixTranspose(&constants, &wvp);
    dev->SetVertexShaderConstantF(0, &constants.m[0][0], 4);
    dev->SetVertexShaderConstantF(4, color, 1);
    dev->SetVertexDeclaration(s_decl);
    dev->SetVertexShader(s_shader);
    TextureSet(texture, 0);
    GFXCheckError(dev->DrawPrimitive(D9PT_TRIANGLEFAN, 0, 2), 1, "Error in TextureBlt3D");
    // Unbinds the shader, quad and texture so that later fixed-function draws do not pick them up.
    dev->SetVertexShader(nullptr);
    dev->SetStreamSource(0, nullptr, 0, 0);
    dev->SetTexture(0, nullptr);
    return 1;
}

void TextureUpdateBillboard()
{
    D9Device* dev = GFXDevice();
    if (!dev || !s_billboard) return;
    D9Matrix view;
    dev->GetTransform(D9TS_VIEW, &view);
    // The first two columns of the view's rotation are the camera's right and up directions in
    // world space; corners built from them face the camera wherever the quad is moved.
    D9Vector3 r = {view.m[0][0], view.m[1][0], view.m[2][0]};
    D9Vector3 u = {view.m[0][1], view.m[1][1], view.m[2][1]};
    _BlitVertex* v = nullptr;
    if (s_billboard->Lock(0, 0, (void**)&v, 0) != D9_OK) return;
    // Signs follow kBillboard's corner order. Only positions are rewritten; u and v stay as
    // _TextureFillQuad left them, so the two orders must agree.
    const float sr[4] = {-1, 1, 1, -1}, su[4] = {-1, -1, 1, 1};
    for (int i = 0; i < 4; i++)
    {
        v[i].x = sr[i] * r.x + su[i] * u.x;
        v[i].y = sr[i] * r.y + su[i] * u.y;
        v[i].z = sr[i] * r.z + su[i] * u.z;
    }
    s_billboard->Unlock();
}

static void _TextureQuadWorld(D9Matrix* world, const D9Vector3* position, float size)
{
    D9XMatrixScaling(world, size, size, size);
    // Writing the translation row of a pure scaling matrix equals scaling first and moving second.
    // With size 3 at x = 10, the billboard of an unrotated view spans x 7 to 13.
    world->m[3][0] = position->x;
    world->m[3][1] = position->y;
    world->m[3][2] = position->z;
}

int TextureBltBillboard(Texture* texture, const D9Vector3* position, float size,
                        const float color[4])
{
    if (!position) return 1;
    static const float white[4] = {1, 1, 1, 1};
    D9Matrix world;
    _TextureQuadWorld(&world, position, size);
    TextureBlt3D(sizeof(_BlitVertex), s_billboard, texture, &world, color ? color : white);
    return 1;
}

int TextureBltGround(Texture* texture, const D9Vector3* position, float size)
{
    D9Device* dev = GFXDevice();
    if (!dev || !position) return 1;
    static const float white[4] = {1, 1, 1, 1};
    D9Matrix world;
    _TextureQuadWorld(&world, position, size);
    dev->SetTransform(D9TS_WORLD, &world);
    // Preset in case the query fails. The filter is switched off for this draw, so only the
    // texture's top level is sampled, then restored for whatever uses stage 0 next.
    uint32_t mip = D9TEXF_NONE;
    dev->GetSamplerState(0, D9SAMP_MIPFILTER, &mip);
    dev->SetSamplerState(0, D9SAMP_MIPFILTER, D9TEXF_NONE);
    TextureBlt3D(sizeof(_BlitVertex), s_ground, texture, &world, white);
    dev->SetSamplerState(0, D9SAMP_MIPFILTER, mip);
    return 1;
}

// The blit resources (sprite batch, shader, quads) are made at graphics start-up and after each
// reset, and freed before it and at shutdown.
static void _BlitRestore(int, int)
{
    _TextureInitVtxBuff();
}
static const GFXResourceHooks s_blitHooks = {_TextureFreeVtxBuff, _BlitRestore, nullptr};
// The variable exists for its initialiser, which registers the hooks during static initialisation.
static const bool s_blitHooksJoined = GFXRegisterResourceHooks(GFX_RES_BLIT, &s_blitHooks);
