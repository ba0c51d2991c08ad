// The pause menus of the hub and of a level, and the game over. Each pause
// lies hidden at the bottom of the stack during play and opens on START; none
// has graphics of its own.
#include "frontend/menus/menu.h"
#include "frontend/screens/screenprocs.h"
#include "frontend/screens/screens_local.h"
#include "game/world/world.h"

namespace
{

// Both pauses stop the World as they begin to open.
void _PauseOnOpening(int message, intptr_t a)
{
    if (message == MENUMSG_TRANSITION && a == 1 && CurrentWorld) CurrentWorld->flags |= WF_PAUSED;
}

void _ClearFlags(uint32_t bits)
{
    if (CurrentWorld) CurrentWorld->flags &= ~bits;
}

// The pause closes and stays hidden for the next START; play goes on.
void _Resume()
{
    MenuShowTop(false);
    _ClearFlags(WF_PAUSED);
}

// The options open over the kept pause, which opens again when they go back.
void _Options()
{
    _ScreenForward(MENU_OPTIONS);
}

// The hub is loaded at the end of this frame's update, under its own hidden pause.
void _ToHub()
{
    if (CurrentWorld) CurrentWorld->MapLoadCloudRequest(nullptr, 0, true);
    MenuCloseAll();
    MenuActivate(MENU_PAUSE_CLOUD);
}

} // namespace

int MenuPauseCloudProc(Menu*, int message, intptr_t a, intptr_t)
{
    if (_ScreenTransitionUpdate(message, a)) return -1;
    _PauseOnOpening(message, a);
    if (message != MENUMSG_ACTIVATE) return 1;
    switch (a)
    {
        case 1: _Resume(); break;
        case 2: _Options(); break;
        case 3:
            _ClearFlags(WF_PAUSED);
            if (CurrentWorld) CurrentWorld->flags |= WF_RESTART;
            break;
        default: break;
    }
    return 1;
}

int MenuPauseIngameProc(Menu*, int message, intptr_t a, intptr_t)
{
    if (_ScreenTransitionUpdate(message, a)) return -1;
    _PauseOnOpening(message, a);
    if (message != MENUMSG_ACTIVATE) return 1;
    switch (a)
    {
        case 1: _Resume(); break;
        case 2: _Options(); break;
        case 3:
            // The same pause menu stays as the reloaded level's.
            _ClearFlags(WF_PAUSED);
            if (CurrentWorld) CurrentWorld->MapReload();
            MenuShowTop(false);
            break;
        case 4:
            _ToHub();
            _ClearFlags(WF_PAUSED);
            break;
        default: break;
    }
    return 1;
}

int MenuGameOverProc(Menu*, int message, intptr_t a, intptr_t)
{
    if (_ScreenTransitionUpdate(message, a)) return -1;
    if (message == MENUMSG_LOAD && CurrentWorld) CurrentWorld->flags |= WF_NOINPUT;
    if (message != MENUMSG_ACTIVATE) return 1;
    switch (a)
    {
        case 1:
            // The game over flies out and the old level's pause goes with it: the reloaded
            // level gets a pause of its own.
            if (CurrentWorld) CurrentWorld->MapReload();
            _ClearFlags(WF_NOINPUT);
            MenuCloseAll();
            MenuActivate(MENU_PAUSE_INGAME);
            break;
        case 2:
            _ToHub();
            _ClearFlags(WF_NOINPUT);
            break;
        default: break;
    }
    return 1;
}
