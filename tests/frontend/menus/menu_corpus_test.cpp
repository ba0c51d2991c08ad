// Every file under tests/data/menu (the menu fuzzer's seeds and the inputs it
// found that once crashed) run as the fuzz target runs it: made into a menu,
// opened, run and drawn for a few frames, its items sent every message,
// reloaded, closed and destroyed, without a fault. The seeds are good menus.
#include "menu_testing.h"
#include "sys/files/files.h"

#include <cstdlib>

TEST_F(MenuTest, EveryKeptInputRunsWithoutAFault)
{
    const char* data = getenv("KK_TEST_DATA");
    ASSERT_TRUE(data) << "KK_TEST_DATA is not set";
    std::string folder = std::string(data) + "/menu";
    std::vector<SysDirEntry> files;
    ASSERT_TRUE(SysDirList(folder.c_str(), "*", files));
    ASSERT_FALSE(files.empty());
    for (const SysDirEntry& e : files)
    {
        if (e.isDir) continue;
        SCOPED_TRACE(e.name);
        std::string path = shell.Dir() / "input.ini";
        ASSERT_TRUE(WriteFile(path, ReadFile(folder + "/" + e.name)));
        ASSERT_EQ(1, MenuCreate(path.c_str(), MenuPlainProc));
        Menu* m = MenuStackGet(0);
        ASSERT_NE(nullptr, m);
        if (e.name.rfind("seed-", 0) == 0)
        {
            EXPECT_GE(m->items.size(), 2u);
            EXPECT_NE(nullptr, m->cursor);
            EXPECT_GE(m->GetSelectedItemId(), 1);
        }
        MenuShowTop(true);
        for (int frame = 0; frame < 4; ++frame)
        {
            Frame();
            GFXBeginScene();
            MenuDrawAll();
            GFXEndScene();
        }
        for (const ObjectID& id : std::vector<ObjectID>(m->items))
            if (MenuItem* item = IDPoolGet<MenuItem>(id))
            {
                item->OnMessage(ITEMMSG_SELECT, 1, 0);
                item->OnMessage(ITEMMSG_PRESS, 0, 0);
                item->OnMessage(ITEMMSG_SETTEXT, (intptr_t) "%s%n", 0);
                item->OnMessage(ITEMMSG_GETTEXT, 0, 0);
                item->OnMessage(ITEMMSG_UPDATE, 2, 0);
                item->OnMessage(ITEMMSG_DRAW, 0, 0);
                item->OnMessage(ITEMMSG_SELECT, 0, 0);
            }
        m->SelectItemById(m->GetSelectedItemId());
        m->MoveCursorToItem(m->GetSelectedItemId());
        MenuReloadAll();
        MenuPopTop();
        Frame();
        MenuDestroyAll();
        D9RecordClear(GFXDevice());
    }
}
