// The game started on damaged copies of the demo's data: a title screen that
// does not read, a data folder that is gone, a hub whose map is missing or cut
// short. The game comes up on what it has, the log says what was missing, and
// a hub that did not load is no lost game.
#include "frontend/menus/menu.h"
#include "game/flow/flow.h"
#include "game/world/world.h"
#include "gfx/core/gfx_device.h"
#include "platform/core/errorlog.h"
#include "platform/input/input.h"
#include "support/engine.h"
#include "support/testing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace
{

const char kConfig[] = "[audio]\nenable=0\n[game]\ncloudLevel=Maps\\cloud.bsp\n"
                       "levelList=levels.cfg\nviewrotX=-20\nviewrotY=0\nviewrotZ=0\nviewdist=160\n";

enum Damage
{
    GARBLE,   // the file's text replaced
    REMOVE,   // the file or folder gone
    TRUNCATE, // the file cut to its first bytes
    EMPTY,    // the file left with nothing in it
    NO_ITEMS, // a menu file with its [main] and no items
};

struct DamagedStart
{
    const char* name;
    const char* path; // under the run folder
    Damage damage;
    // Each logged: the context and the start of its message.
    std::vector<std::pair<const char*, const char*>> logged;
    bool hubLoads;    // the hub's level stands behind the title
    bool titleStands; // the title's menu is on the stack and shown
    bool titleReads;  // with its items
};

const DamagedStart kDamaged[] = {
    {"AGarbledTitle",
     "Main/Data/menu_main.ini",
     GARBLE,
     {{"Menu", "Unable to read menu file Main\\Data\\menu_main.ini"}},
     true,
     true,
     false},
    {"NoDataFolder",
     "Main/Data",
     REMOVE,
     {{"AppStart", "No data files in Main\\Data"}, {"Menu", "No menu file for menu_main"}},
     true,
     false,
     false},
    {"NoHub",
     "Main/Maps/cloud.bsp",
     REMOVE,
     {{"World: MapLoad", "Unable to load Map!"}},
     false,
     true,
     true},
    {"AHubCutShort",
     "Main/Maps/cloud.bsp",
     TRUNCATE,
     {{"World: MapLoad", "Unable to load Map!"}},
     false,
     true,
     true},
    // A title that offers nothing to choose is said: the hub stands, but no way into the game.
    {"AnEmptyTitle",
     "Main/Data/menu_main.ini",
     EMPTY,
     {{"Menu", "No items in the title's menu file Main\\Data\\menu_main.ini"}},
     true,
     true,
     false},
    {"ATitleWithoutItems",
     "Main/Data/menu_main.ini",
     NO_ITEMS,
     {{"Menu", "No items in the title's menu file Main\\Data\\menu_main.ini"}},
     true,
     true,
     false},
};

class DamagedStartUp : public ::testing::TestWithParam<DamagedStart>
{
protected:
    void TearDown() override
    {
        shell.Leave();
        ErrorLogClear();
    }
    static std::string LogText()
    {
        std::string log;
        for (int i = 0; i < ErrorLogCount(); ++i)
            log += std::string(ErrorLogContext(i)) + ": " + ErrorLogMessage(i) + "\n";
        return log;
    }
    static int Logged(const char* context, const char* start)
    {
        int n = 0;
        for (int i = 0; i < ErrorLogCount(); ++i)
            if (std::string(ErrorLogContext(i)) == context &&
                std::string(ErrorLogMessage(i)).rfind(start, 0) == 0)
                ++n;
        return n;
    }

    TestShell shell{kConfig, 1, false};
};

std::string DamagedName(const ::testing::TestParamInfo<DamagedStart>& info)
{
    return info.param.name;
}

} // namespace

TEST_P(DamagedStartUp, TheGameComesUpOnWhatItHasAndSaysWhatIsMissing)
{
    const DamagedStart& d = GetParam();
    INPXKeyboardClear();
    ASSERT_TRUE(shell.AssembleDemo());
    const std::string file = shell.Dir() / d.path;
    ASSERT_TRUE(FileExists(file));
    std::string bytes;
    switch (d.damage)
    {
        case GARBLE:
            ASSERT_TRUE(WriteFile(file, "\x01\x02garbled\n[main\ncursorType=\x03\n"));
            break;
        case REMOVE: ASSERT_GT(std::filesystem::remove_all(file), 0u); break;
        case TRUNCATE:
            bytes = ReadFile(file);
            ASSERT_GT(bytes.size(), 4096u);
            ASSERT_TRUE(WriteFile(file, bytes.substr(0, 4096)));
            break;
        case EMPTY: ASSERT_TRUE(WriteFile(file, "")); break;
        case NO_ITEMS: ASSERT_TRUE(WriteFile(file, "[main]\ncursorType=1\nstartItmInd=0\n")); break;
    }
    ErrorLogClear();
    ASSERT_TRUE(shell.Start());
    GameStateSet(GS_GAME);
    ASSERT_NE(nullptr, CurrentWorld);
    shell.Frames(60 * 5); // the title flies in, the hub's opening plays

    EXPECT_EQ(d.hubLoads, CurrentWorld->level != nullptr);
    // Without the hub nothing covers the screen: each frame starts from black, so neither the
    // loading screen nor the title's moving buttons stay on it.
    D9RecordClear(GFXDevice());
    shell.Frame();
    bool cleared = false;
    for (const D9RecordEvent& e : D9RecordEvents(GFXDevice()))
        cleared = cleared || (e.kind == D9REC_CLEAR && (e.clearFlags & D9CLEAR_TARGET) &&
                              e.clearRects == 0 && e.clearColor == 0xFF000000u);
    if (!d.hubLoads)
    {
        EXPECT_TRUE(cleared) << "the frame is cleared";
    }
    EXPECT_FALSE(MenuIsAvailable("menu_gameover")) << "nothing was played, nothing lost";
    EXPECT_EQ(d.titleStands, MenuIsAvailable("menu_main"));
    if (d.titleStands)
    {
        Menu* top = MenuStackGet(0);
        ASSERT_NE(nullptr, top);
        EXPECT_EQ("menu_main", top->title);
        EXPECT_EQ(MENU_IDLE, top->state);
        EXPECT_FALSE(top->flags & MF_HIDDEN) << "the title is shown";
        EXPECT_EQ(d.titleReads, !top->items.empty()) << "its items, when its file reads";
    }
    for (const auto& [context, start] : d.logged)
        EXPECT_EQ(1, Logged(context, start)) << context << ": " << start << "\nthe log:\n"
                                             << LogText();
}

INSTANTIATE_TEST_SUITE_P(Demo, DamagedStartUp, ::testing::ValuesIn(kDamaged), DamagedName);
