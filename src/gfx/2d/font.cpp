// Fonts: the list, printing, measuring and word wrapping.
#include "gfx/2d/font.h"

#include "gfx/2d/2d_local.h"
#include "gfx/core/gfx_device.h"
#include "platform/core/parse.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

static std::vector<Font*> s_fonts;

D9Result _FontInitDevice(Font* font)
{
    D9Device* device = GFXDevice();
    font->bitmap = new BitmapFont(font->face, font->height, font->flags);
    if (!device) return D9E_FAIL;
    D9Result hr = font->bitmap->Build(device);
    if (hr == D9_OK) hr = font->bitmap->CreateBuffers();
    return hr;
}

Font* FontCreate(const char* face, int height, int flags)
{
    Font* font = new Font{};
    snprintf(font->face, sizeof font->face, "%s", face ? face : "");
    font->height = height;
    font->flags = flags;
    if (_FontInitDevice(font) != D9_OK)
    {
        FontDestroy(&font);
        return nullptr;
    }
    s_fonts.push_back(font);
    return font;
}

void FontDestroy(Font** font)
{
    if (!font || !*font) return;
    s_fonts.erase(std::remove(s_fonts.begin(), s_fonts.end(), *font), s_fonts.end());
    delete (*font)->bitmap;
    delete *font;
}

int FontSetHeight(Font* font, int height)
{
    if (!font) return 0;
    delete font->bitmap;
    font->bitmap = nullptr;
    font->height = height;
    if (_FontInitDevice(font) == D9_OK) return 1;
    // A font that cannot be built at its height prints and measures nothing.
    delete font->bitmap;
    font->bitmap = nullptr;
    return 0;
}

int FontPrint(Font* font, float x, float y, D9Color color, const char* format, ...)
{
    if (!font || !font->bitmap || !format) return 0;
    char text[256];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return font->bitmap->Print(x, y, color, text, FONTPRINT_LINEAR) == D9_OK;
}

D9Result FontGetExtent(Font* font, const char* text, int size[2])
{
    if (!font || !font->bitmap) return D9E_FAIL;
    return font->bitmap->GetExtent(text, size);
}

// A box's width as a whole number, truncated: a box wider than any int is as wide as the widest,
// and one that is not a number has no width.
static int _FontTruncate(float width)
{
    if (!(width == width)) return 0;
    if (width >= 2147483648.0f) return INT_MAX;
    if (width <= -2147483648.0f) return INT_MIN;
    return (int)width;
}

void _FontWrap(BitmapFont* bf, float left, float top, float right, float bottom, const char* text,
               void (*place)(const char* word, float x, float y, void* user), void* user)
{
    int space[2] = {0, 0}, line[2] = {0, 0};
    bf->GetExtent(" ", space);
    bf->GetExtent("X", line);
    float x = left, y = top;
    int boxWidth = _FontTruncate(right - left);
    const char* cursor = text;
    char word[256];
    while (*cursor && y < bottom)
    {
        // The separators before the word move the pen; the word reader skips them.
        for (const char* p = cursor; *p == ' ' || *p == '\n' || *p == '\t'; p++)
        {
            if (*p == ' ') x += space[0];
            if (*p == '\n') y += line[1], x = left;
        }
        char sep = ParseReadWord(&cursor, word, 255, 0);
        if (!word[0]) break;
        int size[2] = {0, 0};
        bf->GetExtent(word, size);
        if (size[0] > boxWidth || x + size[0] > right)
        {
            // A word too wide for any line stands alone on the next one; x then lies
            // beyond the right edge, so that what follows goes to the line after.
            y += size[1];
            place(word, left, y, user);
            x = left + size[0];
        }
        else
        {
            place(word, x, y, user);
            x += size[0];
        }
        if (sep == ' ') x += space[0];
        if (sep == '\n') y += line[1], x = left;
        if (x > right)
        {
            y += size[1];
            x = left;
        }
    }
}

int FontPrintWrapped(Font* font, float left, float top, float right, float bottom, D9Color color,
                     const char* text)
{
    FontWrapped wrapped;
    if (FontWrap(font, left, top, right, bottom, text, &wrapped))
        FontPrintWrap(font, wrapped, color);
    return 1;
}

static void _FontKeepWord(const char* word, float x, float y, void* user)
{
    FontWrapped* w = (FontWrapped*)user;
    w->words.push_back(word);
    w->runs.push_back({x, y, nullptr});
}

bool FontWrap(Font* font, float left, float top, float right, float bottom, const char* text,
              FontWrapped* out)
{
    if (!font || !font->bitmap || !text || !out) return false;
    const float box[4] = {left, top, right, bottom};
    if (out->height == font->height && out->flags == font->flags && out->face == font->face &&
        memcmp(out->box, box, sizeof box) == 0 && out->source == text)
        return true;
    out->words.clear();
    out->runs.clear();
    _FontWrap(font->bitmap, left, top, right, bottom, text, _FontKeepWord, out);
    for (size_t i = 0; i < out->runs.size(); i++) out->runs[i].text = out->words[i].c_str();
    out->source = text;
    out->face = font->face;
    out->height = font->height;
    out->flags = font->flags;
    memcpy(out->box, box, sizeof box);
    return true;
}

int FontPrintWrap(Font* font, const FontWrapped& wrapped, D9Color color)
{
    if (!font || !font->bitmap || wrapped.runs.empty()) return 1;
    font->bitmap->PrintRuns(wrapped.runs.data(), wrapped.runs.size(), color, FONTPRINT_LINEAR);
    return 1;
}

void FontInvalidateAll()
{
    for (Font* f : s_fonts)
        if (f->bitmap) f->bitmap->ReleaseBuffers();
}

void FontRestoreAll()
{
    for (Font* f : s_fonts)
        if (f->bitmap) f->bitmap->CreateBuffers();
}

// Fonts give up their buffers and state blocks before a device reset and make them again after.
static void _FontsRestore(int, int)
{
    FontRestoreAll();
}
static const GFXResourceHooks s_fontHooks = {FontInvalidateAll, _FontsRestore, nullptr};
static const bool s_fontHooksJoined = GFXRegisterResourceHooks(GFX_RES_FONTS, &s_fontHooks);
