// The stack's life cycles as call sequences against its contents and flags:
// opening, the forward and back idioms, pops, closing everything, reloads,
// titles; and handlers that change the stack while their own menu updates
// (reload, close all, activate, destroy), which must neither crash nor free a
// running menu (the tests run under AddressSanitizer).
#include "menu_testing.h"

namespace
{

// Two text items that fly in 100 ms.
const char kSlow[] = "[main]\nstartItmInd=0\n[fonts]\nfont_0=\"DejaVu Sans\",0.04\n"
                     "[itm_0]\ntype=ButtonText\nID=1\nfontInd=0\ntext=One\nsLoc=0,0\n"
                     "eLoc=0.5,0.5\nsAlpha=0\neAlpha=255\ndelay=100\nlinks=-1,2,-1,-1\n"
                     "[itm_1]\ntype=ButtonText\nID=2\nfontInd=0\ntext=Two\nsLoc=0,0\n"
                     "eLoc=0.5,0.6\nsAlpha=0\neAlpha=255\ndelay=100\nlinks=1,-1,-1,-1\n";

std::string Flags(const Menu* m)
{
    std::string s = m->state == MENU_IDLE      ? "idle"
                    : m->state == MENU_OPENING ? "opening"
                                               : "closing";
    if (m->flags & MF_HIDDEN) s += " hidden";
    if (m->flags & MF_KEEPONCLOSE) s += " keep";
    return s;
}

} // namespace

class MenuStackTest : public MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        for (const char* name :
             {"menu_main", "menu_pause_cloud", "menu_options", "menu_gameover", "menu_exit"})
            Write(name, kSlow);
    }
    // Each menu on the stack, top first: "title: state flags".
    std::vector<std::string> Stack() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < MenuStackCount(); ++i)
        {
            Menu* m = MenuStackGet(i);
            out.push_back(m ? m->title + ": " + Flags(m) : "?");
        }
        return out;
    }
    // Pushed, opened and flown in.
    Menu* Show(int index)
    {
        EXPECT_EQ(1, MenuActivate(index));
        MenuShowTop(true);
        Frames(6);
        Menu* m = MenuStackGet(0);
        EXPECT_TRUE(m && m->state == MENU_IDLE && !(m->flags & MF_HIDDEN));
        return m;
    }
    void Frames(int n, double ms = 20)
    {
        for (int i = 0; i < n; ++i) Frame(ms);
    }
};

using Lines = std::vector<std::string>;

TEST_F(MenuStackTest, AMenuOpensOnceItsItemsAndItsHandlerAreDone)
{
    ASSERT_EQ(1, MenuActivate(MENU_MAIN));
    EXPECT_EQ(Lines{"menu_main: idle hidden"}, Stack());
    Frames(3);
    EXPECT_EQ(Lines{"menu_main: idle hidden"}, Stack()) << "a hidden menu is not updated";
    MenuShowTop(true);
    EXPECT_EQ(Lines{"menu_main: opening"}, Stack());
    EXPECT_EQ(1, Count(MENUMSG_TRANSITION));
    Frames(4);
    EXPECT_EQ(Lines{"menu_main: opening"}, Stack()) << "80 of 100 ms";
    g_transitionDone = false;
    Frames(2);
    EXPECT_EQ(Lines{"menu_main: opening"}, Stack()) << "the items are done, the handler is not";
    g_transitionDone = true;
    Frame();
    EXPECT_EQ(Lines{"menu_main: idle"}, Stack());
    // Showing an idle, shown top menu opens it again.
    MenuShowTop(true);
    EXPECT_EQ(Lines{"menu_main: opening"}, Stack());
}

TEST_F(MenuStackTest, ForwardAndBackIdioms)
{
    Show(MENU_MAIN);
    // Forward: the title closes to be kept, the options open on top.
    MenuShowTop(false);
    MenuActivate(MENU_OPTIONS);
    MenuShowTop(true);
    EXPECT_EQ((Lines{"menu_options: opening", "menu_main: closing keep"}), Stack());
    Frames(6);
    EXPECT_EQ((Lines{"menu_options: idle", "menu_main: idle hidden"}), Stack());
    // Back: the options close to be deleted, the title opens again below them.
    MenuPopTop();
    MenuShowTop(true);
    EXPECT_EQ((Lines{"menu_options: closing", "menu_main: opening"}), Stack());
    Frames(6);
    EXPECT_EQ(Lines{"menu_main: idle"}, Stack());
    EXPECT_FALSE(MenuIsAvailable("menu_options"));
}

TEST_F(MenuStackTest, ClosingAHiddenMenuChangesNothing)
{
    MenuActivate(MENU_PAUSE_CLOUD);
    MenuShowTop(false);
    EXPECT_EQ(Lines{"menu_pause_cloud: idle hidden"}, Stack());
    EXPECT_EQ(0, Count(MENUMSG_TRANSITION));
    MenuShowTop(true);
    EXPECT_EQ(Lines{"menu_pause_cloud: opening"}, Stack());
}

TEST_F(MenuStackTest, APoppedMenuKeepsDrawingWhileItFliesOutAndStaysTheTop)
{
    Show(MENU_MAIN);
    g_menuMsgs.clear();
    MenuPopTop();
    EXPECT_EQ(Lines{"menu_main: closing"}, Stack());
    EXPECT_EQ(0, Count(MENUMSG_TRANSITION)) << "a pop sends the handler nothing";
    Frames(2);
    g_menuMsgs.clear();
    MenuDrawAll();
    EXPECT_EQ(1, Count(MENUMSG_DRAW));
    MenuPopTop(); // still the top: its fly starts again
    Frames(4);
    EXPECT_EQ(Lines{"menu_main: closing"}, Stack()) << "80 ms since the second pop";
    Frames(2);
    EXPECT_TRUE(Stack().empty());
    MenuPopTop(); // on an empty stack
    MenuShowTop(true);
}

TEST_F(MenuStackTest, CloseAllDropsHiddenMenusAtOnceAndFliesTheOthersOut)
{
    MenuActivate(MENU_PAUSE_CLOUD); // hidden at the bottom, as in play
    MenuActivate(MENU_GAMEOVER);
    MenuShowTop(true);
    Frames(6);
    EXPECT_EQ((Lines{"menu_gameover: idle", "menu_pause_cloud: idle hidden"}), Stack());
    MenuCloseAll();
    EXPECT_EQ(Lines{"menu_gameover: closing"}, Stack());
    Frames(6);
    EXPECT_TRUE(Stack().empty());
    EXPECT_EQ(2, Count(MENUMSG_UNLOAD));
}

TEST_F(MenuStackTest, AClosingEndsWhenAnItemIsGone)
{
    Menu* m = Show(MENU_MAIN);
    MenuPopTop();
    delete IDPoolGet<MenuItem>(m->items[1]);
    Frames(6);
    EXPECT_TRUE(Stack().empty());
}

TEST_F(MenuStackTest, ReloadKeepsHiddenMenusHiddenAndOpensTheTopAgain)
{
    MenuActivate(MENU_MAIN);
    MenuShowTop(true);
    Frames(6);
    MenuShowTop(false);
    MenuActivate(MENU_OPTIONS);
    MenuShowTop(true);
    Frames(6);
    Menu* options = MenuStackGet(0);
    options->SelectItemById(2);
    g_menuMsgs.clear();
    MenuReloadAll();
    EXPECT_EQ((Lines{"menu_options: opening", "menu_main: idle hidden"}), Stack());
    std::vector<std::string> seen;
    for (const MenuMsg& msg : g_menuMsgs)
        if (msg.message == MENUMSG_UNLOAD || msg.message == MENUMSG_LOAD)
            seen.push_back(msg.title + (msg.message == MENUMSG_LOAD ? " load" : " unload"));
    EXPECT_EQ(
        (Lines{"menu_options unload", "menu_options load", "menu_main unload", "menu_main load"}),
        seen);
    EXPECT_EQ(1, options->GetSelectedItemId()) << "the start item again";
    EXPECT_EQ(2u, options->items.size());
    Frames(6);
    EXPECT_EQ((Lines{"menu_options: idle", "menu_main: idle hidden"}), Stack());
}

TEST_F(MenuStackTest, TitlesComeFromTheNameTableAndCompareWithCase)
{
    // A file spelled otherwise on disk still gives the screen its own name, so that the
    // World's check for an open victory screen finds it.
    ASSERT_TRUE(WriteFile(shell.Dir() / "Main/Data/Menus/Menu_Victory.INI", kSlow));
    DataFileClear();
    DataFileRegisterAll("Main\\Data", "*.ini");
    ASSERT_EQ(1, MenuActivate(MENU_VICTORY));
    EXPECT_EQ("menu_victory", MenuStackGet(0)->title);
    EXPECT_TRUE(MenuIsAvailable("menu_victory"));
    EXPECT_FALSE(MenuIsAvailable("Menu_Victory"));
    EXPECT_FALSE(MenuIsAvailable(nullptr));
    EXPECT_EQ(MENU_VICTORY, MenuGetIndex("MENU_VICTORY"));
    EXPECT_EQ(-1, MenuGetIndex("menu_victory2"));
    EXPECT_EQ(-1, MenuGetIndex(nullptr));
    // A menu made from a file outside the table keeps its base name.
    ASSERT_EQ(1, MenuCreate("Main\\Data\\Menus\\Extra.Screen.ini", RecordingProc));
    EXPECT_EQ("Extra", MenuStackGet(0)->title);
}

TEST_F(MenuStackTest, TheGameReachesTheMenusThroughItsCalls)
{
    // As the game state does on the hub.
    EXPECT_EQ(1, GameMenuActivate("Menu_Main"));
    EXPECT_EQ(0, GameMenuTopState());
    GameMenuShowTop(true);
    EXPECT_EQ(MENU_OPENING, GameMenuTopState());
    EXPECT_TRUE(GameMenuIsAvailable("menu_main"));
    EXPECT_EQ(0, GameMenuActivate("menu_nothing"));
    for (int i = 0; i < 6; ++i)
    {
        clock.AdvanceMs(20);
        GameMenuUpdateAll();
    }
    EXPECT_EQ(MENU_IDLE, GameMenuTopState());
    GameMenuDrawAll();
    GameMenuReloadAll();
    EXPECT_EQ(MENU_OPENING, GameMenuTopState());
    GameMenuCloseAll();
    EXPECT_EQ(MENU_CLOSING, GameMenuTopState());
    GameMenuDestroyAll();
    EXPECT_EQ(0, MenuStackCount());
}

TEST_F(MenuStackTest, AHandlerReloadsClosesAllAndActivatesFromItsPress)
{
    MenuActivate(MENU_PAUSE_CLOUD); // hidden below
    Menu* main = Show(MENU_MAIN);
    ObjectID mainId = main->id;
    ObjectID pauseId = MenuStackGet(1)->id;
    g_menuReact = [](Menu* m, int msg, intptr_t, intptr_t)
    {
        if (msg != MENUMSG_ACTIVATE) return;
        MenuReloadAll();
        MenuCloseAll();
        MenuActivate(MENU_OPTIONS);
        MenuShowTop(true);
        // The menu whose handler runs is still whole.
        EXPECT_EQ(2u, m->items.size());
    };
    g_menuMsgs.clear();
    Press({DIK_ENTER});
    g_menuReact = nullptr;
    EXPECT_EQ(nullptr, IDPoolGet<Menu>(pauseId)) << "the hidden menu went at once";
    ASSERT_NE(nullptr, IDPoolGet<Menu>(mainId));
    EXPECT_EQ((Lines{"menu_options: opening", "menu_main: closing"}), Stack());
    // The reload came after the frame's walk: every menu on the stack unloaded and loaded.
    std::vector<std::string> after;
    bool pressed = false;
    for (const MenuMsg& msg : g_menuMsgs)
    {
        pressed = pressed || msg.message == MENUMSG_ACTIVATE;
        if (pressed && (msg.message == MENUMSG_UNLOAD || msg.message == MENUMSG_LOAD))
            after.push_back(msg.title + (msg.message == MENUMSG_LOAD ? " load" : " unload"));
    }
    EXPECT_EQ((Lines{"menu_pause_cloud unload", "menu_options load", "menu_options unload",
                     "menu_options load", "menu_main unload", "menu_main load"}),
              after);
    Frames(6);
    EXPECT_EQ(Lines{"menu_options: idle"}, Stack());
    EXPECT_EQ(nullptr, IDPoolGet<Menu>(mainId));
}

TEST_F(MenuStackTest, AHandlerThatEndsEveryMenuIsFreedOnlyAfterItReturns)
{
    Menu* main = Show(MENU_MAIN);
    ObjectID id = main->id;
    int unloads = 0;
    g_menuReact = [&](Menu* m, int msg, intptr_t a, intptr_t)
    {
        if (msg == MENUMSG_UNLOAD) ++unloads;
        if (msg == MENUMSG_UPDATE && a == 0)
        {
            // As leaving the game state from inside the menu's frame does.
            MenuDestroyAll();
            EXPECT_EQ(0, MenuStackCount());
            EXPECT_EQ(m, IDPoolGet<Menu>(id)) << "not freed under its own handler";
            MenuActivate(MENU_EXIT);
        }
    };
    Frame();
    g_menuReact = nullptr;
    EXPECT_EQ(nullptr, IDPoolGet<Menu>(id));
    EXPECT_EQ(1, unloads);
    EXPECT_EQ(Lines{"menu_exit: idle hidden"}, Stack());
}

TEST_F(MenuStackTest, AHandlerThatPopsAndReopensDuringItsTransition)
{
    Show(MENU_MAIN);
    MenuActivate(MENU_EXIT);
    // The exit screen closes itself as it opens, the title below reloads: nothing breaks.
    g_menuReact = [](Menu* m, int msg, intptr_t a, intptr_t)
    {
        if (m->title == "menu_exit" && msg == MENUMSG_UPDATE && a == 1)
        {
            MenuPopTop();
            MenuReloadAll();
            MenuShowTop(true);
        }
    };
    MenuShowTop(true);
    Frames(8);
    g_menuReact = nullptr;
    EXPECT_EQ(Lines{"menu_main: idle"}, Stack());
}
