#include "sys/glyphs/glyphs.h"

#include <gtest/gtest.h>
#include <string>

static std::string BaseName(const char* path)
{
    std::string p(path);
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

TEST(Glyphs, MulDivRoundsHalfAwayFromZero)
{
    struct Case
    {
        int a, b, c, want;
    } cases[] = {
        {12, 96, 72, 16}, {13, 96, 72, 17}, {15, 96, 72, 20}, {3, 1, 2, 2},
        {-3, 1, 2, -2},   {3, -1, 2, -2},   {5, 1, 0, -1},    {0x40000000, 4, 2, -1},
    };
    for (const Case& k : cases)
        EXPECT_EQ(SysMulDiv(k.a, k.b, k.c), k.want) << k.a << "*" << k.b << "/" << k.c;
}

// The data asks for "Arial" and "Comic Sans"; fonts-liberation2 and
// fonts-comic-neue give them. DejaVu Math TeX Gyre (fonts-dejavu-extra) has
// only a regular face, so bold and italic must be made from it.
TEST(Glyphs, FacesByFamilyWeightAndSlant)
{
    struct Case
    {
        const char* face;
        int weight, italic;
        const char* file;
        int synth;
    } cases[] = {
        {"Arial", 400, 0, "LiberationSans-Regular.ttf", 0},
        {"arial", 700, 0, "LiberationSans-Bold.ttf", 0},
        {"Arial", 400, 1, "LiberationSans-Italic.ttf", 0},
        {"Arial", 700, 1, "LiberationSans-BoldItalic.ttf", 0},
        {"Comic Sans", 400, 0, "ComicNeue-Regular.otf", 0},
        {"Comic Sans", 700, 1, "ComicNeue-BoldItalic.otf", 0},
        {"DejaVu Math TeX Gyre", 400, 0, "DejaVuMathTeXGyre.ttf", 0},
        {"DejaVu Math TeX Gyre", 700, 0, "DejaVuMathTeXGyre.ttf", 1},
        {"DejaVu Math TeX Gyre", 400, 1, "DejaVuMathTeXGyre.ttf", 2},
        {"DejaVu Math TeX Gyre", 700, 1, "DejaVuMathTeXGyre.ttf", 3},
    };
    for (const Case& k : cases)
    {
        SysFont* f = SysFontCreate(-16, k.weight, k.italic, k.face);
        ASSERT_NE(f, nullptr) << k.face << ": is its font package installed?";
        EXPECT_EQ(BaseName(SysFontFile(f)), k.file) << k.face << " " << k.weight << " " << k.italic;
        EXPECT_EQ(SysFontIsSynthetic(f), k.synth) << k.face << " " << k.weight << " " << k.italic;
        SysFontDestroy(f);
    }
}

// Liberation Sans has Arial's metrics: at a 16-pixel em the cell is 18 pixels
// ((1854 + 434) / 2048 x 16) and advances are Arial's widths rounded.
TEST(Glyphs, ExtentsAreWholePixelAdvancesAndTheCellHeight)
{
    struct Case
    {
        int height, weight;
        const char* text;
        int cx, cy;
    } cases[] = {
        {-16, 400, "x", 8, 18},
        {-16, 400, "A", 11, 18},
        {-16, 400, " ", 4, 18},
        {-16, 400, "Hello, World", 88, 18},
        {-16, 400, "", 0, 18},
        {18, 400, "Hello, World", 88, 18}, // a cell height asks for the same em
        {-16, 700, "x", 9, 18},
        {-12, 400, "x", 6, 13},
        {-32, 400, "AAx", 58, 36},
    };
    for (const Case& k : cases)
    {
        SysFont* f = SysFontCreate(k.height, k.weight, 0, "Arial");
        ASSERT_NE(f, nullptr);
        SysDC* dc = SysDCCreate();
        SysDCSelectFont(dc, f);
        SysTextSize s = {-1, -1};
        ASSERT_EQ(SysGetTextExtent(dc, k.text, (int)strlen(k.text), &s), 1);
        EXPECT_EQ(s.cx, k.cx) << k.height << " '" << k.text << "'";
        EXPECT_EQ(s.cy, k.cy) << k.height << " '" << k.text << "'";
        SysDCDestroy(dc);
        SysFontDestroy(f);
    }
}

struct Painted
{
    int w = 60, h = 50;
    uint32_t* bits = nullptr;
    SysBitmap* bmp;
    SysDC* dc;
    SysFont* font;
    Painted(const char* face, int weight, int italic, uint32_t fill, int height = -16)
    {
        bmp = SysBitmapCreate(w, h, &bits);
        for (int i = 0; i < w * h; i++) bits[i] = fill;
        dc = SysDCCreate();
        font = SysFontCreate(height, weight, italic, face);
        SysDCSelectFont(dc, font);
        SysDCSelectBitmap(dc, bmp);
        SysDCSetTextColor(dc, 0xFFFFFF);
        SysDCSetBkColor(dc, 0x000000);
    }
    ~Painted()
    {
        SysDCDestroy(dc);
        SysFontDestroy(font);
        SysBitmapDestroy(bmp);
    }
    uint32_t at(int x, int y) const { return bits[y * w + x]; }
    // Sum of coverage and the coverage-weighted column of rows [y0, y1).
    void coverage(int y0, int y1, double* sum, double* meanX) const
    {
        double s = 0, sx = 0;
        for (int y = y0; y < y1; y++)
            for (int x = 0; x < w; x++)
            {
                unsigned a = at(x, y) & 0xFF;
                s += a;
                sx += a * x;
            }
        *sum = s;
        *meanX = s > 0 ? sx / s : 0;
    }
};

TEST(Glyphs, OpaqueTextFillsItsCellAndLeavesTheRest)
{
    Painted p("Arial", 400, 0, 0x123456, -32); // stems wider than two pixels
    ASSERT_NE(p.font, nullptr);
    ASSERT_EQ(SysExtTextOut(p.dc, 2, 3, 1, "I", 1), 1);
    SysTextSize s;
    SysGetTextExtent(p.dc, "I", 1, &s);
    int full = 0;
    for (int y = 0; y < p.h; y++)
        for (int x = 0; x < p.w; x++)
        {
            uint32_t v = p.at(x, y);
            bool inCell = x >= 2 && x < 2 + s.cx && y >= 3 && y < 3 + s.cy;
            if (!inCell)
            {
                EXPECT_EQ(v, 0x123456u) << x << "," << y;
                continue;
            }
            // White on black: grey levels only, and the stem is fully covered.
            EXPECT_EQ(v & 0xFF, (v >> 8) & 0xFF);
            EXPECT_EQ(v & 0xFF, (v >> 16) & 0xFF);
            if (v == 0xFFFFFF) full++;
        }
    EXPECT_GT(full, 16); // at least one column down the cap height
    // The capital stands on the baseline, below the cell top.
    for (int x = 2; x < 2 + s.cx; x++)
    {
        EXPECT_EQ(p.at(x, 3), 0u) << x;
        EXPECT_EQ(p.at(x, 3 + SysFontAscent(p.font)), 0u) << x;
    }
}

TEST(Glyphs, TextColourIsAColorref)
{
    Painted p("Arial", 400, 0, 0, -32);
    ASSERT_NE(p.font, nullptr);
    SysDCSetTextColor(p.dc, 0x0000FF); // red
    SysExtTextOut(p.dc, 0, 0, 0, "I", 1);
    int red = 0;
    for (int i = 0; i < p.w * p.h; i++)
        if (p.bits[i] == 0xFF0000) red++;
    EXPECT_GT(red, 16);
}

TEST(Glyphs, SynthesisedBoldIsHeavierAndSynthesisedItalicLeansRight)
{
    const char* face = "DejaVu Math TeX Gyre";
    Painted regular(face, 400, 0, 0), bold(face, 700, 0, 0), italic(face, 400, 1, 0);
    ASSERT_NE(regular.font, nullptr) << "fonts-dejavu-extra is needed";
    // The glyph of this tall face starts well below its cell top.
    int y = -SysFontAscent(regular.font) + 24;
    for (Painted* p : {&regular, &bold, &italic}) SysExtTextOut(p->dc, 8, y, 1, "l", 1);
    double rs, rx, bs, bx;
    regular.coverage(0, 30, &rs, &rx);
    bold.coverage(0, 30, &bs, &bx);
    EXPECT_GT(bs, rs * 1.2);
    // The stem of "l" ends at the baseline (row 24) and is about 12 rows tall.
    double top, topX, bottom, bottomX, rtop, rtopX, rbottom, rbottomX;
    italic.coverage(12, 16, &top, &topX);
    italic.coverage(20, 24, &bottom, &bottomX);
    regular.coverage(12, 16, &rtop, &rtopX);
    regular.coverage(20, 24, &rbottom, &rbottomX);
    ASSERT_GT(top, 0);
    ASSERT_GT(bottom, 0);
    EXPECT_GT(topX - bottomX, rtopX - rbottomX + 1.0);
}

TEST(Glyphs, MissingFontOrBitmapFails)
{
    SysDC* dc = SysDCCreate();
    SysTextSize s;
    EXPECT_EQ(SysGetTextExtent(dc, "x", 1, &s), 0);
    SysFont* f = SysFontCreate(-16, 400, 0, "Arial");
    SysDCSelectFont(dc, f);
    EXPECT_EQ(SysExtTextOut(dc, 0, 0, 1, "x", 1), 0); // no bitmap selected
    EXPECT_EQ(SysFontCreate(-100000, 400, 0, "Arial"), nullptr);
    EXPECT_EQ(SysBitmapCreate(0, 10, nullptr), nullptr);
    SysDCDestroy(dc);
    SysFontDestroy(f);
}
