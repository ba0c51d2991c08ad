// The screens by name and their handlers, as the front end hands them over. A
// screen whose handler is not plugged in yet is driven by the plain one, which
// has no graphics of its own and never holds a transition back.
#include "frontend/menus/menu.h"
#include "sys/files/files.h"

namespace
{
const MenuScreen* s_screens;
int s_count;
} // namespace

void MenuSetScreens(const MenuScreen* screens, int count)
{
    s_screens = screens && count > 0 ? screens : nullptr;
    s_count = s_screens ? count : 0;
}

int MenuPlainProc(Menu*, int message, intptr_t a, intptr_t)
{
    return message == MENUMSG_UPDATE && (a == 1 || a == 2) ? -1 : 1;
}

const char* MenuGetName(int index)
{
    return index >= 0 && index < s_count ? s_screens[index].name : nullptr;
}

int MenuGetIndex(const char* name)
{
    if (!name) return -1;
    for (int i = 0; i < s_count; ++i)
        if (s_screens[i].name && SysStrICmp(name, s_screens[i].name) == 0) return i;
    return -1;
}

MenuHandler MenuGetHandler(int index)
{
    if (index < 0 || index >= s_count || !s_screens[index].handler) return MenuPlainProc;
    return s_screens[index].handler;
}
