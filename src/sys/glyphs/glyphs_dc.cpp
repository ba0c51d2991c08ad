// Memory device contexts and bitmap sections: measuring and painting text.
#include "sys/glyphs/glyphs_local.h"

#include <climits>

// Keeps a small drawing state (font, target bitmap, two colours) and uses it to measure
// single-byte text and paint it into a 32-bit pixel buffer. Selecting only swaps borrowed
// pointers, so fonts and bitmaps must outlive their use here and are destroyed by their own calls.
// Measuring and painting both take widths from _SysFontAdvance, so the opaque background covers
// exactly the distance the pen travels. Painting needs both a font and a bitmap selected first.
#define _SYSDC_LOGPIXELS 96

SysDC* SysDCCreate()
{
    SysDC* dc = new SysDC;
    dc->font = nullptr;
    dc->bitmap = nullptr;
    dc->textColor = 0x000000;
    dc->bkColor = 0xFFFFFF;
    return dc;
}

void SysDCDestroy(SysDC* dc)
{
    delete dc;
}

int SysDCLogPixelsY(const SysDC*)
{
    return _SYSDC_LOGPIXELS;
}

SysFont* SysDCSelectFont(SysDC* dc, SysFont* font)
{
    SysFont* old = dc->font;
    dc->font = font;
    return old;
}

SysBitmap* SysDCSelectBitmap(SysDC* dc, SysBitmap* bitmap)
{
    SysBitmap* old = dc->bitmap;
    dc->bitmap = bitmap;
    return old;
}

void SysDCSetTextColor(SysDC* dc, uint32_t colorref)
{
    dc->textColor = colorref & 0xFFFFFF;
}

void SysDCSetBkColor(SysDC* dc, uint32_t colorref)
{
    dc->bkColor = colorref & 0xFFFFFF;
}

SysBitmap* SysBitmapCreate(int width, int height, uint32_t** bits)
{
    // The product is formed in 64 bits so it cannot wrap, and the cap keeps the buffer's byte
    // size, four per pixel, within an int.
    if (width <= 0 || height <= 0 || (long long)width * height > INT_MAX / 4) return nullptr;
    SysBitmap* b = new SysBitmap;
    b->width = width;
    b->height = height;
    b->pixels.assign((size_t)width * height, 0);
    // Points into the vector's own storage, so it is valid only until the bitmap is destroyed or
    // its pixels are resized.
    if (bits) *bits = b->pixels.data();
    return b;
}

void SysBitmapDestroy(SysBitmap* bitmap)
{
    delete bitmap;
}

int SysGetTextExtent(SysDC* dc, const char* text, int len, SysTextSize* size)
{
    if (!dc || !dc->font || !size || (len > 0 && !text) || len < 0) return 0;
    int cx = 0;
    for (int i = 0; i < len; i++) cx += _SysFontAdvance(dc->font, (unsigned char)text[i]);
    size->cx = cx;
    size->cy = dc->font->cellHeight;
    return 1;
}

// COLORREF 0x00BBGGRR to a bitmap pixel 0x00RRGGBB.
static uint32_t _SysPixelOf(uint32_t colorref)
{
    // Swaps the outer bytes and keeps green: 0x000000FF becomes 0x00FF0000.
    return ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
}

static uint32_t _SysBlend(uint32_t under, uint32_t over, unsigned a)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
    {
        unsigned u = (under >> shift) & 0xFF, o = (over >> shift) & 0xFF;
        // The 127 rounds to nearest: u 0, o 255, a 128 gives 32767 / 255 = 128. Coverage 0 returns
        // u and 255 returns o exactly.
        out |= ((u * (255 - a) + o * a + 127) / 255) << shift;
    }
    return out;
}

int SysExtTextOut(SysDC* dc, int x, int y, int opaque, const char* text, int len)
{
    if (!dc || !dc->font || !dc->bitmap || len < 0 || (len > 0 && !text)) return 0;
    SysFont* font = dc->font;
    SysBitmap* bmp = dc->bitmap;
    SysTextSize size;
    SysGetTextExtent(dc, text, len, &size);
    if (opaque)
    {
        uint32_t bk = _SysPixelOf(dc->bkColor);
        // Starting at zero clips the top: y -3 with a cell of 10 fills rows 0 to 6.
        for (int py = y < 0 ? 0 : y; py < y + size.cy && py < bmp->height; py++)
            for (int px = x < 0 ? 0 : x; px < x + size.cx && px < bmp->width; px++)
                bmp->pixels[(size_t)py * bmp->width + px] = bk;
    }
    uint32_t fg = _SysPixelOf(dc->textColor);
    int pen = x;
    int baseline = y + font->ascent;
    for (int i = 0; i < len; i++)
    {
        unsigned char c = (unsigned char)text[i];
        // The first measurement of a character loads it into the face's single slot, so it must
        // come before the render, whose bitmap it would replace.
        int advance = _SysFontAdvance(font, c);
        if (_SysFontLoadGlyph(font, c) &&
            FT_Render_Glyph(font->face->glyph, FT_RENDER_MODE_NORMAL) == 0)
        {
            FT_GlyphSlot slot = font->face->glyph;
            const FT_Bitmap& g = slot->bitmap;
            if (g.pixel_mode == FT_PIXEL_MODE_GRAY)
            {
                // bitmap_top counts upwards from the baseline: baseline 20 and bitmap_top 12 put
                // the first row at 8.
                int left = pen + slot->bitmap_left, top = baseline - slot->bitmap_top;
                for (int gy = 0; gy < (int)g.rows; gy++)
                {
                    int py = top + gy;
                    if (py < 0 || py >= bmp->height) continue;
                    const unsigned char* row = g.buffer + (long)gy * g.pitch;
                    for (int gx = 0; gx < (int)g.width; gx++)
                    {
                        int px = left + gx;
                        if (px < 0 || px >= bmp->width || row[gx] == 0) continue;
                        uint32_t& p = bmp->pixels[(size_t)py * bmp->width + px];
                        p = _SysBlend(p, fg, row[gx]);
                    }
                }
            }
        }
        // Moves on even when nothing was drawn, to stay in step with SysGetTextExtent.
        pen += advance;
    }
    return 1;
}
