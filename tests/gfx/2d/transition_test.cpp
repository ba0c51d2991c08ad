/*
 * Steps screen transitions on a fake clock and inspects the draws they record, then checks the
 * screen capture they fade from. The capture is a grid of 256 x 256 tiles, so the number of draws
 * shows whether the frozen screen was drawn: six tiles at 640 x 480, plus one for a colour quad or
 * image. A transition must be stepped before it is drawn, and is not drawn once its step gives -1.
 */
#include "gfx/2d/capture.h"
#include "gfx/2d/transition.h"
#include "gfx2d_fixture.h"
#include "support/testing.h"
#include "sys/d3dx/d3dx.h"

#include <gtest/gtest.h>

struct TransitionTest : Gfx2DTest
{
    FakeClock clock;

    // Has to match the vertex format checked below, XYZRHW with DIFFUSE: four floats, then the
    // colour, with nothing between.
    struct QuadVertex
    {
        float x, y, z, rhw;
        D9Color color;
    };
    // Steps to t ms after the start (advancing the clock a little past it), then draws.
    int StepTo(ScreenTransition* t, double* now, double ms)
    {
        // The clock moves by differences, so the caller keeps the time reached in now and starts
        // it at 0 for each transition. Clearing the record first leaves only this step's draws to
        // count.
        clock.AdvanceMs(ms - *now);
        *now = ms;
        D9RecordClear(dev);
        int r = TransitionStep(t);
        if (r != -1) TransitionDraw(t);
        return r;
    }
};

TEST_F(TransitionTest, AFadeInOutTakesTwiceItsDuration)
{
    TransitionParams p = {{255, 255, 255}, nullptr, 2000};
    ScreenTransition* t = TransitionCreate(0, &p);
    ASSERT_NE(t, nullptr);
    // The first 2000 ms cover the frozen screen, the next 2000 uncover the live one. Alpha is cut,
    // not rounded: 255 * 1000 / 2000 = 127.5 gives 127, and 1999 gives 254. The frozen screen goes
    // just as the quad is opaque, which hides the switch.
    struct Step
    {
        double ms;
        int result, alpha;
        bool frozenScreen;
    } steps[] = {
        {0, 1, 0, true},         {1000, 1, 127, true},    {1999, 1, 254, true},
        {2000.5, 1, 255, false}, {3000.5, 1, 127, false}, {3999.5, 1, 0, false},
        {4001, -1, 0, false},
    };
    double now = 0;
    for (const Step& k : steps)
    {
        ASSERT_EQ(StepTo(t, &now, k.ms), k.result) << k.ms;
        if (k.result == -1) break;
        // While fading in, the frozen screen's 6 tiles, then the colour quad over it.
        const auto& draws = Draws();
        ASSERT_EQ(draws.size(), k.frozenScreen ? 7u : 1u) << k.ms;
        const D9DrawRecord& quad = draws.back();
        EXPECT_EQ(quad.fvf, (uint32_t)(D9FVF_XYZRHW | D9FVF_DIFFUSE));
        EXPECT_EQ(quad.primitiveType, (uint32_t)D9PT_TRIANGLEFAN);
        EXPECT_EQ(quad.textures[0], nullptr) << "the quad is never textured";
        EXPECT_EQ(quad.rs[D9RS_CULLMODE], (uint32_t)D9CULL_NONE);
        std::vector<QuadVertex> v = BufferVertices<QuadVertex>(quad, 4);
        // Vertex 2 of the fan is the corner opposite the origin, so it shows that the quad covers
        // the screen.
        EXPECT_EQ(v[2].x, 640);
        EXPECT_EQ(v[2].y, 480);
        for (const QuadVertex& q : v)
            EXPECT_EQ(q.color, (uint32_t)k.alpha << 24 | 0xFFFFFF) << k.ms;
    }
    TransitionDestroy(&t);
}

TEST_F(TransitionTest, AScreenFadeTintsTowardsItsColourAsItClears)
{
    struct Case
    {
        const char* name;
        uint8_t color[3];
        // Alpha falls from 255 while the tint moves from white, which leaves the picture
        // unchanged, to the colour. Halfway both are at 127 for black; for white only alpha moves.
        D9Color half;
    } cases[] = {{"white", {255, 255, 255}, 0x7FFFFFFF}, {"black", {0, 0, 0}, 0x7F7F7F7F}};
    for (const Case& k : cases)
    {
        TransitionParams p = {{k.color[0], k.color[1], k.color[2]}, nullptr, 1000};
        ScreenTransition* t = TransitionCreate(2, &p);
        ASSERT_NE(t, nullptr);
        double now = 0;
        ASSERT_EQ(StepTo(t, &now, 500), 1);
        ASSERT_EQ(Draws().size(), 6u) << "the frozen screen alone";
        const D9XSprite::Vertex* v = (const D9XSprite::Vertex*)Draws()[0].vertices.data();
        EXPECT_EQ(v[0].color, k.half) << k.name;
        EXPECT_EQ(StepTo(t, &now, 1001), -1) << k.name;
        TransitionDestroy(&t);
    }
}

TEST_F(TransitionTest, AnImageFadeHoldsItsImageUntilDestroyed)
{
    Texture* img = TextureCreateCustom(0, "img", 64, 64, 1, 0, GFXFMT_A8R8G8B8);
    TransitionParams p = {{0, 0, 0}, img, 1000};
    ScreenTransition* t = TransitionCreate(1, &p);
    ASSERT_NE(t, nullptr);
    // The transition takes its own reference, so the image stays valid even if the caller releases
    // it during the fade.
    EXPECT_EQ(img->extraRefs, 1);
    double now = 0;
    ASSERT_EQ(StepTo(t, &now, 500), 1);
    ASSERT_EQ(Draws().size(), 7u);
    const D9XSprite::Vertex* v = (const D9XSprite::Vertex*)Draws().back().vertices.data();
    EXPECT_EQ(v[0].color, 0x7FFFFFFFu);
    EXPECT_NEAR(v[2].x, 640 - 0.5f, 1e-3) << "stretched over the screen";
    TransitionDestroy(&t);
    EXPECT_EQ(img->extraRefs, 0);
    TextureRelease(&img);
}

TEST_F(TransitionTest, UnknownTypesAndFailedStartsGiveNoTransition)
{
    TransitionParams p = {{255, 255, 255}, nullptr, 1000};
    EXPECT_EQ(TransitionCreate(3, &p), nullptr);
    EXPECT_EQ(TransitionCreate(-1, &p), nullptr);
    EXPECT_EQ(TransitionCreate(0, nullptr), nullptr);
    // Comes after the other refusals, so those are tested with a working device and cannot pass
    // merely for lack of one.
    GFXShutdown(); // no device: the quad cannot be made
    EXPECT_EQ(TransitionCreate(0, &p), nullptr);
    ScreenTransition* none = nullptr;
    TransitionDestroy(&none);
    TransitionDestroy(nullptr);
}

TEST_F(TransitionTest, TheCaptureCopiesThePresentedFrameIntoItsTiles)
{
    // 640 x 480: 2 rows of 3 tiles; the last column and row are partly off the screen.
    ASSERT_NE(_GFXScreenCaptureTile(1, 2), nullptr);
    EXPECT_EQ(_GFXScreenCaptureTile(2, 0), nullptr);
    EXPECT_EQ(_GFXScreenCaptureTile(0, 3), nullptr);
    Texture* edge = _GFXScreenCaptureTile(1, 2);
    int pitch;
    uint8_t* bits;
    ASSERT_EQ(TextureLock(edge, 0, nullptr, 0, &pitch, &bits), 1);
    // Fills the tile with a value the frame does not contain, so texels the capture leaves alone
    // can be recognised.
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 256; x++) ((uint32_t*)(bits + y * pitch))[x] = 0x12345678;
    TextureUnlock(edge, 0);
    D9Rect strip = {0, 300, 640, 480};
    // Both clears have alpha 0, so an alpha of 255 in a tile can only come from the capture.
    // Screen row 300 is row 300 - 256 = 44 of the second row of tiles, where the colour changes.
    dev->Clear(0, nullptr, D9CLEAR_TARGET, 0x00203040, 1, 0);
    dev->Clear(1, &strip, D9CLEAR_TARGET, 0x00A0B0C0, 1, 0);
    dev->Present(nullptr, nullptr, nullptr, nullptr);
    GFX_ScreenCapture();
    auto texel = [&](Texture* t, int x, int y)
    {
        int p;
        uint8_t* b;
        TextureLock(t, 0, nullptr, D9LOCK_READONLY, &p, &b);
        uint32_t v = ((uint32_t*)(b + y * p))[x];
        TextureUnlock(t, 0);
        return v;
    };
    EXPECT_EQ(texel(_GFXScreenCaptureTile(0, 0), 10, 10), 0xFF203040u) << "alpha forced to 255";
    EXPECT_EQ(texel(_GFXScreenCaptureTile(1, 0), 0, 300 - 256 - 1), 0xFF203040u);
    EXPECT_EQ(texel(_GFXScreenCaptureTile(1, 0), 0, 300 - 256), 0xFFA0B0C0u);
    // This tile starts at screen pixel (512, 256), so (639, 479) is its texel (127, 223). Column
    // 128 and row 224 are the single border, and 129 and 225 lie beyond it.
    EXPECT_EQ(texel(edge, 127, 223), 0xFFA0B0C0u) << "pixel (639, 479)";
    // The filter reaches one texel past the frame: that texel repeats the frame's edge.
    EXPECT_EQ(texel(edge, 128, 0), 0xFF203040u) << "right of pixel (639, 0)";
    EXPECT_EQ(texel(edge, 128, 224), 0xFFA0B0C0u) << "below and right of pixel (639, 479)";
    EXPECT_EQ(texel(edge, 0, 224), 0xFFA0B0C0u) << "below pixel (512, 479)";
    EXPECT_EQ(texel(edge, 129, 0), 0x12345678u) << "off the screen: kept";
    EXPECT_EQ(texel(edge, 0, 225), 0x12345678u) << "off the screen: kept";
}

struct BigScreenTest : TransitionTest
{
    // Set in the constructor because it runs before SetUp.
    BigScreenTest() { mode = {800, 600, 0, 0}; }
};

TEST_F(BigScreenTest, An800By600ScreenHasThreeRowsOfFourTiles)
{
    // 800 / 256 and 600 / 256 round up to 4 columns and 3 rows, and indices are row first.
    EXPECT_NE(_GFXScreenCaptureTile(2, 3), nullptr);
    EXPECT_EQ(_GFXScreenCaptureTile(3, 0), nullptr);
    EXPECT_EQ(_GFXScreenCaptureTile(0, 4), nullptr);
    GFXBeginSprite();
    GFX_ScreenCaptureDraw(nullptr, 0);
    GFXEndSprite();
    EXPECT_EQ(Draws().size(), 12u);
    GFX_ScreenCaptureFree();
    EXPECT_EQ(_GFXScreenCaptureTile(0, 0), nullptr);
    // Without this the twelve draws above would still be in the record.
    D9RecordClear(dev);
    GFXBeginSprite();
    GFX_ScreenCaptureDraw(nullptr, 0);
    GFXEndSprite();
    EXPECT_TRUE(Draws().empty()) << "released tiles are skipped";
}
