// A shown menu's frame: released actions follow the selected item's links
// (left and right before up and down) with the move sound and the cursor's
// glide; a press plays the item's own sound or the menu's, tells the handler
// the item's ID and clears the input; the buttons reach the handler; the
// drawing darkens, lights and clears depth as the flags say.
#include "gfx/scene/light.h"
#include "menu_testing.h"

#include <map>

TEST_F(MenuTest, ReleasedActionsFollowTheLinks)
{
    struct Case
    {
        const char* name;
        int start; // startItmInd
        std::vector<int> keys;
        int selected;   // the ID selected afterwards, -1: none
        bool moveSound; // the move sound played once
        int cursorOn;   // the item the cursor glides to, 0: it stays
    } cases[] = {
        {"down", 0, {DIK_DOWN}, 2, true, 2},
        {"up wraps to the last", 0, {DIK_UP}, 3, true, 3},
        {"up and right: right wins", 1, {DIK_UP, DIK_RIGHT}, 3, true, 3},
        {"down and left: left wins", 1, {DIK_DOWN, DIK_LEFT}, 1, true, 1},
        {"right to an ID nobody has", 0, {DIK_RIGHT}, 1, true, 0},
        {"left without a link", 0, {DIK_LEFT}, 1, false, 0},
        {"left without a link wins over down", 0, {DIK_DOWN, DIK_LEFT}, 1, false, 0},
        {"nothing selected", -1, {DIK_DOWN}, -1, false, 0},
        {"start out of range", 3, {DIK_DOWN}, -1, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MenuDestroyAll();
        Write("menu_main", ThreeItemMenu("startItmInd=" + std::to_string(c.start) + "\n"));
        Menu* m = Open(MENU_MAIN);
        ASSERT_NE(nullptr, m);
        vec3 before = m->cursor->destination;
        g_samplesPlayed.clear();
        g_menuMsgs.clear();
        Press(c.keys);
        EXPECT_EQ(c.selected, m->GetSelectedItemId());
        EXPECT_EQ(c.moveSound ? std::vector<uint32_t>{m->samples[1]} : std::vector<uint32_t>{},
                  g_samplesPlayed);
        vec3 want = before;
        if (c.cursorOn) m->FindItemById(c.cursorOn)->GetCursorPos(want);
        EXPECT_FLOAT_EQ(want.x, m->cursor->destination.x);
        EXPECT_FLOAT_EQ(want.y, m->cursor->destination.y);
        // Every held and released action reached the handler, selection or not.
        std::map<intptr_t, std::vector<intptr_t>> buttons;
        for (const MenuMsg& msg : g_menuMsgs)
            if (msg.message == MENUMSG_BUTTON) buttons[msg.a].push_back(msg.b);
        EXPECT_EQ(c.keys.size(), buttons.size());
        for (auto& [action, states] : buttons)
            EXPECT_EQ((std::vector<intptr_t>{1, 2}), states) << "action " << action;
        EXPECT_EQ(0, Count(MENUMSG_ACTIVATE));
    }
}

TEST_F(MenuTest, TheCursorGlidesToTheNewItemWithinOneGlideTime)
{
    Write("menu_main", ThreeItemMenu());
    Menu* m = Open(MENU_MAIN);
    ASSERT_NE(nullptr, m);
    vec3 from = m->cursor->current, to;
    m->FindItemById(2)->GetCursorPos(to);
    Press({DIK_DOWN});
    // The glide: the share of the way grows with the time since the move.
    std::vector<float> ys;
    for (int i = 0; i < 30; ++i)
    {
        Frame();
        ys.push_back(m->cursor->current.y);
    }
    EXPECT_GT(ys[0], from.y);
    EXPECT_LT(ys[0], to.y);
    for (size_t i = 1; i < ys.size(); ++i) EXPECT_GE(ys[i], ys[i - 1]);
    EXPECT_FLOAT_EQ(to.y, ys.back()) << "on it within 500 ms";
    EXPECT_FLOAT_EQ(to.x, m->cursor->current.x);
}

TEST_F(MenuTest, APressPlaysOneSoundTellsTheHandlerAndClearsTheInput)
{
    struct Case
    {
        const char* name;
        int start;
        int key;
        int activated; // the ID the handler hears, -1: none
        int sample;    // 0 the menu's action sound, 2 the item's own, -1 none
    } cases[] = {
        {"enter on an item without its own sound", 0, DIK_ENTER, 1, 0},
        {"A on an item without its own sound", 1, DIK_A, 2, 0},
        {"enter on an item with its own sound", 2, DIK_ENTER, 3, 2},
        {"enter with nothing selected", -1, DIK_ENTER, -1, -1},
        {"a key that is no button", 0, 0x10, -1, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MenuDestroyAll();
        Write("menu_main", ThreeItemMenu("startItmInd=" + std::to_string(c.start) + "\n"));
        Menu* m = Open(MENU_MAIN);
        ASSERT_NE(nullptr, m);
        g_samplesPlayed.clear();
        g_menuMsgs.clear();
        bool releasedAfter = true;
        g_menuReact = [&](Menu*, int msg, intptr_t a, intptr_t)
        {
            // What the next reader of the input sees, once the menu has had the frame.
            if (msg == MENUMSG_UPDATE && a == 0)
                releasedAfter = INPXKeyReleased(c.key) || InputAnyButtonReleased();
        };
        Press({c.key});
        g_menuReact = nullptr;
        std::vector<intptr_t> ids;
        for (const MenuMsg& msg : g_menuMsgs)
            if (msg.message == MENUMSG_ACTIVATE) ids.push_back(msg.a);
        EXPECT_EQ(c.activated < 0 ? std::vector<intptr_t>{} : std::vector<intptr_t>{c.activated},
                  ids);
        std::vector<uint32_t> want;
        if (c.sample == 0) want = {m->samples[0]};
        if (c.sample == 2) want = {IDPoolGet<MenuItem>(m->items[2])->actionSnd};
        EXPECT_EQ(want, g_samplesPlayed);
        bool isButton = c.key == DIK_ENTER || c.key == DIK_A;
        EXPECT_EQ(!isButton, releasedAfter) << "a press clears the input";
    }
}

// A key held while a menu opens belongs to the screen before (the intro skipped, a walk into a
// portal): letting it go moves nothing, presses nothing and tells the handler nothing. A press
// that begins once the menu is shown acts as always.
TEST_F(MenuTest, AKeyHeldWhileTheMenuOpensDoesNotActOnIt)
{
    struct Case
    {
        const char* name;
        int key;
        int selected;  // the ID a fresh press leaves selected
        int activated; // the ID a fresh press activates, -1: none
    } cases[] = {
        {"down", DIK_DOWN, 2, -1},
        {"right", DIK_RIGHT, 1, -1},
        {"A", DIK_A, 1, 1},
        {"enter", DIK_ENTER, 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MenuDestroyAll();
        Write("menu_main", ThreeItemMenu());
        shell.Key(c.key, true);
        Frame(); // held on the screen before
        Menu* m = Open(MENU_MAIN);
        ASSERT_NE(nullptr, m);
        Frame();
        g_menuMsgs.clear();
        shell.Key(c.key, false);
        Frame();
        Frame();
        EXPECT_EQ(1, m->GetSelectedItemId());
        EXPECT_EQ(0, Count(MENUMSG_ACTIVATE));
        EXPECT_EQ(0, Count(MENUMSG_BUTTON)) << "neither held nor released for the handler";
        Press({c.key});
        EXPECT_EQ(c.selected, m->GetSelectedItemId());
        EXPECT_EQ(c.activated < 0 ? 0 : 1, Count(MENUMSG_ACTIVATE));
    }
}

TEST_F(MenuTest, NoNavigationMeansNoMoveNoPressNoCursor)
{
    Write("menu_main", ThreeItemMenu());
    Menu* m = Open(MENU_MAIN);
    ASSERT_NE(nullptr, m);
    m->EnableNavigation(false);
    EXPECT_TRUE(m->flags & MF_NONAV);
    Press({DIK_DOWN});
    Press({DIK_A});
    EXPECT_EQ(1, m->GetSelectedItemId());
    EXPECT_TRUE(g_samplesPlayed.empty());
    EXPECT_EQ(0, Count(MENUMSG_ACTIVATE));
    EXPECT_EQ(4, Count(MENUMSG_BUTTON)) << "the buttons still reach the handler";
    m->EnableNavigation(true);
    Press({DIK_DOWN});
    EXPECT_EQ(2, m->GetSelectedItemId());
}

TEST_F(MenuTest, HandlersReachItemsByID)
{
    Write("menu_main", ThreeItemMenu());
    Menu* m = Open(MENU_MAIN);
    ASSERT_NE(nullptr, m);
    EXPECT_EQ(1, m->SendItemMessage(2, ITEMMSG_SETTEXT, (intptr_t) "50%", 0));
    EXPECT_STREQ("50%", (const char*)m->SendItemMessage(2, ITEMMSG_GETTEXT, 0, 0));
    EXPECT_EQ(0, m->SendItemMessage(99, ITEMMSG_GETTEXT, 0, 0)) << "no such item";
    m->SelectItemById(3);
    EXPECT_EQ(3, m->GetSelectedItemId());
    m->SelectItemById(99);
    EXPECT_EQ(3, m->GetSelectedItemId()) << "unchanged for an unknown ID";
    vec3 at = m->cursor->destination;
    m->MoveCursorToItem(99);
    EXPECT_FLOAT_EQ(at.y, m->cursor->destination.y);
    m->selected = 7;
    EXPECT_EQ(-1, m->GetSelectedItemId());
    EXPECT_EQ(nullptr, m->FindItemById(99));
}

namespace
{

// The full-screen half-dark quads of the recorded draws.
int DarkQuads(D9Device* dev)
{
    int n = 0;
    for (const D9DrawRecord& d : D9RecordDraws(dev))
        n += d.userPointer && d.primitiveType == D9PT_TRIANGLEFAN && d.vertices.size() >= 20 &&
             *(const uint32_t*)(d.vertices.data() + 16) == 0x80000000u;
    return n;
}

int DepthClears(D9Device* dev)
{
    int n = 0;
    for (const D9RecordEvent& e : D9RecordEvents(dev))
        n += e.kind == D9REC_CLEAR && (e.clearFlags & D9CLEAR_ZBUFFER);
    return n;
}

} // namespace

TEST_F(MenuTest, DrawingDarkensWhileIdleAndEachMenuClearsDepth)
{
    Write("menu_main", "[main]\nlightDiffuse=1,0.5,0.25,1\nlightDir=0,0,1\n");
    Write("menu_exit", "[main]\n");
    ASSERT_EQ(1, MenuActivate(MENU_MAIN));
    Menu* main = MenuStackGet(0);
    D9Device* dev = GFXDevice();
    auto draw = [&]()
    {
        D9RecordClear(dev);
        GFXBeginScene();
        MenuDrawAll();
        GFXEndScene();
    };
    draw();
    EXPECT_EQ(0, DarkQuads(dev)) << "a hidden menu draws nothing";
    EXPECT_EQ(0, DepthClears(dev));
    MenuShowTop(true);
    draw();
    EXPECT_EQ(0, DarkQuads(dev)) << "not while opening";
    EXPECT_EQ(1, DepthClears(dev));
    Frame();
    draw();
    EXPECT_EQ(1, DarkQuads(dev));
    int32_t on = 0;
    dev->GetLightEnable(0, &on);
    EXPECT_TRUE(on);
    D9Light light;
    dev->GetLight(0, &light);
    EXPECT_EQ(0.5f, light.Diffuse.g);
    main->flags |= MF_NODARKEN;
    draw();
    EXPECT_EQ(0, DarkQuads(dev));
    main->flags &= ~MF_NODARKEN;

    // A menu without a light leaves the device's lights off; both menus shown, the top
    // drawn first, each over a cleared depth buffer.
    ASSERT_EQ(1, MenuActivate(MENU_EXIT));
    MenuShowTop(true);
    Frame();
    g_menuMsgs.clear();
    draw();
    dev->GetLightEnable(0, &on);
    EXPECT_TRUE(on) << "the lower menu lights for itself";
    EXPECT_EQ(2, DepthClears(dev));
    EXPECT_EQ(2, DarkQuads(dev));
    std::vector<std::string> order;
    for (const MenuMsg& msg : g_menuMsgs)
        if (msg.message == MENUMSG_DRAW) order.push_back(msg.title);
    EXPECT_EQ((std::vector<std::string>{"menu_exit", "menu_main"}), order);
    MenuPopTop();
    MenuPopTop();
    MenuStackGet(1)->flags |= MF_HIDDEN;
    draw();
    dev->GetLightEnable(0, &on);
    EXPECT_FALSE(on) << "every menu draw starts with the lights off";
}
