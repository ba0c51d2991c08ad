// Screen dialogs: the box opening and closing about its centre line over a
// second, the text typed one character per 50 ms and at most one a frame,
// completed at once by a button, Enter or Esc.
#include "frontend/frontend_testing.h"
#include "frontend/screens/screendialog.h"
#include "gfx/2d/font.h"
#include "gfx/core/gfx_device.h"
#include <cmath>

namespace
{

using ScreenDialogTest = FrontendTest;

struct BoxStep
{
    double atMs;
    float top, height;
    uint32_t alpha;
    int state;
};

void ExpectBox(const ScreenDialog& d, const BoxStep& s, const char* what)
{
    EXPECT_NEAR(d.currentTop, s.top, 1e-6) << what << " at " << s.atMs;
    EXPECT_NEAR(d.currentHeight, s.height, 1e-6) << what << " at " << s.atMs;
    EXPECT_EQ(d.backdropColour, s.alpha << 24 | 0xFFFFFFu) << what << " at " << s.atMs;
    EXPECT_EQ(d.boxState, s.state) << what << " at " << s.atMs;
}

TEST_F(ScreenDialogTest, OpensAndClosesAboutItsCentreLine)
{
    // Full height 0.4, centre line at 0.6.
    ScreenDialog d(nullptr, 0.1f, 0.4f, 0.9f, 0.8f);
    ExpectBox(d, {0, 0.6f, 0, 0, SCREENDIALOG_IDLE}, "created");
    d.Open();
    const BoxStep open[] = {
        {250, 0.55f, 0.1f, 63, SCREENDIALOG_OPENING},
        {500, 0.5f, 0.2f, 127, SCREENDIALOG_OPENING},
        {1001, 0.4f, 0.4f, 255, SCREENDIALOG_IDLE}, // the clock's ticks are not exact ms
    };
    double now = 0;
    for (const BoxStep& s : open)
    {
        clock.AdvanceMs(s.atMs - now);
        now = s.atMs;
        d.Update();
        ExpectBox(d, s, "opening");
    }
    EXPECT_EQ(d.currentHeight, d.fullHeight); // exactly: the text is drawn only then

    d.Close();
    const BoxStep close[] = {
        {500, 0.5f, 0.2f, 127, SCREENDIALOG_CLOSING},
        {1500, 0.6f, 0.0f, 0, SCREENDIALOG_IDLE},
    };
    now = 0;
    for (const BoxStep& s : close)
    {
        clock.AdvanceMs(s.atMs - now);
        now = s.atMs;
        d.Update();
        ExpectBox(d, s, "closing");
    }
}

TEST_F(ScreenDialogTest, AnimationsGoByTheFullHeightNotTheCurrentOne)
{
    // Closing a closed box first shows it fully open; opening an open one starts at its centre.
    ScreenDialog d(nullptr, 0, 0.2f, 1, 0.6f);
    d.Close();
    d.Update();
    ExpectBox(d, {0, 0.2f, 0.4f, 255, SCREENDIALOG_CLOSING}, "closing a closed box");
    clock.AdvanceMs(1001);
    d.Update();
    d.Open();
    clock.AdvanceMs(1001);
    d.Update();
    d.Open();
    d.Update();
    ExpectBox(d, {0, 0.4f, 0, 0, SCREENDIALOG_OPENING}, "opening an open box");
}

TEST_F(ScreenDialogTest, TypesOneCharacterPer50MsAndAtMostOneAFrame)
{
    ScreenDialog d(nullptr, 0, 0, 1, 1);
    d.SetText("Hello");
    d.Update();
    EXPECT_EQ(d.shownText, "");
    clock.AdvanceMs(50);
    d.Update();
    EXPECT_EQ(d.shownText, ""); // more than 50 ms must have passed
    clock.AdvanceMs(1);
    d.Update();
    EXPECT_EQ(d.shownText, "H");
    clock.AdvanceMs(500);
    d.Update();
    d.Update();
    EXPECT_EQ(d.shownText, "He");
    EXPECT_FALSE(d.IsTextDone());
    // While the box moves nothing is typed.
    d.Open();
    clock.AdvanceMs(100);
    d.Update();
    EXPECT_EQ(d.shownText, "He");
}

TEST_F(ScreenDialogTest, AButtonEnterOrEscShowsTheWholeTextAtOnce)
{
    const int keys[] = {TEST_KEY_A, TEST_KEY_E, TEST_KEY_ENTER, TEST_KEY_ESC};
    for (int key : keys)
    {
        ScreenDialog d(nullptr, 0, 0, 1, 1);
        d.SetText("A long line of dialogue");
        Input({{key, true}});
        d.Update();
        EXPECT_EQ(d.shownText, "") << key; // held is not released
        Input({{key, false}});
        d.Update();
        EXPECT_EQ(d.shownText, "A long line of dialogue") << key;
        EXPECT_TRUE(d.IsTextDone()) << key;
        Input();
    }
}

TEST_F(ScreenDialogTest, CloseEmptiesTheTypedTextWhichIsTypedAgain)
{
    ScreenDialog d(nullptr, 0, 0, 1, 1);
    d.SetText("ab");
    Tap(TEST_KEY_A);
    d.Update();
    ASSERT_TRUE(d.IsTextDone());
    Input();
    d.Close();
    EXPECT_EQ(d.shownText, "");
    EXPECT_FALSE(d.IsTextDone());
    clock.AdvanceMs(1001);
    d.Update();
    clock.AdvanceMs(51);
    d.Update();
    EXPECT_EQ(d.shownText, "a");
}

TEST_F(ScreenDialogTest, FontsFollowTheScreenWidthAndTheWorldSkipsDialogsWithout)
{
    ScreenDialog* with = new ScreenDialog(nullptr, 0, 0, 1, 1);
    ScreenDialog* without = new ScreenDialog(nullptr, 0, 0, 1, 1);
    world->AddDialog(with);
    world->AddDialog(without);
    with->SetFont("Arial", 0.05f, 0);
    ASSERT_NE(with->font, nullptr);
    GFXSize screen = GFXGetScreenSize();
    EXPECT_EQ(with->font->height, (int)(screen.width * 0.05f));
    with->font->height = 3; // as though the screen had another width
    world->ResetDialogFonts();
    EXPECT_EQ(with->font->height, (int)(screen.width * 0.05f));
    EXPECT_EQ(without->font, nullptr);
    // Drawn without a font or a backdrop, a dialog draws nothing and does not fail.
    world->Display();
}

TEST_F(ScreenDialogTest, FontSizesThatGiveNoHeightMakeNoFont)
{
    ScreenDialog d(nullptr, 0, 0, 1, 1);
    for (float size : {0.0f, -0.5f, std::nanf(""), 1e-9f})
    {
        d.SetFont("Arial", size, 0);
        EXPECT_EQ(d.font, nullptr) << size;
        d.ResetFont();
    }
    d.SetFont("Arial", 1e30f, 0);
    ASSERT_NE(d.font, nullptr);
    EXPECT_LE(d.font->height, 1024);
}

} // namespace
