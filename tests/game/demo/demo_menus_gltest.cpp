// Every menu of the demo game over the hub on GL, one after the other, as a
// player sees it once it has flown in: saved as menus_<name> with KK_FRAME_DIR
// set, to be looked at side by side. Each shows its panel and its lines in the
// warm white of the menus' text over the hub.
#include "../levels/levels_testing.h"
#include "frontend/menus/menu.h"
#include "frontend/screens/screens.h"

#include <string>
#include <vector>

namespace
{

class DemoMenus : public LevelGL
{
protected:
    // Pixels of the frame that pass a test.
    static int Count(const std::vector<uint32_t>& px, bool (*test)(int r, int g, int b))
    {
        int n = 0;
        for (uint32_t c : px) n += test((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
        return n;
    }
    // The menus' warm white lines (255, 240, 200) and the gold of their titles, antialiased
    // over a dark panel.
    static bool Text(int r, int g, int b) { return r > 220 && g > 190 && b > 100 && b < 235; }
    static int Differs(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
    {
        int n = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            n += (a[i] & 0xF0F0F0) != (b[i] & 0xF0F0F0);
        return n;
    }
};

TEST_F(DemoMenus, EveryMenuShowsItsPanelAndItsLinesOverTheHub)
{
    INPXKeyboardClear();
    ASSERT_TRUE(shell.StartDemo());
    readback.Attach(GFXDevice(), 640, 480);
    shell.Frame(10);
    GameStateSet(GS_GAME); // the title over the hub
    ASSERT_NE(CurrentWorld, nullptr);
    Frames(200);
    MenuDestroyAll();
    Frames(60);
    const std::vector<uint32_t> hub = readback.Read("menus_none", true);
    ASSERT_GT(Colours(hub), 8) << "the hub behind";
    for (int i = 0; i < MENU_COUNT; ++i)
    {
        const std::string name = MenuGetName(i);
        SCOPED_TRACE(name);
        MenuDestroyAll();
        ASSERT_EQ(MenuActivate(i), 1);
        MenuShowTop(true);
        Menu* menu = MenuStackGet(0);
        ASSERT_NE(menu, nullptr);
        for (int f = 0; f < 400 && MenuStackGet(0) == menu && menu->state != MENU_IDLE; ++f)
            Frames(1);
        Frames(40);
        const std::vector<uint32_t> px = readback.Read(("menus_" + name).c_str(), true);
        EXPECT_GT(Colours(px), 4) << "not one colour";
        if (name == "menu_level_start") continue; // its handler draws the level's own texts
        EXPECT_GT(Differs(px, hub), 640 * 480 / 50) << "the menu shows";
        if (name != "menu_main")
        {
            EXPECT_GT(Count(px, Text), 150) << "its lines";
        }
    }
    MenuDestroyAll();
}

} // namespace
