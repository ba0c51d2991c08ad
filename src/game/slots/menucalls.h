// game/slots, the bottom of the game: what it shares with the shell and the front end, the render
// slots (renderslots.h) and the calls for menus (menucalls.h) and screen images (imagecalls.h).
// The menus as the game sees them: a table of calls that the front end hands
// the game at start-up. Without a table (game tests) every call does nothing
// and answers 0. The game's side carries the Game prefix: the front end's own
// stack functions have the plain names.
#pragma once

struct MenuCalls
{
    int (*activate)(const char* name);     // puts the menu of that name on the stack, hidden
    int (*showTop)(bool show);             // shows or hides the top menu
    bool (*isAvailable)(const char* name); // the menu of that name is on the stack
    int (*closeAll)();
    int (*destroyAll)(); // every menu freed (a state's leave)
    int (*reloadAll)();
    int (*topState)();  // the top menu's state; 0 without menus
    int (*updateAll)(); // one frame of the menus, before the World's update
    int (*drawAll)();   // the menus, after the World's display
};

void MenuCallsSet(const MenuCalls* calls); // copied; null forgets them
int GameMenuActivate(const char* name);
int GameMenuShowTop(bool show);
bool GameMenuIsAvailable(const char* name);
int GameMenuCloseAll();
int GameMenuDestroyAll();
int GameMenuReloadAll();
int GameMenuTopState();
int GameMenuUpdateAll();
int GameMenuDrawAll();
