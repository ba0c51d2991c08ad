// The screens of the front end by index: a MENU_ constant here and one row of
// ScreenTable (screen_table.cpp) at that index, with the name of the screen's
// menu (also its menu file's name) and its handler. A row without a handler is
// a screen that has no graphics of its own yet.
#pragma once
#include "frontend/menus/menu.h"

#define MENU_MAIN 0
#define MENU_PAUSE_CLOUD 1
#define MENU_LEVEL_SELECT 2
#define MENU_PAUSE_INGAME 3
#define MENU_GAMEOVER 4
#define MENU_VICTORY 5
#define MENU_LEVEL_START 6
#define MENU_NEW 7
#define MENU_LOAD 8
#define MENU_OPTIONS 9
#define MENU_OPTIONS_GFX 10
#define MENU_OPTIONS_AUDIO 11
#define MENU_OPTIONS_INPUT 12
#define MENU_KB_CFG 13
#define MENU_JSTICK_CFG 14
#define MENU_PLAYTUTORIAL 15
#define MENU_EXIT 16
#define MENU_COUNT 17

extern const MenuScreen ScreenTable[MENU_COUNT]; // by index
void ScreensInstall();                           // the table handed to the menu engine (start-up)
