// The victory screen: the level's time with two digits a field and the
// artifacts found (or "N\A"), no veil, no cursor, the World without input and
// the head-up display hidden; the buttons that leave and E that does not; two
// buttons of one frame leaving once, with the end scene played to its end and
// the way back to the hub; and a level without the screen's file, whose win
// is recorded once.
#include "gfx/2d/transition.h"
#include "screens_testing.h"

namespace
{

// Two levels on the same map, so that winning the first has a next one to open.
const char* const kLevels = "[stage_0]\nlevel_0=\"Maps\\level.bsp\",\"Level\",0.5,0.5\n"
                            "level_1=\"Maps\\level.bsp\",\"Next\",0.6,0.5\n";

class VictoryTest : public ScreensTest
{
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        // A global that outlives the test, so TearDown puts it back.
        savedCloud = CloudLevelPath;
        ASSERT_TRUE(WriteFile(dir / "Main/levels.cfg", kLevels));
        // The section is the one EndSceneLoad asks for as "won". Each probe_s leaves its word in
        // Probes, which shows how far the scene was played and in what order.
        ASSERT_TRUE(WriteFile(dir / "Main/Maps/end.scn",
                              "[won_begin]\nprobe_s ( \"one\" )\nprobe_s ( \"two\" )\n"
                              "probe_s ( \"three\" )\n[won_end]\n"));
        hub = Map("hub.bsp", MapFixtureRoom());
        level = Map("level.bsp", MapFixtureStep());
        CloudLevelPath = hub;
        Profile("P.ini", "[stage_0]\nlevel_0=0\n");
        ASSERT_EQ(1, world->ProfileLoad("P"));
        Write("menu_pause_cloud", ScreenMenu(0, ScreenItem(0, 1, "Resume")));
        Write("menu_pause_ingame", ScreenMenu(0, ScreenItem(0, 1, "Resume")));
        // No item is selected. The time goes into ID 1000 and the artifacts into ID 2000; the text
        // with ID 0 stays as written.
        Write("menu_victory",
              ScreenMenu(-1, ScreenItem(0, 1000, "time") + ScreenItem(1, 2000, "facts") +
                                 ScreenItem(2, 0, "Press Any Button")));
    }
    void TearDown() override
    {
        MenuDestroyAll();
        CloudLevelPath = savedCloud;
        ScreensTest::TearDown();
    }
    // Into the level from the hub, with its end scene and its hidden pause; the goal reached.
    void Play()
    {
        // Tests call this once per case, so the menus of the case before have to go first.
        MenuDestroyAll();
        ASSERT_TRUE(world->MapLoad(hub.c_str()));
        // Has to come while the hub is still loaded: this is the map the end scene leads back to.
        world->SaveReturnPoint();
        ASSERT_TRUE(world->MapLoad(level.c_str()));
        world->SetStageLevel(0, 0);
        CurrentStage = CurrentLevel = 0;
        ASSERT_TRUE(world->EndSceneLoad("Main\\Maps\\end.scn", "won"));
        world->flags = 0;
        // Shown first, so that the victory screen hiding it can be seen in targetAlpha.
        world->hud.Show(true);
        // One goal of one: the World's next update finds the level won.
        world->hud.SetGoalMax(1);
        world->hud.SetGoalCount(1);
        MenuActivate(MENU_PAUSE_INGAME);
        Probes.clear();
    }
    // The World's frames until the victory screen stands open.
    Menu* Win()
    {
        // This update notices the reached goal and opens the screen; the frames after it let the
        // opening finish.
        world->Update();
        for (int i = 0; i < 4; ++i) Frame();
        Menu* top = MenuStackGet(0);
        // The ASSERT macros need a function returning void, so a failure here is noted and the
        // caller has to expect a null or another menu.
        EXPECT_TRUE(top && top->title == "menu_victory" && top->state == MENU_IDLE);
        return top;
    }
    // The saved record of the first level as one string, hours unpadded: 3 minutes 7 seconds with
    // 1 of 2 found gives "0:03:07 1/2".
    std::string Record()
    {
        LevelRecord r;
        if (!StageLoadRecord(world->GetProfile(), 0, 0, &r)) return "none";
        char text[64];
        snprintf(text, sizeof text, "%d:%02d:%02d %d/%d", r.hours, r.minutes, r.seconds, r.found,
                 r.total);
        return text;
    }

    std::string hub, level, savedCloud;
};

TEST_F(VictoryTest, TheScreenShowsTheLevelsTimeAndItsArtifacts)
{
    // Hours are padded like the other fields, so 1, 0, 59 gives 01:00:59. A total of 0 shows N\A,
    // while none found of one shows 0/1.
    struct Case
    {
        int hours, minutes, seconds, found, total;
        const char* time;
        const char* artifacts;
    } cases[] = {
        {0, 3, 7, 0, 0, "00:03:07", "N\\A"},
        {1, 0, 59, 2, 5, "01:00:59", "2/5"},
        {12, 45, 0, 0, 1, "12:45:00", "0/1"},
        {0, 0, 0, 3, 3, "00:00:00", "3/3"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.time);
        Play();
        // Set after Play, since loading a map starts the clock again.
        world->levelClock.hours = c.hours;
        world->levelClock.minutes = (uint8_t)c.minutes;
        world->levelClock.seconds = (uint8_t)c.seconds;
        world->collectionsFound = c.found;
        world->collectionsInLevel = c.total;
        Menu* m = Win();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(c.time, Text(1000));
        EXPECT_EQ(c.artifacts, Text(2000));
        EXPECT_EQ("Press Any Button", Text(0));
        EXPECT_TRUE(m->flags & MF_NODARKEN);
        EXPECT_TRUE(m->flags & MF_NONAV);
        EXPECT_TRUE(world->flags & WF_NOINPUT);
        EXPECT_EQ(0, world->hud.targetAlpha);
        EXPECT_EQ(STAGE_DONE, StageGetLevelStatus(0, 0));
        // The win also opens the level after it.
        EXPECT_EQ(STAGE_OPEN, StageGetLevelStatus(0, 1));
    }
}

TEST_F(VictoryTest, ABCDStartEnterAndEscLeaveForTheEndSceneButENavigationAndPressesDoNot)
{
    struct Case
    {
        int key;
        bool leaves;
    } cases[] = {{SK_E, false},          {SK_UP, false},      {SK_RIGHT, false}, {SK_A, true},
                 {SK_B, true},           {SK_C, true},        {SK_D, true},      {SK_START, true},
                 {TEST_KEY_ENTER, true}, {TEST_KEY_ESC, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        Play();
        Win();
        // A fade left by the case before would be taken for one started by this key.
        TransitionSet(nullptr);
        Press(c.key);
        if (!c.leaves)
        {
            EXPECT_EQ((std::vector<std::string>{"menu_victory", "menu_pause_ingame (hidden)"}),
                      Stack());
            EXPECT_TRUE(world->flags & WF_NOINPUT);
            EXPECT_EQ(nullptr, world->runningScene);
            EXPECT_EQ(nullptr, TransitionGet());
            continue;
        }
        EXPECT_FALSE(world->flags & WF_NOINPUT);
        EXPECT_NE(nullptr, world->runningScene) << "the end scene plays";
        // The scene has moved from waiting to running, so it cannot be started a second time.
        EXPECT_EQ(nullptr, world->endScene);
        ASSERT_NE(nullptr, TransitionGet()) << "a white fade";
        EXPECT_EQ(TRANSITION_FADEINOUT, TransitionGet()->type);
        EXPECT_EQ(255, world->hud.targetAlpha) << "the leave shows the head-up display";
        for (int i = 0; i < 4; ++i) Frame();
        // The victory screen and the level's pause are both gone, with the hub's hidden pause in
        // their place.
        EXPECT_EQ((std::vector<std::string>{"menu_pause_cloud (hidden)"}), Stack());
    }
}

TEST_F(VictoryTest, TwoButtonsOfOneFrameLeaveOnceAndTheEndSceneLeadsBackToTheHub)
{
    const std::pair<int, int> cases[] = {
        {SK_A, TEST_KEY_ENTER}, {SK_B, SK_START}, {SK_C, TEST_KEY_ESC}, {SK_A, SK_D}};
    for (const auto& [first, second] : cases)
    {
        SCOPED_TRACE(std::to_string(first) + " and " + std::to_string(second));
        Play();
        Win();
        // Both keys go down in the same frame, so the screen gets the second press when the first
        // has already made it leave. Leaving again would disturb the scene just started.
        Frame({{first, true}, {second, true}});
        Frame({{first, false}, {second, false}});
        ASSERT_NE(nullptr, world->runningScene) << "the end scene was not cut short";
        for (int i = 0; i < 4; ++i) Frame();
        EXPECT_EQ((std::vector<std::string>{"menu_pause_cloud (hidden)"}), Stack());
        // Ten updates are more than the scene needs; the loop stops as soon as the hub is loaded.
        for (int i = 0; i < 10 && world->mapPath != hub; ++i) world->Update();
        // Each word once and in order: the scene was neither cut short nor begun again.
        EXPECT_EQ((std::vector<std::string>{"one", "two", "three"}), Probes);
        EXPECT_EQ(hub, world->mapPath);
    }
}

TEST_F(VictoryTest, ALevelWithoutTheScreensFileRecordsItsWinOnce)
{
    ASSERT_TRUE(std::filesystem::remove(dir / "Main/Data/menu_victory.ini"));
    // The list of data files still holds the removed menu, so it is emptied and built again from
    // the folder.
    DataFileClear();
    DataFileRegisterAll("Main\\Data", "*.ini");
    Play();
    world->levelClock.minutes = 3;
    world->levelClock.seconds = 7;
    world->collectionsFound = 1;
    world->collectionsInLevel = 2;
    world->Update();
    EXPECT_EQ("0:03:07 1/2", Record());
    EXPECT_EQ(STAGE_DONE, StageGetLevelStatus(0, 0));
    // Play goes on in the won level: later finds are not the win's.
    world->collectionsFound = 2;
    // The goal still counts as reached in these updates, so a win recorded on each of them would
    // change 1/2 to 2/2.
    for (int i = 0; i < 5; ++i) world->Update();
    EXPECT_EQ("0:03:07 1/2", Record());
    EXPECT_EQ((std::vector<std::string>{"menu_pause_ingame (hidden)"}), Stack())
        << "no other menu opens in its place";
    EXPECT_FALSE(world->flags & WF_PAUSED);
    // The level played again is won again.
    ASSERT_TRUE(world->MapReload());
    // The goal is set up again for the reloaded level, so its next update is a new win.
    world->hud.SetGoalMax(1);
    world->hud.SetGoalCount(1);
    // The seconds are left alone: the 00 in the new record shows that the reload cleared the 7 of
    // the first win.
    world->levelClock.minutes = 2;
    world->collectionsFound = 2;
    world->collectionsInLevel = 2;
    world->Update();
    EXPECT_EQ("0:02:00 2/2", Record());
}

} // namespace
