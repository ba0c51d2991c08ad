// The intro, game and credits states on the whole shell, frame by frame on the
// fixed clock with keys injected: the intro's timing, a key that skips it,
// the gates of the pause and exit menus, restarts, the credits loop and a
// button that leaves it.
#include "../game_levels.h"
#include "../sprite_quads.h"
#include "game/flow/flow.h"
#include "game/flow/flow_local.h"
#include "game/slots/menucalls.h"
#include "game/world/world.h"
#include "gfx/2d/transition.h"
#include "platform/core/config.h"
#include "platform/input/input.h"
#include "script/script.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{

#define KEY_ESCAPE 1
#define KEY_SPACE 57

std::vector<std::string> g_menus; // every menu call, in order
std::vector<std::string> g_stack; // the menus activated since the last destroy

int RecActivate(const char* name)
{
    g_menus.push_back(std::string("activate ") + name);
    g_stack.push_back(name);
    return 1;
}
int RecShowTop(bool show)
{
    g_menus.push_back(show ? "show" : "hide");
    return 1;
}
int RecDestroyAll()
{
    g_menus.push_back("destroy");
    g_stack.clear();
    return 1;
}
// A menu is on the stack once activated, until the menus are destroyed.
bool RecIsAvailable(const char* name)
{
    for (const std::string& m : g_stack)
        if (m == name) return true;
    return false;
}

const char kConfig[] = "[audio]\nenable=0\n[game]\ncloudLevel=Maps\\hub.bsp\n"
                       "creditsLevel=Maps\\hub.bsp\ncreditsScene=Maps\\credits.scn\n";

class GameStateFlow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(shell.Ready());
        INPXKeyboardClear(); // no key state left over from an earlier shell
        MenuCalls calls = {};
        calls.activate = RecActivate;
        calls.showTop = RecShowTop;
        calls.destroyAll = RecDestroyAll;
        calls.isAvailable = RecIsAvailable;
        MenuCallsSet(&calls);
        g_menus.clear();
        g_stack.clear();
        const std::vector<uint8_t>& bytes = CompiledMap(MapFixtureRoom(
            "", MapEntityText(MapKey("classname", "Info_Null") + MapKey("targetname", "door") +
                              MapKey("origin", "1 2 3"))));
        WriteFile(shell.Dir() / "Main/Maps/hub.bsp", std::string(bytes.begin(), bytes.end()));
        WriteFile(shell.Dir() / "Main/Maps/credits.scn", "int n\ninc_i ( n )\ninc_i ( n )\n");
    }
    void TearDown() override
    {
        shell.Leave();
        EXPECT_EQ(nullptr, CurrentWorld);
        MenuCallsSet(nullptr);
    }
    // Frames of 1/60 s until the state changes; the ms they took.
    double RunUntilState(int state, double limitMs)
    {
        double ms = 0;
        while (CurrentGameState != state && ms < limitMs)
        {
            shell.Frame();
            ms += 1000.0 / 60;
        }
        return ms;
    }

    TestShell shell{kConfig};
};

} // namespace

TEST_F(GameStateFlow, TheIntroRunsItsStepsOnTime)
{
    GameStateSet(GS_INTRO);
    struct Check
    {
        double atMs;
        int step;
        int background, company, black, maker; // alphas, -1: not checked
        int spriteState;
    } checks[] = {
        {500, 0, 127, 0, 0, 0, 0},         {2500, 2, 255, 0, 0, 0, 0},
        {4600, 3, 255, 0, 0, 0, 1},        {6700, 5, 255, 0, 0, 0, 3},
        {8500, 6, 255, 127, 0, 0, 4},      {10500, 7, 255, 255, 0, 0, 1},
        {13500, 9, 255, 255, 127, 127, 5}, {16500, 11, 255, 255, 255, 128, 5},
    };
    double ms = 0;
    float start[2];
    IntroGetSpritePos(start);
    for (const Check& c : checks)
    {
        while (ms + 1000.0 / 60 <= c.atMs)
        {
            shell.Frame();
            ms += 1000.0 / 60;
        }
        SCOPED_TRACE(c.atMs);
        ASSERT_EQ(GS_INTRO, CurrentGameState);
        EXPECT_EQ(c.step, IntroGetStep());
        // Each step ends on the first frame past its time, so later steps run a little late.
        EXPECT_NEAR(c.background, IntroGetAlpha(0), 30);
        EXPECT_NEAR(c.company, IntroGetAlpha(1), 30);
        EXPECT_NEAR(c.black, IntroGetAlpha(2), 30);
        EXPECT_NEAR(c.maker, IntroGetAlpha(3), 30);
        EXPECT_EQ(c.spriteState, IntroGetSpriteState());
        if (c.step == 2)
        {
            float pos[2];
            IntroGetSpritePos(pos);
            EXPECT_LT(pos[0], start[0]);
            EXPECT_GT(pos[0], 0.446875f);
        }
    }
    ms += RunUntilState(GS_GAME, 20000);
    // 17,500 ms of steps, each ending on the first frame after its time.
    EXPECT_GE(ms, 17500);
    EXPECT_LE(ms, 17500 + 13 * 1000.0 / 60);
    ASSERT_NE(nullptr, TransitionGet());
    EXPECT_EQ(TRANSITION_FADEOUTSCREEN, TransitionGet()->type);
}

TEST_F(GameStateFlow, AHeldKeyEndsTheIntroWithinAFrame)
{
    GameStateSet(GS_INTRO);
    shell.Frames(30);
    shell.Key(KEY_SPACE, true);
    shell.Frame();
    EXPECT_EQ(GS_GAME, CurrentGameState);
    EXPECT_NE(nullptr, TransitionGet());
    shell.Key(KEY_SPACE, false);
    shell.Frame();
}

TEST_F(GameStateFlow, TheHubOpensTheMainMenuWithoutInputAndEscapeWaitsForControl)
{
    GameStateSet(GS_GAME);
    ASSERT_NE(nullptr, CurrentWorld);
    EXPECT_EQ("Main\\Maps\\hub.bsp", CurrentWorld->mapPath);
    EXPECT_TRUE(CurrentWorld->flags & WF_NOINPUT);
    EXPECT_EQ((std::vector<std::string>{"activate menu_main", "show"}), g_menus);
    g_menus.clear();
    shell.Key(KEY_ESCAPE, true);
    shell.Frame();
    shell.Key(KEY_ESCAPE, false);
    shell.Frame();
    // Without creatures the play list is empty: game over opens once; the exit menu does not.
    EXPECT_EQ((std::vector<std::string>{"activate menu_gameover", "show"}), g_menus);

    g_menus.clear();
    CurrentWorld->flags &= ~WF_NOINPUT;
    shell.Key(KEY_ESCAPE, true);
    shell.Frame();
    shell.Key(KEY_ESCAPE, false);
    shell.Frame();
    EXPECT_EQ((std::vector<std::string>{"hide", "activate menu_exit", "show"}), g_menus);
    g_menus.clear();
    CurrentWorld->flags |= WF_PAUSED;
    shell.Key(KEY_ESCAPE, true);
    shell.Frame();
    shell.Key(KEY_ESCAPE, false);
    shell.Frame();
    EXPECT_TRUE(g_menus.empty()) << "paused: nothing opens, not even game over";
}

TEST_F(GameStateFlow, RestartAndCreditsFlagsChangeStateAfterTheUpdate)
{
    GameStateSet(GS_GAME);
    World* first = CurrentWorld;
    first->AddTarget("marker", {0, 0, 0});
    first->flags |= WF_RESTART;
    g_menus.clear();
    shell.Frame();
    EXPECT_EQ(GS_GAME, CurrentGameState);
    ASSERT_NE(nullptr, CurrentWorld);
    EXPECT_FALSE(CurrentWorld->GetTarget("marker", nullptr)) << "a new World";
    EXPECT_FALSE(CurrentWorld->flags & WF_RESTART);
    EXPECT_NE(g_menus.end(), std::find(g_menus.begin(), g_menus.end(), "destroy"));
    EXPECT_EQ("activate menu_main", g_menus.end()[-2]) << "the hub's main menu again";

    CurrentWorld->flags |= WF_CREDITS;
    shell.Frame();
    EXPECT_EQ(GS_CREDITS, CurrentGameState);
    ASSERT_NE(nullptr, CurrentWorld);
    EXPECT_TRUE(CurrentWorld->flags & WF_NOINPUT);
}

TEST_F(GameStateFlow, TheCreditsLoopUntilAKeyAndLeaveWithoutSteppingTheFreedScript)
{
    GameStateSet(GS_CREDITS);
    ASSERT_NE(nullptr, CurrentWorld);
    Script* script = CreditsGetScript();
    ASSERT_NE(nullptr, script);
    shell.Frames(20); // the script's few statements many times over
    EXPECT_EQ(script, CreditsGetScript()) << "the same script, reset at its end";
    EXPECT_EQ(GS_CREDITS, CurrentGameState);
    shell.Key(KEY_ESCAPE, true);
    shell.Frame();
    shell.Key(KEY_ESCAPE, false);
    shell.Frame();
    EXPECT_EQ(GS_GAME, CurrentGameState);
    EXPECT_EQ(nullptr, CreditsGetScript());
    ASSERT_NE(nullptr, CurrentWorld);
    EXPECT_EQ("Main\\Maps\\hub.bsp", CurrentWorld->mapPath);
}

// The credits' World has no team, which on a level is every creature lost: here it opens no
// game over, however long the credits run.
TEST_F(GameStateFlow, TheCreditsWithoutATeamOpenNoGameOver)
{
    GameStateSet(GS_CREDITS);
    ASSERT_NE(nullptr, CurrentWorld);
    ASSERT_TRUE(CurrentWorld->IsPlayListEmpty());
    g_menus.clear();
    shell.Frames(120);
    EXPECT_EQ(GS_CREDITS, CurrentGameState);
    EXPECT_TRUE(g_menus.empty()) << g_menus[0];
    // Back on the hub a level's empty team is game over again.
    GameStateSet(GS_GAME);
    g_menus.clear();
    shell.Frames(2);
    EXPECT_EQ((std::vector<std::string>{"activate menu_gameover", "show"}), g_menus);
}

TEST_F(GameStateFlow, TheCreditsDrawNoHeadUpDisplay)
{
    // A layout with a picture for the empty slots, which the hub's head-up display shows.
    std::string tga(18, '\0');
    tga[2] = 2, tga[12] = 2, tga[14] = 2, tga[16] = 32, tga[17] = 8;
    tga += std::string(16, '\x7f');
    ASSERT_TRUE(WriteFile(shell.Dir() / "Main/blank.tga", tga));
    const std::string cfg = shell.Dir() / "hud.cfg";
    ASSERT_TRUE(WriteFile(cfg, std::string(kConfig) +
                                   "[HUD]\nblank=blank.tga\nstartX=0.1\n"
                                   "startY=0.8\nendX=0.2\nendY=0.9\nspace=0.02\n"));
    ConfigSetPath(cfg.c_str());
    auto blanks = [this]()
    {
        D9RecordClear(GFXDevice());
        shell.Frame();
        EXPECT_NE(nullptr, CurrentWorld->hud.blankImage);
        return SpriteQuadsOf(CurrentWorld->hud.blankImage).size();
    };
    GameStateSet(GS_GAME);
    shell.Frames(200);
    EXPECT_EQ(4u, blanks()) << "the hub shows the team's four empty slots";
    GameStateSet(GS_CREDITS);
    shell.Frames(200);
    EXPECT_EQ(0u, blanks()) << "the credits show none";
    ConfigSetPath("");
}
