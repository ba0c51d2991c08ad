// The records behind the text stand-in's handles.
#pragma once
#include "sys/glyphs/glyphs.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <string>
#include <vector>

#define _SYSFONT_SYNTH_BOLD 1
#define _SYSFONT_SYNTH_ITALIC 2

struct SysFont
{
    FT_Face face;
    std::string file;
    int synth;        // _SYSFONT_SYNTH_* bits
    int ascent;       // cell top to baseline, pixels
    int cellHeight;   // the line height GDI reports
    int advance[256]; // whole-pixel advances, -1 until measured
};

struct SysBitmap
{
    int width, height;
    std::vector<uint32_t> pixels; // 0x00RRGGBB, rows top-down
};

struct SysDC
{
    SysFont* font;
    SysBitmap* bitmap;
    uint32_t textColor; // 0x00BBGGRR
    uint32_t bkColor;
};

// Loads the outline of one character into the face's slot with the font's
// synthesis applied; 0 when the face has no usable outline for it.
int _SysFontLoadGlyph(SysFont* font, unsigned char c);
// The whole-pixel advance of one character.
int _SysFontAdvance(SysFont* font, unsigned char c);
