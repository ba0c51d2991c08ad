// The game state and the credits state: each owns a World (and the menus)
// between its enter and its leave.
#include "game/entity/playerinput.h"
#include "game/flow/flow.h"
#include "game/flow/flow_local.h"
#include "game/slots/menucalls.h"
#include "game/stage/stage.h"
#include "game/world/scriptowner.h"
#include "game/world/world.h"
#include "gfx/core/gfx_device.h"
#include "platform/core/config.h"
#include "platform/core/errorlog.h"
#include "script/script.h"

namespace
{

Script* s_credits;
ScriptOwner s_creditsOwner = {SCRIPTOWNER_CREDITS, NULL_OBJECTID};

bool _WorldCreate()
{
    LoadingScreenDraw();
    CurrentWorld = new (std::nothrow) World();
    if (!CurrentWorld)
    {
        ErrorLogAdd("GameProc", "Unable to create world");
        return false;
    }
    return true;
}

void _WorldDestroy()
{
    delete CurrentWorld;
    CurrentWorld = nullptr;
    StageListFree();
    GameMenuDestroyAll();
}

int _GameEnter()
{
    if (!_WorldCreate()) return 0;
    if (StartupFlags & FLAG_MAP)
    {
        CurrentWorld->MapLoad(MapArgPath.c_str());
        StageListLoad(LevelListPath.c_str(), nullptr);
        StartupFlags &= ~FLAG_MAP;
        GameMenuActivate("menu_pause_ingame");
        return 1;
    }
    // A hub that does not load has no team to lose: the title stands alone, over black.
    if (!CurrentWorld->MapLoad(CloudLevelPath.c_str())) CurrentWorld->gameOverShown = true;
    GameMenuActivate("menu_main");
    GameMenuShowTop(true);
    CurrentWorld->flags |= WF_NOINPUT;
    return 1;
}

int _GameUpdate()
{
    World* w = CurrentWorld;
    if (!w)
    {
        GameMenuUpdateAll();
        return 1;
    }
    if (!(w->flags & (WF_PAUSED | WF_NOINPUT)))
    {
        const PlayerInput& in = WorldReadInput();
        if (in.IsReleased(INPUT_START))
            GameMenuShowTop(true);
        else if (in.escapeReleased)
        {
            GameMenuShowTop(false);
            GameMenuActivate("menu_exit");
            GameMenuShowTop(true);
        }
    }
    GameMenuUpdateAll();
    w->Update();
    if (w->flags & WF_RESTART)
    {
        w->flags &= ~WF_RESTART;
        GameStateSet(GS_GAME);
    }
    else if (w->flags & WF_CREDITS)
    {
        w->flags &= ~WF_CREDITS;
        GameStateSet(GS_CREDITS);
    }
    return 1;
}

int _Draw()
{
    // The frame keeps the last one's colour, which the level covers; without a level (the hub's
    // map missing or cut short) it would keep the loading screen and every menu's trails.
    if (CurrentWorld && !CurrentWorld->level) GFXClear(0, nullptr, D9COLOR_ARGB(255, 0, 0, 0));
    if (CurrentWorld) CurrentWorld->Display();
    GameMenuDrawAll();
    return 1;
}

int _CreditsEnter()
{
    if (!_WorldCreate()) return 0;
    // The credits have no team: no portraits, not even the empty slots.
    CurrentWorld->hud.drawn = false;
    CurrentWorld->MapLoad(CreditsLevelPath.c_str());
    // Nor any creature to lose: the empty team is no game over here.
    CurrentWorld->gameOverShown = true;
    s_credits = ScriptLoad(&s_creditsOwner, CreditsScenePath.c_str(), nullptr, nullptr);
    CurrentWorld->flags |= WF_NOINPUT;
    return 1;
}

int _CreditsUpdate()
{
    const PlayerInput& in = WorldReadInput();
    if (in.AnyButtonReleased() || in.escapeReleased || in.enterReleased)
    {
        // The credits are gone once this returns: their script and World with them.
        GameStateSet(GS_GAME);
        return 1;
    }
    if (!CurrentWorld) return 1;
    GameMenuUpdateAll();
    if (s_credits && ScriptStep(&s_creditsOwner, s_credits) == SCRIPT_END) ScriptReset(s_credits);
    CurrentWorld->Update();
    return 1;
}

int _CreditsLeave()
{
    if (s_credits) ScriptDestroy(&s_creditsOwner, &s_credits);
    s_credits = nullptr;
    _WorldDestroy();
    return 1;
}

} // namespace

int GameProc(int msg, int, int)
{
    switch (msg)
    {
        case GS_ENTER: return _GameEnter();
        case GS_UPDATE: return _GameUpdate();
        case GS_DRAW: return _Draw();
        case GS_LEAVE: _WorldDestroy(); return 1;
        default: return 1;
    }
}

int CreditsProc(int msg, int, int)
{
    switch (msg)
    {
        case GS_ENTER: return _CreditsEnter();
        case GS_UPDATE: return _CreditsUpdate();
        case GS_DRAW: return _Draw();
        case GS_LEAVE: return _CreditsLeave();
        default: return 1;
    }
}

Script* CreditsGetScript()
{
    return s_credits;
}
