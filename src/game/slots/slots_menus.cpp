// The front end's table of menu calls.
#include "game/slots/menucalls.h"

namespace
{
// Passes each menu request on through one shared table of function pointers, which MenuCallsSet
// replaces as a whole. An entry that is null makes its call do nothing and answer 0 or false.
MenuCalls s_calls = {};
}

void MenuCallsSet(const MenuCalls* calls)
{
    // The table is copied, so the caller need not keep its own; null resets it.
    s_calls = calls ? *calls : MenuCalls{};
}

int GameMenuActivate(const char* name)
{
    return s_calls.activate ? s_calls.activate(name) : 0;
}

int GameMenuShowTop(bool show)
{
    return s_calls.showTop ? s_calls.showTop(show) : 0;
}

bool GameMenuIsAvailable(const char* name)
{
    return s_calls.isAvailable ? s_calls.isAvailable(name) : false;
}

int GameMenuCloseAll()
{
    return s_calls.closeAll ? s_calls.closeAll() : 0;
}

int GameMenuDestroyAll()
{
    return s_calls.destroyAll ? s_calls.destroyAll() : 0;
}

int GameMenuReloadAll()
{
    return s_calls.reloadAll ? s_calls.reloadAll() : 0;
}

int GameMenuTopState()
{
    return s_calls.topState ? s_calls.topState() : 0;
}

int GameMenuUpdateAll()
{
    return s_calls.updateAll ? s_calls.updateAll() : 0;
}

int GameMenuDrawAll()
{
    return s_calls.drawAll ? s_calls.drawAll() : 0;
}
