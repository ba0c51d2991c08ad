// The title over the hub, the tutorial offer after a new profile and the Esc
// menu during play. None has graphics of its own: each acts on the World and
// the menu stack when one of its items is pressed.
#include <string>

#include "frontend/menus/menu.h"
#include "frontend/screens/screenprocs.h"
#include "frontend/screens/screens_local.h"
#include "game/world/world.h"
#include "platform/core/config.h"
#include "platform/core/datafiles.h"
#include "platform/core/errorlog.h"
#include "platform/core/ini.h"
#include "platform/core/paths.h"
#include "sys/window/syswindow.h"

namespace
{

// The tutorial from "game.cfg" [game] tutorialLevel, played as a level of no stage. A missing
// key or a map that does not load leaves the player on the hub as it was, with its pause menu.
void _PlayTutorial(World* w)
{
    int stage = w->stage, level = w->levelIndex;
    w->SetStageLevel(-1, -1);
    w->SaveReturnPoint();
    IniFile* cfg = IniOpen(ConfigGetPath());
    std::string map;
    bool loaded = false;
    if (cfg && IniGetString(cfg, "game", "tutorialLevel", map))
        loaded = w->MapLoad(("Main\\" + map).c_str());
    else
        ErrorLogAdd("MenuPlayTutorialProc", "No [game] tutorialLevel in game.cfg");
    IniClose(&cfg);
    if (loaded)
    {
        MenuActivate(MENU_PAUSE_INGAME);
        return;
    }
    ErrorLogAdd("MenuPlayTutorialProc", ("Unable to play the tutorial: " + map).c_str());
    w->SetStageLevel(stage, level);
    MenuActivate(MENU_PAUSE_CLOUD);
}

} // namespace

void _ScreenForward(int index)
{
    // A screen without its file leaves the current one open (the engine logs the missing file).
    if (!DataFileFind(MenuGetName(index)))
    {
        MenuActivate(index);
        return;
    }
    MenuShowTop(false);
    MenuActivate(index);
    MenuShowTop(true);
}

void _ScreenBack()
{
    MenuPopTop();
    MenuShowTop(true);
}

bool _ScreenTransitionUpdate(int message, intptr_t a)
{
    return message == MENUMSG_UPDATE && (a == 1 || a == 2);
}

int MenuMainProc(Menu* menu, int message, intptr_t a, intptr_t)
{
    if (_ScreenTransitionUpdate(message, a)) return -1;
    World* w = CurrentWorld;
    if (message == MENUMSG_LOAD)
    {
        menu->flags |= MF_NODARKEN;
        // The title is the way into the game: one that offers nothing is a dead end to tell.
        if (menu->items.empty())
            ErrorLogAdd("Menu", ("No items in the title's menu file " + menu->path).c_str());
        if (!w) return 1;
        w->SpawnTeam();
        std::string music;
        std::string path;
        if (a && IniGetString((const IniFile*)a, "special", "music", music) &&
            WorldDataPath(music.c_str(), path))
            w->MusicPlay(path.c_str());
        return 1;
    }
    if (message != MENUMSG_ACTIVATE) return 1;
    switch (a)
    {
        case 1: _ScreenForward(MENU_NEW); break;
        case 2: _ScreenForward(MENU_LOAD); break;
        case 3: _ScreenForward(MENU_OPTIONS); break;
        case 4:
            if (w) w->flags |= WF_CREDITS;
            MenuShowTop(false);
            break;
        case 5: SysPostQuitMessage(0); break;
        default: break;
    }
    return 1;
}

int MenuPlayTutorialProc(Menu*, int message, intptr_t a, intptr_t)
{
    if (_ScreenTransitionUpdate(message, a)) return -1;
    World* w = CurrentWorld;
    if (!w) return 1;
    if (message == MENUMSG_LOAD) w->flags |= WF_NOINPUT;
    if (message != MENUMSG_ACTIVATE) return 1;
    MenuPopTop();
    w->hud.Show(true);
    w->flags &= ~WF_NOINPUT;
    if (a == 1)
        _PlayTutorial(w);
    else if (a == 2)
        MenuActivate(MENU_PAUSE_CLOUD);
    return 1;
}

int MenuExitProc(Menu*, int message, intptr_t a, intptr_t)
{
    if (_ScreenTransitionUpdate(message, a)) return -1;
    World* w = CurrentWorld;
    if (message == MENUMSG_LOAD && w) w->flags |= WF_PAUSED;
    if (message != MENUMSG_ACTIVATE) return 1;
    switch (a)
    {
        case 1:
            if (w) w->flags &= ~WF_PAUSED;
            MenuPopTop();
            break;
        case 2:
            if (w) w->flags = (w->flags & ~WF_PAUSED) | WF_RESTART;
            break;
        case 3: SysPostQuitMessage(0); break;
        default: break;
    }
    return 1;
}
