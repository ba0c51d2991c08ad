// The 2D module drawn on GL and read back: blits on their pixels, a line of
// text in the main font, a fade across frames and the screen capture. With
// KK_FRAME_DIR set, the frames are saved there as PNG files to look at.
#include "gfx/2d/2d_local.h"
#include "gfx/2d/capture.h"
#include "gfx/2d/font.h"
#include "gfx/2d/texture.h"
#include "gfx/2d/transition.h"
#include "gfx/core/gfx_device.h"
#include "support/engine.h"
#include "support/gl_device.h"
#include "support/testing.h"
#include "sys/d3dx/d3dx.h"
#include "sys/window/syswindow.h"

#include <memory>

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

// The sprite batch and the fonts filter linearly, and the device keeps pre-transformed edges a
// 64th of a pixel off the pixel centres: a texel at its place takes in up to two 64ths of its
// neighbours. Anything placed a whole pixel off would be wrong by up to 255.
const int kFilterSlack = 10;

class Gfx2DGLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestGraphicsOptions o;
        o.gl = true;
        o.lighting = false;
        graphics = std::make_unique<TestGraphics>(o);
        ASSERT_TRUE(graphics->Ready());
        dev = GFXDevice();
        size = GFXGetScreenSize();
        ASSERT_EQ(size.width, 640);
        ASSERT_EQ(size.height, 480);
        shot.Attach(dev, 640, 480);
        ASSERT_NE(shot.shot, nullptr);
    }
    void TearDown() override
    {
        shot.Detach();
        graphics.reset();
    }

    // The back buffer (or the last presented frame) as 0xRRGGBB.
    std::vector<uint32_t> Read(const char* name, bool front = false)
    {
        return shot.Read(name, front);
    }

    void Clear(D9Color c) { GFXClear(0, nullptr, c); }

    std::unique_ptr<TestGraphics> graphics;
    D9Device* dev = nullptr;
    GLReadback shot;
    GFXSize size = {0, 0};
};

// A texture of distinct texels: red rising to the right, green downwards, blue as a checker.
Texture* Pattern(int w, int h)
{
    Texture* t = TextureCreateCustom(0, "pattern", w, h, 1, 0, GFXFMT_A8R8G8B8);
    int pitch;
    uint8_t* bits;
    if (!t || !TextureLock(t, 0, nullptr, 0, &pitch, &bits)) return t;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            ((uint32_t*)(bits + y * pitch))[x] =
                D9COLOR_ARGB(255, 40 + x * 200 / w, 40 + y * 200 / h, ((x ^ y) & 1) ? 255 : 0);
    TextureUnlock(t, 0);
    return t;
}

uint32_t TexelRGB(Texture* t, int x, int y)
{
    int pitch;
    uint8_t* bits;
    TextureLock(t, 0, nullptr, D9LOCK_READONLY, &pitch, &bits);
    uint32_t v = ((uint32_t*)(bits + y * pitch))[x] & 0xFFFFFF;
    TextureUnlock(t, 0);
    return v;
}

TEST_F(Gfx2DGLTest, ABlitAtItsNaturalSizeLandsOnItsPixels)
{
    Texture* tex = Pattern(16, 8);
    ASSERT_NE(tex, nullptr);
    Clear(0);
    GFXBeginScene();
    GFXBeginSprite();
    TextureBlt(tex, 10, 20, nullptr, nullptr, 0);
    // A second one stretched four times, for the eye.
    TextureBltStretch(tex, 100, 100, 256, 128, nullptr, nullptr, 0);
    GFXEndSprite();
    GFXEndScene();
    std::vector<uint32_t> px = Read("blit");
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 16; x++)
        {
            uint32_t got = px[(20 + y) * 640 + 10 + x], want = TexelRGB(tex, x, y);
            for (int shift : {0, 8, 16})
                ASSERT_NEAR((int)((got >> shift) & 0xFF), (int)((want >> shift) & 0xFF),
                            kFilterSlack)
                    << x << "," << y;
        }
    for (int y = 19; y <= 28; y++)
    {
        EXPECT_EQ(px[y * 640 + 9], 0u) << "left of the blit, row " << y;
        EXPECT_EQ(px[y * 640 + 26], 0u) << "right of the blit, row " << y;
    }
    for (int x = 9; x <= 26; x++)
    {
        EXPECT_EQ(px[19 * 640 + x], 0u) << "above the blit";
        EXPECT_EQ(px[28 * 640 + x], 0u) << "below the blit";
    }
    // The stretched copy fills exactly its rectangle.
    EXPECT_NE(px[100 * 640 + 100], 0u);
    EXPECT_NE(px[227 * 640 + 355], 0u);
    EXPECT_EQ(px[99 * 640 + 100], 0u);
    EXPECT_EQ(px[228 * 640 + 355], 0u);
    EXPECT_EQ(px[100 * 640 + 356], 0u);
    TextureRelease(&tex);
}

TEST_F(Gfx2DGLTest, ALineOfTextInTheMainFontShowsItsGlyphs)
{
    // The main font: "Arial" at 640 x 0.01875 pixels.
    Font* font = FontCreate("Arial", (int)(640 * 0.01875), 0);
    ASSERT_NE(font, nullptr);
    int size[2];
    ASSERT_EQ(FontGetExtent(font, "Initializing Script Engine...", size), D9_OK);
    Clear(0);
    GFXBeginScene();
    FontPrint(font, 0, (float)(480 - size[1]), 0xFFFFFFFF, "%s", "Initializing Script Engine...");
    FontPrint(font, 200, 100, 0xFFFFFF00, "fps: %d", 60);
    GFXEndScene();
    std::vector<uint32_t> px = Read("text");
    // Each pixel of the first glyph is its texel's 4-bit coverage blended over black.
    BitmapFont* bf = font->bitmap;
    const float* g = bf->m_glyphs['I' - 32];
    int left = (int)(g[0] * bf->m_texWidth + 0.5f), top = (int)(g[1] * bf->m_texHeight + 0.5f);
    int w = (int)((g[2] - g[0]) * bf->m_texWidth + 0.5f),
        h = (int)((g[3] - g[1]) * bf->m_texHeight + 0.5f);
    D9LockedRect lr;
    ASSERT_EQ(bf->m_texture->LockRect(0, &lr, nullptr, D9LOCK_READONLY), D9_OK);
    int pitch = lr.Pitch;
    uint8_t* bits = (uint8_t*)lr.pBits;
    // Only the glyph's own columns: the next glyph's cell overlaps this one's right spacing.
    int lit = 0;
    int own = w - bf->m_spacing;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < own; x++)
        {
            uint16_t t = ((uint16_t*)(bits + (top + y) * pitch))[left + x];
            int want = (t >> 12) * 17;
            // The text starts spacing pixels left of x 0, so its cell starts off the screen.
            int sx = x - bf->m_spacing, sy = 480 - size[1] + y;
            if (sx < 0) continue;
            uint32_t p = px[sy * 640 + sx];
            // Within one step of the 4-bit coverage.
            EXPECT_NEAR((int)(p & 0xFF), want, 17) << sx << "," << sy;
            EXPECT_EQ(p & 0xFF, (p >> 16) & 0xFF) << "white text is grey on black";
            if (want == 255) lit++;
        }
    bf->m_texture->UnlockRect(0);
    EXPECT_GT(lit, 5) << "the stem of I";
    // The whole line is there: bright pixels across its width, nothing above it.
    int bright = 0, above = 0;
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++)
        {
            bool inLine = y >= 480 - size[1] && x < size[0] + 2;
            bool inFps = x >= 190 && x < 300 && y >= 95 && y < 130;
            uint32_t p = px[y * 640 + x];
            if (inLine && (p & 0xFF) > 200) bright++;
            if (!inLine && !inFps && p != 0) above++;
        }
    EXPECT_GT(bright, 150);
    EXPECT_EQ(above, 0);
    FontDestroy(&font);
}

TEST_F(Gfx2DGLTest, AScreenFadeClearsAcrossFramesOverTheLiveScene)
{
    FakeClock clock;
    // The frame the fade starts from: red, presented.
    Clear(0xFFFF0000);
    GFXUpdate(nullptr, nullptr, nullptr);
    TransitionParams p = {{255, 255, 255}, nullptr, 1000};
    ScreenTransition* t = TransitionCreate(2, &p);
    ASSERT_NE(t, nullptr);
    int lastRed = 256, lastBlue = -1;
    for (int frame = 0; frame <= 4; frame++)
    {
        // The live scene is blue; the frozen red screen fades off it.
        Clear(0xFF0000FF);
        GFXBeginScene();
        int r = TransitionStep(t);
        if (r != -1) TransitionDraw(t);
        GFXEndScene();
        std::string name = "fade" + std::to_string(frame);
        uint32_t c = Read(name.c_str())[240 * 640 + 320];
        int red = (c >> 16) & 0xFF, blue = c & 0xFF;
        EXPECT_LT(red, lastRed) << frame;
        EXPECT_GT(blue, lastBlue) << frame;
        EXPECT_NEAR(red + blue, 255, 2) << std::hex << c << " one over the other";
        lastRed = red, lastBlue = blue;
        if (frame == 4)
        {
            EXPECT_EQ(r, -1) << "over after its duration";
            EXPECT_EQ(c, 0x0000FFu);
        }
        clock.AdvanceMs(251);
    }
    TransitionDestroy(&t);
}

TEST_F(Gfx2DGLTest, ACapturedFrameMatchesWhatWasPresented)
{
    // A frame with something everywhere: the blit pattern tiled over bands of colour.
    Texture* tex = Pattern(64, 32);
    Clear(0xFF204060);
    GFXBeginScene();
    for (int i = 0; i < 6; i++)
    {
        D9WinRect band = {0, i * 80, 640, i * 80 + 40};
        GFXFillRect(&band, D9COLOR_ARGB(255, 40 * i, 255 - 40 * i, 128));
    }
    GFXBeginSprite();
    for (int y = 0; y < 480; y += 96)
        for (int x = (y / 96) * 20; x < 640; x += 150)
            TextureBlt(tex, (float)x, (float)y, nullptr, nullptr, 0);
    GFXEndSprite();
    GFXEndScene();
    GFXUpdate(nullptr, nullptr, nullptr);
    std::vector<uint32_t> shown = Read("presented", true);
    GFX_ScreenCapture();
    // Drawn back over a cleared screen, the capture is the presented frame again.
    Clear(0);
    GFXBeginScene();
    GFXBeginSprite();
    GFX_ScreenCaptureDraw(nullptr, 0);
    GFXEndSprite();
    GFXEndScene();
    std::vector<uint32_t> back = Read("capture");
    // The capture's tiles are drawn back through the filtering sprite batch, so texels next
    // to a different neighbour come back within the filter's reach of their value. The
    // software rasteriser may also sample a pixel or two on a tile's diagonal, where its two
    // triangles meet, from the next texel: a handful in the whole frame, never a band.
    int differ = 0, worst = 0;
    for (size_t i = 0; i < shown.size(); i++)
        for (int shift : {0, 8, 16})
        {
            int d = abs((int)((shown[i] >> shift) & 0xFF) - (int)((back[i] >> shift) & 0xFF));
            worst = std::max(worst, d);
            if (d > kFilterSlack) differ++;
        }
    EXPECT_LT(differ, 640 * 480 * 3 / 2000) << "worst channel difference " << worst;
    EXPECT_EQ(shown[5 * 640 + 120], 0x00FF80u) << "the first band";
    EXPECT_EQ(shown[60 * 640 + 120], 0x204060u) << "between the bands";
    TextureRelease(&tex);
}

// A screen as the level select draws it: a stage picture, translucent dots of two kinds that
// overlap, turned cursors, a darkened box and text over them. Drawn with each blit on its own,
// as every blit once was, and with the blits waiting in the batch: the pixels are the same.
TEST_F(Gfx2DGLTest, BlitsThatShareADrawLeaveTheSamePixels)
{
    Texture* stage = Pattern(64, 32);
    Texture* dot = TextureCreateRadial("dot", 255, 200, 40, 0, 32);
    Texture* done = TextureCreateRadial("done", 60, 220, 90, 0, 32);
    Font* font = FontCreate("Arial", 20, 0);
    ASSERT_NE(stage, nullptr);
    ASSERT_NE(dot, nullptr);
    ASSERT_NE(done, nullptr);
    ASSERT_NE(font, nullptr);
    auto frame = [&](bool each, const char* name)
    {
        Clear(0xFF102030);
        GFXBeginScene();
        GFXBeginSprite();
        // Alone: the batch drawn at once after each blit, as the blits once did.
        auto blitted = [&]()
        {
            if (each) _TextureSprite()->Flush();
        };
        D9Color half = 0xC0FFFFFF;
        TextureBltStretch(stage, 40, 40, 560, 360, nullptr, &half, 0);
        blitted();
        for (int i = 0; i < 12; i++)
        {
            // Neighbours overlap, so the order among them shows.
            Texture* t = i % 3 == 2 ? done : dot;
            D9Color c = 0xA0FFFFFF;
            TextureBltStretch(t, 80.0f + i * 38, 150.0f + (i % 4) * 30, 56, 56, nullptr, &c, 0);
            blitted();
        }
        // Over the last dot, which still waits in the batch.
        D9WinRect box = {420, 220, 630, 330};
        GFXFillRect(&box, 0x80000000);
        FontPrint(font, 430, 255, 0xFFFFFFFF, "Stage 1: Hub");
        for (int i = 0; i < 3; i++)
        {
            D9Color c = 0xE0FFFFFF;
            TextureBltStretch(i == 1 ? done : dot, 200, 240, 80, 100, nullptr, &c, 0.4f * i);
            blitted();
        }
        D9WinRect srcRect = {8, 4, 40, 28};
        TextureBlt(stage, 500, 60, &srcRect, nullptr, 1.0f);
        blitted();
        GFXEndSprite();
        GFXEndScene();
        return Read(name);
    };
    std::vector<uint32_t> alone = frame(true, "blits_each_alone");
    std::vector<uint32_t> shared = frame(false, "blits_sharing_draws");
    // Not an empty frame: the picture, a dot, the box and the text all show.
    EXPECT_NE(alone[60 * 640 + 60], 0x102030u) << "the stage picture";
    EXPECT_EQ(alone[10 * 640 + 10], 0x102030u) << "outside everything";
    EXPECT_GT((alone[178 * 640 + 108] >> 16) & 0xFF, (alone[178 * 640 + 108] & 0xFF) + 60)
        << "the first dot is orange";
    int lit = 0;
    for (int y = 250; y < 290; y++)
        for (int x = 430; x < 630; x++) lit += (alone[y * 640 + x] & 0xFF) > 200;
    EXPECT_GT(lit, 100) << "the text";
    int differ = 0;
    for (size_t i = 0; i < alone.size(); i++) differ += alone[i] != shared[i];
    EXPECT_EQ(differ, 0) << "pixels that differ between the two ways";
    FontDestroy(&font);
    TextureRelease(&done);
    TextureRelease(&dot);
    TextureRelease(&stage);
}

} // namespace
