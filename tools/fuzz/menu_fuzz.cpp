// libFuzzer target for the menu file reader: each input is a menu file, made
// into a menu on the recording graphics device, opened, run and drawn for a
// few frames, its items sent every message, reloaded, closed and destroyed.
// Run it from a scratch folder: the files a menu names are looked for there.
#include "frontend/items/menuitem.h"
#include "frontend/menus/menu.h"
#include "gfx/core/gfx_device.h"
#include "platform/core/errorlog.h"
#include "sys/d3d/d3d.h"
#include "sys/window/syswindow.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

static std::string s_path;
static SysWindow* s_window;

static void _Shutdown()
{
    GFXShutdown();
    SysWindowDestroy(s_window);
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    D9SetBackend(D9BACKEND_RECORD);
    // A small screen keeps the fonts a file asks for (fractions of its width) quick to build.
    s_window = SysWindowCreate("menu fuzz", SYSWS_POPUP, 0, 0, 160, 120, nullptr);
    if (!s_window || GFXInit(s_window, nullptr) != 1) abort();
    GFXSetLighting(true);
    atexit(_Shutdown);
    s_path = "/tmp/kk_menu_fuzz_" + std::to_string(getpid()) + ".ini";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* f = fopen(s_path.c_str(), "wb");
    if (!f) return 0;
    fwrite(data, 1, size, f);
    fclose(f);
    MenuCreate(s_path.c_str(), MenuPlainProc);
    MenuShowTop(true);
    for (int frame = 0; frame < 4; ++frame)
    {
        MenuUpdateAll();
        GFXBeginScene();
        MenuDrawAll();
        GFXEndScene();
    }
    if (Menu* m = MenuStackGet(0))
    {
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
    }
    MenuReloadAll();
    MenuPopTop();
    MenuUpdateAll();
    MenuDestroyAll();
    D9RecordClear(GFXDevice());
    ErrorLogClear();
    return 0;
}
