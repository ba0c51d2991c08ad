// The screens by index, in the order of their names' table.
#include "frontend/screens/screenprocs.h"
#include "frontend/screens/screens.h"

// Ties each MENU_ index to a menu name and its handler, and hands the table to the menu engine.
// Only a row's position links it to its constant: MENU_NEW is 7, so menu_new must stand eighth. A
// row left out still compiles, but shifts all the later ones.
const MenuScreen ScreenTable[MENU_COUNT] = {
    {"menu_main", MenuMainProc},
    {"menu_pause_cloud", MenuPauseCloudProc},
    {"menu_level_select", MenuLevelSelectProc},
    {"menu_pause_ingame", MenuPauseIngameProc},
    {"menu_gameover", MenuGameOverProc},
    {"menu_victory", MenuVictoryProc},
    {"menu_level_start", MenuLevelStartProc},
    {"menu_new", MenuNewProc},
    {"menu_load", MenuLoadProc},
    {"menu_options", MenuOptionsProc},
    {"menu_options_gfx", MenuOptionsGfxProc},
    {"menu_options_audio", MenuOptionsAudioProc},
    {"menu_options_input", MenuOptionsInputProc},
    {"menu_kb_cfg", MenuKbCfgProc},
    {"menu_jstick_cfg", MenuJstickCfgProc},
    {"menu_playtutorial", MenuPlayTutorialProc},
    {"menu_exit", MenuExitProc},
};

void ScreensInstall()
{
    MenuSetScreens(ScreenTable, MENU_COUNT);
}
