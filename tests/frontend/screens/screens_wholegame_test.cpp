// The whole demo game played by a player with the keys of "game.cfg", from the
// title to the credits: a new profile on the letter grid,
// the tutorial by its route, the title and the profile loaded again, then stage
// after stage: the hub's walk to the stage's portal (past a portal still locked,
// which lets nobody in), the level select, the title card over the start scene, the
// stage's own route to its victory and back to the hub; the profile quit and
// loaded again between the first two stages; and after the last stage the title
// and its credits. Every route frame is a camera check, and the routes hold only
// keys: each is what a player does.
//
// It is played in two sittings, as a player might: the first from the title to
// the Machines won, then the game quit; the second starts the game again, loads
// the profile and plays on to the credits. The first sitting runs at 60 frames a
// second, the second at 30, as on a slower machine. The profile the first sitting leaves
// is kept under tests/data (its progress checked against what the first sitting
// saved), so that the two sittings run side by side.
#include "screens_play.h"

#include <map>

namespace
{

// The stages in the order they are played: the level's route and the hub's walk to its portal.
struct WholeGameStage
{
    const char* route;
    const char* hubWalk;
};
const WholeGameStage kStages[] = {
    {"workshop.route", "hub_0.route"}, {"garden.route", "hub_1.route"},
    {"machines.route", "hub_2.route"}, {"fungus.route", "hub_3.route"},
    {"catter.route", "hub_4.route"},   {"corrupt.route", "hub_5.route"},
};

// Each stage's portal on the hub: its trigger's box on the grass, map x and y.
struct WholeGamePortal
{
    float minX, minY, maxX, maxY;
};
const WholeGamePortal kPortals[] = {{-40, 568, 40, 608},    {-292, 630, -252, 690},
                                    {-292, 850, -252, 910}, {-40, 932, 40, 972},
                                    {252, 850, 292, 910},   {252, 630, 292, 690}};

// The profile the first sitting leaves, as the second starts from it.
const char* const kSecondSitting = "wholegame_second_sitting.ini";
const int kFirstSittingStages = 3; // the Workshop, the Garden and the Machines

// A profile's progress: the state of each level, the collection and the resources; a level's
// record ("_dat": its best time and what was found) is the player's own.
std::map<std::string, std::string> ProgressOf(const IniFile* profile)
{
    std::map<std::string, std::string> progress;
    for (const IniSection& section : profile->sections)
    {
        const std::string& name = section.name;
        if (name.rfind("stage_", 0) != 0 && name != "collection" && name != "Resource") continue;
        for (const IniEntry& e : section.entries)
            if (e.key.size() < 4 || e.key.compare(e.key.size() - 4, 4, "_dat") != 0)
                progress[name + "/" + e.key] = e.value;
    }
    return progress;
}

class WholeGame : public TutorialRound
{
protected:
    // Frames at the play's pace for at least ms of game time.
    void Wait(double ms)
    {
        for (double played = 0; played < ms;) played += LevelRouteFrame(shell, held, {}, pace);
    }
    // The hub's pause and TITLE SCREEN: the title over the hub.
    void QuitToTheTitle()
    {
        ASSERT_EQ(CloudLevelPath, CurrentWorld->mapPath);
        Press(PLAY_KEY_START);
        Settle();
        ASSERT_EQ("menu_pause_cloud", Top());
        Press(PLAY_KEY_DOWN);
        Press(PLAY_KEY_DOWN);
        Press(PLAY_KEY_A); // TITLE SCREEN
        Settle();
        ASSERT_EQ("menu_main", Top());
    }
    // From the title, Load and the profile A: the hub again with control.
    void Load()
    {
        ASSERT_NO_FATAL_FAILURE(LoadFirstProfile());
        EXPECT_EQ(ProfileFolderPath + "\\A.ini", CurrentWorld->GetProfile()->path);
        Wait(1500);
    }
    void QuitAndLoad()
    {
        ASSERT_NO_FATAL_FAILURE(QuitToTheTitle());
        ASSERT_NO_FATAL_FAILURE(Load());
    }

    // The hub's walk to the portal of stage n, past the portal of the stage after it while that
    // one is still locked: nothing opens there; at its own portal the level select opens on the
    // stage.
    void WalkToThePortal(int n)
    {
        World*& w = CurrentWorld;
        SCOPED_TRACE(kStages[n].hubWalk);
        ASSERT_EQ(CloudLevelPath, w->mapPath);
        ASSERT_EQ(STAGE_OPEN, StageGetLevelStatus(n, 0));
        LevelRoute walk(kStages[n].hubWalk);
        if (n + 1 < (int)std::size(kStages))
        {
            ASSERT_EQ(STAGE_LOCKED, StageGetLevelStatus(n + 1, 0));
            ASSERT_TRUE(RouteTo(walk, "at_locked_portal"));
            const vec3 at = MapPoint(Current()->GetPosition());
            const WholeGamePortal& locked = kPortals[n + 1];
            EXPECT_TRUE(at.x > locked.minX && at.x < locked.maxX && at.y > locked.minY &&
                        at.y < locked.maxY)
                << "in the next stage's portal: " << at.x << " " << at.y;
            Wait(500);
            EXPECT_EQ((std::vector<std::string>{"menu_pause_cloud (hidden)"}), Stack())
                << "the locked portal lets nobody in";
            EXPECT_FALSE(w->flags & WF_NOINPUT);
        }
        ASSERT_TRUE(RouteTo(walk, "at_portal"));
        Settle(70);
        ASSERT_EQ("menu_level_select", Top());
        EXPECT_EQ(n, CurrentStage);
        EXPECT_EQ(0, CurrentLevel);
    }

    // PLAY on the level select: the title card over the start scene's flight, A; the stage's route
    // to its victory; A, and back on the hub with the stage done and saved.
    void PlayTheStage(int n)
    {
        World*& w = CurrentWorld;
        SCOPED_TRACE(kStages[n].route);
        Press(PLAY_KEY_A); // PLAY
        shell.Frames(150);
        ASSERT_EQ("menu_level_start", Top());
        ASSERT_EQ(StageGetLevelMap(n, 0), w->mapPath);
        // The card read while the start scene flies over the level, then A: play begins.
        for (double played = 0; played < 60000 && w->runningScene;)
            played += LevelRouteFrame(shell, held, {}, pace);
        ASSERT_EQ("menu_level_start", Top()) << "the card stays until a button";
        LevelRouteFrame(shell, held, {TKEY_A}, pace);
        LevelRouteFrame(shell, held, {}, pace);
        ASSERT_FALSE(w->flags & WF_NOINPUT) << "play begins";
        EXPECT_EQ(0, w->levelClock.seconds) << "the level clock starts with play";
        // Then a moment, and the route: begun at about the time of the level's world that a start
        // with -map begins it at (a moment before the start scene and one after), so that the
        // level's walkers are where the route meets them.
        Wait(600);
        // Check by check, as far as the victory: a player stops once it shows (a boss may fall
        // a round early).
        LevelRoute route(kStages[n].route);
        const std::vector<std::string> checks = route.Checks();
        ASSERT_FALSE(checks.empty()) << "the stage's route and its checks";
        for (const std::string& check : checks)
        {
            ASSERT_TRUE(RouteTo(route, check.c_str()));
            if (Top() == "menu_victory" || w->mapPath == CloudLevelPath) break;
        }
        // The victory, unless the route itself went on from it back to the hub.
        for (int i = 0; i < 1000 && Top() != "menu_victory" && w->mapPath != CloudLevelPath; ++i)
            LevelRouteFrame(shell, held, {}, pace);
        if (w->mapPath != CloudLevelPath)
        {
            Settle();
            ASSERT_EQ("menu_victory", Top()) << "the stage won";
            EXPECT_TRUE(w->hud.IsGoalReached()) << "the goal counter full";
            Press(PLAY_KEY_A);
        }
        EXPECT_EQ(STAGE_DONE, StageGetLevelStatus(n, 0));
        for (int i = 0; i < 3000 && w->mapPath != CloudLevelPath; ++i) shell.Frame();
        ASSERT_EQ(CloudLevelPath, w->mapPath) << "back on the hub";
        Settle();
        Wait(1500);
        EXPECT_FALSE(w->flags & (WF_NOINPUT | WF_PAUSED));
        // In the profile: a quit and a load keep it (the next hub walk starts on the stage it
        // opened).
        EXPECT_EQ(1, IniGetInt(w->GetProfile(), ("stage_" + std::to_string(n)).c_str(), "level_0"));
    }

    // The hub's pause, TITLE SCREEN, and the title's Credits: they run until a button.
    void TheCredits()
    {
        ASSERT_NO_FATAL_FAILURE(QuitToTheTitle());
        for (int i = 0; i < 3; ++i) Press(PLAY_KEY_DOWN);
        Press(PLAY_KEY_A); // Credits
        shell.Frames(600);
        ASSERT_EQ(GS_CREDITS, CurrentGameState);
        Press(PLAY_KEY_A);
        Settle();
        EXPECT_EQ(GS_GAME, CurrentGameState);
        EXPECT_EQ("menu_main", Top());
    }
};

// The first sitting: a new player's profile, the tutorial, a quit and a load, the first three
// stages with a quit and a load after the first, and the game left from the title.
TEST_F(WholeGame, FromTheTitleToTheMachinesWithKeysOnly)
{
    pace = FramePace{kPace60};
    ASSERT_NO_FATAL_FAILURE(NewProfile());
    ASSERT_NO_FATAL_FAILURE(AcceptTutorial());
    {
        LevelRoute route("tutorial.route");
        const std::vector<std::string> checks = route.Checks();
        ASSERT_FALSE(checks.empty()) << "the tutorial's route and its checks";
        ASSERT_TRUE(RouteTo(route, checks.back().c_str()));
    }
    ASSERT_NO_FATAL_FAILURE(VictoryAndBackToTheHub());
    // The tutorial's acorn and the first stage's open level are kept over a quit and a load.
    ASSERT_NO_FATAL_FAILURE(QuitAndLoad());
    EXPECT_EQ(1, IniGetInt(CurrentWorld->GetProfile(), "collection", "tutorial_acorn"));
    for (int n = 0; n < kFirstSittingStages; ++n)
    {
        ASSERT_NO_FATAL_FAILURE(WalkToThePortal(n));
        ASSERT_NO_FATAL_FAILURE(PlayTheStage(n));
        // Progress is saved: the profile quit and loaded again between the first two stages.
        if (n == 0)
        {
            ASSERT_NO_FATAL_FAILURE(QuitAndLoad());
        }
    }
    ASSERT_NO_FATAL_FAILURE(QuitToTheTitle());
    // What the second sitting starts from is what this one saved.
    const std::string saved = ProfileFolderPath + "\\A.ini";
    IniFile* left = IniOpen(saved.c_str());
    IniFile* kept = IniOpen(LevelDataPath(kSecondSitting).c_str());
    ASSERT_TRUE(left && kept);
    EXPECT_FALSE(ProgressOf(kept).empty()) << kSecondSitting;
    EXPECT_EQ(ProgressOf(kept), ProgressOf(left))
        << "the second sitting's profile, tests/data/levels/" << kSecondSitting
        << ", is what the first leaves:\n"
        << ReadFile(shell.Dir() / "Save/A.ini");
    IniClose(&left);
    IniClose(&kept);
}

// The second sitting: the game started again on the first sitting's profile, loaded from the
// title; the last three stages and the credits.
class WholeGameSecondSitting : public WholeGame
{
protected:
    void Prepare() override
    {
        const std::string kept = ReadFile(LevelDataPath(kSecondSitting));
        ASSERT_FALSE(kept.empty()) << kSecondSitting;
        ASSERT_TRUE(WriteFile(shell.Dir() / "Save/A.ini", kept));
    }
};

TEST_F(WholeGameSecondSitting, FromALoadToTheCreditsWithKeysOnly)
{
    pace = FramePace{kPace30};
    ASSERT_NO_FATAL_FAILURE(Load());
    for (int n = kFirstSittingStages; n < (int)std::size(kStages); ++n)
    {
        ASSERT_NO_FATAL_FAILURE(WalkToThePortal(n));
        ASSERT_NO_FATAL_FAILURE(PlayTheStage(n));
    }
    TheCredits();
}

// Each hub walk of the play-through on its own, at 60 and at 30 frames a second, with a profile
// whose stages before the walk's are won: from where the team stands when a profile is loaded,
// past the next portal, locked, to the stage's own, which opens the level select; BACK there.
struct HubWalk
{
    int stage;
    RoutePace pace;
};
std::vector<HubWalk> AllHubWalks()
{
    std::vector<HubWalk> walks;
    for (const RoutePace& pace : kRoutePaces)
        for (int n = 0; n < (int)std::size(kStages); ++n) walks.push_back({n, pace});
    return walks;
}
void PrintTo(const HubWalk& walk, std::ostream* os)
{
    *os << "stage " << walk.stage << " " << walk.pace.name;
}
std::string HubWalkName(const ::testing::TestParamInfo<HubWalk>& info)
{
    return "Stage" + std::to_string(info.param.stage) + info.param.pace.name;
}

class HubWalks : public WholeGame, public ::testing::WithParamInterface<HubWalk>
{
protected:
    // Stages up to the walk's won, the walk's open.
    void Prepare() override
    {
        std::string text;
        for (int s = 0; s <= GetParam().stage; ++s)
            text += "[stage_" + std::to_string(s) +
                    "]\nlevel_0=" + (s < GetParam().stage ? "1" : "0") + "\n";
        ASSERT_TRUE(WriteFile(shell.Dir() / "Save/A.ini", text));
    }
};

TEST_P(HubWalks, ThePortalIsWalkedToPastTheNextOneStillLocked)
{
    pace = FramePace{GetParam().pace.ms};
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_NO_FATAL_FAILURE(WalkToThePortal(GetParam().stage));
    Press(PLAY_KEY_DOWN);
    Press(PLAY_KEY_A); // BACK
    Settle();
    EXPECT_EQ((std::vector<std::string>{"menu_pause_cloud (hidden)"}), Stack());
}
INSTANTIATE_TEST_SUITE_P(Paces, HubWalks, ::testing::ValuesIn(AllHubWalks()), HubWalkName);

} // namespace
