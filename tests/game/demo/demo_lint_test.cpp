// The demo game's data as the game reads it, level by level and menu by menu:
// every level of "levels.cfg", the hub, the tutorial and the credits load and
// play their start scene to its end with nothing written to the error log, and
// every menu of the name table opens and closes cleanly. The levels are read
// from the data, so a level added to "levels.cfg" is covered as it lands.
#include "../levels/levels_testing.h"
#include "frontend/menus/menu.h"
#include "frontend/screens/screens.h"
#include "platform/core/errorlog.h"
#include "platform/core/ini.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{

struct DemoLevel
{
    std::string map;  // "Maps\\<name>.bsp" as the data names it
    bool listed;      // a level of "levels.cfg": it needs a description and a goal picture
    std::string name; // the map's base name, for the test's name
};

// The level's map, in the names of failed cases.
void PrintTo(const DemoLevel& level, std::ostream* out)
{
    *out << level.map;
}

std::string DemoSource(const char* rel)
{
    const char* source = getenv("KK_SOURCE_DIR");
    return std::string(source ? source : ".") + "/data/Main/" + rel;
}

// The map path of a "levels.cfg" value: its first double-quoted token.
std::string DemoQuoted(const std::string& value)
{
    size_t a = value.find('"');
    size_t b = a == std::string::npos ? a : value.find('"', a + 1);
    return b == std::string::npos ? "" : value.substr(a + 1, b - a - 1);
}

void DemoAdd(std::vector<DemoLevel>& levels, const std::string& map, bool listed)
{
    for (DemoLevel& l : levels)
        if (l.map == map)
        {
            l.listed = l.listed || listed;
            return;
        }
    std::string name = map.substr(map.find_last_of("\\/") + 1);
    name = name.substr(0, name.find('.'));
    for (char& c : name)
        if (!isalnum((unsigned char)c)) c = '_';
    levels.push_back({map, listed, name});
}

// Every level of every stage of "levels.cfg", then the levels the game's settings name.
std::vector<DemoLevel> DemoLevels()
{
    std::vector<DemoLevel> levels;
    std::string cfg = ReadFile(DemoSource("levels.cfg"));
    IniFile* ini = IniOpenBytes("levels.cfg", cfg);
    char key[32];
    for (int n = 0; ini; ++n)
    {
        snprintf(key, sizeof key, "stage_%d", n);
        const std::string stage = key;
        if (!IniHasSection(ini, stage.c_str())) break;
        std::string value;
        for (int m = 0;
             snprintf(key, sizeof key, "level_%d", m), IniGetString(ini, stage.c_str(), key, value);
             ++m)
            DemoAdd(levels, DemoQuoted(value), true);
    }
    IniClose(&ini);
    IniFile* game = IniOpenBytes("game.cfg", ConfigDefaultText);
    for (const char* k : {"cloudLevel", "tutorialLevel", "creditsLevel"})
    {
        std::string value;
        if (game && IniGetString(game, "game", k, value)) DemoAdd(levels, value, false);
    }
    IniClose(&game);
    if (levels.empty()) levels.push_back({"Maps\\none.bsp", true, "no_levels_read"});
    return levels;
}

// Each entry of the error log on a line of its own.
std::string DemoLog()
{
    std::string log;
    for (int i = 0; i < ErrorLogCount(); ++i)
        log += std::string(ErrorLogContext(i)) + ": " + ErrorLogMessage(i) + "\n";
    return log;
}

class DemoLevelLint : public ShellPlay, public ::testing::WithParamInterface<DemoLevel>
{
};

TEST_P(DemoLevelLint, LoadsAndPlaysItsStartSceneWithNothingLogged)
{
    const DemoLevel& level = GetParam();
    ASSERT_TRUE(shell.AssembleDemo());
    std::string file = level.map;
    for (char& c : file)
        if (c == '\\') c = '/';
    ASSERT_TRUE(FileExists(shell.Dir() / ("Main/" + file))) << "the level's map " << level.map;
    ErrorLogClear();
    Start(("Main\\" + level.map).c_str());
    EXPECT_EQ(ErrorLogCount(), 0) << DemoLog();
    if (level.listed)
    {
        EXPECT_NE(CurrentWorld->GetDescription(), nullptr) << "a description for the level start";
        EXPECT_NE(CurrentWorld->hud.goalImage, nullptr) << "a goal picture for the HUD";
    }
}

INSTANTIATE_TEST_SUITE_P(Demo, DemoLevelLint, ::testing::ValuesIn(DemoLevels()),
                         [](const ::testing::TestParamInfo<DemoLevel>& info)
                         { return info.param.name; });

// The menus over the hub, as the game shows them.
class DemoMenuLint : public ShellPlay
{
};

TEST_F(DemoMenuLint, EveryMenuOpensAndClosesWithNothingLogged)
{
    ASSERT_TRUE(shell.StartDemo());
    shell.Frame(kFrame);
    GameStateSet(GS_GAME);
    ASSERT_NE(CurrentWorld, nullptr);
    Frames(30);
    for (int i = 0; i < MENU_COUNT; ++i)
    {
        SCOPED_TRACE(MenuGetName(i));
        MenuDestroyAll();
        ErrorLogClear();
        ASSERT_EQ(MenuActivate(i), 1) << "its file is there";
        MenuShowTop(true);
        Menu* menu = MenuStackGet(0);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->title, MenuGetName(i));
        int f = 0;
        for (; f < 600 && MenuStackGet(0) == menu && menu->state != MENU_IDLE; ++f) Frames(1);
        EXPECT_LT(f, 600) << "it opens";
        MenuCloseAll();
        for (f = 0; f < 600 && MenuStackCount() > 0; ++f) Frames(1);
        EXPECT_EQ(MenuStackCount(), 0) << "it closes";
        EXPECT_EQ(ErrorLogCount(), 0) << DemoLog();
    }
}

} // namespace
