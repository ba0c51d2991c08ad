// The screens of the way into play for the front end's tests: a World on the
// recording device, the menu engine with the screens' handlers, menu files
// written under "Main\Data", a save folder, "levels.cfg" and "game.cfg" of the
// test's own, and frames of the menus stepped on the fixed clock with keys.
#pragma once
#include <sys/stat.h>

#include "frontend/frontend_testing.h"
#include "frontend/items/menuitem.h"
#include "frontend/menus/menu.h"
#include "frontend/screens/screenprocs.h"
#include "frontend/screens/screens_local.h"
#include "game/stage/stage.h"
#include "platform/core/config.h"
#include "platform/core/datafiles.h"
#include "platform/core/ini.h"

#include <filesystem>
#include <string>
#include <vector>

// DirectInput codes of the default bindings.
#define SK_UP 0xC8
#define SK_DOWN 0xD0
#define SK_LEFT 0xCB
#define SK_RIGHT 0xCD
#define SK_A 0x2C
#define SK_B 0x2D
#define SK_C 0x1E
#define SK_D 0x1F
#define SK_E 0x2E
#define SK_START 0x39
#define SK_BACKSPACE 14

// A text item that flies at once: its ID, end place and links (UP, DOWN, LEFT, RIGHT).
inline std::string ScreenItem(int n, int id, const char* text, const char* eLoc = "0.5,0.5",
                              const char* links = "-1,-1,-1,-1")
{
    return "[itm_" + std::to_string(n) + "]\ntype=ButtonText\nID=" + std::to_string(id) +
           "\nfontInd=0\ntext=" + text + "\nsLoc=" + eLoc + "\neLoc=" + eLoc +
           "\nsAlpha=255\neAlpha=255\ndelay=0\nlinks=" + links + "\n";
}

inline std::string ScreenMenu(int start, const std::string& items, const std::string& more = "")
{
    return "[main]\ncursorType=-1\nstartItmInd=" + std::to_string(start) +
           "\n[fonts]\nfont_0=\"DejaVu Sans\",0.03\n" + items + more;
}

class ScreensTest : public FrontendTest
{
protected:
    void SetUp() override
    {
        FrontendTest::SetUp();
        savedFolder = ProfileFolderPath;
        savedList = LevelListPath;
        savedConfig = ConfigGetPath();
        ProfileFolderPath = dir / "Save";
        ASSERT_EQ(mkdir(ProfileFolderPath.c_str(), 0755), 0);
        LevelListPath = "Main\\levels.cfg";
        ConfigSetPath((dir / "game.cfg").c_str());
        DataFileClear();
        MenuInit();
        ScreensInstall();
        CurrentStage = CurrentLevel = 0;
    }
    void TearDown() override
    {
        MenuShutdown();
        DataFileClear();
        StageListFree();
        CurrentStage = CurrentLevel = 0;
        ProfileFolderPath = savedFolder;
        LevelListPath = savedList;
        ConfigSetPath(savedConfig.c_str());
        FrontendTest::TearDown();
    }
    // A menu file "Main\Data\<name>.ini", every menu file registered again.
    void Write(const std::string& name, const std::string& text)
    {
        ASSERT_TRUE(WriteFile(dir / ("Main/Data/" + name + ".ini"), text));
        DataFileClear();
        DataFileRegisterAll("Main\\Data", "*.ini");
    }
    // The screen pushed and opened; frames until it is idle.
    Menu* Open(int index, int frames = 2)
    {
        EXPECT_EQ(1, MenuActivate(index));
        MenuShowTop(true);
        for (int i = 0; i < frames; ++i) Frame();
        return MenuStackGet(0);
    }
    // One frame of the menus after ms, with these key events read first.
    void Frame(std::initializer_list<std::pair<int, bool>> events = {}, double ms = 1000.0 / 60)
    {
        clock.AdvanceMs(ms);
        FrameDelta = ms;
        Input(events);
        MenuUpdateAll();
    }
    // A key held for a frame and released in the next.
    void Press(int code)
    {
        Frame({{code, true}});
        Frame({{code, false}});
    }
    // The handler told that the item of this ID was pressed, as a press of it does.
    void Activate(int id)
    {
        Menu* top = MenuStackGet(0);
        ASSERT_NE(top, nullptr);
        top->handler(top, MENUMSG_ACTIVATE, id, 0);
    }
    std::string Text(int id)
    {
        Menu* top = MenuStackGet(0);
        const char* t =
            top ? (const char*)top->SendItemMessage(id, ITEMMSG_GETTEXT, 0, 0) : nullptr;
        return t ? t : "<none>";
    }
    // The stack from the top: each title, with "(hidden)" after a hidden one.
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
    bool Logged(const char* text) const
    {
        for (const std::string& line : Log())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    void Profile(const std::string& name, const std::string& text)
    {
        ASSERT_TRUE(WriteFile(dir / ("Save/" + name), text));
    }

    std::string savedFolder, savedList, savedConfig;
};
