// The screens plugged into the menu engine's name table at start-up.
#include "frontend/menus/menu.h"
#include "frontend/screens/screenprocs.h"

// Ties menu indices to the procedures that receive their messages, such as load, button, activate,
// update and draw. It only registers them and opens no menu, so it has to run before the first of
// these menus is activated; a further screen of this kind needs its own line here.
void ScreenProcsInstall()
{
    MenuSetHandler(MENU_MAIN, MenuMainProc);
    MenuSetHandler(MENU_LOAD, MenuLoadProc);
    MenuSetHandler(MENU_NEW, MenuNewProc);
    MenuSetHandler(MENU_PLAYTUTORIAL, MenuPlayTutorialProc);
    MenuSetHandler(MENU_EXIT, MenuExitProc);
    MenuSetHandler(MENU_LEVEL_SELECT, MenuLevelSelectProc);
    MenuSetHandler(MENU_LEVEL_START, MenuLevelStartProc);
    MenuSetHandler(MENU_PAUSE_CLOUD, MenuPauseCloudProc);
    MenuSetHandler(MENU_PAUSE_INGAME, MenuPauseIngameProc);
    MenuSetHandler(MENU_GAMEOVER, MenuGameOverProc);
    MenuSetHandler(MENU_VICTORY, MenuVictoryProc);
    MenuSetHandler(MENU_OPTIONS, MenuOptionsProc);
    MenuSetHandler(MENU_OPTIONS_GFX, MenuOptionsGfxProc);
    MenuSetHandler(MENU_OPTIONS_AUDIO, MenuOptionsAudioProc);
    MenuSetHandler(MENU_OPTIONS_INPUT, MenuOptionsInputProc);
    MenuSetHandler(MENU_KB_CFG, MenuKbCfgProc);
    MenuSetHandler(MENU_JSTICK_CFG, MenuJstickCfgProc);
}
