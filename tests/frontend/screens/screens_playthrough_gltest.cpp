// The way into play on the demo data, on GL, keys given frame by frame: a new
// profile "ANNA" typed on the letter grid, the tutorial declined, a walk on
// the hub with its head-up display, the hub's stage portal opening the level
// select, a move, play, the title card, A; then Esc, back to the title, and
// "ANNA" loaded again; and the tutorial accepted and played to its home.
// Checked by the profile file, the menu stack and the frames (saved as PNG
// files when KK_FRAME_DIR is set).
#include <sys/stat.h>

#include <csignal>

#include "frontend/menus/menu.h"
#include "frontend/screens/screenprocs.h"
#include "frontend/screens/screens_local.h"
#include "frontend/script_commands/gamecommands.h"
#include "game/flow/flow.h"
#include "game/stage/stage.h"
#include "game/world/world.h"
#include "gfx/core/gfx_device.h"
#include "platform/core/config.h"
#include "platform/core/datafiles.h"
#include "platform/core/ini.h"
#include "platform/input/input.h"
#include "screens_play.h"
#include "script/script.h"
#include "support/engine.h"
#include "support/gl_device.h"
#include "sys/window/syswindow.h"

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace
{

#define KEY_Z 0x2C // the A action
#define KEY_UP 0xC8
#define KEY_DOWN 0xD0
#define KEY_LEFT 0xCB
#define KEY_RIGHT 0xCD
#define KEY_ESC 1

int Colours(const std::vector<uint32_t>& px, int w, int h)
{
    std::set<uint32_t> seen;
    for (int y = 4; y < h; y += 16)
        for (int x = 4; x < w; x += 16) seen.insert(px[y * w + x] & 0xF0F0F0);
    return (int)seen.size();
}

class WayIntoPlay : public DemoShellTest
{
protected:
    void SetUp() override
    {
        DemoShellTest::SetUp();
        ASSERT_TRUE(FileExists(shell.Dir() / "Main/Maps/tutorial_basic.bsp"));
        ASSERT_TRUE(FileExists(shell.Dir() / "Main/Textures/Menu/letter_grid.tga"));
        readback.Attach(GFXDevice(), 640, 480);
    }
    void TearDown() override
    {
        readback.Detach();
        DemoShellTest::TearDown();
    }
    std::vector<uint32_t> Shot(const char* name) { return readback.Read(name, true); }

    GLReadback readback;
};

TEST_F(WayIntoPlay, ANewProfileIsTypedPlayedAndLoadedAgain)
{
    Settle();
    ASSERT_EQ("menu_main", Top());
    EXPECT_GT(Colours(Shot("01_title"), 640, 480), 8);
    Press(KEY_Z); // New
    Settle();
    ASSERT_EQ("menu_new", Top());
    ASSERT_EQ(2, MenuStackCount()) << "the title kept below";
    EXPECT_EQ("menu_main", MenuStackGet(1)->title);
    // A, then N twice (down a row and round to its end), then A (up and round), on the grid.
    Press(KEY_Z);
    Press(KEY_DOWN);
    Press(KEY_LEFT);
    Press(KEY_Z);
    Press(KEY_Z);
    Press(KEY_UP);
    Press(KEY_RIGHT);
    Press(KEY_Z);
    shell.Frames(20);
    EXPECT_STREQ("ANNA", NewProfileNameGet());
    EXPECT_GT(Colours(Shot("02_name"), 640, 480), 8);
    Press(KEY_UP);    // ERASE
    Press(KEY_RIGHT); // DONE
    Press(KEY_Z);
    Settle();
    ASSERT_EQ((std::vector<std::string>{"menu_playtutorial"}), Stack());
    ASSERT_NE(nullptr, CurrentWorld->GetProfile());
    Shot("03_tutorial_offer");
    Press(KEY_RIGHT); // NO
    Press(KEY_Z);
    shell.Frames(30);
    EXPECT_FALSE(CurrentWorld->flags & (WF_NOINPUT | WF_PAUSED));
    EXPECT_EQ(CloudLevelPath, CurrentWorld->mapPath);
    // A walk on the hub with the head-up display.
    shell.Key(KEY_UP, true);
    shell.Frames(60);
    shell.Key(KEY_UP, false);
    shell.Frames(200);
    EXPECT_GT(Colours(Shot("04_hub"), 640, 480), 8);
    EXPECT_EQ(255, CurrentWorld->hud.alpha);
    EXPECT_NE(nullptr, CurrentWorld->hud.blankImage);
    // On to the stage portal at the island's south edge: walking in opens the level select.
    shell.Key(KEY_UP, true);
    for (int f = 0; f < 240 && Top() != "menu_level_select"; ++f) shell.FrameUnseen();
    shell.Key(KEY_UP, false);
    Settle(70);
    ASSERT_EQ("menu_level_select", Top());
    EXPECT_TRUE(CurrentWorld->flags & WF_NOINPUT);
    EXPECT_EQ(0, CurrentLevel);
    Press(KEY_RIGHT); // the only level: the cursor stays
    EXPECT_EQ(0, CurrentLevel);
    EXPECT_GT(Colours(Shot("05_level_select"), 640, 480), 8);
    Press(KEY_Z); // PLAY
    shell.Frames(150);
    ASSERT_EQ("menu_level_start", Top());
    EXPECT_EQ("The Workshop", CurrentWorld->levelTitle);
    EXPECT_GT(Colours(Shot("06_title_card"), 640, 480), 8);
    // The level load wrote the new profile.
    EXPECT_EQ("[stage_0]\nlevel_0=0\n", ReadFile(shell.Dir() / "Save/ANNA.ini"));
    Press(KEY_Z);
    shell.Frames(30);
    EXPECT_FALSE(CurrentWorld->flags & WF_NOINPUT);
    Shot("07_play");
    Press(KEY_ESC);
    Settle();
    ASSERT_EQ("menu_exit", Top());
    EXPECT_TRUE(CurrentWorld->flags & WF_PAUSED);
    Shot("08_esc");
    Press(KEY_DOWN); // TITLE SCREEN
    Press(KEY_Z);
    shell.Frames(5);
    Settle();
    ASSERT_EQ("menu_main", Top());
    Press(KEY_DOWN); // Load
    Press(KEY_Z);
    Settle();
    ASSERT_EQ("menu_load", Top());
    Shot("09_load");
    Press(KEY_Z); // LOAD: ANNA is chosen
    shell.Frames(60);
    ASSERT_NE(nullptr, CurrentWorld->GetProfile());
    EXPECT_EQ(ProfileFolderPath + "\\ANNA.ini", CurrentWorld->GetProfile()->path);
    EXPECT_FALSE(CurrentWorld->flags & WF_NOINPUT);
    EXPECT_EQ(STAGE_OPEN, StageGetLevelStatus(0, 0));
    Shot("10_loaded");
}

} // namespace

namespace
{

// The tutorial accepted by a new profile and played to its home, on GL: each frame the player
// sees on the way (the title, the letter grid, the offer, the start scene, each sign shown over
// the tutorial with its head-up display, the crate on its plate, the open gate, the home pad,
// the victory, the end scene, the hub) shows the game, not one colour.
class TutorialOnGL : public TutorialRound
{
protected:
    void SetUp() override
    {
        TutorialRound::SetUp();
        readback.Attach(GFXDevice(), 640, 480);
    }
    void TearDown() override
    {
        readback.Detach();
        TutorialRound::TearDown();
    }
    void Shot(const char* name) override
    {
        looks.emplace_back(name, Colours(readback.Read(name, true), 640, 480));
    }

    GLReadback readback;
    std::vector<std::pair<std::string, int>> looks;
};

TEST_F(TutorialOnGL, TheTutorialOfferedToANewProfileIsPlayedToItsHome)
{
    Play();
    ASSERT_EQ(14u, looks.size()) << "every frame of the way";
    for (const auto& [name, colours] : looks) EXPECT_GT(colours, 8) << name;
}

// A new profile, the tutorial declined, then the game left from the hub by the exit screen's
// Quit, by the window's close box or by SIGTERM: the main loop ends, and the shell's shutdown
// leaves the game state, whose World saves the profile as it goes.
TEST_F(WayIntoPlay, LeavingTheGameAnyWaySavesTheNewProfile)
{
    SysInstallQuitSignals(); // as the program does first of all
    const char* ways[] = {"the exit screen's Quit", "the close box", "SIGTERM"};
    for (int way = 0; way < 3; ++way)
    {
        SCOPED_TRACE(ways[way]);
        std::filesystem::remove(shell.Dir() / "Save/A.ini");
        if (!CurrentWorld)
        {
            ASSERT_EQ(1, GameStateSet(GS_GAME));
        }
        Settle();
        Press(KEY_Z); // New
        Settle();
        Press(KEY_Z);     // A
        Press(KEY_UP);    // ERASE
        Press(KEY_RIGHT); // DONE
        Press(KEY_Z);
        Settle();
        ASSERT_EQ("menu_playtutorial", Top());
        Press(KEY_RIGHT); // NO
        Press(KEY_Z);
        shell.Frames(30);
        ASSERT_EQ(CloudLevelPath, CurrentWorld->mapPath);
        ASSERT_FALSE(FileExists(shell.Dir() / "Save/A.ini")) << "nothing written yet";
        if (way == 0)
        {
            Press(KEY_ESC);
            Settle();
            ASSERT_EQ("menu_exit", Top());
            Press(KEY_DOWN); // TITLE SCREEN
            shell.Frames(20);
            Press(KEY_DOWN); // QUIT
            shell.Frames(20);
            shell.Key(KEY_Z, true);
            shell.Frame();
            shell.Key(KEY_Z, false);
        }
        else if (way == 1)
            SysPostMessage(shell.Window(), SYSMSG_CLOSE, 0, 0);
        else
            raise(SIGTERM);
        bool ended = false;
        for (int i = 0; i < 60 && !ended; ++i) ended = !shell.Frame();
        ASSERT_TRUE(ended) << "the main loop ends";
        GameStateLeave(); // the shutdown after the loop
        EXPECT_EQ(nullptr, CurrentWorld);
        EXPECT_EQ("[stage_0]\nlevel_0=0\n", ReadFile(shell.Dir() / "Save/A.ini"));
    }
}

} // namespace
