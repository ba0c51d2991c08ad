// Menus for the front end's tests: the shell up on the recording device, the
// audio on its no-sound device, menu files written under "Main\Data" and
// registered, frames stepped on the fixed clock with keys injected, every menu
// sample played and every handler message recorded.
#pragma once
#include "frontend/items/menucursor.h"
#include "frontend/items/menuitem.h"
#include "frontend/items/menusound.h"
#include "frontend/menus/menu.h"
#include "frontend/screens/screens.h"
#include "game/slots/menucalls.h"
#include "gfx/core/gfx_device.h"
#include "platform/app/app.h"
#include "platform/core/datafiles.h"
#include "platform/core/errorlog.h"
#include "platform/input/input.h"
#include "support/engine.h"
#include "sys/audio/sysaudio.h"

#include <functional>
#include <string>
#include <vector>

// DirectInput key codes of the default bindings.
#define DIK_UP 0xC8
#define DIK_DOWN 0xD0
#define DIK_LEFT 0xCB
#define DIK_RIGHT 0xCD
#define DIK_A 0x2C // Z
#define DIK_ENTER 28

struct MenuMsg
{
    std::string title;
    int message;
    intptr_t a, b;
};

inline std::vector<MenuMsg> g_menuMsgs;
// Whether the recording handler says its part of a transition is done.
inline bool g_transitionDone = true;
// What a test's handler does besides recording; its answer is ignored.
inline std::function<void(Menu*, int, intptr_t, intptr_t)> g_menuReact;
inline std::vector<uint32_t> g_samplesPlayed;

inline int RecordingProc(Menu* m, int message, intptr_t a, intptr_t b)
{
    g_menuMsgs.push_back({m->title, message, a, b});
    if (g_menuReact) g_menuReact(m, message, a, b);
    if (message == MENUMSG_UPDATE && (a == 1 || a == 2)) return g_transitionDone ? -1 : 1;
    return 1;
}

inline void RecordSample(uint32_t sample, uint32_t)
{
    g_samplesPlayed.push_back(sample);
}

class MenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(shell.Ready());
        INPXKeyboardClear();
        InputClear();
        ASSERT_EQ(1, SysAudioInit(SYSAUDIO_DEVICE_NOSOUND, 44100, 0, nullptr));
        ErrorLogClear();
        DataFileClear();
        MenuInit();
        // The screens' names, every one driven by the recording handler.
        static MenuScreen screens[MENU_COUNT];
        for (int i = 0; i < MENU_COUNT; ++i) screens[i] = {ScreenTable[i].name, RecordingProc};
        MenuSetScreens(screens, MENU_COUNT);
        g_menuMsgs.clear();
        g_samplesPlayed.clear();
        g_transitionDone = true;
        g_menuReact = nullptr;
        MenuSoundSetHook(RecordSample);
        for (const char* s : {"ok", "move", "own"})
            ASSERT_TRUE(
                WriteSineWav(shell.Dir() / (std::string("Main/Sounds/") + s + ".wav"), 0.05));
    }
    void TearDown() override
    {
        g_menuReact = nullptr;
        MenuShutdown();
        MenuSetScreens(nullptr, 0);
        MenuSoundSetHook(nullptr);
        DataFileClear();
        SysAudioFree();
        ErrorLogClear();
    }

    // A menu file "Main\Data\Menus\<name>.ini", every menu file registered again.
    void Write(const std::string& name, const std::string& text)
    {
        ASSERT_TRUE(WriteFile(shell.Dir() / ("Main/Data/Menus/" + name + ".ini"), text));
        DataFileClear();
        DataFileRegisterAll("Main\\Data", "*.ini");
    }
    // The menu pushed, opened and run until idle (the items of the files here fly at once).
    Menu* Open(int index)
    {
        EXPECT_EQ(1, MenuActivate(index));
        MenuShowTop(true);
        Frame();
        Menu* m = MenuStackGet(0);
        EXPECT_TRUE(m && m->state == MENU_IDLE && !(m->flags & MF_HIDDEN));
        return m;
    }
    // One frame: the clock, the keys, the menus.
    void Frame(double ms = 1000.0 / 60)
    {
        clock.AdvanceMs(ms);
        WindowPumpMessages();
        AppUpdateInput();
        MenuUpdateAll();
    }
    // The keys held for a frame and released in the next.
    void Press(const std::vector<int>& keys)
    {
        for (int k : keys) shell.Key(k, true);
        Frame();
        for (int k : keys) shell.Key(k, false);
        Frame();
    }
    int Count(int message) const
    {
        int n = 0;
        for (const MenuMsg& m : g_menuMsgs) n += m.message == message;
        return n;
    }
    std::vector<std::string> Titles() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < MenuStackCount(); ++i)
            out.push_back(MenuStackGet(i) ? MenuStackGet(i)->title : "?");
        return out;
    }
    std::vector<std::string> Log() const
    {
        std::vector<std::string> lines;
        for (int i = 0; i < ErrorLogCount(); ++i)
            lines.push_back(std::string(ErrorLogContext(i)) + ": " + ErrorLogMessage(i));
        return lines;
    }

    TestShell shell;
    FakeClock clock;
};

// A text item section: ID, end place (fractions), links (UP, DOWN, LEFT, RIGHT) and more keys.
inline std::string TextItem(int n, int id, const char* eLoc, const char* links,
                            const std::string& more = "")
{
    return "[itm_" + std::to_string(n) + "]\ntype=ButtonText\nID=" + std::to_string(id) +
           "\nfontInd=0\ntext=Item " + std::to_string(id) + "\nsLoc=0,0\neLoc=" + eLoc +
           "\nsAlpha=0\neAlpha=255\ndelay=0\nlinks=" + links + "\ncursorOfs=-0.1,0,0\n" + more;
}

// Three text items 1, 2, 3 down the screen with a picture cursor.
inline std::string ThreeItemMenu(const std::string& main = "startItmInd=0\n")
{
    return "[main]\ncursorType=1\n" + main +
           "[fonts]\nfont_0=\"DejaVu Sans\",0.04\n[sound]\naction=Sounds\\ok.wav\n"
           "move=Sounds\\move.wav\n" +
           TextItem(0, 1, "0.5,0.25", "3,2,-1,7") + TextItem(1, 2, "0.5,0.5", "1,3,1,3") +
           TextItem(2, 3, "0.5,0.75", "2,1,2,1", "actionSnd=Sounds\\own.wav\n") +
           "[cursor2D]\nimg=Textures\\Menu\\cursor.tga\nsize=0.05,0.05\ncolor=255,255,255,255\n";
}
