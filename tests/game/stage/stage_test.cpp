// The stage list read from "levels.cfg": where the numbering stops, what a line
// gives, which lines are lost to the file's own rules, the level points on the
// screen and the status merged in from a profile.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "../sprite_quads.h"
#include "game/flow/flow.h"
#include "game/stage/stage.h"
#include "gfx/2d/font.h"
#include "gfx/core/gfx_device.h"
#include "platform/core/errorlog.h"
#include "platform/core/ini.h"
#include "support/engine.h"
#include "support/testing.h"

namespace
{

// Writes small stage lists as text into a temporary folder, loads them with StageListLoad and
// compares what the StageGet functions, the drawing and the error log then give. The list sits in
// the global StageList and the messages in a global log, so the fixture frees the one and clears
// the other after a test. A profile passed to the load supplies the saved status; without one the
// stages and levels are locked. Level points are scaled by the graphics mode in force, 800 x 600
// at the start.
const GFXMode kMode800 = {800, 600, 0, 0};

// The options hold a pointer to the mode, not a copy, so it has to be one that outlives this
// function, as the constant above does.
TestGraphicsOptions FullScreen800()
{
    TestGraphicsOptions o;
    o.fullScreen = &kMode800;
    return o;
}

class StageTest : public ::testing::Test
{
protected:
    void SetUp() override { ErrorLogClear(); }
    // Frees the list while the graphics device still exists: the stages may hold textures, and the
    // members below are destroyed after this has run.
    void TearDown() override
    {
        StageListFree();
        ErrorLogClear();
    }
    // The file is written under the temporary folder and read by its name relative to it. A second
    // call in one test replaces the list of the first. A failed write leaves this helper but not
    // the test that called it.
    void Load(const std::string& text, IniFile* profile = nullptr)
    {
        ASSERT_TRUE(WriteFile(dir / "Main/levels.cfg", text));
        StageListLoad("Main\\levels.cfg", profile);
    }
    // Every stage as "map|title" per level ("-" for no map), levels split by ',' and stages by
    // " / ".
    static std::string Summary()
    {
        std::string out;
        for (int s = 0; s < (int)StageList.size(); ++s)
        {
            if (s) out += " / ";
            for (int l = 0; l < StageGetLevelCount(s); ++l)
            {
                if (l) out += ",";
                // A level whose line could not be read still counts but has a null map, hence the
                // dash. Its title comes back as an empty string, not null, so it can be appended
                // directly and the level shows as "-|".
                const char* map = StageGetLevelMap(s, l);
                out += std::string(map ? map : "-") + "|" + StageGetLevelTitle(s, l);
            }
        }
        return out;
    }
    static std::string LogText()
    {
        std::string out;
        for (int i = 0; i < ErrorLogCount(); ++i)
            out += std::string(ErrorLogContext(i)) + ": " + ErrorLogMessage(i) + "\n";
        return out;
    }

    FakeClock clock;
    TestGraphics graphics{FullScreen800()};
    TempDir dir{true};
};

TEST_F(StageTest, TheFileAsATable)
{
    struct Case
    {
        const char* what;
        std::string text;
        // What Summary must give after the load. A gap cuts the list: stages 0, 1 and 3 leave two.
        // The folder put before a map is not part of its length limit, so a map of 254 characters
        // comes back as 259.
        std::string summary;
        // A gap in the numbering counts once and so does an unreadable line, while an empty line
        // or a missing last line feed cuts the file short without an entry.
        int logged; // entries in the error log
    } cases[] = {
        {"stage_3 after a gap is never read",
         "[stage_0]\nlevel_0=\"a\",\"A\",0,0\n[stage_1]\nlevel_0=\"b\",\"B\",0,0\n"
         "[stage_3]\nlevel_0=\"c\",\"C\",0,0\n",
         "Main\\a|A / Main\\b|B", 1},
        {"level_3 after a gap is never read",
         "[stage_0]\nlevel_0=\"a\",\"A\",0,0\nlevel_1=\"b\",\"B\",0,0\nlevel_3=\"c\",\"C\",0,0\n",
         "Main\\a|A,Main\\b|B", 1},
        {"an empty line ends the file",
         "[stage_0]\nlevel_0=\"a\",\"A\",0,0\n\nlevel_1=\"b\",\"B\",0,0\n[stage_1]\n", "Main\\a|A",
         0},
        {"a last line without a line feed is not read",
         "[stage_0]\nlevel_0=\"a\",\"A\",0,0\nlevel_1=\"b\",\"B\",0,0", "Main\\a|A", 0},
        {"CRLF line ends",
         "[stage_0]\r\nmapImage=x.tga\r\nlevel_0=\"Maps\\a.bsp\",\"A\",0.5,0.5\r\n"
         "level_1=\"b\",\"B\",0,0\r\n",
         "Main\\Maps\\a.bsp|A,Main\\b|B", 0},
        {"an unreadable line keeps its place without a map",
         "[stage_0]\nlevel_0=\"a\",\"A\",0,0\nlevel_1=\"b\",\"B\" ,0,0\nlevel_2=no quotes\n"
         "level_3=\"c\",\"C\",0,0\n",
         "Main\\a|A,-|B,-|,Main\\c|C", 2},
        {"a title without its closing quote",
         "[stage_0]\nlevel_0=\"a\",\"A,0.5,0.5\nlevel_1=\"b\",\"B\",0,x\n", "-|,-|B", 2},
        {"a map of 254 characters is whole; one of 255 is refused",
         "[stage_0]\nlevel_0=\"" + std::string(254, 'm') + "\",\"A\",0,0\nlevel_1=\"" +
             std::string(255, 'm') + "\",\"B\",0,0\n",
         "Main\\" + std::string(254, 'm') + "|A,-|", 1},
        {"a stage's second section of its name gives the keys the first lacks",
         "[stage_0]\nlevel_0=\"a\",\"A\",0,0\n[stage_1]\nlevel_0=\"c\",\"C\",0,0\n"
         "[stage_0]\nlevel_0=\"x\",\"X\",0,0\nlevel_1=\"b\",\"B\",0,0\n",
         "Main\\a|A,Main\\b|B / Main\\c|C", 0},
        {"no stage_0", "[stage_1]\nlevel_0=\"a\",\"A\",0,0\n", "", 1},
        {"an empty file", "", "", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ErrorLogClear();
        Load(c.text);
        EXPECT_EQ(Summary(), c.summary);
        EXPECT_EQ(ErrorLogCount(), c.logged) << LogText();
    }
}

// A long list shows its progress as the map load does, a line a frame at most, instead of
// presenting a frame for every stage it reads.
TEST_F(StageTest, AThousandStagesPresentOnlyAFewLoadingFrames)
{
    MainFont = FontCreate("Arial", 12, 0);
    ASSERT_NE(MainFont, nullptr);
    std::string text, progress;
    for (int n = 0; n < 1000; ++n)
    {
        std::string name = "[stage_" + std::to_string(n) + "]\n";
        text += name + "level_0=\"Maps\\s" + std::to_string(n) + ".bsp\",\"S\",0,0\n";
        // Only odd stages get a section in the profile: 999 must come out open with its level
        // done, 998 locked along with its level.
        if (n % 2) progress += name + "level_0=1\n";
    }
    ASSERT_TRUE(WriteFile(dir / "p.ini", progress));
    IniFile* played = IniOpen((dir / "p.ini").c_str());
    D9RecordClear(GFXDevice());
    Load(text, played);
    int presents = 0;
    for (const D9RecordEvent& e : D9RecordEvents(GFXDevice())) presents += e.kind == D9REC_PRESENT;
    EXPECT_GE(presents, 1);
    EXPECT_LE(presents, 3);
    ASSERT_EQ(StageList.size(), 1000u);
    EXPECT_STREQ(StageGetLevelMap(999, 0), "Main\\Maps\\s999.bsp");
    EXPECT_EQ(StageList[998].status, STAGE_LOCKED);
    EXPECT_EQ(StageGetLevelStatus(998, 0), STAGE_LOCKED);
    EXPECT_EQ(StageList[999].status, STAGE_OPEN);
    EXPECT_EQ(StageGetLevelStatus(999, 0), STAGE_DONE);
    IniClose(&played);
    FontDestroy(&MainFont);
    MainFont = nullptr;
}

TEST_F(StageTest, AMissingFileGivesAnEmptyListWithoutAMessage)
{
    // Fills the list first, so that an empty one afterwards shows that the failed load dropped the
    // old stages.
    Load("[stage_0]\nlevel_0=\"a\",\"A\",0,0\n");
    ASSERT_EQ(StageList.size(), 1u);
    StageListLoad("Main\\nothing.cfg", nullptr);
    EXPECT_TRUE(StageList.empty());
    EXPECT_EQ(ErrorLogCount(), 0) << LogText();
}

TEST_F(StageTest, TheLevelPointIsAFractionOfTheScreenAndFollowsTheMode)
{
    Load("[stage_0]\nlevel_0=\"Maps\\a.bsp\",\"A\",0.5,0.5\nlevel_1=\"b\",\"B\",0.25,0.75\n");
    EXPECT_STREQ(StageGetLevelMap(0, 0), "Main\\Maps\\a.bsp");
    float x = -1, y = -1;
    StageGetLevelPos(0, 0, &x, &y);
    // 0.5 of 800 and 0.5 of 600. The second level gives 0.25 * 800 = 200 and 0.75 * 600 = 450.
    EXPECT_FLOAT_EQ(x, 400);
    EXPECT_FLOAT_EQ(y, 300);
    StageGetLevelPos(0, 1, &x, &y);
    EXPECT_FLOAT_EQ(x, 200);
    EXPECT_FLOAT_EQ(y, 450);
    const GFXMode small = {640, 480, 0, 0};
    // The list is not loaded again: the same 0.5 must now give 320 and 240, so the point is worked
    // out from the mode at the time of the call.
    ASSERT_EQ(GFXChangeMode(&small), 1);
    StageGetLevelPos(0, 0, &x, &y);
    EXPECT_FLOAT_EQ(x, 320);
    EXPECT_FLOAT_EQ(y, 240);
    ASSERT_EQ(GFXChangeMode(&kMode800), 1);
}

TEST_F(StageTest, EveryIndexOutOfRangeGivesItsOwnAnswer)
{
    Load(
        "[stage_0]\nlevel_0=\"a\",\"A\",0.5,0.5\nlevel_1=\"b\",\"B\",0,0\nlevel_2=\"c\",\"C\",0,0\n"
        "[stage_1]\n");
    IniFile profile;
    // Stage 0 has levels 0 to 2, so 3 is the first index past its end; stage 1 exists but has no
    // levels; stage 2 is the first that does not exist.
    const int bad[][2] = {{-1, 0}, {0, -1}, {0, 3}, {0, 7}, {2, 0}, {1, 0}};
    for (const auto& b : bad)
    {
        SCOPED_TRACE(testing::Message() << "stage " << b[0] << " level " << b[1]);
        float x = 9, y = 9;
        StageGetLevelPos(b[0], b[1], &x, &y);
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
        EXPECT_EQ(StageGetLevelMap(b[0], b[1]), nullptr);
        EXPECT_EQ(StageGetLevelTitle(b[0], b[1]), nullptr);
        EXPECT_EQ(StageGetLevelStatus(b[0], b[1]), STAGE_LOCKED);
        // Filled with a sum of 15, so the zero below shows that a refused load clears the record
        // instead of leaving it as it was.
        LevelRecord r = {1, 2, 3, 4, 5};
        EXPECT_FALSE(StageLoadRecord(&profile, b[0], b[1], &r));
        EXPECT_EQ(r.hours + r.minutes + r.seconds + r.found + r.total, 0);
        StageCompleteLevel(&profile, b[0], b[1]);
        StageSaveRecord(&profile, b[0], b[1]);
    }
    EXPECT_EQ(StageGetLevelCount(-1), 0);
    EXPECT_EQ(StageGetLevelCount(2), 0);
    EXPECT_EQ(StageGetLevelCount(0), 3);
    EXPECT_FALSE(StageIsComplete(-1));
    EXPECT_FALSE(StageIsComplete(2));
    EXPECT_TRUE(StageIsComplete(1)); // no levels
    EXPECT_FALSE(StageIsComplete(0));
    // A level out of range opens its stage but writes nothing.
    StageUnlockLevel(&profile, 1, 0);
    StageUnlockLevel(&profile, 5, 0);
    EXPECT_EQ(StageList[1].status, STAGE_OPEN);
    EXPECT_TRUE(profile.sections.empty());
    // With the list gone, index 0 is out of range and answers false, unlike an existing stage
    // without levels, which counts as complete.
    StageListFree();
    EXPECT_FALSE(StageIsComplete(0));
}

TEST_F(StageTest, StatusFromTheProfile)
{
    IniFile profile;
    // 1 is done, 0 open and -1 locked. level_4 gets no key and must come out locked, although its
    // stage has a section.
    IniSetInt(&profile, "stage_0", "level_0", 1);
    IniSetInt(&profile, "stage_0", "level_1", 0);
    IniSetInt(&profile, "stage_0", "level_2", -1);
    IniSetInt(&profile, "stage_0", "level_3", 7); // damaged: reads as open
    // Stored as text, it must read as the number 1 all the same, which makes stage 2 complete with
    // its single level done.
    IniSetString(&profile, "stage_2", "level_0", "1");
    Load("[stage_0]\nlevel_0=\"a\",\"A\",0,0\nlevel_1=\"b\",\"B\",0,0\nlevel_2=\"c\",\"C\",0,0\n"
         "level_3=\"d\",\"D\",0,0\nlevel_4=\"e\",\"E\",0,0\n"
         "[stage_1]\nlevel_0=\"f\",\"F\",0,0\nlevel_1=\"g\",\"G\",0,0\n"
         "[stage_2]\nlevel_0=\"h\",\"H\",0,0\n",
         &profile);
    ASSERT_EQ(StageList.size(), 3u);
    EXPECT_EQ(StageList[0].status, STAGE_OPEN);
    const int want0[] = {STAGE_DONE, STAGE_OPEN, STAGE_LOCKED, STAGE_OPEN, STAGE_LOCKED};
    for (int l = 0; l < 5; ++l) EXPECT_EQ(StageGetLevelStatus(0, l), want0[l]) << "level " << l;
    // No [stage_1]: the stage and all its levels are locked.
    EXPECT_EQ(StageList[1].status, STAGE_LOCKED);
    EXPECT_EQ(StageGetLevelStatus(1, 0), STAGE_LOCKED);
    EXPECT_EQ(StageGetLevelStatus(1, 1), STAGE_LOCKED);
    EXPECT_EQ(StageList[2].status, STAGE_OPEN);
    EXPECT_TRUE(StageIsComplete(2));
    // Without a profile everything is locked.
    Load("[stage_0]\nlevel_0=\"a\",\"A\",0,0\n");
    EXPECT_EQ(StageList[0].status, STAGE_LOCKED);
    EXPECT_EQ(StageGetLevelStatus(0, 0), STAGE_LOCKED);
}

TEST_F(StageTest, DrawingAStageStretchesItsPictureAndCentresAnIconOnEveryLevel)
{
    ASSERT_TRUE(WriteFile(dir / "Main/Textures/stage0.tga", TgaPicture(2, 2, 0x7F7F7F, 24)));
    IniFile profile;
    IniSetInt(&profile, "stage_0", "level_0", 1);
    IniSetInt(&profile, "stage_0", "level_1", 0);
    Load("[stage_0]\nmapImage=Textures\\stage0.tga\nlevel_0=\"a\",\"A\",0.5,0.5\n"
         "level_1=\"b\",\"B\",0.25,0.25\nlevel_2=\"c\",\"C\",0.75,0.25\n"
         "[stage_1]\nlevel_0=\"d\",\"D\",0.5,0.5\n",
         &profile);
    ASSERT_NE(StageList[0].mapImage, nullptr);
    EXPECT_EQ(StageList[1].mapImage, nullptr);
    Texture* open = TextureCreateCustom(0, "open", 8, 8, 1, 0, GFXFMT_A8R8G8B8);
    Texture* done = TextureCreateCustom(0, "done", 8, 8, 1, 0, GFXFMT_A8R8G8B8);
    // Indexed by the level's status: open is 0, done 1, locked 2. A null entry draws no quad.
    Texture* icons[3] = {open, done, nullptr}; // locked levels show nothing
    const D9Color tint = 0x80FFFFFF;
    D9RecordClear(GFXDevice());
    GFXBeginSprite();
    EXPECT_EQ(StageDraw(0, 100, 50, 600, 400, icons, 20, tint), 1);
    EXPECT_EQ(StageDraw(1, 100, 50, 600, 400, icons, 20, tint), 1); // no picture: nothing
    EXPECT_EQ(StageDraw(5, 100, 50, 600, 400, icons, 20, tint), 1);
    GFXEndSprite();
    std::vector<SpriteQuad> q = SpriteQuads();
    // One picture and two icons in the order drawn: the picture first, so that the icons lie over
    // it, then the levels by number.
    ASSERT_EQ(q.size(), 3u);
    EXPECT_TRUE(q[0].Is(StageList[0].mapImage));
    EXPECT_FLOAT_EQ(q[0].x, 100);
    EXPECT_FLOAT_EQ(q[0].y, 50);
    EXPECT_FLOAT_EQ(q[0].w, 600);
    EXPECT_FLOAT_EQ(q[0].h, 400);
    // Icons sit on the screen points, not on offsets from the picture.
    EXPECT_TRUE(q[1].Is(done));
    // Half the icon size is taken off the point: 0.5 * 800 - 10 = 390 and 0.5 * 600 - 10 = 290.
    // Measured inside the picture, y would be 50 + 0.5 * 400 - 10 = 240 instead. The second level
    // gives 190 and 140.
    EXPECT_FLOAT_EQ(q[1].x, 390);
    EXPECT_FLOAT_EQ(q[1].y, 290);
    EXPECT_FLOAT_EQ(q[1].w, 20);
    EXPECT_TRUE(q[2].Is(open));
    EXPECT_FLOAT_EQ(q[2].x, 190);
    EXPECT_FLOAT_EQ(q[2].y, 140);
    for (const SpriteQuad& s : q) EXPECT_EQ(s.color, tint);
    // A status outside 0 to 2 has no icon.
    StageList[0].levels[2].status = 7;
    D9RecordClear(GFXDevice());
    GFXBeginSprite();
    StageDraw(0, 100, 50, 600, 400, icons, 20, tint);
    GFXEndSprite();
    EXPECT_EQ(SpriteQuads().size(), 3u);
    TextureRelease(&open);
    TextureRelease(&done);
}

} // namespace
