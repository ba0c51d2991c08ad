// The victory screen over the won level: its time and the artifacts found,
// with no cursor and no dark veil, until the player presses on. Then the
// level's end scene plays under a white fade and leads back to the hub. The
// record and the completion were written by the World when it opened this.
#include <cstdio>

#include "frontend/items/menuitem.h"
#include "frontend/menus/menu.h"
#include "frontend/screens/screenprocs.h"
#include "frontend/screens/screens_local.h"
#include "game/flow/flow.h"
#include "game/world/world.h"
#include "gfx/2d/transition.h"
#include "platform/input/input.h"

#define KEY_ESCAPE 1
#define KEY_ENTER 28

#define ITEM_TIME 1000
#define ITEM_ARTIFACTS 2000

namespace
{

void _Load(Menu* menu)
{
    menu->flags |= MF_NODARKEN;
    menu->EnableNavigation(false);
    World* w = CurrentWorld;
    if (!w) return;
    w->flags |= WF_NOINPUT;
    w->hud.Show(false);
    char text[64];
    snprintf(text, sizeof text, "%02d:%02d:%02d", (int)w->levelClock.hours,
             (int)w->levelClock.minutes, (int)w->levelClock.seconds);
    menu->SendItemMessage(ITEM_TIME, ITEMMSG_SETTEXT, (intptr_t)text, 0);
    if (w->collectionsInLevel >= 1)
        snprintf(text, sizeof text, "%d/%d", w->collectionsFound, w->collectionsInLevel);
    else
        snprintf(text, sizeof text, "N\\A");
    menu->SendItemMessage(ITEM_ARTIFACTS, ITEMMSG_SETTEXT, (intptr_t)text, 0);
}

bool _IsLeaveButton(intptr_t action)
{
    return action == INPUT_A || action == INPUT_B || action == INPUT_C || action == INPUT_D ||
           action == INPUT_START;
}

} // namespace

void MenuVictoryLeave(Menu* menu)
{
    // Once: the screen is closing after the first leave, and a second end scene would end
    // the one just begun.
    if (!menu || menu->state != MENU_IDLE) return;
    World* w = CurrentWorld;
    if (w) w->EndScenePlay();
    MenuCloseAll();
    if (w) w->flags &= ~WF_NOINPUT;
    MenuActivate(MENU_PAUSE_CLOUD);
    if (w) w->hud.Show(true);
    TransitionParams params = {};
    params.color[0] = params.color[1] = params.color[2] = 255;
    params.duration = 2000;
    TransitionSet(TransitionCreate(TRANSITION_FADEINOUT, &params));
}

int MenuVictoryProc(Menu* menu, int message, intptr_t a, intptr_t b)
{
    if (_ScreenTransitionUpdate(message, a)) return -1;
    switch (message)
    {
        case MENUMSG_LOAD: _Load(menu); break;
        case MENUMSG_BUTTON:
            if (b == 2 && _IsLeaveButton(a)) MenuVictoryLeave(menu);
            break;
        case MENUMSG_UPDATE:
            if (a == 0 && (INPXKeyReleased(KEY_ESCAPE) || INPXKeyReleased(KEY_ENTER)))
                MenuVictoryLeave(menu);
            break;
        case MENUMSG_ACTIVATE: MenuVictoryLeave(menu); break;
        default: break;
    }
    return 1;
}
