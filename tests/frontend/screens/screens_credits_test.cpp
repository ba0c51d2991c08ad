// The credits on the demo data, headless, keys given frame by frame: chosen on
// the title, they fly their round with their own tune and type their lines,
// begin again when they end, and any button leads back to the title over the
// hub.
#include "frontend/screens/screendialog.h"
#include "screens_play.h"

namespace
{

class Credits : public DemoShellTest
{
protected:
    // The credits entered from the title: Credits is the title's fourth item.
    void FromTheTitle()
    {
        Settle();
        ASSERT_EQ("menu_main", Top());
        EXPECT_EQ("Main\\Music\\demo_loop.wav", CurrentWorld->musicFile) << "the title's tune";
        for (int i = 0; i < 3; ++i) Press(PLAY_KEY_DOWN);
        Press(PLAY_KEY_A);
        shell.Frames(5);
        ASSERT_EQ(GS_CREDITS, CurrentGameState);
        ASSERT_NE(nullptr, CurrentWorld);
        EXPECT_EQ(CreditsLevelPath, CurrentWorld->mapPath);
        EXPECT_EQ("Main\\Music\\credits.wav", CurrentWorld->musicFile) << "the credits' own tune";
        shell.Frames(60);
        ASSERT_FALSE(CurrentWorld->dialogs.empty()) << "the credits' dialog";
    }
    // The dialog's text once it is typed whole, empty while it types or when there is none.
    std::string Typed()
    {
        if (CurrentWorld->dialogs.empty()) return "";
        ScreenDialog* d = IDPoolGet<ScreenDialog>(CurrentWorld->dialogs[0]);
        return d && d->IsTextDone() ? d->fullText : "";
    }
    // The title again over the hub, as the game starts.
    void BackOnTheTitle()
    {
        ASSERT_EQ(GS_GAME, CurrentGameState);
        ASSERT_NE(nullptr, CurrentWorld);
        EXPECT_EQ(CloudLevelPath, CurrentWorld->mapPath);
        Settle();
        EXPECT_EQ((std::vector<std::string>{"menu_main"}), Stack());
        EXPECT_TRUE(CurrentWorld->flags & WF_NOINPUT);
    }
};

TEST_F(Credits, TheyLoopUntilAButtonLeadsBackToTheTitle)
{
    FromTheTitle();
    // Twice round: the lines in order, the first again after the last.
    std::vector<std::string> lines;
    for (int f = 0; f < 60 * 90 && lines.size() < 10; ++f)
    {
        shell.Frame();
        std::string t = Typed();
        if (!t.empty() && (lines.empty() || lines.back() != t)) lines.push_back(t);
    }
    ASSERT_EQ(10u, lines.size()) << "still in the credits after 90 seconds";
    EXPECT_EQ("Kiv-Kiv Quorbel", lines[0]);
    EXPECT_EQ("Thank you for playing!", lines[7]);
    EXPECT_EQ(lines[0], lines[8]) << "round again";
    EXPECT_EQ(lines[1], lines[9]);
    EXPECT_EQ(GS_CREDITS, CurrentGameState);
    Press(PLAY_KEY_A);
    BackOnTheTitle();
}

// Every button and the two keys leave them, at any moment of the round.
TEST_F(Credits, AnyButtonLeaves)
{
    const int keys[] = {PLAY_KEY_A,
                        0x2D /* X: B */,
                        0x1E /* A: C */,
                        0x1F /* S: D */,
                        PLAY_KEY_START,
                        28 /* Enter */,
                        1 /* Esc */};
    int wait = 30;
    for (int key : keys)
    {
        SCOPED_TRACE(testing::Message() << "key " << key);
        FromTheTitle();
        shell.Frames(wait);
        wait += 200;
        EXPECT_EQ(GS_CREDITS, CurrentGameState);
        Press(key);
        BackOnTheTitle();
    }
}

} // namespace
