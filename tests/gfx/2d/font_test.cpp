/*
 * Checks the bitmap fonts by printing on a recording device and comparing the draws and vertices
 * with numbers worked out from the font's own glyph table, so few expectations hang on the exact
 * size of a face. The table is indexed by character code less 32 and holds left, top, right and
 * bottom as fractions of the atlas. A cell carries m_spacing texels on both sides, so the pen
 * advances by its width less twice that. The earlier tests drive BitmapFont directly, with Build,
 * then CreateBuffers, then Print; the later ones use FontCreate, whose result is ready to print.
 * Draws pile up in the record until it is cleared.
 */
#include "gfx/2d/2d_local.h"
#include "gfx/2d/font.h"
#include "gfx2d_fixture.h"
#include "sys/glyphs/glyphs.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// Must match the vertex format that the print test expects, XYZRHW with a diffuse colour and one
// texture coordinate pair, because Drawn casts the raw buffer to this type. A changed order or
// size would garble all the fields after it.
struct TextVertex
{
    float x, y, z, rhw;
    D9Color color;
    float u, v;
};

struct FontTest : Gfx2DTest
{

    // The vertices a recorded draw read from its vertex buffer.
    std::vector<TextVertex> Drawn(const D9DrawRecord& d)
    {
        // The record keeps a const pointer but locking needs a mutable one. The read starts at the
        // beginning of the buffer and sees what it holds now, not at the time of the draw, so call
        // this before another print refills it. A triangle list has three vertices per primitive.
        D9VertexBuffer* vb = const_cast<D9VertexBuffer*>(d.stream0);
        void* p = nullptr;
        vb->Lock(0, 0, &p, D9LOCK_READONLY);
        std::vector<TextVertex> out((TextVertex*)p, (TextVertex*)p + d.primitiveCount * 3);
        vb->Unlock();
        return out;
    }
};

// The glyphs of a face at a height, as the atlas must hold them.
static int CellHeight(int height)
{
    // The height is scaled by 96/72, as points to pixels at 96 per inch: 12 becomes 16, passed as
    // -16.
    SysFont* f = SysFontCreate(-SysMulDiv(height, 96, 72), SYS_FW_NORMAL, 0, "Arial");
    SysDC* dc = SysDCCreate();
    SysDCSelectFont(dc, f);
    SysTextSize s;
    SysGetTextExtent(dc, "x", 1, &s);
    // The context goes first, as the font is still selected into it.
    SysDCDestroy(dc);
    SysFontDestroy(f);
    return s.cy;
}

TEST_F(FontTest, TheAtlasIsTheSmallestDoublingThatHoldsEveryGlyph)
{
    // The heights range from small to large so that the atlas is tried at more than its smallest
    // side.
    for (int height : {8, 12, 20, 40})
    {
        BitmapFont f("Arial", height, 0);
        ASSERT_EQ(f.Build(dev), D9_OK) << height;
        EXPECT_EQ(f.m_texWidth, f.m_texHeight);
        EXPECT_GE(f.m_texWidth, 128u);
        // A power of two shares no bits with the number below it: 256 & 255 is 0, while 384 & 383
        // is 256.
        EXPECT_EQ(f.m_texWidth & (f.m_texWidth - 1), 0u);
        EXPECT_FLOAT_EQ(f.m_scale, 1.0f);
        int cy = CellHeight(height);
        // Adding 9 before the integer division rounds up: a cell 15 high gives 54 / 10 = 5, the
        // ceiling of 4.5.
        EXPECT_EQ(f.m_spacing, (cy * 3 + 9) / 10) << "ceil of 0.3 cell heights";
        EXPECT_FLOAT_EQ((f.m_glyphs[0][3] - f.m_glyphs[0][1]) * f.m_texHeight, (float)cy);
        // Glyph cells run left to right, row by row, and never overlap.
        for (int c = 1; c < 95; c++)
        {
            // The next cell either starts on a lower row, or on the same row at or past the right
            // edge of the one before. The small tolerance absorbs rounding in the fractions.
            const float *a = f.m_glyphs[c - 1], *b = f.m_glyphs[c];
            EXPECT_TRUE(b[1] > a[1] || (b[1] == a[1] && b[0] >= a[2] - 1e-6f))
                << height << " " << c;
            EXPECT_LE(b[2], 1.0f);
            EXPECT_LE(b[3], 1.0f);
        }
        // Codes 32 to 126 fill entries 0 to 94, which the loop above covers; entry 95 stays zero.
        EXPECT_EQ(f.m_glyphs[95][2], 0.0f) << "127 is never painted";
        // Half the side would not have held them.
        BitmapFont half("Arial", height, 0);
        // The side is set by hand in place of Build, so that the layout alone can be asked whether
        // the glyphs fit in half the space.
        half.m_texWidth = half.m_texHeight = f.m_texWidth / 2;
        SysDC* dc = SysDCCreate();
        SysFont* face = nullptr;
        ASSERT_EQ(half.OpenFace(dc, &face), D9_OK);
        SysDCSelectFont(dc, face);
        // 128 is the smallest side the atlas may have, so at that size the glyphs might well fit
        // in 64 and nothing can be said about the half.
        if (f.m_texWidth > 128)
        {
            EXPECT_EQ(half.LayoutGlyphs(dc, true), D9ERR_MOREDATA) << height;
        }
        SysDCDestroy(dc);
        SysFontDestroy(face);
    }
}

TEST_F(FontTest, GlyphTexelsAreWhiteWithFourBitCoverage)
{
    BitmapFont f("Arial", 20, 0);
    ASSERT_EQ(f.Build(dev), D9_OK);
    D9SurfaceDesc desc;
    f.m_texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, (uint32_t)D9FMT_A4R4G4B4);
    EXPECT_EQ(f.m_texture->GetLevelCount(), 1u);
    D9LockedRect lr;
    ASSERT_EQ(f.m_texture->LockRect(0, &lr, nullptr, D9LOCK_READONLY), D9_OK);
    int opaque = 0, other = 0;
    const float* g = f.m_glyphs['I' - 32];
    for (uint32_t y = 0; y < f.m_texHeight; y++)
        for (uint32_t x = 0; x < f.m_texWidth; x++)
        {
            // Rows are found by the pitch in bytes, which may be larger than the width times two,
            // and only then indexed as 16-bit texels.
            uint16_t t = ((uint16_t*)((uint8_t*)lr.pBits + y * lr.Pitch))[x];
            // The top four bits are alpha and the lower twelve are colour, so 0x7FFF is white at
            // partial coverage and passes, while 0x7777 would be counted.
            if (t != 0 && (t & 0x0FFF) != 0x0FFF) other++;
            // Cell edges are fractions of the atlas, so they are multiplied back to texels before
            // the comparison.
            bool inI = x >= g[0] * f.m_texWidth && x < g[2] * f.m_texWidth &&
                       y >= g[1] * f.m_texHeight && y < g[3] * f.m_texHeight;
            if (inI && t == 0xFFFF) opaque++;
        }
    f.m_texture->UnlockRect(0);
    EXPECT_EQ(other, 0) << "every texel is white or empty";
    EXPECT_GT(opaque, 10) << "the stem of I is fully covered";
}

TEST_F(FontTest, ADeviceWithSmallTexturesGetsShrunkenGlyphsStretchedBack)
{
    // The limit has to be in place before Build picks the atlas size. The fixture's TearDown lifts
    // it again for the next test.
    D9DebugSetMaxTextureSize(256);
    BitmapFont f("Arial", 40, 0); // needs 1024 at full size
    ASSERT_EQ(f.Build(dev), D9_OK);
    EXPECT_EQ(f.m_texWidth, 256u);
    // Going from a side of 1024 to 256 leaves a quarter of the size at best.
    EXPECT_LE(f.m_scale, 0.25f);
    ASSERT_EQ(f.CreateBuffers(), D9_OK);
    ASSERT_EQ(f.Print(0, 0, 0xFFFFFFFF, "W", 0), D9_OK);
    std::vector<TextVertex> v = Drawn(D9RecordDraws(dev).back());
    const float* g = f.m_glyphs['W' - 32];
    // Vertices 0 and 2 are the bottom left and bottom right corners. Dividing by the scale
    // restores the full size: at 0.25, a cell 10 texels wide is drawn 40 pixels wide.
    EXPECT_NEAR(v[2].x - v[0].x, (g[2] - g[0]) * 256 / f.m_scale, 1e-3);
    int size[2];
    f.GetExtent("W", size);
    EXPECT_EQ(size[0], (int)((g[2] - g[0]) * 256 - 2 * f.m_spacing)) << "extents are not scaled";
}

TEST_F(FontTest, PrintDrawsQuadsHalfAPixelOffWithItsOwnStatesAndRestoresTheCallers)
{
    BitmapFont f("Arial", 12, 0);
    ASSERT_EQ(f.Build(dev), D9_OK);
    ASSERT_EQ(f.CreateBuffers(), D9_OK);
    // These three values differ from those Print sets for itself, so the checks at the end can
    // tell a restored state from one that was left behind.
    dev->SetRenderState(D9RS_CULLMODE, D9CULL_CW);
    dev->SetRenderState(D9RS_ZENABLE, D9ZB_TRUE);
    dev->SetSamplerState(0, D9SAMP_MINFILTER, D9TEXF_LINEAR);
    ASSERT_EQ(f.Print(10, 20, 0xFF00FF00, "A b", 0), D9_OK);
    ASSERT_EQ(D9RecordDraws(dev).size(), 1u);
    const D9DrawRecord& d = D9RecordDraws(dev)[0];
    EXPECT_EQ(d.primitiveType, (uint32_t)D9PT_TRIANGLELIST);
    // Two visible glyphs at two triangles each make 4.
    EXPECT_EQ(d.primitiveCount, 4u) << "a space draws nothing";
    EXPECT_EQ(d.fvf, (uint32_t)(D9FVF_XYZRHW | D9FVF_DIFFUSE | D9FVF_TEX1));
    EXPECT_EQ(d.textures[0], f.m_texture);
    EXPECT_EQ(d.rs[D9RS_ZENABLE], (uint32_t)D9ZB_FALSE);
    EXPECT_EQ(d.rs[D9RS_CULLMODE], (uint32_t)D9CULL_CCW);
    EXPECT_EQ(d.rs[D9RS_ALPHATESTENABLE], 1u);
    EXPECT_EQ(d.rs[D9RS_ALPHAREF], 8u);
    EXPECT_EQ(d.rs[D9RS_ALPHABLENDENABLE], 1u);
    EXPECT_EQ(d.samp[0][D9SAMP_MINFILTER], (uint32_t)D9TEXF_POINT);
    EXPECT_EQ(d.tss[0][D9TSS_COLORARG2], (uint32_t)D9TA_DIFFUSE);
    std::vector<TextVertex> v = Drawn(d);
    const float *a = f.m_glyphs['A' - 32], *sp = f.m_glyphs[0];
    float wA = (a[2] - a[0]) * f.m_texWidth, hA = (a[3] - a[1]) * f.m_texHeight;
    float wSpace = (sp[2] - sp[0]) * f.m_texWidth;
    // The cell starts one spacing left of the given x, so that the glyph and not its padding lands
    // there. The half pixel lines texels up with pixel centres in Direct3D 9. With a spacing of 5,
    // x = 10 gives 10 - 5 - 0.5 = 4.5.
    float l = 10 - f.m_spacing - 0.5f, t = 20 - 0.5f;
    // Bottom left, top left, bottom right, then top right, bottom right, top left. Other tests
    // rely on this order when they take vertex 1 of a quad as its top left corner.
    float want[6][2] = {{l, t + hA}, {l, t},           {l + wA, t + hA},
                        {l + wA, t}, {l + wA, t + hA}, {l, t}};
    for (int i = 0; i < 6; i++)
    {
        EXPECT_FLOAT_EQ(v[i].x, want[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].y, want[i][1]) << i;
        EXPECT_FLOAT_EQ(v[i].z, 0.9f);
        EXPECT_EQ(v[i].color, 0xFF00FF00u);
    }
    // Vertex 0 is the bottom left corner, so it pairs the cell's left edge with its bottom edge.
    EXPECT_FLOAT_EQ(v[0].u, a[0]);
    EXPECT_FLOAT_EQ(v[0].v, a[3]);
    // "b" starts after the advances of "A" and " ", each its cell less both spacings.
    EXPECT_FLOAT_EQ(v[7].x, l + (wA - 2 * f.m_spacing) + (wSpace - 2 * f.m_spacing));
    EXPECT_EQ(RS(D9RS_CULLMODE), (uint32_t)D9CULL_CW);
    EXPECT_EQ(RS(D9RS_ZENABLE), (uint32_t)D9ZB_TRUE);
    uint32_t filter = 0;
    dev->GetSamplerState(0, D9SAMP_MINFILTER, &filter);
    EXPECT_EQ(filter, (uint32_t)D9TEXF_LINEAR);

    // Depth-tested fonts keep the depth test; bilinear prints filter linearly.
    BitmapFont deep("Arial", 12, FONT_DEPTHTEST);
    ASSERT_EQ(deep.Build(dev), D9_OK);
    ASSERT_EQ(deep.CreateBuffers(), D9_OK);
    // This print adds to the record that d refers into, which may move its elements, so d is not
    // read from here on.
    deep.Print(0, 0, 0xFFFFFFFF, "x", FONTPRINT_LINEAR);
    const D9DrawRecord& d2 = D9RecordDraws(dev).back();
    EXPECT_EQ(d2.rs[D9RS_ZENABLE], (uint32_t)D9ZB_TRUE);
    EXPECT_EQ(d2.samp[0][D9SAMP_MAGFILTER], (uint32_t)D9TEXF_LINEAR);
}

TEST_F(FontTest, LongTextIsDrawnFiftyGlyphsAtATime)
{
    BitmapFont f("Arial", 12, 0);
    ASSERT_EQ(f.Build(dev), D9_OK);
    ASSERT_EQ(f.CreateBuffers(), D9_OK);
    std::string text(60, 'm');
    // The spaces fall within the first fifty characters. If they took up room in a batch, the
    // draws would hold 45 and 15 glyphs, or 90 and 30 triangles, instead of 100 and 20.
    text.insert(30, "     "); // spaces in the middle count for nothing
    ASSERT_EQ(f.Print(0, 0, 0xFFFFFFFF, text.c_str(), 0), D9_OK);
    const auto& draws = D9RecordDraws(dev);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].primitiveCount, 100u);
    EXPECT_EQ(draws[1].primitiveCount, 20u);
}

TEST_F(FontTest, CentringUsesTheViewportAndNewLinesReturnToTheCentredStart)
{
    BitmapFont f("Arial", 12, 0);
    ASSERT_EQ(f.Build(dev), D9_OK);
    ASSERT_EQ(f.CreateBuffers(), D9_OK);
    // The position 5, 5 is overridden by the two flags and appears nowhere in the expected values.
    f.Print(5, 5, 0xFFFFFFFF, "ab\nc", FONTPRINT_CENTERX | FONTPRINT_CENTERY);
    std::vector<TextVertex> v = Drawn(D9RecordDraws(dev)[0]);
    float w = 0;
    for (char c : {'a', 'b'})
    {
        const float* g = f.m_glyphs[c - 32];
        w += (g[2] - g[0]) * f.m_texWidth - 2 * f.m_spacing;
    }
    // Vertical centring counts a single row although the text has two, so the first line sits in
    // the middle and the second goes below it.
    float row = (f.m_glyphs[0][3] - f.m_glyphs[0][1]) * f.m_texHeight;
    float x = (640 - w) * 0.5f - f.m_spacing, y = (480 - row) * 0.5f;
    EXPECT_FLOAT_EQ(v[1].x, x - 0.5f);
    EXPECT_FLOAT_EQ(v[1].y, y - 0.5f);
    // Three glyphs are drawn and the new line has no quad, so "c" is the third quad, vertices 12
    // to 17, and 13 is its top left corner.
    EXPECT_FLOAT_EQ(v[13].x, x - 0.5f) << "c starts where a did";
    EXPECT_FLOAT_EQ(v[13].y, y + row - 0.5f);
}

TEST_F(FontTest, ExtentIsTheWidestLineAndEveryRow)
{
    BitmapFont f("Arial", 12, 0);
    ASSERT_EQ(f.Build(dev), D9_OK);
    // The widths are summed as floats and cut to an int once at the end; cutting per glyph could
    // come out smaller. The characters must be 32 or above, since the code less 32 is used as the
    // index.
    auto adv = [&](const char* s)
    {
        float w = 0;
        for (const char* p = s; *p; p++)
        {
            const float* g = f.m_glyphs[*p - 32];
            w += (g[2] - g[0]) * f.m_texWidth - 2 * f.m_spacing;
        }
        return (int)w;
    };
    int row = (int)((f.m_glyphs[0][3] - f.m_glyphs[0][1]) * f.m_texHeight);
    // Empty text still has one row, a trailing new line opens another, and a tab or character 127
    // adds no width.
    struct Case
    {
        const char* text;
        int w, h;
    } cases[] = {
        {"", 0, row},
        {"Hello", adv("Hello"), row},
        {"ab\ncdef\ng", adv("cdef"), 3 * row},
        {"a\tb\x7f", adv("ab"), row},
        {"\n", 0, 2 * row},
    };
    for (const Case& k : cases)
    {
        // Starting from -1 shows up an extent that was never written, which a 0 would hide in the
        // empty case.
        int size[2] = {-1, -1};
        ASSERT_EQ(f.GetExtent(k.text, size), D9_OK);
        EXPECT_EQ(size[0], k.w) << k.text;
        EXPECT_EQ(size[1], k.h) << k.text;
    }
    EXPECT_EQ(f.GetExtent(nullptr, nullptr), D9E_FAIL);
}

struct Placed
{
    std::string word;
    float x, y;
};

// The wrap reports each word through this callback, with user carrying the vector. The word is
// copied into a string, so the results do not depend on how long the pointer stays valid.
static void Place(const char* word, float x, float y, void* user)
{
    ((std::vector<Placed>*)user)->push_back({word, x, y});
}

TEST_F(FontTest, WrappedTextPlacesWordsInTheBox)
{
    Font* font = FontCreate("Arial", 12, 0);
    ASSERT_NE(font, nullptr);
    BitmapFont* f = font->bitmap;
    // Words are measured with the same bitmap font that the wrap is given, so the expected
    // positions follow whatever widths the face has.
    auto width = [&](const char* s)
    {
        int size[2];
        f->GetExtent(s, size);
        return size[0];
    };
    // A new line moves down by lineH and a wrapped word by wordH. Both come from the extent of "X"
    // here and are equal, but the table keeps them apart to show which step is meant.
    int sp = width(" "), lineH = 0, wordH = 0;
    {
        int size[2];
        f->GetExtent("X", size);
        lineH = size[1];
        wordH = size[1];
    }
    int wOne = width("one"), wTwo = width("two");
    float L = 10, T = 20;
    struct Case
    {
        const char* name;
        const char* text;
        // Edges of the box in the same coordinates as L and T, not a width and height. In the
        // wrapping case the right edge is one pixel short of the end of "two". In the bottom case
        // "two" starts one pixel above the edge and is kept although its row reaches past it;
        // "three" starts below and is dropped.
        float right, bottom;
        std::vector<Placed> want;
    } cases[] = {
        {"one line", "one two", 400, 400, {{"one", L, T}, {"two", L + wOne + sp, T}}},
        {"the second word wraps",
         "one two",
         L + wOne + sp + wTwo - 1,
         400,
         {{"one", L, T}, {"two", L, T + wordH}}},
        {"new line", "one\ntwo", 400, 400, {{"one", L, T}, {"two", L, T + lineH}}},
        {"leading spaces", "  one", 400, 400, {{"one", L + 2 * sp, T}}},
        {"a word wider than the box",
         "one mmmmmmmmmmmm two",
         L + 3 * wOne,
         400,
         {{"one", L, T}, {"mmmmmmmmmmmm", L, T + wordH}, {"two", L, T + 2 * wordH}}},
        {"nothing below the bottom",
         "one\ntwo\nthree",
         400,
         T + lineH + 1,
         {{"one", L, T}, {"two", L, T + lineH}}},
        {"percent signs are words",
         "100% sure",
         400,
         400,
         {{"100%", L, T}, {"sure", L + width("100%") + sp, T}}},
        // A shared level's dialog box of any size: wider than an int is as wide as can be, one
        // far to the left of its start (or no number) has no room, so each word goes alone.
        {"a box wider than an int",
         "one two",
         1e30f,
         1e30f,
         {{"one", L, T}, {"two", L + wOne + sp, T}}},
        {"a box far left of its start",
         "one two",
         -1e30f,
         1e30f,
         {{"one", L, T + wordH}, {"two", L, T + 3 * wordH}}},
        {"a box of no width",
         "one two",
         NAN,
         1e30f,
         {{"one", L, T + wordH}, {"two", L, T + 2 * wordH}}},
    };
    for (const Case& k : cases)
    {
        std::vector<Placed> got;
        _FontWrap(f, L, T, k.right, k.bottom, k.text, Place, &got);
        // Stops the test on a wrong count, since the loop below indexes both lists by the size of
        // the first.
        ASSERT_EQ(got.size(), k.want.size()) << k.name;
        for (size_t i = 0; i < got.size(); i++)
        {
            EXPECT_EQ(got[i].word, k.want[i].word) << k.name;
            EXPECT_FLOAT_EQ(got[i].x, k.want[i].x) << k.name << " " << got[i].word;
            EXPECT_FLOAT_EQ(got[i].y, k.want[i].y) << k.name << " " << got[i].word;
        }
    }
    // Boxes from far left to far right, and upside down: the words are all placed.
    for (float left : {-1e30f, 1e30f})
        for (float right : {-1e30f, 1e30f})
        {
            // The difference between edges reaches 2e30 here, far beyond an int. Positions are
            // left out and only the count is checked.
            std::vector<Placed> got;
            _FontWrap(f, left, -1e30f, right, 1e30f, "one two", Place, &got);
            EXPECT_EQ(got.size(), 2u) << left << " " << right;
        }
    // Printed, the words go in one draw, each word's quads where the wrap put it.
    D9RecordClear(dev);
    EXPECT_EQ(FontPrintWrapped(font, L, T, 400, 400, 0xFFFFFFFF, "one two %s"), 1);
    ASSERT_EQ(D9RecordDraws(dev).size(), 1u);
    EXPECT_EQ(D9RecordDraws(dev)[0].primitiveCount, 2u * (3 + 3 + 2)) << "%s is printed as it is";
    D9RecordClear(dev);
    // Empty text counts as success even though it records no draw.
    EXPECT_EQ(FontPrintWrapped(font, L, T, 400, 400, 0xFFFFFFFF, ""), 1);
    EXPECT_TRUE(D9RecordDraws(dev).empty());
    FontDestroy(&font);
}

// A kept wrap is made again only when what it was made from changes.
TEST_F(FontTest, AKeptWrapFollowsItsTextItsBoxAndItsFont)
{
    Font* font = FontCreate("Arial", 12, 0);
    ASSERT_NE(font, nullptr);
    // The same object goes through all the calls below, so each FontWrap finds the result of the
    // one before and has to tell whether it still fits.
    FontWrapped w;
    // Flattens the runs to text such as "one@10,20 two@40,20 ", so that words and whole-pixel
    // positions compare as one string.
    auto where = [&]()
    {
        std::string out;
        for (const FontRun& r : w.runs)
            out += std::string(r.text) + "@" + std::to_string((int)r.x) + "," +
                   std::to_string((int)r.y) + " ";
        return out;
    };
    ASSERT_TRUE(FontWrap(font, 10, 20, 400, 400, "one two", &w));
    const std::string wide = where();
    ASSERT_EQ(w.runs.size(), 2u);
    EXPECT_EQ(w.runs[0].y, w.runs[1].y) << wide;
    ASSERT_TRUE(FontWrap(font, 10, 20, 400, 400, "one two", &w));
    EXPECT_EQ(where(), wide);
    // A box too narrow for both words: the second goes below.
    ASSERT_TRUE(FontWrap(font, 10, 20, 40, 400, "one two", &w));
    // The right edge at 40 leaves 30 pixels from x = 10. Both runs remain, and the second now has
    // a larger y.
    ASSERT_EQ(w.runs.size(), 2u);
    EXPECT_GT(w.runs[1].y, w.runs[0].y);
    ASSERT_TRUE(FontWrap(font, 10, 20, 400, 400, "one two three", &w));
    EXPECT_EQ(w.runs.size(), 3u);
    // Back to the first text and box after two other wraps, the result must equal the first one,
    // with nothing left over from "three".
    ASSERT_TRUE(FontWrap(font, 10, 20, 400, 400, "one two", &w));
    EXPECT_EQ(where(), wide);
    // The font at a new height measures its words again.
    ASSERT_EQ(FontSetHeight(font, 30), 1);
    ASSERT_TRUE(FontWrap(font, 10, 20, 400, 400, "one two", &w));
    EXPECT_NE(where(), wide);
    // Printed from the kept wrap: one draw of every glyph.
    D9RecordClear(dev);
    EXPECT_EQ(FontPrintWrap(font, w, 0xFFFFFFFF), 1);
    ASSERT_EQ(D9RecordDraws(dev).size(), 1u);
    EXPECT_EQ(D9RecordDraws(dev)[0].primitiveCount, 2u * 6);
    EXPECT_FALSE(FontWrap(nullptr, 10, 20, 400, 400, "one", &w));
    FontDestroy(&font);
}

TEST_F(FontTest, PrintFormatsAndCutsAt255Characters)
{
    Font* font = FontCreate("Arial", 12, 0);
    ASSERT_NE(font, nullptr);
    // "fps: 60" has seven characters, one of them a space, which leaves 6 quads.
    EXPECT_EQ(FontPrint(font, 0, 0, 0xFFFFFFFF, "fps: %d", 60), 1);
    EXPECT_EQ(D9RecordDraws(dev).back().primitiveCount, 2u * 6);
    D9RecordClear(dev);
    // The text has no spaces, so the number of quads equals the number of characters printed.
    std::string many(300, 'i');
    FontPrint(font, 0, 0, 0xFFFFFFFF, "%s", many.c_str());
    uint32_t quads = 0;
    // Draws hold at most fifty glyphs, so the 255 are spread over several and have to be added up;
    // a quad is two triangles.
    for (const D9DrawRecord& d : D9RecordDraws(dev)) quads += d.primitiveCount / 2;
    EXPECT_EQ(quads, 255u);
    FontDestroy(&font);
}

TEST_F(FontTest, AFontThatCannotBeBuiltAtItsHeightPrintsNothing)
{
    EXPECT_EQ(FontCreate("Arial", 7000, 0), nullptr) << "no face that large";
    Font* font = FontCreate("Arial", 12, 0);
    ASSERT_NE(font, nullptr);
    // A failed change still stores the height asked for, and the font stays alive without being
    // able to print.
    EXPECT_EQ(FontSetHeight(font, 7000), 0);
    EXPECT_EQ(font->height, 7000);
    D9RecordClear(dev);
    EXPECT_EQ(FontPrint(font, 0, 0, 0xFFFFFFFF, "hello"), 0);
    // The wrapped print reports 1 where the plain one reports 0, though neither records a draw.
    // Callers cannot tell from this result that text appeared.
    EXPECT_EQ(FontPrintWrapped(font, 0, 0, 100, 100, 0xFFFFFFFF, "hello"), 1);
    int size[2];
    EXPECT_EQ(FontGetExtent(font, "hello", size), D9E_FAIL);
    EXPECT_TRUE(D9RecordDraws(dev).empty());
    // The same font recovers once it gets a height that can be built; there is no need to create
    // it anew.
    EXPECT_EQ(FontSetHeight(font, 16), 1);
    EXPECT_EQ(FontPrint(font, 0, 0, 0xFFFFFFFF, "hello"), 1);
    EXPECT_EQ(font->bitmap->m_height, 16);
    FontDestroy(&font);
}

TEST_F(FontTest, FontsLetGoOfTheirDefaultPoolBuffersAroundAReset)
{
    Font* a = FontCreate("Arial", 12, 0);
    Font* b = FontCreate("Comic Sans", 20, FONT_BOLD);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Their vertex buffers are in the default pool: the reset needs them gone.
    LoseAndReset();
    // LoseAndReset has already run this check once. Called again it returns false and adds no
    // second reset, which the count below confirms.
    ASSERT_EQ(GFXCheckDevice(), false);
    int resets = 0;
    for (const D9RecordEvent& e : D9RecordEvents(dev)) resets += e.kind == D9REC_RESET;
    EXPECT_EQ(resets, 1);
    D9RecordClear(dev);
    // Both fonts print straight after the reset with no call here to rebuild them, so their vertex
    // buffers have come back on their own.
    EXPECT_EQ(FontPrint(a, 0, 0, 0xFFFFFFFF, "x"), 1);
    EXPECT_EQ(FontPrint(b, 0, 0, 0xFFFFFFFF, "x"), 1);
    EXPECT_EQ(D9RecordDraws(dev).size(), 2u);
    EXPECT_EQ(D9RecordDraws(dev)[0].textures[0], a->bitmap->m_texture) << "managed: kept";
    FontDestroy(&a);
    FontDestroy(&b);
}
