// The options screens on the demo data: the shell started from a "game.cfg" of
// the test's own (full screen 640x480x32, volumes at 50, audio on the "no sound"
// device), the title over the hub, and keys given frame by frame.
#pragma once
#include <sys/stat.h>

#include "frontend/items/menuitem.h"
#include "frontend/menus/menu.h"
#include "frontend/screens/screenprocs.h"
#include "frontend/screens/screens_local.h"
#include "frontend/script_commands/gamecommands.h"
#include "game/flow/flow.h"
#include "game/world/world.h"
#include "gfx/core/gfx_device.h"
#include "gfx/level/qbsp/qbsp.h"
#include "platform/core/config.h"
#include "platform/core/datafiles.h"
#include "platform/core/errorlog.h"
#include "platform/input/input.h"
#include "script/script.h"
#include "support/engine.h"
#include "sys/audio/sysaudio.h"
#include "sys/input/sysinput.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#define OKEY_ESC 1
#define OKEY_ENTER 28
#define OKEY_Q 0x10
#define OKEY_X 0x2D // the B action's default key
#define OKEY_Z 0x2C // the A action's default key
#define OKEY_UP 0xC8
#define OKEY_DOWN 0xD0
#define OKEY_LEFT 0xCB
#define OKEY_RIGHT 0xCD

// The demo configuration with the test's display mode and volumes.
inline std::string OptionsConfig(bool fullScreen = true)
{
    std::string cfg = ConfigDefaultText;
    auto set = [&](const std::string& from, const std::string& to)
    { cfg.replace(cfg.find(from), from.size(), to); };
    if (!fullScreen) set("fullscreen=1", "fullscreen=0");
    set("bpp=0", "bpp=0\nmine=kept");
    set("musicvol=100", "musicvol=50");
    set("soundvol=100", "soundvol=50");
    return cfg;
}

class OptionsScreens : public ::testing::Test
{
protected:
    void TearDown() override
    {
        Stop();
        for (int32_t p : pads) SysInputVirtualDetach(p);
    }
    // The shell started on this configuration, the game state entered: the title over the hub.
    void Start(const std::string& config = OptionsConfig())
    {
        // What an earlier shell of the process left: the start reads it from the file alone.
        InputBindingsReset();
        SysAudioSetGlobalVolumes(100, 100, 100);
        shell = std::make_unique<TestShell>(config, 1, false);
        INPXKeyboardClear();
        ASSERT_TRUE(shell->StartDemo()); // the game starts on the demo data
        savedFolder = ProfileFolderPath;
        ProfileFolderPath = shell->Dir() / "Save";
        mkdir(ProfileFolderPath.c_str(), 0755);
        ErrorLogClear();
        ASSERT_EQ(1, GameStateSet(GS_GAME));
        ASSERT_NE(nullptr, CurrentWorld);
        Settle();
        ASSERT_EQ("menu_main", Top());
    }
    void Stop()
    {
        if (!shell) return;
        shell->Leave();
        ProfileFolderPath = savedFolder;
        shell.reset();
        ErrorLogClear();
    }
    void Press(int key)
    {
        shell->Key(key, true);
        shell->Frame();
        shell->Key(key, false);
        shell->Frame();
    }
    // The key held for that many frames, let go in the next.
    void Hold(int key, int frames)
    {
        shell->Key(key, true);
        shell->Frames(frames);
        shell->Key(key, false);
        shell->Frame();
    }
    // Frames until the top menu stands open and every menu under it has finished closing.
    void Settle(int frames = 10)
    {
        for (int i = 0; i < 300; ++i)
        {
            Menu* top = MenuStackGet(0);
            bool busy = top && (top->state != MENU_IDLE || (top->flags & MF_HIDDEN));
            for (int k = 1; !busy && MenuStackGet(k); ++k)
                busy = MenuStackGet(k)->state != MENU_IDLE;
            if (!busy) break;
            shell->Frame();
        }
        shell->Frames(frames);
    }
    // The selection moved down to the item of that ID (at most 20 steps), then it is pressed.
    void Choose(int id, int key = OKEY_Z)
    {
        Menu* top = MenuStackGet(0);
        ASSERT_NE(nullptr, top);
        for (int i = 0; i < 20 && top->GetSelectedItemId() != id; ++i)
        {
            Press(OKEY_DOWN);
            top = MenuStackGet(0);
        }
        ASSERT_EQ(id, top->GetSelectedItemId()) << Top();
        Press(key);
        Settle();
    }
    // From the title: the options hub.
    void OpenHub()
    {
        Choose(3);
        ASSERT_EQ("menu_options", Top());
    }
    std::string Top()
    {
        Menu* m = MenuStackGet(0);
        return m ? m->title : "";
    }
    std::string Text(int id)
    {
        Menu* top = MenuStackGet(0);
        const char* t =
            top ? (const char*)top->SendItemMessage(id, ITEMMSG_GETTEXT, 0, 0) : nullptr;
        return t ? t : "<none>";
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
    // Music, sample and stream volume as the audio library has them.
    std::vector<int> Volumes()
    {
        int v[3] = {-1, -1, -1};
        SysAudioGetGlobalVolumes(&v[0], &v[1], &v[2]);
        return {v[0], v[1], v[2]};
    }
    GFXMode Mode()
    {
        GFXMode m;
        GFXGetMode(&m);
        return m;
    }
    bool Logged(const std::string& text)
    {
        for (int i = 0; i < ErrorLogCount(); ++i)
            if ((std::string(ErrorLogContext(i)) + ": " + ErrorLogMessage(i)).find(text) !=
                std::string::npos)
                return true;
        return false;
    }
    // Controllers attached before the shell starts.
    void Attach(const char* name)
    {
        pads.push_back(SysInputVirtualAttach(name, 2, 32));
        ASSERT_GE(pads.back(), 0);
    }

    // A player's way through the options from the title: both lightings behind the graphics
    // screen, RIGHT held on the music, the controller buttons when one is open, the key set-up
    // with A moved to Q, apply; each screen handed to `shot` once it stands.
    void PlayThrough(const std::function<void(const char*)>& shot)
    {
        OpenHub();
        shot("options");
        Choose(1000);
        ASSERT_EQ("menu_options_gfx", Top());
        shot("graphics_lightmaps");
        Choose(3, OKEY_RIGHT); // the lighting: vertex colours, seen at once
        EXPECT_TRUE(QBSPUsesVertexColors(CurrentWorld->level));
        shot("graphics_vertex");
        Press(OKEY_LEFT);
        EXPECT_FALSE(QBSPUsesVertexColors(CurrentWorld->level));
        Choose(666);
        ASSERT_EQ("menu_options", Top());
        Choose(2000);
        ASSERT_EQ("menu_options_audio", Top());
        Press(OKEY_DOWN); // the music
        Hold(OKEY_RIGHT, 30);
        EXPECT_EQ((std::vector<int>{80, 50, 80}), Volumes());
        shot("audio");
        Choose(666);
        Choose(3000);
        ASSERT_EQ("menu_options_input", Top());
        shot("input");
        if (InputGetJoystick())
        {
            Choose(3);
            ASSERT_EQ("menu_jstick_cfg", Top());
            shot("controller_buttons");
            Choose(7);
        }
        Choose(2);
        ASSERT_EQ("menu_kb_cfg", Top());
        Choose(5); // A waits for its key
        EXPECT_EQ("press any key", Text(5001));
        Press(OKEY_Q);
        EXPECT_EQ(OKEY_Q, InputBindingGet(true, INPUT_A));
        shell->Frame();
        shot("keys");
        // Z acts no more: Enter presses from here on.
        Choose(11, OKEY_ENTER);
        ASSERT_EQ("menu_options_input", Top());
        Choose(666, OKEY_ENTER);
        Choose(4000, OKEY_ENTER);
        ASSERT_EQ("menu_main", Top());
    }

    std::unique_ptr<TestShell> shell;
    std::vector<int32_t> pads;
    std::string savedFolder;
};
