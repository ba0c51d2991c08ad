// The demo's screens on GL keep to their boxes: the level select, walked into
// from the hub, with its lines under the stage's picture and no head-up display
// under them, and the credits left in the middle of a line of
// two rows: nothing of that line stays on the loading screen or over the
// title that follows. Frames saved as PNG files when KK_FRAME_DIR is set.
#include "frontend/screens/screendialog.h"
#include "gfx/core/gfx_device.h"
#include "screens_play.h"
#include "support/gl_device.h"

namespace
{

class BoxesOnGL : public DemoShellTest
{
protected:
    void Prepare() override
    {
        std::string p;
        for (int s = 0; s < 6; ++s)
            p += "[stage_" + std::to_string(s) + "]\nlevel_0=1\nlevel_0_dat=88,58,59,12,13\n";
        ASSERT_TRUE(WriteFile(shell.Dir() / "Save/ANNA.ini", p));
    }
    void SetUp() override
    {
        DemoShellTest::SetUp();
        readback.Attach(GFXDevice(), 640, 480);
    }
    void TearDown() override
    {
        readback.Detach();
        DemoShellTest::TearDown();
    }
    // Whether a pixel has the credits' text colour (255, 240, 200).
    static bool Ink(uint32_t c)
    {
        return (c >> 16 & 0xFF) > 200 && (c >> 8 & 0xFF) > 190 && (c & 0xFF) > 150 &&
               (c & 0xFF) < 230;
    }
    // Pixels of the rectangle where the line's frame has ink and so does the frame px.
    static int LineInk(const std::vector<uint32_t>& line, const std::vector<uint32_t>& px, int x0,
                       int y0, int x1, int y1)
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += Ink(line[y * 640 + x]) && Ink(px[y * 640 + x]);
        return n;
    }
    std::string Typed()
    {
        if (CurrentWorld->dialogs.empty()) return "";
        ScreenDialog* d = IDPoolGet<ScreenDialog>(CurrentWorld->dialogs[0]);
        return d && d->IsTextDone() ? d->fullText : "";
    }
    GLReadback readback;
};

TEST_F(BoxesOnGL, TheLevelSelectsLinesUnderTheStagesPicture)
{
    ASSERT_NO_FATAL_FAILURE(LoadFirstProfile());
    // Walked into the last stage's portal by the hub's route, a frame of the approach on the way.
    LevelRoute walk("hub_5.route");
    std::vector<int> held;
    FramePace pace{kPace60};
    int frames = 0;
    ASSERT_TRUE(walk.RunTo("at_portal",
                           [&](const std::vector<int>& keys)
                           {
                               const double ms = LevelRouteFrame(shell, held, keys, pace);
                               if (++frames == 270) readback.Read("boxes_portal_approach", true);
                               return ms;
                           }));
    Settle(70);
    ASSERT_EQ("menu_level_select", Top());
    const std::vector<uint32_t> px = readback.Read("boxes_level_select", true);
    // The last rows of the frame are the hub's, not the end of a line cut off by the edge.
    int light = 0;
    for (int y = 476; y < 480; ++y)
        for (int x = 0; x < 640; ++x) light += (px[y * 640 + x] >> 16 & 0xFF) > 230;
    EXPECT_LT(light, 20);
}

TEST_F(BoxesOnGL, TheCreditsLeftInTheMiddleOfALineLeaveNothingOfItOverTheTitle)
{
    Settle();
    ASSERT_EQ("menu_main", Top());
    for (int i = 0; i < 3; ++i) Press(PLAY_KEY_DOWN);
    Press(PLAY_KEY_A); // Credits
    shell.Frames(5);
    ASSERT_EQ(GS_CREDITS, CurrentGameState);
    // The line of two rows, typed whole in its box.
    for (int f = 0; f < 60 * 20 && Typed().find("Made by its team") != 0; ++f) shell.Frame();
    ASSERT_EQ(0u, Typed().find("Made by its team"));
    shell.Frames(10);
    const std::vector<uint32_t> line = readback.Read("boxes_credits_line", true);
    // Below the loading picture, which covers the frame down to row 368.
    ASSERT_GT(LineInk(line, line, 64, 370, 576, 450), 100) << "the line's second row";
    Press(PLAY_KEY_A);
    std::vector<std::vector<uint32_t>> after;
    for (int f = 0; f < 200; ++f)
    {
        shell.Frame();
        const std::string name =
            f % 20 == 0 ? "boxes_title_" + std::to_string(f) : std::string("boxes_title_between");
        after.push_back(readback.Read(name.c_str(), true));
    }
    EXPECT_EQ(GS_GAME, CurrentGameState);
    EXPECT_EQ("menu_main", Top());
    // What the title shows there by itself, once its fade is over, is left out.
    const std::vector<uint32_t>& title = after.back();
    int worst = 0;
    for (const std::vector<uint32_t>& px : after)
        worst = std::max(worst, LineInk(line, px, 64, 370, 576, 450) -
                                    LineInk(line, title, 64, 370, 576, 450));
    EXPECT_LT(worst, 20) << "the credits' line over the title";
}

} // namespace
