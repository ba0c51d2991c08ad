// The pauses of the hub and of a level and the game over: what each leaves on
// the menu stack after pausing, resuming, restarting, retrying and going back
// to the hub, however often; the World paused and without input while they
// stand; the options opened over either pause, or the pause left open when
// the options have no file.
#include "screens_testing.h"

namespace
{

class PauseScreensTest : public ScreensTest
{
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        savedCloud = CloudLevelPath;
        hub = Map("hub.bsp", MapFixtureRoom());
        level = Map("level.bsp", MapFixtureStep());
        CloudLevelPath = hub;
        ASSERT_TRUE(world->MapLoad(level.c_str()));
        world->flags = 0;
        Write("menu_pause_cloud", ScreenMenu(0, ScreenItem(0, 1, "Resume")));
        Write("menu_pause_ingame", ScreenMenu(0, ScreenItem(0, 1, "Resume")));
        Write("menu_gameover", ScreenMenu(0, ScreenItem(0, 1, "Try again")));
    }
    void TearDown() override
    {
        MenuDestroyAll();
        CloudLevelPath = savedCloud;
        ScreensTest::TearDown();
    }
    // Frames until every menu stands still, opened or hidden.
    void Settle()
    {
        for (int i = 0; i < 4; ++i) Frame();
    }

    std::string hub, level, savedCloud;
};

// One step of a sequence played on the stack.
enum Step
{
    START,     // the game state's START: the hidden pause opens
    PRESS_1,   // the top menu's item 1 pressed ... 4
    PRESS_2,   //
    PRESS_3,   //
    PRESS_4,   //
    LOSE_ALL,  // a frame of the World with no creature left: the game over opens
    WORLD_LOAD // the end of the World's frame: a requested map is loaded
};

struct StackCase
{
    const char* name;
    int bottom;              // the place's hidden pause at the start
    std::vector<Step> steps; // played this many times
    int times;
    std::vector<std::string> stack; // afterwards, from the top
    const char* map;                // "hub" or "level"
    uint32_t flags;                 // the World's, afterwards
};

TEST_F(PauseScreensTest, EveryWayBackIntoPlayLeavesOneHiddenPauseOfThePlace)
{
    const std::vector<std::string> cloud = {"menu_pause_cloud (hidden)"};
    const std::vector<std::string> ingame = {"menu_pause_ingame (hidden)"};
    const StackCase cases[] = {
        {"hub pause and resume", MENU_PAUSE_CLOUD, {START, PRESS_1}, 1, cloud, "level", 0},
        {"hub pause and resume, five times",
         MENU_PAUSE_CLOUD,
         {START, PRESS_1},
         5,
         cloud,
         "level",
         0},
        {"level pause and resume, three times",
         MENU_PAUSE_INGAME,
         {START, PRESS_1},
         3,
         ingame,
         "level",
         0},
        {"restart, three times", MENU_PAUSE_INGAME, {START, PRESS_3}, 3, ingame, "level", 0},
        {"retry after game over", MENU_PAUSE_INGAME, {LOSE_ALL, PRESS_1}, 1, ingame, "level", 0},
        {"retry after game over, four times",
         MENU_PAUSE_INGAME,
         {LOSE_ALL, PRESS_1},
         4,
         ingame,
         "level",
         0},
        {"back to the hub from the pause",
         MENU_PAUSE_INGAME,
         {START, PRESS_4, WORLD_LOAD},
         1,
         cloud,
         "hub",
         0},
        {"back to the hub from the game over",
         MENU_PAUSE_INGAME,
         {LOSE_ALL, PRESS_2, WORLD_LOAD},
         1,
         cloud,
         "hub",
         0},
        {"paused and still open",
         MENU_PAUSE_INGAME,
         {START},
         1,
         {"menu_pause_ingame"},
         "level",
         WF_PAUSED},
        {"the game over stands without input",
         MENU_PAUSE_INGAME,
         {LOSE_ALL},
         1,
         {"menu_gameover", "menu_pause_ingame (hidden)"},
         "level",
         WF_NOINPUT},
        {"the hub's pause to the title",
         MENU_PAUSE_CLOUD,
         {START, PRESS_3},
         1,
         {"menu_pause_cloud"},
         "level",
         WF_RESTART},
    };
    for (const StackCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(world->MapLoad(level.c_str()));
        world->flags = 0;
        ASSERT_EQ(1, MenuActivate(c.bottom));
        for (int t = 0; t < c.times; ++t)
            for (Step s : c.steps)
            {
                switch (s)
                {
                    case START: MenuShowTop(true); break;
                    case LOSE_ALL:
                        ASSERT_TRUE(world->IsPlayListEmpty());
                        world->Update();
                        break;
                    case WORLD_LOAD: world->MapLoadPending(); break;
                    default: Activate(1 + (s - PRESS_1)); break;
                }
                Settle();
            }
        EXPECT_EQ(c.stack, Stack());
        EXPECT_EQ(std::string(c.map) == "hub" ? hub : level, world->mapPath);
        EXPECT_EQ(c.flags, world->flags);
        MenuDestroyAll();
    }
}

TEST_F(PauseScreensTest, RestartReloadsTheLevelUnderTheSamePauseMenu)
{
    MenuActivate(MENU_PAUSE_INGAME);
    Menu* pause = MenuStackGet(0);
    MenuShowTop(true);
    Settle();
    ASSERT_TRUE(world->flags & WF_PAUSED);
    const QBSP* before = world->level;
    world->levelClock.minutes = 4;
    Activate(3);
    Settle();
    EXPECT_NE(before, world->level) << "loaded again";
    EXPECT_EQ(0, world->levelClock.minutes) << "the clock starts again";
    ASSERT_EQ(1, MenuStackCount());
    EXPECT_EQ(pause, MenuStackGet(0));
    EXPECT_TRUE(pause->flags & MF_HIDDEN);
    // It is the pause the next START opens.
    MenuShowTop(true);
    Settle();
    EXPECT_EQ(pause, MenuStackGet(0));
    EXPECT_FALSE(pause->flags & MF_HIDDEN);
}

TEST_F(PauseScreensTest, APausedWorldStandsStillUntilResumed)
{
    MenuActivate(MENU_PAUSE_INGAME);
    MenuShowTop(true);
    EXPECT_TRUE(world->flags & WF_PAUSED) << "from the first frame of the opening";
    Settle();
    world->MapLoadCloudRequest(nullptr, 0, true);
    world->Update();
    EXPECT_EQ(level, world->mapPath) << "a requested load waits";
    Activate(1);
    Settle();
    world->Update();
    EXPECT_EQ(hub, world->mapPath);
}

TEST_F(PauseScreensTest, OptionsOpenOverEitherPauseWhichOpensAgainOnTheWayBack)
{
    for (int pause : {MENU_PAUSE_CLOUD, MENU_PAUSE_INGAME})
    {
        SCOPED_TRACE(pause);
        const std::string name = MenuGetName(pause);
        // Without the options' file the pause stays open, and the missing file is logged.
        ErrorLogClear();
        Open(pause);
        Activate(2);
        Settle();
        EXPECT_EQ((std::vector<std::string>{name}), Stack());
        EXPECT_TRUE(Logged("No menu file for menu_options"));
        EXPECT_TRUE(world->flags & WF_PAUSED);

        Write("menu_options", ScreenMenu(0, ScreenItem(0, 5000, "Back")));
        Activate(2);
        Settle();
        EXPECT_EQ((std::vector<std::string>{"menu_options", name + " (hidden)"}), Stack());
        EXPECT_TRUE(world->flags & WF_PAUSED);
        // The way back of every sub-screen.
        MenuPopTop();
        MenuShowTop(true);
        Settle();
        EXPECT_EQ((std::vector<std::string>{name}), Stack());
        EXPECT_TRUE(world->flags & WF_PAUSED);
        MenuDestroyAll();
        ASSERT_TRUE(std::filesystem::remove(dir / "Main/Data/menu_options.ini"));
        DataFileClear();
        DataFileRegisterAll("Main\\Data", "*.ini");
        MenuShutdown();
        MenuInit();
        ScreensInstall();
    }
}

} // namespace
