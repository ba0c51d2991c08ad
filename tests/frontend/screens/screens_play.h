// The game on the demo data, keys given frame by frame on the whole shell,
// and a round of play on it: a saved profile loaded from the title, START on
// the hub and resume, the hub's first portal to the level select and the
// Workshop, START there, resume, restart, every creature lost, the game over and
// a retry, the goal reached, the victory, A, the way back to the hub with its
// own pause, and from there the title. The headless and the GL programs play
// the same round; the GL one looks at its frames (saved as PNG files when
// KK_FRAME_DIR is set).
#pragma once
#include <sys/stat.h>

#include "frontend/items/menuitem.h"
#include "frontend/menus/menu.h"
#include "frontend/script_commands/gamecommands.h"
#include "game/entities/creature.h"
#include "game/flow/flow.h"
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
        ASSERT_TRUE(AssembleDemoRun(shell.Dir().path()));
        savedFolder = ProfileFolderPath;
        savedConfig = ConfigGetPath();
        ProfileFolderPath = shell.Dir() / "Save";
        mkdir(ProfileFolderPath.c_str(), 0755);
        Prepare();
        ASSERT_TRUE(shell.Start());               // the game starts on the demo data
        ProfileFolderPath = shell.Dir() / "Save"; // the start-up sets its own
        ASSERT_EQ(1, GameStateSet(GS_GAME));
    }
    void TearDown() override
    {
        GameStateLeave();
        CurrentGameState = GS_NONE;
        TransitionSet(nullptr);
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
            shell.Frame();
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
            shell.Frame();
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
        // The title: Load, then the one saved profile.
        Settle();
        ASSERT_EQ("menu_main", Top());
        Press(PLAY_KEY_DOWN);
        Press(PLAY_KEY_A);
        Settle();
        ASSERT_EQ("menu_load", Top());
        Press(PLAY_KEY_A);
        Settle();
        ASSERT_EQ(CloudLevelPath, w->mapPath);
        ASSERT_NE(nullptr, w->GetProfile());
        EXPECT_FALSE(w->flags & WF_NOINPUT);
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
