// The screens by name and their handlers. A screen whose handler is not
// plugged in yet is driven by the plain one, which has no graphics of its
// own and never holds a transition back.
#include "frontend/menus/menu.h"
#include "sys/files/files.h"

namespace
{

const char* const kNames[MENU_COUNT] = {
    "menu_main",          "menu_pause_cloud", "menu_level_select", "menu_pause_ingame",
    "menu_gameover",      "menu_victory",     "menu_level_start",  "menu_new",
    "menu_load",          "menu_options",     "menu_options_gfx",  "menu_options_audio",
    "menu_options_input", "menu_kb_cfg",      "menu_jstick_cfg",   "menu_playtutorial",
    "menu_exit"};

MenuHandler s_handlers[MENU_COUNT];

} // namespace

int MenuPlainProc(Menu*, int message, intptr_t a, intptr_t)
{
    return message == MENUMSG_UPDATE && (a == 1 || a == 2) ? -1 : 1;
}

const char* MenuGetName(int index)
{
    return index >= 0 && index < MENU_COUNT ? kNames[index] : nullptr;
}

int MenuGetIndex(const char* name)
{
    if (!name) return -1;
    for (int i = 0; i < MENU_COUNT; ++i)
        if (SysStrICmp(name, kNames[i]) == 0) return i;
    return -1;
}

MenuHandler MenuGetHandler(int index)
{
    if (index < 0 || index >= MENU_COUNT) return MenuPlainProc;
    return s_handlers[index] ? s_handlers[index] : MenuPlainProc;
}

void MenuSetHandler(int index, MenuHandler handler)
{
    if (index >= 0 && index < MENU_COUNT) s_handlers[index] = handler;
}
