// The sprite batch: quads gathered per texture, drawn from memory.
#include "sys/d3dx/d3dxsprite.h"

#include "sys/d3dx/d3dxmath.h"

#define _D9XSPRITE_FVF (D9FVF_XYZRHW | D9FVF_DIFFUSE | D9FVF_TEX1)

// Holds a reference on the device for the sprite's whole life. The state blocks are left to
// D9XCreateSprite, which can report their failure as a result code.
D9XSprite::D9XSprite(D9Device* device) : m_device(device)
{
    m_device->AddRef();
    D9XMatrixIdentity(&m_transform);
}

// The device is released last, after the texture and blocks. Quads still gathered are dropped, and
// the caller's states come back only through End.
D9XSprite::~D9XSprite()
{
    if (m_texture) m_texture->Release();
    _ReleaseBlocks();
    m_device->Release();
}

uint32_t D9XSprite::AddRef()
{
    return ++m_refs;
}

uint32_t D9XSprite::Release()
{
    if (m_refs == 0) return 0;
    uint32_t left = --m_refs;
    if (left == 0) delete this;
    return left;
}

D9Result D9XSprite::GetDevice(D9Device** out)
{
    if (!out) return D9ERR_INVALIDCALL;
    m_device->AddRef();
    *out = m_device;
    return D9_OK;
}

// The batch's states, set on the device or recorded into a block.
static void _D9XSpriteStates(D9Device* dev)
{
    // Both state blocks are recorded from this one function, so the set saved by Begin is the set
    // the batch changes. A state added here is restored by End as well; one set only in Flush
    // would leak to the caller.
    static const uint32_t rs[][2] = {
        {D9RS_ALPHABLENDENABLE, 1},
        {D9RS_SRCBLEND, D9BLEND_SRCALPHA},
        {D9RS_DESTBLEND, D9BLEND_INVSRCALPHA},
        {D9RS_BLENDOP, D9BLENDOP_ADD},
        {D9RS_SEPARATEALPHABLENDENABLE, 0},
        {D9RS_ALPHATESTENABLE, 1},
        {D9RS_ALPHAFUNC, D9CMP_GREATER},
        {D9RS_ALPHAREF, 0},
        {D9RS_ZENABLE, D9ZB_FALSE},
        {D9RS_CULLMODE, D9CULL_NONE},
        {D9RS_LIGHTING, 0},
        {D9RS_FILLMODE, D9FILL_SOLID},
        {D9RS_SHADEMODE, D9SHADE_GOURAUD},
        {D9RS_FOGENABLE, 0},
        {D9RS_RANGEFOGENABLE, 0},
        {D9RS_SPECULARENABLE, 0},
        {D9RS_STENCILENABLE, 0},
        {D9RS_CLIPPING, 1},
        {D9RS_CLIPPLANEENABLE, 0},
        {D9RS_VERTEXBLEND, 0},
        {D9RS_INDEXEDVERTEXBLENDENABLE, 0},
        {D9RS_DIFFUSEMATERIALSOURCE, D9MCS_COLOR1},
        {D9RS_COLORWRITEENABLE, 0xF},
        {D9RS_WRAP0, 0},
        {D9RS_SRGBWRITEENABLE, 0},
    };
    for (const auto& s : rs) dev->SetRenderState(s[0], s[1]);
    D9XSetTextured2DStages(dev);
    dev->SetSamplerState(0, D9SAMP_ADDRESSU, D9TADDRESS_CLAMP);
    dev->SetSamplerState(0, D9SAMP_ADDRESSV, D9TADDRESS_CLAMP);
    dev->SetSamplerState(0, D9SAMP_MAGFILTER, D9TEXF_LINEAR);
    dev->SetSamplerState(0, D9SAMP_MINFILTER, D9TEXF_LINEAR);
    dev->SetSamplerState(0, D9SAMP_MIPFILTER, D9TEXF_LINEAR);
    dev->SetSamplerState(0, D9SAMP_MAXMIPLEVEL, 0);
    // The null texture only makes the binding part of the blocks; Flush binds the real one after
    // applying m_draw.
    dev->SetTexture(0, nullptr);
    dev->SetVertexShader(nullptr);
    dev->SetPixelShader(nullptr);
    dev->SetFVF(_D9XSPRITE_FVF);
    // DrawPrimitiveUP leaves stream 0 unset in Direct3D 9, so the stream is recorded too and End
    // can give the caller's back.
    dev->SetStreamSource(0, nullptr, 0, 0);
}

D9Result D9XSprite::_MakeBlocks()
{
    // Between BeginStateBlock and EndStateBlock the device records the calls instead of carrying
    // them out. For m_saved the recorded values do not matter, since Capture overwrites them. A
    // block that exists is kept, so Begin can call this each time at little cost.
    for (D9StateBlock** block : {&m_saved, &m_draw})
    {
        if (*block) continue;
        D9Result hr = m_device->BeginStateBlock();
        if (hr != D9_OK) return hr;
        _D9XSpriteStates(m_device);
        hr = m_device->EndStateBlock(block);
        if (hr != D9_OK) return hr;
    }
    return D9_OK;
}

void D9XSprite::_ReleaseBlocks()
{
    if (m_saved) m_saved->Release();
    if (m_draw) m_draw->Release();
    m_saved = m_draw = nullptr;
}

D9Result D9XSprite::OnLostDevice()
{
    // End must come before the blocks go, because it restores the caller's states from m_saved.
    if (m_begun) End();
    _ReleaseBlocks();
    return D9_OK;
}

D9Result D9XSprite::OnResetDevice()
{
    return _MakeBlocks();
}

D9Result D9XSprite::Begin(uint32_t flags)
{
    // Begin and End do not nest: a second Begin would capture the batch's own states over the
    // caller's.
    if (m_begun) return D9ERR_INVALIDCALL;
    D9Result hr = _MakeBlocks();
    if (hr != D9_OK) return hr;
    if (!(flags & D9XSPRITE_DONOTSAVESTATE)) m_saved->Capture();
    // Kept for Flush and End, which must make the same choice about states as this Begin.
    m_flags = flags;
    m_begun = true;
    return D9_OK;
}

D9Result D9XSprite::Draw(D9Texture* texture, const D9WinRect* src, const D9Vector3* center,
                         const D9Vector3* position, D9Color color)
{
    if (!m_begun || !texture) return D9ERR_INVALIDCALL;
    D9SurfaceDesc desc;
    // The level 0 size divides the texture coordinates below, so a zero side is refused.
    if (texture->GetLevelDesc(0, &desc) != D9_OK || desc.Width == 0 || desc.Height == 0)
        return D9ERR_INVALIDCALL;
    if (texture != m_texture)
    {
        // One draw call uses one texture, so a change draws what was gathered for the old one.
        // Textures A, A, B, A cost three draws, and sorting sprites by texture saves some.
        Flush();
        // The quads are drawn later than this call, so the batch holds its own reference in case
        // the caller releases the texture first.
        texture->AddRef();
        if (m_texture) m_texture->Release();
        m_texture = texture;
    }
    D9WinRect r = src ? *src : D9WinRect{0, 0, (int32_t)desc.Width, (int32_t)desc.Height};
    float w = (float)(r.right - r.left), h = (float)(r.bottom - r.top);
    D9Vector3 c = center ? *center : D9Vector3{0, 0, 0};
    D9Vector3 p = position ? *position : D9Vector3{0, 0, 0};
    // Pixels become fractions of the texture: a source from 64 to 128 in a width of 256 gives u
    // from 0.25 to 0.5.
    float u0 = r.left / (float)desc.Width, u1 = r.right / (float)desc.Width;
    float v0 = r.top / (float)desc.Height, v1 = r.bottom / (float)desc.Height;
    const float corner[4][4] = {{0, 0, u0, v0}, {w, 0, u1, v0}, {w, h, u1, v1}, {0, h, u0, v1}};
    Vertex q[4];
    const float(*m)[4] = m_transform.m;
    for (int i = 0; i < 4; i++)
    {
        // The center is taken off before the transform, so that point of the sprite lands on
        // position. With an identity transform, no center and position x = 100, a sprite 32 wide
        // spans 99.5 to 131.5 after the half-pixel shift.
        float x = corner[i][0] - c.x + p.x, y = corner[i][1] - c.y + p.y, z = p.z - c.z;
        // Pixel centres lie on whole coordinates: corners go half a pixel up and left.
        q[i].x = x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0] - 0.5f;
        q[i].y = x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1] - 0.5f;
        q[i].z = x * m[0][2] + y * m[1][2] + z * m[2][2] + m[3][2];
        q[i].rhw = 1.0f;
        q[i].color = color;
        q[i].u = corner[i][2];
        q[i].v = corner[i][3];
    }
    // The corners run round from the top left; two triangles share the diagonal from 0 to 2, six
    // vertices in all as there is no index buffer.
    for (int i : {0, 1, 2, 0, 2, 3}) m_vertices.push_back(q[i]);
    return D9_OK;
}

D9Result D9XSprite::Flush()
{
    if (!m_begun) return D9ERR_INVALIDCALL;
    if (m_vertices.empty()) return D9_OK;
    // Applied before SetTexture because the block itself contains a null texture, which would undo
    // the binding.
    if (!(m_flags & D9XSPRITE_DONOTMODIFY_RENDERSTATE)) m_draw->Apply();
    m_device->SetTexture(0, m_texture);
    m_device->SetFVF(_D9XSPRITE_FVF);
    D9Result hr = m_device->DrawPrimitiveUP(D9PT_TRIANGLELIST, (uint32_t)m_vertices.size() / 3,
                                            m_vertices.data(), sizeof(Vertex));
    // Emptied even when the draw failed, so the same quads are not sent again by the next Flush.
    m_vertices.clear();
    return hr;
}

D9Result D9XSprite::End()
{
    if (!m_begun) return D9ERR_INVALIDCALL;
    // Flush refuses to work outside a batch, so m_begun is cleared only at the end. A failed draw
    // still restores the states, and its result is what the caller gets.
    D9Result hr = Flush();
    if (!(m_flags & D9XSPRITE_DONOTSAVESTATE)) m_saved->Apply();
    if (m_texture) m_texture->Release();
    m_texture = nullptr;
    m_begun = false;
    return hr;
}

D9Result D9XSprite::SetTransform(const D9Matrix* m)
{
    if (!m) return D9ERR_INVALIDCALL;
    // Draw transforms the corners at once, so a new matrix affects later sprites and leaves the
    // gathered ones where they are.
    m_transform = *m;
    return D9_OK;
}

D9Result D9XSprite::GetTransform(D9Matrix* m)
{
    if (!m) return D9ERR_INVALIDCALL;
    *m = m_transform;
    return D9_OK;
}

D9Result D9XCreateSprite(D9Device* device, D9XSprite** out)
{
    if (!out) return D9ERR_INVALIDCALL;
    *out = nullptr;
    if (!device) return D9ERR_INVALIDCALL;
    D9XSprite* s = new D9XSprite(device);
    D9Result hr = s->_MakeBlocks();
    if (hr != D9_OK)
    {
        // Drops the only reference, so the destructor frees any block already made and gives back
        // the device; *out stays null.
        s->Release();
        return hr;
    }
    *out = s;
    return D9_OK;
}

// While a state block is being recorded, as in _MakeBlocks, these calls go into the block;
// otherwise they change the device directly. A white vertex colour with alpha 128 keeps the
// texel's colour and roughly halves its alpha.
void D9XSetTextured2DStages(D9Device* dev)
{
    if (!dev) return;
    dev->SetTextureStageState(0, D9TSS_COLOROP, D9TOP_MODULATE);
    dev->SetTextureStageState(0, D9TSS_COLORARG1, D9TA_TEXTURE);
    dev->SetTextureStageState(0, D9TSS_COLORARG2, D9TA_DIFFUSE);
    dev->SetTextureStageState(0, D9TSS_ALPHAOP, D9TOP_MODULATE);
    dev->SetTextureStageState(0, D9TSS_ALPHAARG1, D9TA_TEXTURE);
    dev->SetTextureStageState(0, D9TSS_ALPHAARG2, D9TA_DIFFUSE);
    dev->SetTextureStageState(0, D9TSS_TEXCOORDINDEX, 0);
    dev->SetTextureStageState(0, D9TSS_TEXTURETRANSFORMFLAGS, D9TTFF_DISABLE);
    dev->SetTextureStageState(1, D9TSS_COLOROP, D9TOP_DISABLE);
    dev->SetTextureStageState(1, D9TSS_ALPHAOP, D9TOP_DISABLE);
}
