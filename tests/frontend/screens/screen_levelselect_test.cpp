// The level select and the title card: LEFT and RIGHT over open, locked and
// done levels, the cursor's glide, a level index out of the stage, the record
// texts, the fades in and out, play with and without a description, a level
// that does not load leaving the hub and this screen as they were, back, and
// the buttons that start the level from its title card.
#include "gfx/2d/transition.h"
#include "gfx/core/gfx_device.h"
#include "screens_testing.h"

namespace
{

// Six levels drive the tests below: the fixture writes them with a profile and small menu files,
// opens the screen on a chosen level, feeds it keys and frame times, then reads the screen's
// state, the menu stack and the world. Levels 0, 1 and 3 share one map with a description, level 2
// has a map without one, level 4 names a map that is not written and level 5 is not a valid entry.
// Level 5 still counts, so 6 is the first index out of the stage.
const char* const kLevels = "[stage_0]\n"
                            "level_0=\"Maps\\told.bsp\",\"First\",0.25,0.5\n"
                            "level_1=\"Maps\\told.bsp\",\"Second\",0.5,0.5\n"
                            "level_2=\"Maps\\plain.bsp\",\"Third\",0.75,0.25\n"
                            "level_3=\"Maps\\told.bsp\",\"Fourth\",0.8,0.8\n"
                            "level_4=\"Maps\\missing.bsp\",\"Gone\",0.1,0.1\n"
                            "level_5=garbled\n";
// Levels 0 open, 1 locked, 2 done, 3 locked, 4 open, 5 locked.
const char* const kProfile = "[stage_0]\nlevel_0=0\nlevel_0_dat=1,2,3,2,5\nlevel_2=1\n"
                             "level_2_dat=0,4,59,0,0\nlevel_4=0\n";

// Each test starts in the hub map with the profile loaded and input on. The helpers work in frames
// of a given number of milliseconds, so their sums must stay above the one-second fade.
class LevelSelectTest : public ScreensTest
{
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        ASSERT_TRUE(WriteFile(dir / "Main/levels.cfg", kLevels));
        ASSERT_TRUE(WriteFile(dir / "Main/Maps/told.txt", "Cross the bridge."));
        // The scene goes beside the map under the same base name, and its intro section is what
        // the map's sceneScript key names. The title card test needs it as its running scene.
        ASSERT_TRUE(WriteFile(dir / "Main/Maps/told.scn", "[intro_begin]\nint x\n[intro_end]\n"));
        hub = Map("hub.bsp", MapFixtureRoom());
        // This map carries both a start scene and a description file. The description is what
        // brings up the title card, so plain.bsp, which has none, serves as the opposite case.
        told = Map("told.bsp",
                   MapFixtureRoom("", MapEntityText(MapKey("classname", "Start") +
                                                    MapKey("origin", "200 200 32") +
                                                    MapKey("sceneScript", "intro") +
                                                    MapKey("descFile", "Maps\\told.txt"))));
        plain = Map("plain.bsp", MapFixtureStep());
        ASSERT_TRUE(world->MapLoad(hub.c_str()));
        Profile("P.ini", kProfile);
        ASSERT_EQ(1, world->ProfileLoad("P"));
        // The IDs matter to the tests: 1 plays, 2 goes back, and 1000, 2000 and 3000 receive the
        // title, best time and collectibles. The glide takes cursor_move_delay, 400 ms, and
        // CursorAt depends on cursor_size.
        Write("menu_level_select",
              ScreenMenu(0,
                         ScreenItem(0, 1, "Play", "0.5,0.8", "2,2,-1,-1") +
                             ScreenItem(1, 2, "Back", "0.5,0.9", "1,1,-1,-1") +
                             ScreenItem(2, 1000, "title") + ScreenItem(3, 2000, "time") +
                             ScreenItem(4, 3000, "facts"),
                         "[level_select]\ncursor_rot_spd_1=2\ncursor_rot_spd_2=-1\n"
                         "cursor_move_delay=400\ncursor_size=0.1,0.2\nstage_sLoc=0.1,0.1\n"
                         "stage_eLoc=0.9,0.9\nlevel_dot_size=0.05,0.05\n"));
        Write("menu_pause_ingame", ScreenMenu(0, ScreenItem(0, 1, "Resume")));
        Write("menu_pause_cloud", ScreenMenu(0, ScreenItem(0, 1, "Resume")));
        Write("menu_level_start", LevelStartFile());
        // Input starts switched on, so a WF_NOINPUT seen later in a test comes from what that test
        // opened.
        world->flags &= ~WF_NOINPUT;
    }
    // The font lines are a parameter so that a test can drop one or both. They land in the middle
    // of the level_start section, so each must be a whole line with its newline.
    std::string LevelStartFile(const std::string& fonts = "titleFnt=DejaVu Sans\n"
                                                          "descFnt=DejaVu Sans\n")
    {
        return "[main]\n[level_start]\ntitleFntSize=0.05\ndescFntSize=0.03\n" + fonts +
               "titleFntClr=255,200,0,255\ndescFntClr=255,255,255,200\nbkImg=Textures\\bk.tga\n"
               "bkOfs=0.01\ntitleY=0.2\ndescSLoc=0.2,0.4\ndescELoc=0.8,0.7\n";
    }
    // The level select opened on a level, its fade run through.
    Menu* OpenAt(int level)
    {
        // The level is set before the screen opens, because opening checks the index and places
        // the cursor from it.
        CurrentLevel = level;
        Menu* m = Open(MENU_LEVEL_SELECT, 0);
        // Two frames of 600 ms make 1200, past the 1000 ms fade, and the short frame after them
        // lets the menu turn idle.
        Frame({}, 600);
        Frame({}, 600);
        Frame();
        EXPECT_TRUE(m && m->state == MENU_IDLE);
        Frame();
        return m;
    }
    // The closing fade run through: it starts with the first closing frame.
    void Settle()
    {
        Frame();
        // 1100 ms outlasts the 1000 ms fade. The first frame has to come before it to start the
        // fade's clock, and the two after it let the closed menu leave the stack.
        Frame({}, 1100);
        Frame();
        Frame();
    }
    // The pixel point of a level of stage 0 less half the cursor (64 x 96 on 640 x 480).
    std::pair<float, float> CursorAt(int level)
    {
        float x, y;
        StageGetLevelPos(0, level, &x, &y);
        // Half of cursor_size=0.1,0.2 on the 640 x 480 screen: 64 / 2 = 32 and 96 / 2 = 48. A
        // change to the size in SetUp needs the same change here.
        return {x - 32, y - 48};
    }
    std::pair<float, float> Cursor()
    {
        const LevelSelectState* s = LevelSelectGetState();
        return {s->cursorPos[0], s->cursorPos[1]};
    }
    // The map paths as Map returned them, compared with the world's mapPath to tell which level is
    // loaded.
    std::string hub, told, plain;
};

TEST_F(LevelSelectTest, LeftAndRightStepOverLockedLevelsAndNeverPastTheEnds)
{
    struct Case
    {
        int from, key, to;
        bool glides;
    } cases[] = {
        {0, SK_RIGHT, 2, true},  {2, SK_LEFT, 0, true},  {2, SK_RIGHT, 4, true},
        {4, SK_RIGHT, 4, false}, {0, SK_LEFT, 0, false}, {4, SK_LEFT, 2, true},
        {2, SK_UP, 2, false},    {2, SK_DOWN, 2, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.from) + " key " + std::to_string(c.key));
        OpenAt(c.from);
        Press(c.key);
        EXPECT_EQ(c.to, CurrentLevel);
        // A glide runs from 0 to 1 and rests at 1, so a value below 1 right after the key means
        // the cursor has set off.
        EXPECT_EQ(c.glides, LevelSelectGetState()->glide < 1);
        if (c.glides)
        {
            EXPECT_EQ(c.from, LevelSelectGetState()->previous);
        }
        MenuDestroyAll();
    }
}

TEST_F(LevelSelectTest, TheCursorGlidesBetweenDotsAndIgnoresMovesWhileItGlides)
{
    OpenAt(0);
    EXPECT_EQ(CursorAt(0), Cursor());
    Frame({{SK_RIGHT, true}});
    // The release frame lasts 0 ms and so adds nothing to the glide. The 200 ms frame below then
    // stands at exactly 200 / 400, half way between the two dots.
    Frame({{SK_RIGHT, false}}, 0);
    ASSERT_EQ(2, CurrentLevel);
    Frame({}, 200);
    auto [x0, y0] = CursorAt(0);
    auto [x2, y2] = CursorAt(2);
    EXPECT_NEAR((x0 + x2) / 2, Cursor().first, 0.5);
    EXPECT_NEAR((y0 + y2) / 2, Cursor().second, 0.5);
    Press(SK_LEFT); // still on its way
    EXPECT_EQ(2, CurrentLevel);
    // 200 + 400 ms is more than the glide's 400, yet the value must stop at 1 and the cursor
    // exactly on the dot. Only then is LEFT taken again.
    Frame({}, 400);
    EXPECT_EQ(1, LevelSelectGetState()->glide);
    EXPECT_EQ(CursorAt(2), Cursor());
    Press(SK_LEFT);
    EXPECT_EQ(0, CurrentLevel);
}

TEST_F(LevelSelectTest, ALevelIndexOutOfTheStageIsPutRightBeforeTheCursorIsPlaced)
{
    // 6 is one past the last index, 99 is far beyond it and -1 lies below the first. All three
    // become level 0.
    for (int level : {6, 99, -1})
    {
        SCOPED_TRACE(level);
        CurrentLevel = level;
        Open(MENU_LEVEL_SELECT, 0);
        EXPECT_EQ(0, CurrentLevel);
        // The glide's starting level has to be corrected too, not just the chosen one. No frame
        // has run yet, so the correction must happen during the opening itself.
        EXPECT_EQ(0, LevelSelectGetState()->previous);
        EXPECT_EQ(CursorAt(0), Cursor());
        MenuDestroyAll();
    }
}

TEST_F(LevelSelectTest, AFileOfBadOrMissingKeysGlidesAtOnceAndDrawsNothing)
{
    // The delay is negative, the cursor size is not a number and 1e40 is beyond the range of a
    // float. The stage's corners are left out altogether.
    Write("menu_level_select", ScreenMenu(0, ScreenItem(0, 1, "Play"),
                                          "[level_select]\ncursor_move_delay=-5\n"
                                          "cursor_size=garbled\nlevel_dot_size=1e40,1\n"));
    Menu* m = OpenAt(0);
    ASSERT_NE(m, nullptr);
    Press(SK_RIGHT);
    EXPECT_EQ(2, CurrentLevel);
    // One frame is enough to finish the move, since a negative delay leaves no time to glide, and
    // the next key is taken straight away.
    Frame();
    EXPECT_EQ(1, LevelSelectGetState()->glide);
    Press(SK_LEFT);
    EXPECT_EQ(0, CurrentLevel);
    // The record is emptied first and the draw message sent straight to the handler, so the count
    // holds this screen's own draws and nothing from earlier frames.
    D9RecordClear(graphics.Device());
    m->handler(m, MENUMSG_DRAW, 0, 0);
    EXPECT_EQ(0u, D9RecordDraws(graphics.Device()).size());
}

TEST_F(LevelSelectTest, TheChosenLevelShowsItsTitleBestTimeAndCollectibles)
{
    struct Case
    {
        int level;
        const char *title, *time, *facts;
    } cases[] = {
        {0, "First", "BEST TIME: 01:02:03", "AR-KIV-FACT: 2/5"},
        {2, "Third", "BEST TIME: 00:04:59", "AR-KIV-FACT: N/A"},
        {1, "Second", "BEST TIME: --:--:--", "AR-KIV-FACT: ????"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        OpenAt(c.level);
        EXPECT_EQ(c.title, Text(1000));
        EXPECT_EQ(c.time, Text(2000));
        EXPECT_EQ(c.facts, Text(3000));
        MenuDestroyAll();
    }
}

TEST_F(LevelSelectTest, TheScreenFadesInAndFadesOutOverASecondHoweverLongItWasOpen)
{
    CurrentLevel = 0;
    Menu* m = Open(MENU_LEVEL_SELECT, 0);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(world->flags & WF_NOINPUT);
    EXPECT_EQ("First", Text(1000)) << "the title stands while the items fly in";
    Frame({}, 500);
    // 500 of 1000 ms gives half of 255, about 127, in the top byte. The lower three bytes stay
    // white throughout the fade.
    EXPECT_NEAR(127, (int)(LevelSelectGetState()->fadeColor >> 24), 3);
    EXPECT_EQ(0xFFFFFFu, LevelSelectGetState()->fadeColor & 0xFFFFFF);
    Frame({}, 600);
    EXPECT_EQ(0xFFu, LevelSelectGetState()->fadeColor >> 24);
    Frame();
    EXPECT_EQ(MENU_IDLE, m->state);
    // A long stay before closing shows that the fade out is timed from the close. Timed from the
    // opening, it would already be over at the first closing frame.
    Frame({}, 5000);
    Activate(2); // back
    // Input returns as soon as Back is pressed, while the screen is still fading out.
    EXPECT_FALSE(world->flags & WF_NOINPUT);
    EXPECT_EQ(0, CurrentLevel);
    Frame({}, 10);
    // After 10 of 1000 ms the alpha should still be about 252. The 490 ms that follow bring it to
    // the half-way point.
    EXPECT_GT((int)(LevelSelectGetState()->fadeColor >> 24), 240);
    Frame({}, 490);
    EXPECT_NEAR(127, (int)(LevelSelectGetState()->fadeColor >> 24), 5);
    Frame({}, 600);
    Frame();
    EXPECT_EQ(0, MenuStackCount());
}

TEST_F(LevelSelectTest, PlayLoadsTheLevelUnderItsTitleCardWithAWhiteFade)
{
    // The hub's pause menu lies under the screen, as in play. Loading the level must replace it
    // with the in-game one, which the stack check below confirms.
    ASSERT_EQ(1, MenuActivate(MENU_PAUSE_CLOUD));
    OpenAt(0);
    world->SaveReturnPoint();
    Activate(1);
    EXPECT_EQ(told, world->mapPath);
    EXPECT_EQ("First", world->levelTitle);
    EXPECT_EQ(0, world->stage);
    EXPECT_EQ(0, world->levelIndex);
    EXPECT_EQ(hub, world->returnMap);
    ASSERT_NE(TransitionGet(), nullptr);
    EXPECT_EQ(TRANSITION_FADEINOUT, TransitionGet()->type);
    Settle();
    // The stack is listed from the top down, so the title card lies over the hidden pause menu and
    // keeps input off.
    EXPECT_EQ((std::vector<std::string>{"menu_level_start", "menu_pause_ingame (hidden)"}),
              Stack());
    EXPECT_TRUE(world->flags & WF_NOINPUT);
}

TEST_F(LevelSelectTest, ALevelWithoutADescriptionHasNoTitleCard)
{
    OpenAt(2);
    Activate(1);
    EXPECT_EQ(plain, world->mapPath);
    EXPECT_EQ("Third", world->levelTitle);
    Settle();
    EXPECT_EQ((std::vector<std::string>{"menu_pause_ingame (hidden)"}), Stack());
    EXPECT_FALSE(world->flags & WF_NOINPUT);
}

TEST_F(LevelSelectTest, ALevelThatDoesNotLoadLeavesTheHubAndThisScreenAsTheyWere)
{
    for (int level : {4, 5})
    {
        SCOPED_TRACE(level);
        // Emptied on each pass, so the message found below cannot be the one logged for the level
        // before.
        ErrorLogClear();
        ASSERT_EQ(1, MenuActivate(MENU_PAUSE_CLOUD));
        Menu* m = OpenAt(level);
        // The level object itself is compared as well as the path: a failed load must not free the
        // hub or load it afresh.
        QBSP* before = world->level;
        Activate(1);
        Frame();
        EXPECT_EQ(before, world->level);
        EXPECT_EQ(hub, world->mapPath);
        EXPECT_EQ(m, MenuStackGet(0));
        EXPECT_EQ(MENU_IDLE, m->state);
        EXPECT_TRUE(world->flags & WF_NOINPUT);
        EXPECT_TRUE(Logged("Unable to play stage 0 level"));
        // Back must still work after the failure, closing the screen, leaving the hub's pause menu
        // in place and returning input.
        Activate(2);
        Settle();
        EXPECT_EQ((std::vector<std::string>{"menu_pause_cloud (hidden)"}), Stack());
        EXPECT_FALSE(world->flags & WF_NOINPUT);
        MenuDestroyAll();
    }
}

// A script may open the screen on a level still locked, whose dot is the locked one and whose
// portal lets nobody in: PLAY does not play it, though its map is there.
TEST_F(LevelSelectTest, ALockedLevelIsNotPlayed)
{
    // Both levels name told.bsp, which exists and loads, so the lock alone can stop PLAY.
    for (int level : {1, 3})
    {
        SCOPED_TRACE(level);
        ASSERT_EQ(STAGE_LOCKED, StageGetLevelStatus(0, level));
        Menu* m = OpenAt(level);
        ASSERT_EQ(level, CurrentLevel);
        // Any transition left from before is dropped, so that one found after PLAY could only have
        // been started by it.
        TransitionSet(nullptr);
        Activate(1);
        Frame();
        EXPECT_EQ(hub, world->mapPath);
        EXPECT_EQ(m, MenuStackGet(0));
        EXPECT_EQ(MENU_IDLE, m->state);
        EXPECT_EQ(nullptr, TransitionGet()) << "no fade into a level";
        MenuDestroyAll();
    }
}

TEST_F(LevelSelectTest, TheTitleCardLeavesOnABDStartEnterOrEscButNotOnE)
{
    struct Case
    {
        int key;
        bool leaves;
    } cases[] = {{SK_E, false},          {SK_A, true},         {SK_B, true},
                 {SK_C, true},           {SK_D, true},         {SK_START, true},
                 {TEST_KEY_ENTER, true}, {TEST_KEY_ESC, true}, {SK_LEFT, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        // The map is loaded again for each key, because a key that closes the card also ends the
        // running scene.
        ASSERT_TRUE(world->MapLoad(told.c_str()));
        ASSERT_NE(world->runningScene, nullptr);
        world->levelTitle = "First";
        Open(MENU_LEVEL_START);
        ASSERT_TRUE(world->flags & WF_NOINPUT);
        Press(c.key);
        Frame();
        EXPECT_EQ(c.leaves ? 0 : 1, MenuStackCount());
        EXPECT_EQ(c.leaves, !(world->flags & WF_NOINPUT));
        EXPECT_EQ(c.leaves, world->runningScene == nullptr) << "the start scene ends with the card";
        MenuDestroyAll();
        // E and LEFT leave the card up with input off. Clearing the flag makes the next pass's
        // check prove that its own card set it.
        world->flags &= ~WF_NOINPUT;
    }
}

TEST_F(LevelSelectTest, TheTitleCardDrawsNothingForAMissingFontOrDescription)
{
    ASSERT_TRUE(WriteFile(dir / "Main/Textures/bk.tga", std::string()));
    // Counts the draws of one title card opened from the given file. The menu is destroyed before
    // returning, so the next call opens it anew from the file it has just written. A description
    // of "none" stands for a level without one.
    auto draws = [&](const std::string& file, bool description)
    {
        Write("menu_level_start", file);
        world->description = description ? "Cross the bridge." : "none";
        world->levelTitle = "First";
        Menu* m = Open(MENU_LEVEL_START);
        D9RecordClear(graphics.Device());
        m->handler(m, MENUMSG_DRAW, 0, 0);
        size_t n = D9RecordDraws(graphics.Device()).size();
        MenuDestroyAll();
        return n;
    };
    size_t whole = draws(LevelStartFile(), true);
    EXPECT_GT(whole, 0u);
    // Without either font the card draws nothing at all, background included, whether or not there
    // is a description.
    EXPECT_EQ(0u, draws(LevelStartFile(""), true));
    EXPECT_EQ(0u, draws(LevelStartFile(""), false));
    size_t noDescription = draws(LevelStartFile(), false);
    EXPECT_GT(noDescription, 0u);
    EXPECT_LT(noDescription, whole);
    // With only the title's font the description is skipped, so fewer draws are made than for the
    // whole card.
    EXPECT_LT(draws(LevelStartFile("titleFnt=DejaVu Sans\n"), true), whole);
}

} // namespace
