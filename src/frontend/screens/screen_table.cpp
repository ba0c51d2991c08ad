// The screens by index, in the order of their names' table.
#include "frontend/screens/screenprocs.h"
#include "frontend/screens/screens.h"

const MenuScreen ScreenTable[MENU_COUNT] = {
    {"menu_main", MenuMainProc},
    {"menu_pause_cloud", nullptr},
    {"menu_level_select", MenuLevelSelectProc},
    {"menu_pause_ingame", nullptr},
    {"menu_gameover", nullptr},
    {"menu_victory", nullptr},
    {"menu_level_start", MenuLevelStartProc},
    {"menu_new", MenuNewProc},
    {"menu_load", MenuLoadProc},
    {"menu_options", nullptr},
    {"menu_options_gfx", nullptr},
    {"menu_options_audio", nullptr},
    {"menu_options_input", nullptr},
    {"menu_kb_cfg", nullptr},
    {"menu_jstick_cfg", nullptr},
    {"menu_playtutorial", MenuPlayTutorialProc},
    {"menu_exit", MenuExitProc},
};

void ScreensInstall()
{
    MenuSetScreens(ScreenTable, MENU_COUNT);
}
