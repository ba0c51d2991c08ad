// The menus handed to the game: the table of calls through which the game
// state and the World open, close and drive them.
#include "frontend/menus/menu.h"
#include "frontend/menus/menus_local.h"
#include "game/slots/menucalls.h"

namespace
{

int _Activate(const char* name)
{
    return MenuActivate(MenuGetIndex(name));
}

int _ShowTop(bool open)
{
    MenuShowTop(open);
    return 1;
}

int _CloseAll()
{
    MenuCloseAll();
    return 1;
}

int _DestroyAll()
{
    MenuDestroyAll();
    return 1;
}

int _ReloadAll()
{
    MenuReloadAll();
    return 1;
}

int _TopState()
{
    Menu* top = MenuStackGet(0);
    return top ? top->state : 0;
}

int _UpdateAll()
{
    MenuUpdateAll();
    return 1;
}

int _DrawAll()
{
    MenuDrawAll();
    return 1;
}

} // namespace

void MenuInit()
{
    _MenuForgetMissing();
    MenuCalls calls = {};
    calls.activate = _Activate;
    calls.showTop = _ShowTop;
    calls.isAvailable = MenuIsAvailable;
    calls.closeAll = _CloseAll;
    calls.destroyAll = _DestroyAll;
    calls.reloadAll = _ReloadAll;
    calls.topState = _TopState;
    calls.updateAll = _UpdateAll;
    calls.drawAll = _DrawAll;
    MenuCallsSet(&calls);
}

void MenuShutdown()
{
    MenuDestroyAll();
    MenuCallsSet(nullptr);
    MenuSetScreens(nullptr, 0);
}
