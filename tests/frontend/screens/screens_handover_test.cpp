// From one screen to the next on the demo data, keys only: a key pressed or held
// on one screen does not act on the next (the Z that skips the intro, an UP held
// walking into a portal), and the next screen has the screen to itself (the
// head-up display goes while the level select is up); the button that ends a
// level's title card leaves the start scene to be read, line by line.
#include "screens_play.h"

namespace
{

class Handover : public DemoShellTest
{
protected:
    void Prepare() override
    {
        ASSERT_TRUE(WriteFile(shell.Dir() / "Save/ANNA.ini", "[stage_0]\nlevel_0=0\n"));
    }
};

TEST_F(Handover, TheZThatSkipsTheIntroDoesNotChooseOnTheTitle)
{
    ASSERT_EQ(1, GameStateSet(GS_INTRO));
    shell.Frames(30);
    shell.Key(PLAY_KEY_A, true);
    for (int i = 0; i < 60 && CurrentGameState != GS_GAME; ++i) shell.Frame();
    ASSERT_EQ(GS_GAME, CurrentGameState) << "a key held skips the intro";
    Settle(); // the title opens while Z is still down
    ASSERT_EQ("menu_main", Top());
    shell.Key(PLAY_KEY_A, false);
    Settle();
    EXPECT_EQ((std::vector<std::string>{"menu_main"}), Stack()) << "no New Game";
    // A press of its own does choose.
    Press(PLAY_KEY_A);
    Settle();
    EXPECT_EQ("menu_new", Top());
}

// The Captain stands facing the Workshop's portal: UP held walks him in, the level select
// opens while UP is still down, and letting it go leaves the cursor on PLAY.
TEST_F(Handover, AnUpHeldIntoAPortalLeavesTheLevelSelectOnPlay)
{
    ASSERT_NO_FATAL_FAILURE(LoadFirstProfile());
    shell.Key(PLAY_KEY_UP, true);
    for (int i = 0; i < 600 && Top() != "menu_level_select"; ++i) shell.Frame();
    ASSERT_EQ("menu_level_select", Top()) << "walked into the portal";
    Settle();
    Menu* select = MenuStackGet(0);
    ASSERT_EQ(MENU_IDLE, select->state);
    EXPECT_EQ(0, (int)CurrentWorld->hud.alpha) << "no portraits under the stage's picture";
    shell.Key(PLAY_KEY_UP, false);
    shell.Frames(30);
    EXPECT_EQ(1, select->GetSelectedItemId()) << "still on PLAY";
    Press(PLAY_KEY_A);
    for (int i = 0; i < 300 && Top() != "menu_level_start"; ++i) shell.Frame();
    EXPECT_EQ("Main\\Maps\\workshop.bsp", CurrentWorld->mapPath);
}

// The Workshop's start scene plays under its title card; its first line waits there unseen for
// as long as the card stays, well past the line's own 30 s. The card's button ends only the card:
// the same line is shown, and each later press reads on until the scene hands over control with
// the camera's own quick glide.
TEST_F(Handover, TheTitleCardsButtonLeavesTheStartSceneToBeRead)
{
    ASSERT_NO_FATAL_FAILURE(LoadFirstProfile());
    shell.Key(PLAY_KEY_UP, true);
    for (int i = 0; i < 600 && Top() != "menu_level_select"; ++i) shell.Frame();
    shell.Key(PLAY_KEY_UP, false);
    Settle();
    Press(PLAY_KEY_A); // PLAY
    for (int i = 0; i < 300 && Top() != "menu_level_start"; ++i) shell.Frame();
    ASSERT_EQ("menu_level_start", Top());
    World* w = CurrentWorld;
    auto line = [&]
    {
        ScreenDialog* d = w->dialogs.empty() ? nullptr : IDPoolGet<ScreenDialog>(w->dialogs[0]);
        return d ? d->fullText : std::string();
    };
    shell.Frames(40 * 60);
    ASSERT_NE(nullptr, w->runningScene);
    const std::string first = line();
    ASSERT_NE("", first) << "the first line is set under the card";
    Press(PLAY_KEY_A);
    shell.Frames(10);
    EXPECT_NE("menu_level_start", Top()) << "the card has gone";
    ASSERT_NE(nullptr, w->runningScene) << "the start scene plays on";
    EXPECT_EQ(first, line()) << "the card's button is not the line's";
    std::vector<std::string> read = {first};
    for (int i = 0; i < 40 && w->runningScene; ++i)
    {
        Press(PLAY_KEY_A);
        shell.Frames(30);
        if (w->runningScene && line() != read.back()) read.push_back(line());
    }
    EXPECT_EQ(nullptr, w->runningScene) << "the scene ended";
    EXPECT_EQ(2u, read.size()) << "both lines read";
    EXPECT_EQ(500, w->view.glideTimer.period) << "the scene's last word on the camera";
}

} // namespace
