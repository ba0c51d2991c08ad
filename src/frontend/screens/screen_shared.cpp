// The screens' shared steps.
#include "frontend/menus/menu.h"
#include "frontend/screens/screens_local.h"
#include "platform/core/datafiles.h"

// Moves on to another screen: the old top is hidden before MenuActivate and the new top shown
// after it; without a data file, MenuActivate alone runs.
void _ScreenForward(int index)
{
    if (!DataFileFind(MenuGetName(index)))
    {
        MenuActivate(index);
        return;
    }
    MenuShowTop(false);
    MenuActivate(index);
    MenuShowTop(true);
}

bool _ScreenTransitionUpdate(int message, intptr_t a)
{
    return message == MENUMSG_UPDATE && (a == 1 || a == 2);
}
