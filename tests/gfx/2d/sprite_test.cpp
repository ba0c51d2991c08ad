/*
 * Checks sprite sheets from their text description to the quad they draw. Some tests write small
 * .spr files and run them through _SpriteReadFile alone, watching its result and the error log.
 * The others build sheets over one 256 x 128 texture with SpriteCreate or SpriteLoad, then step,
 * switch and draw them. Log entries stay until cleared, so the tests that count them clear the log
 * first.
 */
#include "gfx/2d/sprite.h"
#include "gfx/2d/sprite_local.h"
#include "gfx2d_fixture.h"
#include "platform/core/errorlog.h"
#include "support/testing.h"
#include "sys/d3dx/d3dx.h"

#include <gtest/gtest.h>
#include <string>

// A valid file in the one order the reader takes. Frame numbers start at 0 and last is inclusive,
// so ten frames allow 0 to 9.
static const char* kGood = "framesize x=64 y=32\n"
                           "aniDelay=100\n"
                           "numFrames=10\n"
                           "numStates=2\n"
                           "State first=0 last=3\n"
                           "State first=4 last=9\n";

TEST(SpriteFile, ReadsTheFiveKindsOfLine)
{
    struct Case
    {
        const char* name;
        std::string text;
    } cases[] = {
        {"plain", kGood},
        {"crlf line ends", "framesize x=64 y=32\r\naniDelay=100\r\nnumFrames=10\r\nnumStates=2\r\n"
                           "State first=0 last=3\r\nState first=4 last=9\r\n"},
        {"no line feed at the end", std::string(kGood, strlen(kGood) - 1)},
    };
    for (const Case& k : cases)
    {
        TempDir dir(true);
        WriteFile("Main/logo_scene/zelno.spr", k.text);
        SpriteFileInfo info;
        // The path asked for differs from the one written in its slashes and in the case of the
        // name; the file has to be found regardless of both.
        ASSERT_EQ(_SpriteReadFile("Main\\logo_scene\\ZELNO.spr", &info), 1) << k.name;
        EXPECT_EQ(info.frameWidth, 64);
        EXPECT_EQ(info.frameHeight, 32);
        EXPECT_EQ(info.delay, 100);
        EXPECT_EQ(info.frameCount, 10);
        EXPECT_EQ(info.first, (std::vector<int>{0, 4})) << k.name;
        EXPECT_EQ(info.last, (std::vector<int>{3, 9})) << k.name;
    }
}

// A refusal must give 0 and exactly one log entry, so reporting the same failure at two levels
// would fail here as well as not reporting it.
TEST(SpriteFile, RefusesBadFilesWithALogEntry)
{
    const std::string head = "framesize x=64 y=32\naniDelay=100\nnumFrames=10\n";
    // The wrap cases add 4294967296, 2 to the 32, to a good value: cut to 32 bits, 4294967360
    // becomes 64 and 4294967306 becomes 10. The huge state count has one state line behind it, so
    // making room for the count before reading on would ask for gigabytes.
    struct Case
    {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"fewer state lines than the count", head + "numStates=3\nState first=0 last=3\n"},
        {"last frame beyond the sheet", head + "numStates=1\nState first=0 last=10\n"},
        {"first frame beyond the sheet", head + "numStates=1\nState first=12 last=3\n"},
        {"negative first frame", head + "numStates=1\nState first=-1 last=3\n"},
        {"no states", head + "numStates=0\n"},
        {"negative state count", head + "numStates=-1\n"},
        {"huge state count", head + "numStates=2000000000\nState first=0 last=1\n"},
        {"zero frame width", "framesize x=0 y=32\naniDelay=100\nnumFrames=10\nnumStates=1\n"
                             "State first=0 last=0\n"},
        {"no frames", "framesize x=64 y=32\naniDelay=100\nnumFrames=0\nnumStates=1\n"
                      "State first=0 last=0\n"},
        {"word for a number", "framesize x=64 y=32\naniDelay=fast\nnumFrames=10\nnumStates=1\n"
                              "State first=0 last=0\n"},
        {"lines out of order", "aniDelay=100\nframesize x=64 y=32\nnumFrames=10\nnumStates=1\n"
                               "State first=0 last=0\n"},
        // Frames whose rectangles would overflow their coordinates, and numbers that
        // would wrap into sound-looking ones.
        {"frame taller than any texture", "framesize x=300 y=2147483647\naniDelay=100\n"
                                          "numFrames=2\nnumStates=1\nState first=0 last=1\n"},
        {"frame width that wraps to 64", "framesize x=4294967360 y=32\naniDelay=100\n"
                                         "numFrames=2\nnumStates=1\nState first=0 last=1\n"},
        {"frame count that wraps to 10", head.substr(0, head.find("numFrames")) +
                                             "numFrames=4294967306\nnumStates=1\n"
                                             "State first=0 last=1\n"},
        {"last frame that wraps to 1", head + "numStates=1\nState first=0 last=4294967297\n"},
    };
    for (const Case& k : cases)
    {
        TempDir dir(true);
        WriteFile("bad.spr", k.text);
        ErrorLogClear();
        SpriteFileInfo info;
        EXPECT_EQ(_SpriteReadFile("bad.spr", &info), 0) << k.name;
        ASSERT_EQ(ErrorLogCount(), 1) << k.name;
        EXPECT_STREQ(ErrorLogContext(0), "SpriteLoad");
    }
    ErrorLogClear();
}

TEST(SpriteFile, AMissingFileIsNotLogged)
{
    TempDir dir(true);
    ErrorLogClear();
    SpriteFileInfo info;
    EXPECT_EQ(_SpriteReadFile("Main\\nope.spr", &info), 0);
    EXPECT_EQ(ErrorLogCount(), 0);
}

struct SpriteSheetTest : Gfx2DTest
{
    Texture* tex = nullptr; // 256 x 128
    void SetUp() override
    {
        // The base goes first because creating the texture needs its device; TearDown releases the
        // texture before the device goes.
        Gfx2DTest::SetUp();
        tex = TextureCreateCustom(0, "sheet", 256, 128, 1, 0, GFXFMT_A8R8G8B8);
        ASSERT_NE(tex, nullptr);
    }
    void TearDown() override
    {
        TextureRelease(&tex);
        Gfx2DTest::TearDown();
    }
};

// Frame n sits in column n % perRow and row n / perRow, moved by the origin. With 256 / 64 = 4 in
// a row, frame 5 is column 1, row 1, at (64, 64); the origin (10, 20) moves it to (74, 84).
TEST_F(SpriteSheetTest, FramesRunAlongRowsFromTheOrigin)
{
    const int states[1][3] = {{0, 7, 0}};
    struct Case
    {
        // A value below 1 asks for as many as fit across the texture. With 2, frame 5 ends at 192,
        // below the sheet's 128 texels, and is still accepted.
        int perRow;
        GFXPoint origin;
        bool withOrigin;
        int frame;
        D9WinRect rect;
    } cases[] = {
        {-1, {0, 0}, false, 5, {64, 64, 128, 128}},
        {-1, {0, 0}, false, 3, {192, 0, 256, 64}},
        {-1, {10, 20}, true, 5, {74, 84, 138, 148}},
        {2, {0, 0}, false, 5, {64, 128, 128, 192}},
    };
    for (const Case& k : cases)
    {
        Sprite* s = SpriteCreate(tex, 8, 64, 64, 100, k.perRow, k.withOrigin ? &k.origin : nullptr,
                                 1, states);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->perRow, k.perRow < 1 ? 4 : k.perRow);
        const D9WinRect& r = s->frames[k.frame];
        EXPECT_EQ(r.left, k.rect.left) << k.perRow << " frame " << k.frame;
        EXPECT_EQ(r.top, k.rect.top);
        EXPECT_EQ(r.right, k.rect.right);
        EXPECT_EQ(r.bottom, k.rect.bottom);
        // Width is in the low 32 bits, height in the high 32.
        EXPECT_EQ(SpriteGetFrameSize(s), 64ull | 64ull << 32);
        SpriteDestroy(&s);
    }
}

TEST_F(SpriteSheetTest, FramesLoopWithinTheCurrentStateAsTheTimerFires)
{
    FakeClock clock;
    // Each row gives a state's first, last and current frame.
    const int states[3][3] = {{2, 4, 2}, {6, 6, 6}, {0, 3, 3}};
    Sprite* s = SpriteCreate(tex, 8, 64, 64, 100, -1, nullptr, 3, states);
    ASSERT_NE(s, nullptr);
    std::vector<int> seen;
    // The timer fires once more than its period has passed.
    for (int i = 0; i < 5; i++)
    {
        clock.AdvanceMs(101);
        SpriteUpdate(s);
        seen.push_back(s->states[0].current);
    }
    // From 2 the steps go to 3 and 4, then back to the state's first frame, not on to 5.
    EXPECT_EQ(seen, (std::vector<int>{3, 4, 2, 3, 4}));
    SpriteUpdate(s); // no time passed
    EXPECT_EQ(s->states[0].current, 4);
    ASSERT_EQ(SpriteSetState(s, 1), 1);
    for (int i = 0; i < 3; i++)
    {
        clock.AdvanceMs(101);
        SpriteUpdate(s);
        EXPECT_EQ(s->states[1].current, 6) << "one frame forever";
    }
    // A state passed at frame 3 starts there until it is selected, which rewinds it.
    EXPECT_EQ(s->states[2].current, 3);
    ASSERT_EQ(SpriteSetState(s, 2), 1);
    EXPECT_EQ(s->states[2].current, 0);
    // States count from 0, so 3 is just past the end. A refused number leaves the selected state
    // at 2.
    EXPECT_EQ(SpriteSetState(s, 3), SPRITE_BADSTATE);
    EXPECT_EQ(SpriteSetState(s, -1), SPRITE_BADSTATE);
    EXPECT_EQ(s->state, 2);
    SpriteDestroy(&s);
}

TEST_F(SpriteSheetTest, ALoadedSheetDrawsItsCurrentFrameStretched)
{
    TempDir dir(true);
    WriteFile("Main/logo_scene/zelno.spr",
              "framesize x=64 y=32\naniDelay=100\nnumFrames=8\n"
              "numStates=2\nState first=0 last=3\nState first=4 last=7\n");
    Sprite* s = SpriteLoad(tex, -1, nullptr, "Main\\logo_scene\\zelno.spr");
    ASSERT_NE(s, nullptr);
    // extraRefs counts holders beyond the first: the fixture's reference is the 0, the sheet's
    // makes it 1.
    EXPECT_EQ(tex->extraRefs, 1) << "the sheet holds the texture";
    EXPECT_EQ(SpriteGetFrameSize(s), 64ull | 32ull << 32);
    SpriteSetState(s, 1);
    float at[2] = {100, 200};
    GFXBeginSprite();
    SpriteDraw(s, at, 128, 64, nullptr, 0);
    GFXEndSprite();
    ASSERT_EQ(Draws().size(), 1u);
    // Vertex 0 is the top left corner, vertex 2 the bottom right. So u ends at 64 / 256 and v runs
    // from 32 / 128 to 64 / 128. Positions lie half a pixel back: 100 + 128 - 0.5 = 227.5.
    const D9XSprite::Vertex* v = (const D9XSprite::Vertex*)Draws()[0].vertices.data();
    // Frame 4 is the first of the second row of four: texels (0, 32) to (64, 64).
    EXPECT_FLOAT_EQ(v[0].u, 0);
    EXPECT_FLOAT_EQ(v[0].v, 0.25f);
    EXPECT_FLOAT_EQ(v[2].u, 0.25f);
    EXPECT_FLOAT_EQ(v[2].v, 0.5f);
    EXPECT_NEAR(v[0].x, 99.5f, 1e-3);
    EXPECT_NEAR(v[2].x, 227.5f, 1e-3);
    EXPECT_NEAR(v[2].y, 263.5f, 1e-3);
    SpriteDestroy(&s);
    EXPECT_EQ(tex->extraRefs, 0);
    EXPECT_EQ(SpriteLoad(tex, -1, nullptr, "Main\\logo_scene\\nope.spr"), nullptr);
}

TEST_F(SpriteSheetTest, SheetsThatWouldReadOutsideTheirFramesAreRefused)
{
    // Eight frames are 0 to 7, so a last of 8 is one too far. The current frame is checked too,
    // hence the 9.
    const int outside[1][3] = {{0, 8, 0}}, negative[1][3] = {{-1, 2, 0}},
              current[1][3] = {{0, 2, 9}}, good[1][3] = {{0, 7, 0}};
    ErrorLogClear();
    EXPECT_EQ(SpriteCreate(tex, 8, 64, 64, 100, -1, nullptr, 1, outside), nullptr);
    EXPECT_EQ(SpriteCreate(tex, 8, 64, 64, 100, -1, nullptr, 1, negative), nullptr);
    EXPECT_EQ(SpriteCreate(tex, 8, 64, 64, 100, -1, nullptr, 1, current), nullptr);
    EXPECT_EQ(SpriteCreate(tex, 8, 0, 64, 100, -1, nullptr, 1, good), nullptr);
    EXPECT_EQ(SpriteCreate(tex, 0, 64, 64, 100, -1, nullptr, 1, good), nullptr);
    EXPECT_EQ(ErrorLogCount(), 5);
    // A null texture is refused without a log entry: the count of 10 further down is these 5 and
    // the five overflow cases.
    EXPECT_EQ(SpriteCreate(nullptr, 8, 64, 64, 100, -1, nullptr, 1, good), nullptr);
    EXPECT_EQ(tex->extraRefs, 0);
    // Rectangles that would overflow their coordinates: the size alone, frames down one
    // column, frames along one row, or an origin near the end of the range.
    const int two[1][3] = {{0, 1, 0}};
    const GFXPoint farOrigin = {2147483000, 0}, negOrigin = {-2147483000, 0};
    EXPECT_EQ(SpriteCreate(tex, 2, 300, 2147483647, 100, -1, nullptr, 1, two), nullptr);
    EXPECT_EQ(SpriteCreate(tex, 2, 64, 65536, 100, 1, &farOrigin, 1, two), nullptr);
    // 65536 frames of width 65536 in one row would end at 4294967296, more than an int holds.
    EXPECT_EQ(SpriteCreate(tex, 65536, 65536, 1, 100, 65536, nullptr, 1, good), nullptr);
    EXPECT_EQ(SpriteCreate(tex, 8, 64, 64, 100, -1, &farOrigin, 1, good), nullptr);
    EXPECT_EQ(SpriteCreate(tex, 8, 64, 64, 100, -1, &negOrigin, 1, good), nullptr);
    EXPECT_EQ(ErrorLogCount(), 10);
    EXPECT_EQ(tex->extraRefs, 0);
    // Frames wider than the texture still make one frame per row.
    Sprite* wide = SpriteCreate(tex, 2, 300, 64, 100, -1, nullptr, 1, (const int[1][3]){{0, 1, 0}});
    ASSERT_NE(wide, nullptr);
    // 256 / 300 is 0, which cannot serve as a row length, so it is raised to 1 and frame 1 starts
    // the second row.
    EXPECT_EQ(wide->perRow, 1);
    EXPECT_EQ(wide->frames[1].top, 64);
    SpriteDestroy(&wide);
    ErrorLogClear();
}
