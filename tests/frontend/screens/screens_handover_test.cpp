// From one screen to the next on the demo data, keys only: a key pressed or held
// on one screen does not act on the next (the Z that skips the intro, an UP held
// walking into a portal); the button that ends a level's title card ends the
// start scene with it, and play begins with the level clock at 0.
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
    shell.Key(PLAY_KEY_UP, false);
    shell.Frames(30);
    EXPECT_EQ(1, select->GetSelectedItemId()) << "still on PLAY";
    Press(PLAY_KEY_A);
    for (int i = 0; i < 300 && Top() != "menu_level_start"; ++i) shell.Frame();
    EXPECT_EQ("Main\\Maps\\workshop.bsp", CurrentWorld->mapPath);
}

// The Workshop entered through its portal and the level select, its title card up for a
// while (longer than its start scene's flight, or only a moment): the card's button, START or
// Esc ends the card and the start scene at once, and play begins: the player has the creature
// with the level clock at 0, no menu opens over it and no dialog line is left on the screen.
TEST_F(Handover, TheTitleCardsButtonEndsTheStartSceneAndPlayBeginsWithTheClockAtZero)
{
    struct Case
    {
        const char* what;
        int key;
        int frames; // the card stands this long first
    } cases[] = {{"A after 40 s", PLAY_KEY_A, 40 * 60},
                 {"START after 5 s", PLAY_KEY_START, 5 * 60},
                 {"Esc after a second", 0x01, 60}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (&c != cases) // the title again
        {
            ASSERT_EQ(1, GameStateSet(GS_GAME));
        }
        ASSERT_NO_FATAL_FAILURE(LoadFirstProfile());
        shell.Key(PLAY_KEY_UP, true);
        for (int i = 0; i < 600 && Top() != "menu_level_select"; ++i) shell.Frame();
        shell.Key(PLAY_KEY_UP, false);
        Settle();
        Press(PLAY_KEY_A); // PLAY
        for (int i = 0; i < 300 && Top() != "menu_level_start"; ++i) shell.Frame();
        ASSERT_EQ("menu_level_start", Top());
        World* w = CurrentWorld;
        ASSERT_NE(nullptr, w->runningScene) << "the start scene plays under the card";
        shell.Frames(c.frames);
        shell.Key(c.key, true);
        shell.Frame();
        shell.Key(c.key, false);
        for (int i = 0; i < 5 && (w->flags & WF_NOINPUT); ++i) shell.Frame();
        // The first frame of control.
        ASSERT_FALSE(w->flags & WF_NOINPUT) << "play has begun";
        EXPECT_EQ(nullptr, w->runningScene) << "the start scene ended with the card";
        EXPECT_EQ(0, w->levelClock.hours);
        EXPECT_EQ(0, w->levelClock.minutes);
        EXPECT_EQ(0, w->levelClock.seconds) << "the level clock starts with play";
        shell.Frames(30);
        EXPECT_EQ((std::vector<std::string>{"menu_pause_ingame (hidden)"}), Stack())
            << "no menu opened by the card's key";
        EXPECT_FALSE(w->flags & WF_PAUSED);
        for (const ObjectID& id : w->dialogs)
        {
            if (ScreenDialog* d = IDPoolGet<ScreenDialog>(id))
            {
                EXPECT_EQ("", d->fullText) << "no line of the start scene left";
            }
        }
        EXPECT_EQ(500, w->view.glideTimer.period) << "the camera's own quick glide";
        EXPECT_EQ(0, w->levelClock.seconds);
    }
}

} // namespace
