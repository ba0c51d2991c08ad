// The head-up display over the demo hub on GL: the portrait row of the hub's
// team (the current creature framed, the health pips, the marker over it) and
// the goal box with its counter, faded in. With KK_FRAME_DIR set the
// frame is saved there as a PNG file.
#include "game/flow/flow.h"
#include "game/slots/menucalls.h"
#include "game/stage/stage.h"
#include "game/world/world.h"
#include "gfx/2d/texture.h"
#include "gfx/core/gfx_device.h"
#include "gfx/scene/instance.h"
#include "platform/core/config.h"
#include "platform/core/datafiles.h"
#include "platform/input/input.h"
#include "script/script.h"
#include "support/engine.h"
#include "support/gl_device.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

// The demo's configuration with the default [HUD] section, windowed at 640 x 480.
std::string Config()
{
    std::string defaults = ConfigDefaultText;
    size_t hud = defaults.find("[HUD]"), input = defaults.find("[input]");
    return "[graphics]\nfullscreen=0\nwidth=640\nheight=480\nlightmap=1\n[audio]\nenable=0\n"
           "[game]\ncloudLevel=Maps\\cloud.bsp\nlevelList=levels.cfg\nviewrotX=-20\nviewrotY=0\n"
           "viewrotZ=0\nviewdist=160\n" +
           defaults.substr(hud, input - hud);
}

// The mean of each colour channel over a rectangle of the frame.
void Mean(const std::vector<uint32_t>& px, int x0, int y0, int x1, int y1, double out[3])
{
    out[0] = out[1] = out[2] = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
        {
            uint32_t c = px[(size_t)y * 640 + x];
            out[0] += (c >> 16) & 0xFF;
            out[1] += (c >> 8) & 0xFF;
            out[2] += c & 0xFF;
        }
    for (int i = 0; i < 3; ++i) out[i] /= (double)(x1 - x0) * (y1 - y0);
}

class HudOnTheHub : public ::testing::Test
{
protected:
    void SetUp() override
    {
        INPXKeyboardClear();
        ASSERT_TRUE(shell.StartDemo()); // the game starts on the demo data
        // The creatures' definition files, as the shell registers them at start-up.
        readback.Attach(GFXDevice(), 640, 480);
        // The World reads its settings and the [HUD] layout from the shell's configuration.
    }
    void TearDown() override { readback.Detach(); }

    TempDir home;
    FakeHome fakeHome{home.path()};
    TestShell shell{Config(), 1, false};
    GLReadback readback;
};

} // namespace

TEST_F(HudOnTheHub, ThePortraitRowAndTheGoalBoxFadeIn)
{
    GameStateSet(GS_GAME);
    ASSERT_NE(CurrentWorld, nullptr);
    World* w = CurrentWorld;
    EXPECT_NE(w->hud.blankImage, nullptr) << "the JPEG of the empty slot";
    EXPECT_NE(w->hud.selectImage, nullptr);
    EXPECT_NE(w->hud.healthImage, nullptr);
    EXPECT_NE(w->hud.font, nullptr);
    ASSERT_EQ(w->ProfileNew("ANNA"), 1);
    ASSERT_GE(StageGetLevelCount(0), 1);
    EXPECT_NE(StageList[0].mapImage, nullptr) << "the stage picture";
    // The hub's own team, with their portraits and hit points.
    ASSERT_FALSE(w->IsPlayListEmpty());
    w->hud.SetGoalImage(TextureCreate(0, "Main\\Textures\\Misc\\goal.tga", false, 0));
    ASSERT_NE(w->hud.goalImage, nullptr);
    w->hud.SetGoalMax(3);
    // Play starts as from the title: the menus close, the title scene stops (which shows the
    // HUD), the player takes control. Hidden again, the HUD fades out.
    GameMenuCloseAll();
    w->SceneStop();
    w->flags &= ~(WF_NOINPUT | WF_PAUSED);
    w->hud.Show(false);
    shell.Frames(60 * 3 + 5);
    EXPECT_FLOAT_EQ(w->hud.alpha, 0);
    std::vector<uint32_t> before = readback.Read("hud_hidden", true);
    w->hud.Show(true);
    w->hud.SetMarker(w->GetCurrent());
    ModelInstance* marker = InstanceFromHandle(&w->hud.marker);
    ASSERT_NE(marker, nullptr) << "the demo's select.ms3d";
    shell.Frames(60);
    readback.Read("hud_marker", true);
    EXPECT_FALSE(InstanceIsHidden(marker));
    shell.Frames(60 * 2 + 5);
    EXPECT_TRUE(InstanceIsHidden(marker)) << "faded out after selectDelay";
    EXPECT_FLOAT_EQ(w->hud.alpha, 255);
    std::vector<uint32_t> shown = readback.Read("hud_shown", true);
    // The framed first portrait (15, 388) to (78, 451): its gold rim now shows at its top edge.
    double a[3], b[3];
    Mean(before, 20, 389, 72, 392, a);
    Mean(shown, 20, 389, 72, 392, b);
    EXPECT_GT(b[0] - b[2], a[0] - a[2] + 40) << "a gold rim over the current portrait";
    // The goal box at (504, 388) to (567, 451): its green badge.
    Mean(shown, 524, 415, 546, 422, b);
    EXPECT_GT(b[1], b[0] + 30);
    EXPECT_GT(b[1], b[2] + 30);
}
