// The title, the profile screens, the tutorial offer and the Esc menu: the
// saved profiles listed and scrolled, only files that name a profile offered,
// a name typed and erased, a profile made or loaded and play begun on the hub,
// the tutorial played or declined (and a tutorial that does not load leaving
// the hub as it was), resume, the title again and the credits.
#include "screens_testing.h"

namespace
{

// Rows 1000 to 1004 are what the profile list writes its names into; their own texts stay visible
// when there is no profile. Load has ID 2 and Back ID 3. The last string of an item holds the IDs
// of its neighbours, -1 for none: Load has none above or below, so UP and DOWN can scroll the list
// without moving the selection off it.
const std::string kRows = ScreenItem(0, 1000, "Row 0") + ScreenItem(1, 1001, "Row 1") +
                          ScreenItem(2, 1002, "Row 2") + ScreenItem(3, 1003, "Row 3") +
                          ScreenItem(4, 1004, "Row 4") +
                          ScreenItem(5, 2, "Load", "0.3,0.8", "-1,-1,3,3") +
                          ScreenItem(6, 3, "Back", "0.7,0.8", "-1,-1,2,2");

// Stands the World on the hub with a small menu file for each screen a test reaches. There is no
// menu_options here, which one test relies on, and some tests write menu_main again because they
// need Load, ID 2, as its first item.
class ProfileScreensTest : public ScreensTest
{
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        // One stage with one level is enough for a new profile to have a first level to open; it
        // also fixes the text a saved profile is expected to have.
        ASSERT_TRUE(WriteFile(dir / "Main/levels.cfg",
                              "[stage_0]\nlevel_0=\"Maps\\a.bsp\",\"A\",0.5,0.5\n"));
        hub = Map("hub.bsp", MapFixtureRoom());
        ASSERT_TRUE(world->MapLoad(hub.c_str()));
        Write("menu_load", ScreenMenu(5, kRows));
        // Done is the selected item when the screen opens, so SK_A presses it. Item 1030 starts
        // empty and shows the name as it is typed.
        Write("menu_new", ScreenMenu(0, ScreenItem(0, 1028, "Done") + ScreenItem(1, 1030, "")));
        // Yes and No name each other as the neighbours above and below, so one DOWN from Yes lands
        // on No.
        Write("menu_playtutorial",
              ScreenMenu(0, ScreenItem(0, 1, "Yes", "0.5,0.4", "2,2,-1,-1") +
                                ScreenItem(1, 2, "No", "0.5,0.6", "1,1,-1,-1")));
        Write("menu_pause_cloud", ScreenMenu(0, ScreenItem(0, 1, "Resume")));
        Write("menu_pause_ingame", ScreenMenu(0, ScreenItem(0, 1, "Resume")));
        Write("menu_exit", ScreenMenu(0, ScreenItem(0, 1, "Resume")));
        Write("menu_main", ScreenMenu(0, ScreenItem(0, 1, "New")));
    }
    // The five texts from top to bottom, read by ID, so index 2 is the middle row.
    std::vector<std::string> Rows()
    {
        std::vector<std::string> out;
        for (int r = 0; r < 5; ++r) out.push_back(Text(1000 + r));
        return out;
    }
    std::string hub;
};

struct LoadCase
{
    const char* name;
    std::vector<const char*> profiles;
    std::vector<int> keys;
    std::vector<std::string> rows;
};

// Row r shows the profile at chosen + r - 2, or a single space when that is outside the list. With
// three profiles and DOWN once the chosen index is 1, so the rows stand for -1, 0, 1, 2 and 3:
// blank, ANNA, BOB, CARL, blank. The choice wraps at both ends, and with one profile it wraps onto
// itself.
TEST_F(ProfileScreensTest, TheListScrollsWithTheChosenProfileInTheMiddleRow)
{
    const LoadCase cases[] = {
        {"none keeps the file's rows",
         {},
         {SK_DOWN},
         {"Row 0", "Row 1", "Row 2", "Row 3", "Row 4"}},
        {"one at the start", {"ANNA"}, {}, {" ", " ", "ANNA", " ", " "}},
        {"one stays chosen under UP", {"ANNA"}, {SK_UP}, {" ", " ", "ANNA", " ", " "}},
        {"one stays chosen under DOWN", {"ANNA"}, {SK_DOWN, SK_DOWN}, {" ", " ", "ANNA", " ", " "}},
        {"three at the start", {"ANNA", "BOB", "CARL"}, {}, {" ", " ", "ANNA", "BOB", "CARL"}},
        {"three, DOWN once", {"ANNA", "BOB", "CARL"}, {SK_DOWN}, {" ", "ANNA", "BOB", "CARL", " "}},
        {"three, DOWN twice",
         {"ANNA", "BOB", "CARL"},
         {SK_DOWN, SK_DOWN},
         {"ANNA", "BOB", "CARL", " ", " "}},
        {"three, DOWN past the last wraps to the first",
         {"ANNA", "BOB", "CARL"},
         {SK_DOWN, SK_DOWN, SK_DOWN},
         {" ", " ", "ANNA", "BOB", "CARL"}},
        {"three, UP from the first chooses the last",
         {"ANNA", "BOB", "CARL"},
         {SK_UP},
         {"ANNA", "BOB", "CARL", " ", " "}},
        {"three, UP twice",
         {"ANNA", "BOB", "CARL"},
         {SK_UP, SK_UP},
         {" ", "ANNA", "BOB", "CARL", " "}},
    };
    for (const LoadCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty folder, or the profiles of the case before would be
        // listed too.
        std::filesystem::remove_all(ProfileFolderPath);
        std::filesystem::create_directory(ProfileFolderPath);
        for (const char* p : c.profiles) Profile(std::string(p) + ".ini", "[stage_0]\nlevel_0=0\n");
        Menu* m = Open(MENU_LOAD);
        ASSERT_NE(m, nullptr);
        for (int k : c.keys) Press(k);
        Frame();
        EXPECT_EQ(c.rows, Rows());
        // The keys scroll the list; the selection stays on the load item.
        EXPECT_EQ(2, m->GetSelectedItemId());
        // The next case has to open the screen anew over its own files, not find this one still on
        // the stack.
        MenuDestroyAll();
    }
}

// A player who never saved has no "Save" folder yet: the Load screen lists nothing and the
// error log stays empty.
TEST_F(ProfileScreensTest, AMissingSaveFolderIsAnEmptyListWithNothingLogged)
{
    std::filesystem::remove_all(ProfileFolderPath);
    ErrorLogClear();
    Menu* m = Open(MENU_LOAD);
    ASSERT_NE(m, nullptr);
    Frame();
    EXPECT_EQ(0, ProfileListCount());
    EXPECT_EQ(0, ErrorLogCount());
    MenuDestroyAll();
}

// The name is the file name less its final .ini in either case of letters, so bob.old.ini gives
// "bob.old". Refused are other endings, an empty name and a name with '=' in it. The expected
// order ignores case as well: by bytes 'Z' comes before 'b', and ZED would be first.
TEST_F(ProfileScreensTest, OnlyFilesThatNameAProfileAreOfferedByTheirWholeName)
{
    // Its level status is 1 while ZED's is 0, so the status read at the end shows which file was
    // loaded.
    Profile("bob.old.ini", "[stage_0]\nlevel_0=1\n");
    Profile("bob.ini.tmp", "[stage_0]\n");
    Profile("bob.ini.bak", "[stage_0]\n");
    Profile("a=b.ini", "[stage_0]\n");
    Profile("notes.txt", "");
    Profile(".ini", "");
    Profile("ZED.INI", "[stage_0]\nlevel_0=0\n");
    Open(MENU_LOAD);
    ASSERT_EQ(2, ProfileListCount());
    EXPECT_STREQ("bob.old", ProfileListName(0));
    EXPECT_STREQ("ZED", ProfileListName(1));
    // Loading "bob.old" opens that very file, not "bob.ini".
    Activate(2);
    ASSERT_NE(world->GetProfile(), nullptr);
    EXPECT_EQ(ProfileFolderPath + "\\bob.old.ini", world->GetProfile()->path);
    EXPECT_EQ(1, StageGetLevelStatus(0, 0));
}

// Only plain files are offered (a link to one is): a named pipe named like a profile is not, so
// the screen never waits on it; nor is a name longer than the folder can save.
TEST_F(ProfileScreensTest, PipesAndNamesTooLongToSaveAreNotOffered)
{
    HangGuard guard(60); // a list that waited on the pipe ends the test instead of hanging it
    Profile("ANNA.ini", "[stage_0]\nlevel_0=1\n");
    Profile("shared/BOB.ini", "[stage_0]\nlevel_0=0\n");
    // The target of a link is resolved from the link's own folder, so this leads to shared/BOB.ini
    // inside the profile folder. The folder "shared" itself is not a profile and adds no row.
    ASSERT_EQ(symlink("shared/BOB.ini", (ProfileFolderPath + "/BOB.ini").c_str()), 0);
    // Opening a pipe for reading blocks until something opens it for writing, and nothing here
    // does. The list therefore has to look at the type of a file before opening it.
    ASSERT_EQ(mkfifo((ProfileFolderPath + "/PIPE.ini").c_str(), 0644), 0);
    // The type that counts is that of the link's target: BOB passes as a link to a plain file,
    // this one fails as a link to a pipe.
    ASSERT_EQ(symlink("PIPE.ini", (ProfileFolderPath + "/TOPIPE.ini").c_str()), 0);
    // Both sides of the limit: a name of exactly WorldProfileNameMax() letters is offered, one
    // letter more is not.
    Profile(std::string(WorldProfileNameMax(), 'L') + ".ini", "[stage_0]\nlevel_0=0\n");
    Profile(std::string(WorldProfileNameMax() + 1, 'M') + ".ini", "[stage_0]\nlevel_0=0\n");
    Open(MENU_LOAD);
    ASSERT_EQ(3, ProfileListCount());
    EXPECT_STREQ("ANNA", ProfileListName(0));
    EXPECT_STREQ("BOB", ProfileListName(1));
    EXPECT_EQ(std::string(WorldProfileNameMax(), 'L'), ProfileListName(2));
}

TEST_F(ProfileScreensTest, LoadingTheChosenProfileBeginsPlayOnTheHub)
{
    Profile("ANNA.ini", "[stage_0]\nlevel_0=0\n");
    Profile("BOB.ini", "[stage_0]\nlevel_0=1\n");
    Write("menu_main", ScreenMenu(0, ScreenItem(0, 2, "Load")));
    // The state of the title, where the player has no control; beginning play has to clear the
    // flag.
    world->flags |= WF_NOINPUT;
    Open(MENU_MAIN);
    Press(SK_A); // Load on the title
    Frame();
    ASSERT_EQ((std::vector<std::string>{"menu_load", "menu_main (hidden)"}), Stack());
    // The choice starts on ANNA at index 0, so one DOWN makes it BOB.
    Press(SK_DOWN);
    Press(SK_A);
    Frame();
    Frame();
    ASSERT_NE(world->GetProfile(), nullptr);
    EXPECT_EQ(ProfileFolderPath + "\\BOB.ini", world->GetProfile()->path);
    EXPECT_FALSE(world->flags & WF_NOINPUT);
    EXPECT_EQ(255, world->hud.targetAlpha);
    EXPECT_EQ((std::vector<std::string>{"menu_pause_cloud (hidden)"}), Stack());
    // The A that chose the profile must not reach the World as a button just released, or play
    // would begin with an action the player did not ask for.
    EXPECT_FALSE(InputIsReleased(INPUT_A));
}

TEST_F(ProfileScreensTest, LoadWithoutProfilesDoesNothingAndBackReturnsToTheTitle)
{
    world->flags |= WF_NOINPUT;
    Write("menu_main", ScreenMenu(0, ScreenItem(0, 2, "Load")));
    Open(MENU_MAIN);
    // ID 2 is Load on the title and also the Load button of the screen it opens, so the same call
    // below means something else: this one opens the list, the next one tries to load from it
    // while it is empty.
    Activate(2);
    Frame();
    Frame();
    Activate(2);
    Frame();
    EXPECT_EQ(nullptr, world->GetProfile());
    EXPECT_TRUE(world->flags & WF_NOINPUT);
    Activate(3);
    Frame();
    Frame();
    EXPECT_EQ((std::vector<std::string>{"menu_main"}), Stack());
}

// The ID of a letter is 1000 plus its place in the alphabet, so 1014 is N. The twelfth place is
// overwritten once the name is full: after A to L, an M gives ABCDEFGHIJKM. An erase leaves at
// most ten letters, so it takes two from a full name of twelve and one from a name of eleven.
TEST_F(ProfileScreensTest, TheTypedNameKeepsTwelveLettersAndErasesFromTheEnd)
{
    struct Case
    {
        const char* name;
        std::vector<int> ids; // 1001-1026 letters, 1027 erase, 0 Backspace
        const char* typed;
    } cases[] = {
        {"letters", {1001, 1014, 1014, 1001}, "ANNA"},
        {"A and Z", {1001, 1026}, "AZ"},
        {"thirteen letters keep the first eleven and the last",
         {1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011, 1012, 1013},
         "ABCDEFGHIJKM"},
        {"one erase after thirteen leaves ten",
         {1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011, 1012, 1013, 1027},
         "ABCDEFGHIJ"},
        {"eleven and an erase leave ten",
         {1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011, 1027},
         "ABCDEFGHIJ"},
        {"Backspace erases", {1002, 1015, 1002, 0}, "BO"},
        {"erase of nothing", {1027, 1027, 1003}, "C"},
        {"IDs beside the letters type nothing", {1000, 1031, 1005}, "E"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // No case expects letters of the one before it, so opening the screen has to start with an
        // empty name.
        Open(MENU_NEW);
        // The letters and the erase are not items of the menu file written in SetUp; Activate
        // works by ID alone.
        for (int id : c.ids)
            if (id)
                Activate(id);
            else
                Press(SK_BACKSPACE);
        Frame();
        EXPECT_STREQ(c.typed, NewProfileNameGet());
        // The name kept for the profile and the one on the screen have to agree after each kind of
        // edit.
        EXPECT_EQ(c.typed, Text(1030));
        MenuDestroyAll();
    }
}

TEST_F(ProfileScreensTest, DoneMakesTheProfileAndOffersTheTutorialButNotForAnEmptyName)
{
    world->flags |= WF_NOINPUT;
    Open(MENU_NEW);
    // Done with nothing typed: the screen stays open and no profile is made.
    Activate(1028);
    Frame();
    EXPECT_EQ((std::vector<std::string>{"menu_new"}), Stack());
    EXPECT_EQ(nullptr, world->GetProfile());
    for (int id : {1001, 1014, 1014, 1001}) Activate(id);
    Press(SK_A); // Done is the selected item
    Frame();
    Frame();
    ASSERT_NE(world->GetProfile(), nullptr);
    EXPECT_EQ(ProfileFolderPath + "\\ANNA.ini", world->GetProfile()->path);
    // The first level is open in memory at once, before the file is written; in the file the same
    // status is the 0 of level_0=0.
    EXPECT_EQ(STAGE_OPEN, StageGetLevelStatus(0, 0));
    EXPECT_EQ((std::vector<std::string>{"menu_playtutorial"}), Stack());
    // Making the profile does not yet begin play: input stays off until the tutorial is accepted
    // or declined.
    EXPECT_TRUE(world->flags & WF_NOINPUT);
    // The file is there after the next map load, with the first level open.
    ASSERT_TRUE(world->MapLoad(hub.c_str()));
    EXPECT_EQ("[stage_0]\nlevel_0=0\n", ReadFile(dir / "Save/ANNA.ini"));
}

TEST_F(ProfileScreensTest, DecliningTheTutorialLeavesThePlayerOnTheHub)
{
    world->flags |= WF_NOINPUT;
    Open(MENU_PLAYTUTORIAL);
    EXPECT_TRUE(world->flags & WF_NOINPUT);
    Press(SK_DOWN);
    Press(SK_A);
    Frame();
    EXPECT_EQ((std::vector<std::string>{"menu_pause_cloud (hidden)"}), Stack());
    EXPECT_FALSE(world->flags & WF_NOINPUT);
    EXPECT_EQ(255, world->hud.targetAlpha);
    EXPECT_EQ(hub, world->mapPath);
}

TEST_F(ProfileScreensTest, TheTutorialIsPlayedAsALevelOfNoStage)
{
    std::string tutorial = Map("tutorial.bsp", MapFixtureStep());
    ASSERT_TRUE(WriteFile(dir / "game.cfg", "[game]\ntutorialLevel=Maps\\tutorial.bsp\n"));
    // A real stage and level beforehand, so that the -1 of both below shows they were reset.
    world->SetStageLevel(0, 0);
    Open(MENU_PLAYTUTORIAL);
    Press(SK_A);
    Frame();
    EXPECT_EQ(tutorial, world->mapPath);
    EXPECT_EQ(-1, world->stage);
    EXPECT_EQ(-1, world->levelIndex);
    // The hub is kept as the map to return to, although the tutorial belongs to no stage.
    EXPECT_EQ(hub, world->returnMap);
    EXPECT_EQ((std::vector<std::string>{"menu_pause_ingame (hidden)"}), Stack());
    EXPECT_FALSE(world->flags & WF_NOINPUT);
}

TEST_F(ProfileScreensTest, ATutorialThatDoesNotLoadLeavesTheHubAsItWas)
{
    // Two ways to fail: a map that does not exist, and a configuration that names no tutorial.
    const char* configs[] = {"[game]\ntutorialLevel=Maps\\missing.bsp\n", "[game]\n"};
    for (const char* cfg : configs)
    {
        SCOPED_TRACE(cfg);
        ErrorLogClear();
        ASSERT_TRUE(WriteFile(dir / "game.cfg", cfg));
        // Level 2 differs from both 0 and the -1 of a tutorial, so a value reset or set too early
        // would show.
        world->SetStageLevel(0, 2);
        // The pointer is compared afterwards: the hub must be the same loaded level, not a fresh
        // load of the same map.
        QBSP* level = world->level;
        Open(MENU_PLAYTUTORIAL);
        Activate(1);
        Frame();
        EXPECT_EQ(level, world->level);
        EXPECT_EQ(hub, world->mapPath);
        EXPECT_EQ(0, world->stage);
        EXPECT_EQ(2, world->levelIndex);
        // The player ends up where declining leads, in play on the hub.
        EXPECT_EQ((std::vector<std::string>{"menu_pause_cloud (hidden)"}), Stack());
        EXPECT_TRUE(Logged("Unable to play the tutorial"));
        MenuDestroyAll();
    }
}

TEST_F(ProfileScreensTest, TheEscMenuResumesWithoutOpeningThePauseMenuOrLeavesToTheTitle)
{
    // Play on the hub has its pause hidden on the stack. Resume has to close the Esc menu above it
    // without showing it, as the next START is to open it.
    MenuActivate(MENU_PAUSE_CLOUD);
    Open(MENU_EXIT);
    EXPECT_TRUE(world->flags & WF_PAUSED);
    Activate(1);
    Frame();
    Frame();
    EXPECT_FALSE(world->flags & WF_PAUSED);
    EXPECT_EQ((std::vector<std::string>{"menu_pause_cloud (hidden)"}), Stack());
    Open(MENU_EXIT);
    // Leaving also lifts the pause and asks for the restart through a flag; no frame is needed in
    // between.
    Activate(2);
    EXPECT_FALSE(world->flags & WF_PAUSED);
    EXPECT_TRUE(world->flags & WF_RESTART);
}

TEST_F(ProfileScreensTest, TheTitleIsNotDarkenedAndItsItemsLeadOn)
{
    Write("menu_main", ScreenMenu(0, ScreenItem(0, 1, "New")) + "[special]\nmusic=Music\\x.ogg\n");
    Menu* m = Open(MENU_MAIN);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->flags & MF_NODARKEN);
    Activate(1);
    Frame();
    EXPECT_EQ((std::vector<std::string>{"menu_new", "menu_main (hidden)"}), Stack());
    // Going back from the name screen takes it off the stack and shows the title that was hidden
    // beneath.
    Activate(1029);
    Frame();
    Frame();
    EXPECT_EQ((std::vector<std::string>{"menu_main"}), Stack());
    Activate(4);
    EXPECT_TRUE(world->flags & WF_CREDITS);
}

TEST_F(ProfileScreensTest, AScreenWithoutItsFileLeavesTheTitleOpen)
{
    Menu* m = Open(MENU_MAIN);
    Activate(3); // the options have no file here
    Frame();
    Frame();
    EXPECT_EQ((std::vector<std::string>{"menu_main"}), Stack());
    // The title has to be idle again, not stuck halfway through closing, or its other items could
    // not be used.
    EXPECT_EQ(MENU_IDLE, m->state);
    EXPECT_TRUE(Logged("menu_options"));
}

} // namespace
