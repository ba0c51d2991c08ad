// The waiting commands as a table of frames (clock, keys, the step on which the
// statement ends), under a scene and under a map object that runs its script to
// the end at once; and the flow commands: map loads, stage and level, scenes,
// the credits, music and menus.
#include "frontend/frontend_testing.h"
#include "frontend/menus/menu.h"
#include "frontend/screens/screendialog.h"
#include "frontend/screens/screenimage.h"
#include "game/stage/stage.h"
#include "platform/core/datafiles.h"

#include <cmath>

namespace
{

const char* const kOverlays = "image p\ndialog d\n"
                              "p ( \"pic.tga\", 0.0, 0.0, 0.5, 0.5, 255, 255, 255, 255 )\n"
                              "d ( \"pic.tga\", 0.1, 0.6, 0.9, 0.9 )\n";

struct WaitCase
{
    const char* statement;
    bool mapObject; // run by a map object instead of a scene
    double frameMs; // the clock's step before each frame
    int keyFrame;   // the frame in which the key is released (pressed in the one before); 0: none
    int key;
    int endsOn; // the frame whose step finishes the statement
};

class GameScriptFlowTest : public FrontendTest
{
protected:
    void SetUp() override
    {
        FrontendTest::SetUp();
        ASSERT_TRUE(WriteFile(dir / "Main/pic.tga", TgaPicture(2, 2, 0xFFC08040)));
    }

    // Frame by frame as the game runs a scene: the clock, the input, one step, then the
    // World's overlays. The frame on which the statement ended (the probe after it runs on the
    // next one), or 0.
    int EndsOn(const WaitCase& c)
    {
        ScriptOwner mapObject = {SCRIPTOWNER_MAPOBJECT, NULL_OBJECTID};
        void* owner = c.mapObject ? (void*)&mapObject : (void*)&world->sceneOwner;
        Script* s = Load(std::string(kOverlays) + c.statement + "\nprobe_i ( 1 )\n", owner);
        if (!s) return -1;
        ScriptStep(owner, s);
        ScriptStep(owner, s);
        Probes.clear();
        for (int frame = 1; frame <= 200; ++frame)
        {
            clock.AdvanceMs(c.frameMs);
            if (c.keyFrame && frame == c.keyFrame - 1)
                Input({{c.key, true}});
            else if (c.keyFrame && frame == c.keyFrame)
                Input({{c.key, false}});
            else
                Input();
            ScriptStep(owner, s);
            if (!Probes.empty()) return frame - 1;
            world->Update();
        }
        return 0;
    }
};

TEST_F(GameScriptFlowTest, WaitingCommandsEndOnTheirStep)
{
    const WaitCase cases[] = {
        {"wait ( 0 )", false, 20, 0, 0, 2}, // the first run only starts the timer
        {"wait ( 100 )", false, 30, 0, 0, 5},
        {"wait ( nan )", false, 20, 0, 0, 2}, // no number: no wait
        {"waitbtn ( 5000 )", false, 30, 3, TEST_KEY_A, 3},
        {"waitbtn ( 100 )", false, 30, 1, TEST_KEY_A, 5}, // a release in its first frame: no end
        {"waitbtn ( 5000 )", false, 30, 4, TEST_KEY_E, 4},
        {"waitbtn ( 5000 )", false, 30, 3, TEST_KEY_ENTER, 3},
        {"waitbtn ( 5000 )", false, 30, 3, TEST_KEY_ESC, 3},
        {"imagesetstatus ( p, 3 )", false, 120, 0, 0, 1},
        {"imagesetstatus ( p, 0 )", false, 120, 0, 0, 1},
        {"imagesetstatus ( p, 1 )", false, 120, 0, 0, 11}, // the fade ends in frame 10's update
        {"dialogsettext ( d, \"\" )", false, 20, 0, 0, 2},
        {"dialogsettext ( d, \"abc\" )", false, 60, 0, 0, 5}, // a character a frame after the first
        {"dialogsettext ( d, \"a long line\" )", false, 20, 3, TEST_KEY_A, 4},
        // A map object's script runs to its end within one frame: nothing waits there.
        {"wait ( 1000 )", true, 20, 0, 0, 1},
        {"waitbtn ( 1000 )", true, 20, 0, 0, 1},
        {"imagesetstatus ( p, 1 )", true, 20, 0, 0, 1},
        {"dialogsettext ( d, \"abc\" )", true, 20, 0, 0, 1},
    };
    for (const WaitCase& c : cases)
    {
        EXPECT_EQ(EndsOn(c), c.endsOn) << c.statement << (c.mapObject ? " (map object)" : "");
        for (Script* s : scripts) ScriptDestroy(&world->sceneOwner, &s);
        scripts.clear();
        world->Update();
        Input();
    }
}

TEST_F(GameScriptFlowTest, AMapObjectsImageAndDialogCommandsStillAct)
{
    ScriptOwner mapObject = {SCRIPTOWNER_MAPOBJECT, NULL_OBJECTID};
    Script* s =
        Load(std::string(kOverlays) + "imagesetstatus ( p, 1 )\ndialogsettext ( d, \"hi\" )\n",
             &mapObject);
    ASSERT_NE(s, nullptr);
    Run(s, &mapObject);
    ASSERT_EQ(world->images.size(), 1u);
    EXPECT_EQ(IDPoolGet<ScreenImage>(world->images[0])->status, SCREENIMAGE_FADEIN);
    EXPECT_EQ(IDPoolGet<ScreenDialog>(world->dialogs[0])->fullText, "hi");
    Destroy(s);
}

TEST_F(GameScriptFlowTest, AWaitRunAgainWaitsAfresh)
{
    Script* s = Load("int i\nWhile ( i < 2 ) {\nwait ( 100 )\ninc_i ( i )\nprobe_i ( i )\n}\n");
    ASSERT_NE(s, nullptr);
    int frames = 0;
    while (ScriptStep(&world->sceneOwner, s) != SCRIPT_END && frames < 100)
    {
        clock.AdvanceMs(30);
        ++frames;
    }
    EXPECT_EQ(Probes, (std::vector<std::string>{"1", "2"}));
    EXPECT_GE(frames, 10); // two waits of more than 100 ms at 30 ms a frame
}

TEST_F(GameScriptFlowTest, OverlayCommandsStartAfreshOnANewOverlay)
{
    // The first pass's image is deleted while its fade runs; the second pass makes a new one,
    // and the same statement must set its status instead of taking the old wait for done.
    Script* s = Load("image p\nint i\nWhile ( i < 2 ) {\n"
                     "p ( \"pic.tga\", 0.0, 0.0, 0.5, 0.5, 255, 255, 255, 255 )\n"
                     "imagesetstatus ( p, 1 )\ninc_i ( i )\n}\n");
    ASSERT_NE(s, nullptr);
    for (int i = 0; i < 3; ++i) ScriptStep(&world->sceneOwner, s); // to the fade's wait
    ASSERT_EQ(world->images.size(), 1u);
    delete IDPoolGet<ScreenImage>(world->images[0]);
    for (int i = 0; i < 8; ++i) ScriptStep(&world->sceneOwner, s);
    world->Update();
    ASSERT_EQ(world->images.size(), 1u);
    EXPECT_EQ(IDPoolGet<ScreenImage>(world->images[0])->status, SCREENIMAGE_FADEIN);
}

TEST_F(GameScriptFlowTest, MapLoadsAreRequestedWithTheirTargetAndAngle)
{
    struct Case
    {
        const char* statement;
        const char* map;
        const char* start;
        float angle;
        bool stop;
    };
    const Case cases[] = {
        {"mapload ( \"Maps\\walk.bsp\", \"\", 90.0, 1 )", "Main\\Maps\\walk.bsp", "none",
         1.5707963f, true},
        {"mapload ( \"Maps\\walk.bsp\", \"door\", -45.0, 0 )", "Main\\Maps\\walk.bsp", "door",
         -0.78539815f, false},
        {"maploadcloud ( \"\", 180.0, 5 )", nullptr, "none", 3.1415927f, true},
        // An angle that is no number would turn the creature's facing into none.
        {"mapload ( \"Maps\\walk.bsp\", \"\", nan, 0 )", "Main\\Maps\\walk.bsp", "none", 0, false},
        {"maploadcloud ( \"\", inf, 0 )", nullptr, "none", 0, false},
    };
    for (const Case& c : cases)
    {
        world->flags &= ~WF_MAPPENDING;
        Script* s = Load(c.statement);
        ASSERT_NE(s, nullptr) << c.statement;
        Run(s);
        EXPECT_TRUE(world->flags & WF_MAPPENDING) << c.statement;
        if (c.map)
        {
            EXPECT_EQ(world->requestedMap, c.map) << c.statement;
        }
        EXPECT_EQ(world->startTarget, c.start) << c.statement;
        EXPECT_FLOAT_EQ(world->startAngle, c.angle) << c.statement;
        EXPECT_EQ(world->stopScene, c.stop) << c.statement;
    }
}

TEST_F(GameScriptFlowTest, AMapOutsideTheDataFolderIsRefused)
{
    std::string room = Map("room.bsp", MapFixtureRoom());
    ASSERT_TRUE(world->MapLoad(room.c_str()));
    Script* s = Load("mapload ( \"..\\x\", \"\", 0.0, 0 )\n");
    ASSERT_NE(s, nullptr);
    Run(s);
    ErrorLogClear();
    world->Update();
    EXPECT_EQ(world->mapPath, room);
    EXPECT_EQ(Log(), (std::vector<std::string>{"World: MapLoad: Unable to load Map!"}));
}

TEST_F(GameScriptFlowTest, StageLevelCreditsAndScenes)
{
    // The level select's stage and level need no World; a negative level keeps the level.
    CurrentStage = 1;
    CurrentLevel = 5;
    world->hud.SetGoalCount(3);
    Script* s = Load("setstagelevel ( 2, -1 )\nloadcreditsscene ( 7 )\ngoaladd ( -1 )\n"
                     "goaladd ( 5 )\n");
    ASSERT_NE(s, nullptr);
    Run(s);
    EXPECT_EQ(CurrentStage, 2);
    EXPECT_EQ(CurrentLevel, 5);
    EXPECT_EQ(world->hud.GetGoalCount(), 7);
    // The count saturates at either end instead of wrapping round.
    Script* big = Load("goaladd ( 2147483647 )\ngoaladd ( 2147483647 )\n");
    ASSERT_NE(big, nullptr);
    Run(big);
    EXPECT_EQ(world->hud.GetGoalCount(), 2147483647);
    world->hud.SetGoalCount(-2147483647);
    Script* low = Load("goaladd ( -5 )\n");
    ASSERT_NE(low, nullptr);
    Run(low);
    EXPECT_EQ(world->hud.GetGoalCount(), -2147483647 - 1);
    CurrentWorld = nullptr;
    Script* u = Load("setstagelevel ( 3, 4 )\n");
    ASSERT_NE(u, nullptr);
    Run(u);
    CurrentWorld = world;
    EXPECT_EQ(CurrentStage, 3);
    EXPECT_EQ(CurrentLevel, 4);
    EXPECT_TRUE(world->flags & WF_CREDITS);

    // A scene asked for while one runs waits behind it.
    ASSERT_TRUE(WriteFile(dir / "Main/Maps/room.scn", "[one_begin]\nwait ( 1000 )\n[one_end]\n"
                                                      "[two_begin]\nwait ( 0 )\n[two_end]\n"));
    world->mapPath = "Main\\Maps\\room.bsp";
    ASSERT_TRUE(world->ScenePlay("one"));
    Script* running = world->runningScene;
    Script* t = Load("setworldscene ( \"two\" )\n");
    ASSERT_NE(t, nullptr);
    Run(t);
    EXPECT_EQ(world->runningScene, running);
    EXPECT_NE(world->queuedScene, nullptr);
}

TEST_F(GameScriptFlowTest, MusicStaysInsideTheDataFolderAndIsNotRestarted)
{
    ASSERT_TRUE(WriteSineWav(dir / "Main/Music/theme.wav", 0.5));
    Script* s = Load("worldsetmusic ( \"Music\\theme.wav\" )\n");
    ASSERT_NE(s, nullptr);
    Run(s);
    EXPECT_EQ(world->musicFile, "Main\\Music\\theme.wav");
    uint32_t stream = world->musicStream;
    ScriptReset(s);
    Run(s);
    EXPECT_EQ(world->musicStream, stream);
    const std::string refused[] = {"..\\theme.wav", "/tmp/theme.wav", std::string(260, 'a')};
    for (const std::string& name : refused)
    {
        ErrorLogClear();
        Script* t = Load("worldsetmusic ( \"" + name + "\" )\n");
        ASSERT_NE(t, nullptr);
        Run(t);
        EXPECT_EQ(world->musicFile, "Main\\Music\\theme.wav") << name;
        EXPECT_EQ(ErrorLogCount(), 1) << name;
    }
}

TEST_F(GameScriptFlowTest, MenusOpenByNameAndAreAskedForWithRegardToCase)
{
    ASSERT_TRUE(WriteFile(dir / "Main/Data/Menus/menu_options.ini", "[main]\ncursorType=0\n"));
    DataFileClear();
    DataFileRegisterAll("Main\\Data", "*.ini");
    Script* s = Load("menuactivate ( \"Menu_Options\" )\nmenuactivate ( \"nothing\" )\n"
                     "int a ( 7 )\nint b ( 7 )\nmenuisavailable ( \"menu_options\", a )\n"
                     "menuisavailable ( \"Menu_Options\", b )\nprobe_i ( a )\nprobe_i ( b )\n");
    ASSERT_NE(s, nullptr);
    Run(s);
    // The name finds its screen without regard to case, and the screen opens; a name that is no
    // screen pushes nothing. The stack is asked with regard to case.
    EXPECT_EQ(MenuStackCount(), 1);
    ASSERT_NE(MenuStackGet(0), nullptr);
    EXPECT_EQ(MenuStackGet(0)->state, MENU_OPENING);
    EXPECT_EQ(Probes, (std::vector<std::string>{"1", "0"}));
    MenuDestroyAll();
    DataFileClear();
}

} // namespace
