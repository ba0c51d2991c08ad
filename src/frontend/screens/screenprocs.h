// The screens of the front end, each the handler of the menu of its name:
// the title (menu_main), the saved profiles (menu_load), the new profile's
// name typed on a letter grid (menu_new), the tutorial offer after a new
// profile (menu_playtutorial), the Esc menu during play (menu_exit), the level
// select with its stage picture, dots and rotating cursor (menu_level_select),
// the title card over a freshly loaded level (menu_level_start), the options
// with their graphics, audio, input, key and controller set-up; and the
// screens of play: the pauses of the hub and of a level (menu_pause_cloud,
// menu_pause_ingame), the game over (menu_gameover) and the victory
// (menu_victory).
#pragma once
#include <cstdint>

#include "frontend/screens/screens.h"

int MenuMainProc(Menu* menu, int message, intptr_t a, intptr_t b);
int MenuLoadProc(Menu* menu, int message, intptr_t a, intptr_t b);
int MenuNewProc(Menu* menu, int message, intptr_t a, intptr_t b);
int MenuPlayTutorialProc(Menu* menu, int message, intptr_t a, intptr_t b);
int MenuExitProc(Menu* menu, int message, intptr_t a, intptr_t b);
int MenuLevelSelectProc(Menu* menu, int message, intptr_t a, intptr_t b);
int MenuLevelStartProc(Menu* menu, int message, intptr_t a, intptr_t b);
int MenuPauseCloudProc(Menu* menu, int message, intptr_t a, intptr_t b);
int MenuPauseIngameProc(Menu* menu, int message, intptr_t a, intptr_t b);
int MenuGameOverProc(Menu* menu, int message, intptr_t a, intptr_t b);
int MenuVictoryProc(Menu* menu, int message, intptr_t a, intptr_t b);
// The won level's end scene under a white fade, on the way to the hub; once, while the
// victory screen stands open.
void MenuVictoryLeave(Menu* menu);
int MenuOptionsProc(Menu* menu, int message, intptr_t a, intptr_t b);
int MenuOptionsGfxProc(Menu* menu, int message, intptr_t a, intptr_t b);
int MenuOptionsAudioProc(Menu* menu, int message, intptr_t a, intptr_t b);
int MenuOptionsInputProc(Menu* menu, int message, intptr_t a, intptr_t b);
int MenuKbCfgProc(Menu* menu, int message, intptr_t a, intptr_t b);
int MenuJstickCfgProc(Menu* menu, int message, intptr_t a, intptr_t b);
