// The game on its demo data, on GL, frame by frame: the intro's backdrop and
// creature, a key that skips it, and the hub fading in under its sky box with
// its lights, music and sound emitters. With KK_FRAME_DIR set the frames are
// saved there as PNG files.
#include "frontend/script_commands/gamecommands.h"
#include "game/flow/flow.h"
#include "game/flow/flow_local.h"
#include "game/world/world.h"
#include "gfx/core/gfx_device.h"
#include "platform/core/config.h"
#include "platform/core/datafiles.h"
#include "platform/input/input.h"
#include "script/script.h"
#include "support/engine.h"
#include "support/gl_device.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

namespace
{

const char kConfig[] = "[graphics]\nfullscreen=0\nwidth=640\nheight=480\nlightmap=1\n"
                       "[audio]\nenable=0\n[game]\ncloudLevel=Maps\\cloud.bsp\n"
                       "viewrotX=-20\nviewrotY=0\nviewrotZ=0\nviewdist=160\n"
                       "loadImg=Textures\\Misc\\loading.tga\n";

// Distinct colours in a grid of samples: a frame of one colour has 1.
int Colours(const std::vector<uint32_t>& px, int w, int h)
{
    std::set<uint32_t> seen;
    for (int y = 4; y < h; y += 24)
        for (int x = 4; x < w; x += 24) seen.insert(px[y * w + x] & 0xF0F0F0);
    return (int)seen.size();
}

class DemoGame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        INPXKeyboardClear();
        // The demo "Main" as make run assembles it, in the shell's working folder.
        ASSERT_TRUE(shell.StartDemo()); // the game starts on the demo data
        ASSERT_TRUE(FileExists(shell.Dir() / "Main/Maps/cloud.bsp"));
        readback.Attach(GFXDevice(), 640, 480);
    }
    void TearDown() override { readback.Detach(); }

    TestShell shell{kConfig, 1, false};
    GLReadback readback;
};

} // namespace

TEST_F(DemoGame, TheIntroThenTheHubUnderItsSky)
{
    GameStateSet(GS_INTRO);
    shell.Frames(60 * 3); // the backdrop in, the creature walking
    EXPECT_EQ(2, IntroGetStep());
    std::vector<uint32_t> intro = readback.Read("demo_intro", true);
    EXPECT_GT(Colours(intro, 640, 480), 8) << "the backdrop and the creature";

    shell.Key(57, true); // Space
    shell.Frame();
    shell.Key(57, false);
    ASSERT_EQ(GS_GAME, CurrentGameState);
    ASSERT_NE(nullptr, CurrentWorld);
    EXPECT_NE(nullptr, CurrentWorld->level);
    EXPECT_TRUE(CurrentWorld->flags & WF_NOINPUT);
    EXPECT_EQ("Main\\Music\\demo_loop.wav", CurrentWorld->musicFile) << "the title's tune";
    EXPECT_EQ(8u, CurrentWorld->sounds.size()) << "the wind, the waterfall, a hum per portal";
    EXPECT_TRUE(CurrentWorld->GetTarget("CaptainKivKiv", nullptr));
    EXPECT_STREQ("Islands in the sky, where every road of the game begins.\n",
                 CurrentWorld->GetDescription());
    shell.Frames(10);
    std::vector<uint32_t> fading = readback.Read("demo_hub_fading", true);
    // The hub fades in over the last screen before it (the loading picture) for two seconds:
    // ten frames in, that screen still covers the middle of the frame.
    EXPECT_NE(nullptr, TransitionGet()) << "fading in";
    shell.Frames(60 * 3);
    std::vector<uint32_t> hub = readback.Read("demo_hub", true);
    EXPECT_EQ(nullptr, TransitionGet()) << "the fade is over";
    EXPECT_GT(Colours(hub, 640, 480), 8) << "sky and islands";
    size_t changed = 0;
    for (size_t i = 0; i < hub.size() && i < fading.size(); ++i)
    {
        int d = 0;
        for (int shift = 0; shift < 24; shift += 8)
            d += std::abs(int((fading[i] >> shift) & 0xFF) - int((hub[i] >> shift) & 0xFF));
        if (d > 60) ++changed;
    }
    EXPECT_GT(changed, hub.size() * 3 / 10) << "the screen before the hub, fading out over it";
    // Audio is off here: emitters without a sample are dropped by the first update.
    EXPECT_TRUE(CurrentWorld->sounds.empty());
}

namespace
{

// The credits fly the camera round the credits level with their dialog of names; no
// head-up display around it.
TEST_F(DemoGame, TheCreditsShowTheirDialogWithoutAHeadUpDisplay)
{
    std::string cfg = ConfigDefaultText;
    cfg.replace(cfg.find("fullscreen=1"), 12, "fullscreen=0");
    cfg.replace(cfg.find("enable=1"), 8, "enable=0");
    ASSERT_TRUE(WriteFile(shell.Dir() / "play.cfg", cfg));
    ConfigSetPath((shell.Dir() / "play.cfg").c_str());
    GameScriptFunctionsInit(); // the credits are written in the game's commands
    DataFileRegisterAll("Main\\Data", "*.ini");
    const std::string level = CreditsLevelPath, scene = CreditsScenePath;
    CreditsLevelPath = "Main\\Maps\\credits.bsp";
    CreditsScenePath = "Main\\Maps\\Credits_The_Makers.scn";
    GameStateSet(GS_CREDITS);
    ASSERT_NE(nullptr, CurrentWorld);
    shell.Frames(60 * 4); // the fade in, the dialog open with the game's name
    std::vector<uint32_t> px = readback.Read("demo_credits", true);
    EXPECT_GT(Colours(px, 640, 480), 8);
    EXPECT_NE(nullptr, CurrentWorld->hud.blankImage) << "the HUD has its pictures, unshown";
    ConfigSetPath("");
    DataFileClear();
    CreditsLevelPath = level;
    CreditsScenePath = scene;
}

} // namespace
