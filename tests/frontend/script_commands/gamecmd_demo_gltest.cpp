// The demo game on GL with the hub's start scene: the camera flies round the
// islands, so frames a few seconds apart show them from other places. With
// KK_FRAME_DIR set the frames are saved there as PNG files.
#include "frontend/menus/menu.h"
#include "frontend/script_commands/gamecommands.h"
#include "game/flow/flow.h"
#include "game/world/world.h"
#include "gfx/core/gfx_device.h"
#include "platform/core/config.h"
#include "platform/core/datafiles.h"
#include "platform/input/input.h"
#include "script/script.h"
#include "support/engine.h"
#include "support/gl_device.h"
#include "sys/audio/sysaudio.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

const char kConfig[] =
    "[graphics]\nfullscreen=0\nwidth=640\nheight=480\nlightmap=1\n"
    "[audio]\nenable=0\n[game]\ncloudLevel=Maps\\cloud.bsp\ncreditsLevel=Maps\\credits.bsp\n"
    "creditsScene=Maps\\Credits_The_Makers.scn\n"
    "viewrotX=-20\nviewrotY=0\nviewrotZ=0\nviewdist=160\ndownspd=300\n"
    "loadImg=Textures\\Misc\\loading.tga\n";

// The share of sampled pixels that differ between two frames.
double Changed(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    int n = 0, changed = 0;
    for (size_t i = 0; i < a.size(); i += 97, ++n)
        if ((a[i] & 0xF0F0F0) != (b[i] & 0xF0F0F0)) ++changed;
    return n ? (double)changed / n : 0;
}

template <const char* config> class DemoSceneShell : public ::testing::Test
{
protected:
    void SetUp() override
    {
        INPXKeyboardClear();
        ASSERT_TRUE(shell.StartDemo()); // the game starts on the demo data
        ASSERT_TRUE(FileExists(shell.Dir() / "Main/Maps/cloud.scn"));
        // As the start-up does after the shell: the interpreter and the game's commands, the
        // data files and the menus.
        ASSERT_EQ(1, SysAudioInit(SYSAUDIO_DEVICE_NOSOUND, 44100, 0, nullptr));
        readback.Attach(GFXDevice(), 640, 480);
    }
    void TearDown() override
    {
        readback.Detach();
        shell.Leave();
        SysAudioFree();
    }

    TestShell shell{config, 1, false};
    GLReadback readback;
};

using DemoSceneGame = DemoSceneShell<kConfig>;
using WalkSceneGame = DemoSceneShell<kConfig>;

} // namespace

TEST_F(DemoSceneGame, TheHubsStartSceneFliesTheCameraRoundTheIslands)
{
    GameStateSet(GS_GAME);
    ASSERT_NE(CurrentWorld, nullptr);
    shell.Frame();
    ASSERT_NE(CurrentWorld->runningScene, nullptr);
    EXPECT_EQ(MenuStackCount(), 1) << "the title";
    shell.Frames(60 * 3);
    std::vector<uint32_t> first = readback.Read("hub_flight_3s", true);
    shell.Frames(60 * 4);
    std::vector<uint32_t> second = readback.Read("hub_flight_7s", true);
    shell.Frames(60 * 4);
    std::vector<uint32_t> third = readback.Read("hub_flight_11s", true);
    EXPECT_GT(Changed(first, second), 0.3);
    EXPECT_GT(Changed(second, third), 0.3);
    EXPECT_NE(CurrentWorld->runningScene, nullptr) << "still behind the title";
}

TEST_F(DemoSceneGame, TheCreditsTypeTheirLinesOverTheIsland)
{
    GameStateSet(GS_CREDITS);
    ASSERT_NE(CurrentWorld, nullptr);
    shell.Frames(60 * 3);
    std::vector<uint32_t> first = readback.Read("credits_3s", true);
    shell.Frames(60 * 3);
    std::vector<uint32_t> second = readback.Read("credits_6s", true);
    EXPECT_GT(Changed(first, second), 0.2);
}

TEST_F(WalkSceneGame, TheWalkingLevelsStartSceneThenThePlayer)
{
    // As "-map walk.bsp" starts the game.
    MapArgPath = "Main\\Maps\\walk.bsp";
    StartupFlags |= FLAG_MAP | FLAG_SKIPINTRO;
    GameStateSet(GS_GAME);
    ASSERT_NE(CurrentWorld, nullptr);
    shell.Frame();
    ASSERT_NE(CurrentWorld->runningScene, nullptr);
    shell.Frames(60 * 2);
    readback.Read("walk_scene_glide", true);
    shell.Frames(60 * 5);
    std::vector<uint32_t> dialog = readback.Read("walk_scene_dialog", true);
    // Each line stays until it is read: Enter brings the second, and Enter goes on once it is
    // read (a press while it types only shows it whole).
    for (const char* line :
         {"walk_scene_first_line_read", "walk_scene_second_line", "walk_scene_on"})
    {
        shell.Frames(60 * 4);
        readback.Read(line, true);
        shell.Key(28, true);
        shell.Frame();
        shell.Key(28, false);
    }
    shell.Frames(60 * 2 + 30);
    readback.Read("walk_scene_picture", true);
    shell.Frames(60 * 3);
    EXPECT_EQ(CurrentWorld->runningScene, nullptr) << "the player has the creature again";
    readback.Read("walk_scene_player", true);
}
