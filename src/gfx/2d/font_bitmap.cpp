// BitmapFont: the glyph texture, its layout and the drawing of strings.
#include "gfx/2d/font.h"
#include "gfx/core/gfx_device.h"

#include "sys/d3dx/d3dxsprite.h"
#include "sys/glyphs/glyphs.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// Turns a typeface into one texture holding every printable ASCII glyph, then draws and measures
// strings from it. Build paints and converts the glyphs and fills the table of texture
// coordinates, which the printing and measuring code reads for both position and size.
// CreateBuffers must come after it, since the state blocks record the finished texture. Print only
// works out centring and hands a single run to PrintRuns, which batches quads through the vertex
// buffer between capturing and restoring the caller's states. After a device reset only the
// buffers and state blocks have to be made again.
#define _FONT_FVF (D9FVF_XYZRHW | D9FVF_DIFFUSE | D9FVF_TEX1)
// Room for 342 vertices of 28 bytes; PrintRuns draws at 300, so a batch takes up 8400 bytes at
// most.
#define _FONT_VB_BYTES 9600
#define _FONT_FIRST 32
#define _FONT_LAST 126 // 127 is never painted
// A texture side beyond this is no font the game could want.
#define _FONT_MAX_SIDE (1u << 16)
#define _FONT_MAX_SHRINK 64

// The field order is fixed by _FONT_FVF: position with rhw, then diffuse colour, then one pair of
// texture coordinates. The positions are already in screen pixels, so no transform is applied to
// them.
struct _FontVertex
{
    float x, y, z, rhw;
    D9Color color;
    float u, v;
};
static_assert(sizeof(_FontVertex) == 28, "the text vertex is 28 bytes");

// Touches no device: the font can print only after Build and then CreateBuffers have succeeded. A
// face name longer than 79 characters is cut.
BitmapFont::BitmapFont(const char* face, int height, int flags) : m_height(height), m_flags(flags)
{
    snprintf(m_face, sizeof m_face, "%s", face ? face : "");
}

BitmapFont::~BitmapFont()
{
    ReleaseBuffers();
    ReleaseTexture();
}

// The vertex buffer lives in the default pool, which Direct3D requires to be empty before a reset.
// Clearing the pointers makes a second call harmless and lets Print refuse until CreateBuffers has
// run again.
void BitmapFont::ReleaseBuffers()
{
    if (m_vb) m_vb->Release();
    if (m_saved) m_saved->Release();
    if (m_draw) m_draw->Release();
    m_vb = nullptr;
    m_saved = m_draw = nullptr;
}

// With the device forgotten, CreateBuffers and Print fail until Build is given one again.
void BitmapFont::ReleaseTexture()
{
    if (m_texture) m_texture->Release();
    m_texture = nullptr;
    m_device = nullptr;
}

D9Result BitmapFont::OpenFace(SysDC* dc, SysFont** font)
{
    // The height is taken in 72nds of an inch: 12 at 96 dots per inch gives 16, and 8 when m_scale
    // is 0.5. Build shrinks the glyphs through m_scale alone, leaving m_height as it was asked
    // for.
    int logical = SysMulDiv(m_height, (int)(SysDCLogPixelsY(dc) * m_scale), 72);
    *font = SysFontCreate(-logical, (m_flags & FONT_BOLD) ? SYS_FW_BOLD : SYS_FW_NORMAL,
                          (m_flags & FONT_ITALIC) ? 1 : 0, m_face);
    return *font ? D9_OK : D9E_FAIL;
}

// Places the glyphs left to right in rows. The measuring pass and the painting pass share this
// code, so a size that passed the first also holds the second. D9ERR_MOREDATA means only that the
// texture is too small, and Build answers it by trying again; other errors end the build.
D9Result BitmapFont::LayoutGlyphs(SysDC* dc, bool measureOnly)
{
    SysTextSize size;
    if (!SysGetTextExtent(dc, "x", 1, &size)) return D9E_FAIL;
    // The margin catches ink that leans out of a glyph's own width, as in italics. A text height
    // of 16 gives 4.8, rounded up to 5.
    m_spacing = (int)ceil(size.cy * 0.3);
    int x = m_spacing, y = 0;
    for (int c = _FONT_FIRST; c <= _FONT_LAST; c++)
    {
        char ch = (char)c;
        if (!SysGetTextExtent(dc, &ch, 1, &size)) return D9E_FAIL;
        if (x + size.cx + m_spacing > (int)m_texWidth)
        {
            x = m_spacing;
            y += size.cy + 1;
        }
        if (y + size.cy > (int)m_texHeight) return D9ERR_MOREDATA;
        if (!measureOnly)
        {
            if (!SysExtTextOut(dc, x, y, 1, &ch, 1)) return D9E_FAIL;
            float* g = m_glyphs[c - _FONT_FIRST];
            // The stored cell includes the margin on both sides, so whoever reads it must take 2 *
            // m_spacing off to get the glyph's advance.
            g[0] = (float)(x - m_spacing) / m_texWidth;
            g[1] = (float)y / m_texHeight;
            g[2] = (float)(x + size.cx + m_spacing) / m_texWidth;
            g[3] = (float)(y + size.cy) / m_texHeight;
        }
        // Two margins on, the next cell starts exactly where this one ends, so neighbours never
        // share texels.
        x += size.cx + 2 * m_spacing;
    }
    return D9_OK;
}

D9Result BitmapFont::Build(D9Device* device)
{
    m_device = device;
    m_scale = 1.0f;
    SysDC* dc = SysDCCreate();
    SysFont* font = nullptr;
    SysBitmap* bitmap = nullptr;
    D9Result hr = OpenFace(dc, &font);
    if (hr == D9_OK)
    {
        SysDCSelectFont(dc, font);
        m_texWidth = m_texHeight = 128;
        // Both sides double from 128 until the glyphs fit. If they still do not at the largest
        // side, hr stays D9ERR_MOREDATA and the steps below are skipped down to the clean-up.
        while ((hr = LayoutGlyphs(dc, true)) == D9ERR_MOREDATA && m_texWidth < _FONT_MAX_SIDE)
            m_texWidth *= 2, m_texHeight *= 2;
    }
    D9Caps caps;
    if (hr == D9_OK && device->GetDeviceCaps(&caps) == D9_OK && caps.MaxTextureWidth < m_texWidth)
    {
        // Too large for the device: draw the glyphs smaller and stretch them back when printing.
        m_scale = (float)caps.MaxTextureWidth / m_texWidth;
        m_texWidth = m_texHeight = caps.MaxTextureWidth;
        // The first pass uses the plain ratio, such as 0.5 for 4096 texels on a device limited to
        // 2048. Rounded font sizes may still not fit, so each later pass takes a tenth off: 0.45,
        // then 0.405.
        for (int pass = 0; pass < _FONT_MAX_SHRINK; pass++)
        {
            if (pass > 0) m_scale *= 0.9f;
            SysFontDestroy(font);
            font = nullptr;
            if ((hr = OpenFace(dc, &font)) != D9_OK) break;
            SysDCSelectFont(dc, font);
            if ((hr = LayoutGlyphs(dc, true)) != D9ERR_MOREDATA) break;
        }
    }
    // A managed texture survives a device reset, which is why the glyphs are not painted again
    // after one.
    if (hr == D9_OK)
        hr = device->CreateTexture(m_texWidth, m_texHeight, 1, 0, D9FMT_A4R4G4B4, D9POOL_MANAGED,
                                   &m_texture, nullptr);
    uint32_t* bits = nullptr;
    if (hr == D9_OK)
    {
        bitmap = SysBitmapCreate((int)m_texWidth, (int)m_texHeight, &bits);
        if (!bitmap) hr = D9E_OUTOFMEMORY;
    }
    if (hr == D9_OK)
    {
        SysDCSelectBitmap(dc, bitmap);
        // White on black makes each colour channel equal to the glyph's coverage, which the
        // conversion below relies on.
        SysDCSetTextColor(dc, 0xFFFFFF);
        SysDCSetBkColor(dc, 0x000000);
        hr = LayoutGlyphs(dc, false);
    }
    D9LockedRect lr;
    if (hr == D9_OK && (hr = m_texture->LockRect(0, &lr, nullptr, 0)) == D9_OK)
    {
        // 4-bit coverage from the painted grey, in the alpha of white texels.
        for (uint32_t y = 0; y < m_texHeight; y++)
        {
            uint16_t* row = (uint16_t*)((uint8_t*)lr.pBits + (size_t)y * lr.Pitch);
            const uint32_t* src = bits + (size_t)y * m_texWidth;
            for (uint32_t x = 0; x < m_texWidth; x++)
            {
                // Keeps the upper four bits of the lowest channel: grey 0xB7 becomes alpha 0xB and
                // the texel 0xBFFF. Grey below 16 becomes fully transparent.
                uint16_t a = (uint16_t)((src[x] >> 4) & 0xF);
                row[x] = a > 0 ? (uint16_t)((a << 12) | 0x0FFF) : 0;
            }
        }
        m_texture->UnlockRect(0);
    }
    // Reached on success and failure alike; the bitmap and font are deselected before they are
    // destroyed.
    SysDCSelectBitmap(dc, nullptr);
    SysDCSelectFont(dc, nullptr);
    SysBitmapDestroy(bitmap);
    SysFontDestroy(font);
    SysDCDestroy(dc);
    return hr;
}

// The print's states, recorded twice: once to capture the caller's, once to apply.
static void _FontStates(D9Device* dev, D9Texture* texture, int flags, bool blending)
{
    dev->SetTexture(0, texture);
    dev->SetRenderState(D9RS_ZENABLE, (flags & FONT_DEPTHTEST) ? D9ZB_TRUE : D9ZB_FALSE);
    if (blending)
    {
        dev->SetRenderState(D9RS_ALPHABLENDENABLE, 1);
        dev->SetRenderState(D9RS_SRCBLEND, D9BLEND_SRCALPHA);
        dev->SetRenderState(D9RS_DESTBLEND, D9BLEND_INVSRCALPHA);
    }
    else
        dev->SetRenderState(D9RS_ALPHABLENDENABLE, 0);
    dev->SetRenderState(D9RS_ALPHATESTENABLE, 1);
    // Drops texels without coverage, while the faintest coverage, 1 of 15, expands to 17 of 255
    // and passes.
    dev->SetRenderState(D9RS_ALPHAREF, 8);
    dev->SetRenderState(D9RS_ALPHAFUNC, D9CMP_GREATEREQUAL);
    dev->SetRenderState(D9RS_FILLMODE, D9FILL_SOLID);
    dev->SetRenderState(D9RS_CULLMODE, D9CULL_CCW);
    dev->SetRenderState(D9RS_STENCILENABLE, 0);
    dev->SetRenderState(D9RS_CLIPPING, 1);
    dev->SetRenderState(D9RS_CLIPPLANEENABLE, 0);
    dev->SetRenderState(D9RS_VERTEXBLEND, 0);
    dev->SetRenderState(D9RS_INDEXEDVERTEXBLENDENABLE, 0);
    dev->SetRenderState(D9RS_FOGENABLE, 0);
    dev->SetRenderState(D9RS_COLORWRITEENABLE, 0xF);
    D9XSetTextured2DStages(dev);
    dev->SetSamplerState(0, D9SAMP_MINFILTER, D9TEXF_POINT);
    dev->SetSamplerState(0, D9SAMP_MAGFILTER, D9TEXF_POINT);
    dev->SetSamplerState(0, D9SAMP_MIPFILTER, D9TEXF_NONE);
}

D9Result BitmapFont::CreateBuffers()
{
    if (!m_device) return D9E_FAIL;
    ReleaseBuffers();
    D9Result hr = m_device->CreateVertexBuffer(_FONT_VB_BYTES, D9USAGE_DYNAMIC | D9USAGE_WRITEONLY,
                                               0, D9POOL_DEFAULT, &m_vb, nullptr);
    if (hr != D9_OK) return hr;
    // Every render target of this device blends, so the blending states are always recorded.
    for (D9StateBlock** block : {&m_saved, &m_draw})
    {
        if ((hr = m_device->BeginStateBlock()) != D9_OK) break;
        _FontStates(m_device, m_texture, m_flags, true);
        if ((hr = m_device->EndStateBlock(block)) != D9_OK) break;
    }
    // All or nothing: the printing methods test these pointers.
    if (hr != D9_OK) ReleaseBuffers();
    return hr;
}

// Takes an unsigned char so that bytes from 128 up are rejected instead of turning into negative
// table indices.
static bool _FontPrintable(unsigned char c)
{
    return c >= _FONT_FIRST && c <= _FONT_LAST;
}

D9Result BitmapFont::Print(float x, float y, D9Color color, const char* text, int flags)
{
    // A font whose buffers could not be made prints nothing rather than draw through null.
    if (!m_device || !m_vb || !m_saved || !m_draw || !text) return D9E_FAIL;
    if (flags & (FONTPRINT_CENTERX | FONTPRINT_CENTERY))
    {
        const float* space = m_glyphs[0];
        float rowHeight = (space[3] - space[1]) * m_texHeight;
        D9Viewport vp;
        m_device->GetViewport(&vp);
        if (flags & FONTPRINT_CENTERX)
        {
            float w = 0;
            for (const char* p = text; *p && *p != '\n'; p++)
                if (_FontPrintable((unsigned char)*p))
                {
                    const float* g = m_glyphs[(unsigned char)*p - _FONT_FIRST];
                    w += (g[2] - g[0]) / m_scale * m_texWidth - 2 * m_spacing;
                }
            x = (vp.Width - w) * 0.5f;
        }
        if (flags & FONTPRINT_CENTERY) y = (vp.Height - rowHeight) * 0.5f;
    }
    const FontRun run = {x, y, text};
    return PrintRuns(&run, 1, color, flags);
}

D9Result BitmapFont::PrintRuns(const FontRun* runs, size_t count, D9Color color, int flags)
{
    if (!m_device || !m_vb || !m_saved || !m_draw || (!runs && count)) return D9E_FAIL;
    GFXFlushSprite(); // the blits before the text are drawn under it
    // From here every path must reach the Apply at the end, or the caller's states are lost.
    m_saved->Capture();
    m_draw->Apply();
    m_device->SetFVF(_FONT_FVF);
    m_device->SetPixelShader(nullptr);
    m_device->SetStreamSource(0, m_vb, 0, sizeof(_FontVertex));
    // Overrides the point filtering just applied; m_saved holds both filters, so this is undone as
    // well.
    if (flags & FONTPRINT_LINEAR)
    {
        m_device->SetSamplerState(0, D9SAMP_MINFILTER, D9TEXF_LINEAR);
        m_device->SetSamplerState(0, D9SAMP_MAGFILTER, D9TEXF_LINEAR);
    }
    const float* space = m_glyphs[0];
    float rowHeight = (space[3] - space[1]) * m_texHeight;
    _FontVertex* v = nullptr;
    // Discarding hands out fresh memory, so a batch the device is still drawing from is not
    // overwritten.
    D9Result hr = m_vb->Lock(0, 0, (void**)&v, D9LOCK_DISCARD);
    uint32_t triangles = 0;
    for (size_t r = 0; r < count && hr == D9_OK; r++)
    {
        // The cell begins one margin left of the glyph, so the pen steps back for the glyph itself
        // to start at the run's x.
        float x = runs[r].x - m_spacing, y = runs[r].y;
        float lineStart = x;
        for (const char* p = runs[r].text; hr == D9_OK && p && *p; p++)
        {
            unsigned char c = (unsigned char)*p;
            if (c == '\n')
            {
                x = lineStart;
                y += rowHeight;
                continue;
            }
            if (!_FontPrintable(c)) continue;
            const float* g = m_glyphs[c - _FONT_FIRST];
            // Dividing by m_scale stretches shrunken glyphs back: a cell 40 texels wide at scale
            // 0.5 covers 80 pixels.
            float w = (g[2] - g[0]) * m_texWidth / m_scale,
                  h = (g[3] - g[1]) * m_texHeight / m_scale;
            // A space has nothing to draw and only moves the pen.
            if (c != ' ')
            {
                // Corners half a pixel up and left, so that texels meet pixels exactly.
                float l = x - 0.5f, t = y - 0.5f, rt = x + w - 0.5f, b = y + h - 0.5f;
                // Both triangles wind clockwise on screen, as the recorded D9CULL_CCW would cull
                // the other winding.
                const _FontVertex quad[6] = {
                    {l, b, 0.9f, 1.0f, color, g[0], g[3]},  {l, t, 0.9f, 1.0f, color, g[0], g[1]},
                    {rt, b, 0.9f, 1.0f, color, g[2], g[3]}, {rt, t, 0.9f, 1.0f, color, g[2], g[1]},
                    {rt, b, 0.9f, 1.0f, color, g[2], g[3]}, {l, t, 0.9f, 1.0f, color, g[0], g[1]}};
                memcpy(v, quad, sizeof quad);
                v += 6;
                triangles += 2;
                // Each glyph adds six vertices, so this first holds at 100 triangles, or 50
                // glyphs. The batch is drawn and the buffer locked anew, with v back at its start.
                if (3 * triangles > 294)
                {
                    m_vb->Unlock();
                    m_device->DrawPrimitive(D9PT_TRIANGLELIST, 0, triangles);
                    hr = m_vb->Lock(0, 0, (void**)&v, D9LOCK_DISCARD);
                    triangles = 0;
                }
            }
            // At scale 1 a cell 20 wide with margins of 5 advances 10, so the margins of
            // neighbouring quads overlap.
            x += w - 2 * m_spacing;
        }
    }
    // After a failed lock there is nothing to unlock or draw.
    if (hr == D9_OK)
    {
        m_vb->Unlock();
        if (triangles > 0) m_device->DrawPrimitive(D9PT_TRIANGLELIST, 0, triangles);
    }
    m_saved->Apply();
    return hr;
}

// Needs the glyph table from Build but no buffers. The height starts at one row and each newline
// adds another, so an empty text is 0 wide and one row high. With rows of 16 and advances of 9, 10
// and 8, "ab\nc" measures 19 by 32.
D9Result BitmapFont::GetExtent(const char* text, int size[2])
{
    if (!text || !size) return D9E_FAIL;
    const float* space = m_glyphs[0];
    float rowHeight = (space[3] - space[1]) * m_texHeight;
    float height = rowHeight, row = 0, widest = 0;
    for (const char* p = text; *p; p++)
    {
        unsigned char c = (unsigned char)*p;
        if (c == '\n')
        {
            row = 0;
            height += rowHeight;
            continue;
        }
        if (!_FontPrintable(c)) continue;
        const float* g = m_glyphs[c - _FONT_FIRST];
        row += (g[2] - g[0]) * m_texWidth - 2 * m_spacing;
        if (row > widest) widest = row;
    }
    size[0] = (int)widest;
    size[1] = (int)height;
    return D9_OK;
}
