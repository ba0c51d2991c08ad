// The demo's screens on GL keep to their boxes: the level select, walked into
// from the hub, with its lines under the stage's picture and clear of the head-up
// display beside them, and the credits left in the middle of a line of
// two rows: nothing of that line stays on the loading screen or over the
// title that follows. Frames saved as PNG files when KK_FRAME_DIR is set.
#include "frontend/menus/menu.h"
#include "frontend/screens/screendialog.h"
#include "game/world/world.h"
#include "gfx/core/gfx_device.h"
#include "screens_play.h"
#include "support/gl_device.h"

#include <string>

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
                               const double ms =
                                   LevelRouteFrame(shell, held, keys, pace, frames + 1 == 270);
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
    for (int f = 0; f < 60 * 20 && Typed().find("Made by its team") != 0; ++f) shell.FrameUnseen();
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

// Two stages' starts on the demo data, on GL, as a player meets them through the
// level select: the title card over the start scene's flight, alone on the
// screen (no dialog line under it); its button, and play begins with the level
// clock at 0; the first step sets off the team's first words in their box, the
// card gone and the head-up display hidden while they are read. Frames saved as
// PNG files when KK_FRAME_DIR is set.
class LevelStartOnGL : public BoxesOnGL
{
protected:
    void Prepare() override
    {
        // Every stage open: the first five done, the last one waiting.
        std::string profile;
        for (int s = 0; s < 6; ++s)
            profile += "[stage_" + std::to_string(s) + "]\nlevel_0=" + (s < 5 ? "1" : "0") + "\n";
        ASSERT_TRUE(WriteFile(shell.Dir() / "Save/ANNA.ini", profile));
    }
    // The dialog of the team's words with a line on it, or null.
    ScreenDialog* Words()
    {
        for (const ObjectID& id : CurrentWorld->dialogs)
            if (ScreenDialog* d = IDPoolGet<ScreenDialog>(id); d && !d->fullText.empty()) return d;
        return nullptr;
    }
    // The stage played from its portal's scene on the hub to the team's first words.
    void Start(int stage, const std::string& name)
    {
        World*& w = CurrentWorld;
        ASSERT_NO_FATAL_FAILURE(LoadFirstProfile());
        ASSERT_TRUE(w->ScenePlay(("portal_" + std::to_string(stage)).c_str()));
        shell.Frames(5);
        Settle(70);
        ASSERT_EQ("menu_level_select", Top());
        readback.Read((name + "_select").c_str(), true);
        Press(PLAY_KEY_A);
        for (int i = 0; i < 300 && Top() != "menu_level_start"; ++i) shell.Frame();
        ASSERT_EQ("menu_level_start", Top());
        shell.Frames(250); // the white fade over
        ASSERT_NE(nullptr, w->runningScene) << "the flight under the card";
        EXPECT_EQ(nullptr, Words()) << "no line under the card";
        readback.Read((name + "_card").c_str(), true);
        for (int i = 0; i < 3000 && w->runningScene; ++i) shell.Frame();
        ASSERT_EQ("menu_level_start", Top()) << "the card stays until a button";
        Press(PLAY_KEY_A);
        ASSERT_FALSE(w->flags & WF_NOINPUT);
        EXPECT_EQ(0, w->levelClock.seconds) << "the clock from the first frame of play";
        shell.Frames(60);
        readback.Read((name + "_play").c_str(), true);
        // A step: the team's first words.
        shell.Key(PLAY_KEY_UP, true);
        for (int i = 0; i < 300 && !w->runningScene; ++i) shell.Frame();
        shell.Key(PLAY_KEY_UP, false);
        ASSERT_NE(nullptr, w->runningScene) << "the first step sets off the words";
        for (int i = 0; i < 1500 && !(Words() && Words()->IsTextDone()); ++i) shell.Frame();
        ScreenDialog* d = Words();
        ASSERT_NE(nullptr, d);
        EXPECT_TRUE(d->IsTextDone());
        EXPECT_EQ((std::vector<std::string>{"menu_pause_ingame (hidden)"}), Stack())
            << "nothing over the words";
        EXPECT_EQ(0, w->hud.targetAlpha) << "no head-up display under them";
        readback.Read((name + "_words").c_str(), true);
        const std::string first = d->fullText;
        shell.Frames(60); // read
        Press(PLAY_KEY_A);
        for (int i = 0; i < 600 && !(d->IsTextDone() && d->fullText != first); ++i) shell.Frame();
        EXPECT_NE(first, d->fullText) << "the next line";
        readback.Read((name + "_words2").c_str(), true);
        shell.Frames(60);
        Press(PLAY_KEY_A);
        for (int i = 0; i < 600 && w->runningScene; ++i) shell.Frame();
        EXPECT_EQ(nullptr, w->runningScene) << "the words end and play goes on";
        ASSERT_EQ(1, GameStateSet(GS_GAME)); // the title again
    }
};

TEST_F(LevelStartOnGL, TheWorkshopAndTheCorruptCraterStartUnderTheirCardsAndSpeakAtTheFirstStep)
{
    ASSERT_NO_FATAL_FAILURE(Start(0, "levelstart_workshop"));
    ASSERT_NO_FATAL_FAILURE(Start(5, "levelstart_corrupt"));
}

} // namespace
