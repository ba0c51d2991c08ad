// The game on the demo data, keys given frame by frame on the whole shell,
// and a round of play on it: a saved profile loaded from the title, START on
// the hub and resume, the hub's first portal to the level select and the
// Workshop, START there, resume, restart, every creature lost, the game over and
// a retry, the goal reached, the victory, A, the way back to the hub with its
// own pause, and from there the title. The headless and the GL programs play
// the same round; the GL one looks at its frames (saved as PNG files when
// KK_FRAME_DIR is set). And the first round of a new player: a profile made on
// the title, the tutorial accepted, played to its home by its recorded route,
// the victory, its end scene and the hub.
#pragma once
#include <sys/stat.h>

#include "frontend/items/menuitem.h"
#include "frontend/menus/menu.h"
#include "frontend/screens/screendialog.h"
#include "frontend/screens/screens_local.h"
#include "frontend/script_commands/gamecommands.h"
#include "game/entities/creatures/creature.h"
#include "game/entities/mapobjects/volumes.h"
#include "game/flow/flow.h"
#include "game/levels/levels_testing.h"
#include "game/stage/stage.h"
#include "game/world/world.h"
#include "platform/core/config.h"
#include "platform/core/datafiles.h"
#include "platform/core/errorlog.h"
#include "platform/core/ini.h"
#include "platform/input/input.h"
#include "script/script.h"
#include "support/engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#define PLAY_KEY_A 0x2C // Z
#define PLAY_KEY_UP 0xC8
#define PLAY_KEY_DOWN 0xD0
#define PLAY_KEY_RIGHT 0xCD
#define PLAY_KEY_START 0x39 // space

// The demo's own settings, in a window and without sound.
inline std::string PlayRoundConfig()
{
    std::string cfg = ConfigDefaultText;
    cfg.replace(cfg.find("fullscreen=1"), 12, "fullscreen=0");
    cfg.replace(cfg.find("enable=1"), 8, "enable=0");
    return cfg;
}

// The game state on the demo data assembled in the shell's folder, started as the shell starts,
// with its menus, a save folder of its own and the keys of the player.
class DemoShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        INPXKeyboardClear();
        ASSERT_TRUE(shell.AssembleDemo());
        savedFolder = ProfileFolderPath;
        savedConfig = ConfigGetPath();
        ProfileFolderPath = shell.Dir() / "Save";
        mkdir(ProfileFolderPath.c_str(), 0755);
        Prepare();
        ASSERT_TRUE(shell.Start());               // the game starts on the demo data
        ProfileFolderPath = shell.Dir() / "Save"; // the start-up sets its own
        // The frame clock's first frame measures from an earlier shell's clock: it passes
        // before there is a World to fall through its level.
        shell.Frame();
        ASSERT_EQ(1, GameStateSet(GS_GAME));
    }
    void TearDown() override
    {
        shell.Leave();
        ProfileFolderPath = savedFolder;
        ConfigSetPath(savedConfig.c_str());
    }
    // Files of the test's own, written before the game starts.
    virtual void Prepare() {}
    void Press(int key)
    {
        shell.Key(key, true);
        shell.Frame();
        shell.Key(key, false);
        shell.Frame();
    }
    // Frames until the top menu stands open and every menu under it has finished closing.
    void Settle(int frames = 30)
    {
        for (int i = 0; i < 240; ++i)
        {
            Menu* top = MenuStackGet(0);
            bool busy = top && (top->state != MENU_IDLE || (top->flags & MF_HIDDEN));
            for (int k = 1; !busy && MenuStackGet(k); ++k)
                busy = MenuStackGet(k)->state != MENU_IDLE;
            if (!busy) break;
            shell.FrameUnseen();
        }
        shell.Frames(frames);
    }
    std::vector<std::string> Stack()
    {
        std::vector<std::string> out;
        for (int i = 0; i < MenuStackCount(); ++i)
        {
            Menu* m = MenuStackGet(i);
            out.push_back(!m ? "?" : m->title + (m->flags & MF_HIDDEN ? " (hidden)" : ""));
        }
        return out;
    }
    std::string Top()
    {
        Menu* m = MenuStackGet(0);
        return m ? m->title : "";
    }
    // The title: Load, then the first saved profile; the player on the hub with control.
    void LoadFirstProfile()
    {
        Settle();
        ASSERT_EQ("menu_main", Top());
        Press(PLAY_KEY_DOWN);
        Press(PLAY_KEY_A);
        Settle();
        ASSERT_EQ("menu_load", Top());
        Press(PLAY_KEY_A);
        Settle();
        ASSERT_EQ(CloudLevelPath, CurrentWorld->mapPath);
        ASSERT_NE(nullptr, CurrentWorld->GetProfile());
        ASSERT_FALSE(CurrentWorld->flags & WF_NOINPUT);
    }

    TestShell shell{PlayRoundConfig(), 1, false};
    std::string savedFolder, savedConfig;
};

class PlayRound : public DemoShellTest
{
protected:
    void Prepare() override
    {
        // The first stage's level is open, the next stage not yet.
        ASSERT_TRUE(WriteFile(shell.Dir() / "Save/ANNA.ini", "[stage_0]\nlevel_0=0\n"));
        ASSERT_TRUE(WriteFile(shell.Dir() / "Main/Maps/goal.scn", "goaladd ( 1 )\n"));
    }
    // A frame of the pressed frame's picture, for the GL program to look at.
    virtual void Shot(const char*) {}

    // The level's start scene played through: a button for each of its waits.
    void SceneThrough()
    {
        for (int i = 0; i < 4000 && CurrentWorld->runningScene; ++i)
        {
            shell.Key(PLAY_KEY_A, i % 50 == 0);
            shell.FrameUnseen();
        }
        shell.Key(PLAY_KEY_A, false);
        shell.Frames(30);
        ASSERT_EQ(nullptr, CurrentWorld->runningScene);
    }
    std::string Text(int id)
    {
        Menu* m = MenuStackGet(0);
        const char* t = m ? (const char*)m->SendItemMessage(id, ITEMMSG_GETTEXT, 0, 0) : nullptr;
        return t ? t : "<none>";
    }
    bool Logged(const char* text)
    {
        for (int i = 0; i < ErrorLogCount(); ++i)
            if (std::string(ErrorLogMessage(i)).find(text) != std::string::npos) return true;
        return false;
    }

    // The pause of the place opens on START over the stopped World, and resumes on A.
    void PauseAndResume(const char* pause, const char* before, const char* shot)
    {
        ASSERT_EQ((std::vector<std::string>{std::string(pause) + " (hidden)"}), Stack());
        shell.Frames(2);
        Shot(before);
        Press(PLAY_KEY_START);
        Settle();
        ASSERT_EQ(pause, Top());
        EXPECT_TRUE(CurrentWorld->flags & WF_PAUSED);
        Shot(shot);
        Press(PLAY_KEY_A); // RESUME
        Settle();
        EXPECT_FALSE(CurrentWorld->flags & WF_PAUSED);
        EXPECT_EQ((std::vector<std::string>{std::string(pause) + " (hidden)"}), Stack());
    }

    void Play()
    {
        World*& w = CurrentWorld;
        ASSERT_NO_FATAL_FAILURE(LoadFirstProfile());
        PauseAndResume("menu_pause_cloud", "30_hub", "31_hub_paused");

        // The hub's first portal, the Workshop, its title card.
        ASSERT_TRUE(w->ScenePlay("portal_0"));
        shell.Frames(5);
        Settle(70);
        ASSERT_EQ("menu_level_select", Top());
        ASSERT_EQ(0, CurrentStage);
        ASSERT_EQ(0, CurrentLevel);
        EXPECT_EQ(STAGE_LOCKED, StageGetLevelStatus(1, 0));
        Press(PLAY_KEY_A);
        shell.Frames(150);
        ASSERT_EQ("menu_level_start", Top());
        ASSERT_EQ("Main\\Maps\\workshop.bsp", w->mapPath);
        Press(PLAY_KEY_A);
        shell.Frames(60);
        ASSERT_FALSE(w->IsPlayListEmpty());
        PauseAndResume("menu_pause_ingame", "32_level", "33_level_paused");

        // Restart: the same level again, its start scene first.
        Menu* pause = MenuStackGet(0);
        Press(PLAY_KEY_START);
        Settle();
        Press(PLAY_KEY_DOWN);
        Press(PLAY_KEY_DOWN);
        Press(PLAY_KEY_A); // RESTART LEVEL
        Settle();
        ASSERT_EQ("Main\\Maps\\workshop.bsp", w->mapPath);
        EXPECT_FALSE(w->flags & WF_PAUSED);
        ASSERT_EQ((std::vector<std::string>{"menu_pause_ingame (hidden)"}), Stack());
        EXPECT_EQ(pause, MenuStackGet(0)) << "the same pause menu";
        SceneThrough();

        // Every creature lost: the game over, and a retry.
        for (int i = 0; i < WORLD_PLAYLIST_SIZE; ++i)
            if (Creature* c = IDPoolGet<Creature>(w->GetPlayListSlot(i))) c->Damage(1000);
        shell.Frames(10);
        Settle();
        ASSERT_EQ("menu_gameover", Top());
        EXPECT_TRUE(w->flags & WF_NOINPUT);
        Shot("34_game_over");
        Press(PLAY_KEY_A); // TRY AGAIN
        Settle();
        ASSERT_EQ((std::vector<std::string>{"menu_pause_ingame (hidden)"}), Stack());
        EXPECT_FALSE(w->flags & WF_NOINPUT);
        SceneThrough();
        ASSERT_FALSE(w->IsPlayListEmpty());

        // The goal reached: the victory with the level's time; A, and back to the hub.
        w->hud.SetGoalMax(1);
        ASSERT_TRUE(w->SceneLoad("Main\\Maps\\goal.scn", nullptr));
        shell.Frames(10);
        Settle();
        ASSERT_EQ("menu_victory", Top());
        char time[16];
        snprintf(time, sizeof time, "%02d:%02d:%02d", (int)w->levelClock.hours,
                 (int)w->levelClock.minutes, (int)w->levelClock.seconds);
        EXPECT_EQ(time, Text(1000));
        char won[48];
        snprintf(won, sizeof won, "%d,%d,%d,0,0", (int)w->levelClock.hours,
                 (int)w->levelClock.minutes, (int)w->levelClock.seconds);
        EXPECT_EQ("N\\A", Text(2000));
        EXPECT_EQ(STAGE_DONE, StageGetLevelStatus(0, 0));
        EXPECT_EQ(STAGE_OPEN, StageGetLevelStatus(1, 0)) << "the next stage opens";
        Shot("35_victory");
        Press(PLAY_KEY_A);
        EXPECT_NE(nullptr, TransitionGet()) << "the white fade";
        for (int i = 0; i < 600 && w->mapPath != CloudLevelPath; ++i) shell.Frame();
        ASSERT_EQ(CloudLevelPath, w->mapPath);
        Settle();
        shell.Frames(150);
        EXPECT_FALSE(w->flags & (WF_NOINPUT | WF_PAUSED));
        IniFile* profile = w->GetProfile();
        ASSERT_NE(nullptr, profile);
        std::string record;
        EXPECT_TRUE(IniGetString(profile, "stage_0", "level_0_dat", record));
        EXPECT_EQ(0, IniGetInt(profile, "stage_1", "level_0"));
        EXPECT_EQ(won, record) << "the time shown is the time recorded";
        PauseAndResume("menu_pause_cloud", "36_hub_again", "37_hub_again_paused");
        // The hub's pause leads to the title.
        Press(PLAY_KEY_START);
        Settle();
        Press(PLAY_KEY_DOWN);
        Press(PLAY_KEY_DOWN);
        Press(PLAY_KEY_A); // TITLE SCREEN
        Settle();
        EXPECT_EQ("menu_main", Top());
        EXPECT_EQ(CloudLevelPath, CurrentWorld->mapPath);
        EXPECT_FALSE(Logged("No menu file for menu_pause"));
        EXPECT_FALSE(Logged("No menu file for menu_victory"));
        EXPECT_FALSE(Logged("No menu file for menu_gameover"));
    }
};

// A new player's first round, from the title to the hub through the tutorial: the start scene
// read line by line and the route played at the round's pace, every frame of it a camera check.
class TutorialRound : public DemoShellTest
{
protected:
    // A frame of what the player sees, for the GL program to look at.
    virtual void Shot(const char*) {}
    Creature* Current() { return IDPoolGet<Creature>(CurrentWorld->GetCurrent()); }
    Entity* Named(const char* name) { return IDPoolGet<Entity>(EntityFind(name)); }
    // The keys held for at least ms of game time at the round's pace, then let go.
    void HoldFor(const std::vector<int>& keys, double ms)
    {
        for (double played = 0; played < ms;)
            played += LevelRouteFrame(shell, held, keys, pace, false);
        LevelRouteFrame(shell, held, {}, pace);
    }
    // Plays the tutorial's route up to its check of that name. Every frame is a camera check (the
    // first wrong one fails the test, with the line it fell in). With KK_ROUTE_TRACE set, each line
    // played is printed with the game time and where the current creature stands then.
    bool RouteTo(LevelRoute& route, const char* check)
    {
        std::string line = "the start";
        return route.RunTo(
            check,
            [&](const std::vector<int>& keys)
            {
                const double ms = LevelRouteFrame(shell, held, keys, pace, route.Closing());
                const std::string why = CameraCheckFrame(CurrentWorld, 640, 480);
                if (getenv("KK_CAMERA_TRACE"))
                {
                    const View& v = CurrentWorld->view;
                    const vec3 e = MapPoint(v.eye), t = MapPoint(v.target);
                    printf("camera eye %7.1f %7.1f %6.1f  at %7.1f %7.1f %6.1f  %s\n", e.x, e.y,
                           e.z, t.x, t.y, t.z, why.c_str());
                }
                if (!why.empty() && cameraFaults++ == 0)
                    ADD_FAILURE() << "camera, after the line " << line << ": " << why;
                return ms;
            },
            [&](const std::string& done, double at)
            {
                line = done;
                if (!getenv("KK_ROUTE_TRACE")) return;
                const vec3 p = MapPoint(Current()->GetPosition());
                const vec3 d = Current()->GetDirection();
                printf("route %8.0f ms  %-28s %-16s at %7.1f %7.1f %6.1f facing %4.0f\n", at,
                       done.c_str(), Current()->GetSubTypeName(), p.x, p.y,
                       p.z + Current()->box.min[1], atan2f(-d.z, d.x) * 57.29578f);
            });
    }

    // The title, New, "A" typed on the letter grid and DONE: the tutorial is offered.
    void NewProfile()
    {
        Settle();
        ASSERT_EQ("menu_main", Top());
        Shot("20_title");
        Press(PLAY_KEY_A); // New
        Settle();
        ASSERT_EQ("menu_new", Top());
        Press(PLAY_KEY_A); // the letter A
        shell.Frames(20);
        ASSERT_STREQ("A", NewProfileNameGet());
        Shot("21_letter_grid");
        Press(PLAY_KEY_UP);    // ERASE
        Press(PLAY_KEY_RIGHT); // DONE
        Press(PLAY_KEY_A);
        Settle();
        ASSERT_EQ((std::vector<std::string>{"menu_playtutorial"}), Stack());
        ASSERT_NE(nullptr, CurrentWorld->GetProfile());
        Shot("22_tutorial_offer");
    }

    // YES: the tutorial, a level of no stage, and its start scene played through.
    void AcceptTutorial()
    {
        World*& w = CurrentWorld;
        const int logged = ErrorLogCount();
        Press(PLAY_KEY_A); // YES
        for (int i = 0; i < 300 && !w->runningScene; ++i) shell.Frame();
        ASSERT_EQ("Main\\Maps\\tutorial_basic.bsp", w->mapPath);
        EXPECT_EQ(-1, w->stage);
        EXPECT_FALSE(MenuIsAvailable("menu_gameover"));
        EXPECT_STREQ("The meadow of first steps: walk, look around, switch to Tug, push the crate "
                     "onto the plate, and bring a Kiv-Kiv home through the gate.\n",
                     w->GetDescription());
        ASSERT_NE(nullptr, w->runningScene) << "the start scene";
        // The scene as a player reads it: each line, once typed whole, read for a second and a
        // half, then A pressed for a tenth of one.
        std::vector<std::string> lines;
        double played = 0, reading = 0;
        while (played < 60000 && w->runningScene)
        {
            ScreenDialog* d = w->dialogs.empty() ? nullptr : IDPoolGet<ScreenDialog>(w->dialogs[0]);
            const bool fresh = d && d->IsTextDone() && !d->fullText.empty() &&
                               d->boxState == SCREENDIALOG_IDLE &&
                               (lines.empty() || lines.back() != d->fullText);
            if (fresh && reading >= 1500)
            {
                if (lines.empty()) Shot("23_start_scene");
                lines.push_back(d->fullText);
                HoldFor({TKEY_A}, 100);
                reading = 0;
                continue;
            }
            const double ms = LevelRouteFrame(shell, held, {}, pace);
            played += ms;
            reading = fresh ? reading + ms : 0;
        }
        ASSERT_EQ(nullptr, w->runningScene) << "the start scene ended";
        EXPECT_EQ((std::vector<std::string>{
                      "Welcome to the meadow, little Kiv-Kivs! Home lies behind that gate.",
                      "Walk onto each sign to learn a key. Press a button to go."}),
                  lines)
            << "each line read, then answered";
        for (int i = logged; i < ErrorLogCount(); ++i)
            ADD_FAILURE() << "logged: " << ErrorLogContext(i) << ": " << ErrorLogMessage(i);
        HoldFor({}, 300);
        ASSERT_FALSE(w->IsPlayListEmpty());
        EXPECT_FALSE(w->flags & (WF_NOINPUT | WF_PAUSED));
        ASSERT_STREQ("CaptainKivKiv", Current()->GetSubTypeName());
    }

    // The route: the lessons one by one, the crate on the plate, the gate open, the Captain home.
    void PlayToTheGoal()
    {
        World*& w = CurrentWorld;
        LevelRoute route("tutorial.route");
        Entity* crate = Named("crate");
        Entity* plate = Named("plate");
        Entity* gate = Named("gate");
        ASSERT_TRUE(crate && plate && gate);
        const vec3 gateShut = MapPoint(gate->GetPosition());
        EXPECT_EQ(1, w->collectionsInLevel);
        EXPECT_EQ(0, w->collectionsFound);

        // Each sign shows its picture while the creature stands on it.
        auto shown = [&](const char* sign)
        {
            Sign* s = IDPoolGet<Sign>(EntityFind(sign));
            return s && s->shown;
        };
        ASSERT_TRUE(RouteTo(route, "walk_sign"));
        EXPECT_TRUE(shown("sign_walk"));
        Shot("24_walk_sign");
        ASSERT_TRUE(RouteTo(route, "walked"));
        EXPECT_TRUE(shown("sign_camera"));
        Shot("24_camera_sign");
        EXPECT_EQ(255, w->hud.alpha) << "the head-up display";
        EXPECT_GT(MapPoint(Current()->GetPosition()).y, -90) << "walked north";
        ASSERT_TRUE(RouteTo(route, "looked"));
        EXPECT_GT(MapPoint(Current()->GetPosition()).y, -60) << "on to the next sign";
        EXPECT_TRUE(shown("sign_switch"));
        Shot("24_switch_sign");
        ASSERT_TRUE(RouteTo(route, "action_sign"));
        EXPECT_STREQ("KivKivTug", Current()->GetSubTypeName());
        EXPECT_TRUE(shown("sign_action"));
        Shot("24_action_sign");
        ASSERT_TRUE(RouteTo(route, "crate_on_plate"));
        Shot("24_crate_on_plate");
        EXPECT_STREQ("KivKivTug", Current()->GetSubTypeName());
        vec3 c = MapPoint(crate->GetPosition());
        EXPECT_NEAR(c.y, 76, 6) << "over the plate";
        EXPECT_NEAR(MapPoint(plate->GetPosition()).z, -6, 0.1) << "the plate is down";
        ASSERT_TRUE(RouteTo(route, "gate_open"));
        EXPECT_NEAR(MapPoint(gate->GetPosition()).z, gateShut.z + 62, 0.1) << "up in the wall";
        Shot("24_gate_open");
        ASSERT_TRUE(RouteTo(route, "home"));
        Shot("24_home");
        EXPECT_STREQ("CaptainKivKiv", Current()->GetSubTypeName());
        EXPECT_EQ(1, w->collectionsFound) << "the acorn on the way";
        vec3 p = MapPoint(Current()->GetPosition());
        EXPECT_GT(p.y - Current()->box.min[2], 320) << "through the doorway onto the home pad";
        EXPECT_NEAR(p.z + Current()->box.min[1], 2, 0.5) << "up on the home pad";
    }

    // The victory over the tutorial, A, its end scene, and the hub with the new profile saved.
    void VictoryAndBackToTheHub()
    {
        World*& w = CurrentWorld;
        Settle();
        ASSERT_EQ("menu_victory", Top());
        Menu* m = MenuStackGet(0);
        const char* found = (const char*)m->SendItemMessage(2000, ITEMMSG_GETTEXT, 0, 0);
        EXPECT_STREQ("1/1", found) << "the acorn";
        Shot("25_victory");
        Press(PLAY_KEY_A);
        EXPECT_NE(nullptr, w->runningScene) << "the end scene";
        shell.Frames(200);
        ASSERT_EQ("Main\\Maps\\tutorial_basic.bsp", w->mapPath) << "the end scene still plays";
        Shot("26_end_scene");
        for (int i = 0; i < 1000 && w->mapPath != CloudLevelPath; ++i) shell.Frame();
        ASSERT_EQ(CloudLevelPath, w->mapPath);
        Settle();
        shell.Frames(150);
        EXPECT_FALSE(w->flags & (WF_NOINPUT | WF_PAUSED));
        EXPECT_EQ((std::vector<std::string>{"menu_pause_cloud (hidden)"}), Stack());
        Shot("27_hub");
        EXPECT_EQ("[stage_0]\nlevel_0=0\n[collection]\ntutorial_acorn=1\n",
                  ReadFile(shell.Dir() / "Save/A.ini"));
    }

    void Play()
    {
        for (auto step : {&TutorialRound::NewProfile, &TutorialRound::AcceptTutorial,
                          &TutorialRound::PlayToTheGoal, &TutorialRound::VictoryAndBackToTheHub})
        {
            (this->*step)();
            if (HasFatalFailure()) return;
        }
    }

    std::vector<int> held;
    FramePace pace{kPace60}; // the frame lengths of the start scene and the route
    int cameraFaults = 0;    // frames of the route the camera check found wrong
};

// The round at each pace.
class TutorialRoute : public LevelAtPace<TutorialRound>
{
};
