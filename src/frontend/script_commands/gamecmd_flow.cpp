// Game commands of time and flow: waiting a time or for a button, menus, map
// loads, the stage and level, scenes, goals, the credits, the music, and the
// image and dialog overlays.
#include <climits>
#include <cmath>
#include <string>

#include "frontend/menus/menu.h"
#include "frontend/screens/screendialog.h"
#include "frontend/screens/screenimage.h"
#include "frontend/script_commands/gamecmd_local.h"
#include "game/stage/stage.h"
#include "game/world/mapentity.h"
#include "game/world/world.h"
#include "platform/core/errorlog.h"
#include "platform/core/paths.h"
#include "platform/core/timer.h"
#include "platform/input/input.h"

#define DIK_ESCAPE 1
#define DIK_RETURN 28
#define DEGREES_TO_RADIANS 0.017453292f
#define MUSIC_PATH_MAX 255

// A time or an angle from a script: not a number counts as 0, so that a wait ends and a facing
// stays a direction.
static float _GameFinite(float v, bool infinityToo)
{
    if (std::isnan(v) || (infinityToo && std::isinf(v))) return 0;
    return v;
}

// The state a waiting statement keeps between its runs.
struct _GameWait
{
    bool started = false;
    Timer timer;
};

// Op 0 makes the record, op 2 frees it; the record on op 1.
static _GameWait* _GameWaitRecord(ScriptCommandInstance* instance, int op)
{
    _GameWait* w = static_cast<_GameWait*>(ScriptCmdGetData(instance));
    if (op == SCRIPT_OP_CREATE && !w)
    {
        w = new _GameWait();
        TimerInit(&w->timer, 0);
        ScriptCmdSetData(instance, w);
    }
    else if (op == SCRIPT_OP_DESTROY)
    {
        delete w;
        ScriptCmdSetData(instance, nullptr);
        w = nullptr;
    }
    return op == SCRIPT_OP_RUN ? w : nullptr;
}

int _CmdWait(void* owner, ScriptCommandInstance* instance, int op, ScriptArgs* args)
{
    _GameWait* w = _GameWaitRecord(instance, op);
    // A map object's script runs to its end within one frame: nothing waits there.
    if (!w || _GameOwnerIsMapObject(owner)) return 1;
    if (!w->started)
    {
        TimerInit(&w->timer, _GameFinite(_GameArgFloat(args, 0), false));
        w->started = true;
        return 0;
    }
    if (!TimerExpired(&w->timer)) return 0;
    w->started = false;
    return 1;
}

int _CmdWaitBtn(void* owner, ScriptCommandInstance* instance, int op, ScriptArgs* args)
{
    _GameWait* w = _GameWaitRecord(instance, op);
    if (!w || _GameOwnerIsMapObject(owner)) return 1;
    if (!w->started)
    {
        w->started = true;
        TimerInit(&w->timer, _GameFinite(_GameArgFloat(args, 0), false));
        return 0;
    }
    if (InputAnyButtonReleased() || INPXKeyReleased(DIK_RETURN) || INPXKeyReleased(DIK_ESCAPE))
    {
        TimerReset(&w->timer);
        w->started = false;
        return 1;
    }
    if (!TimerExpired(&w->timer)) return 0;
    w->started = false;
    return 1;
}

int _CmdImageSetStatus(void* owner, ScriptCommandInstance* instance, int op, ScriptArgs* args)
{
    _GameWait* w = _GameWaitRecord(instance, op);
    if (!w) return 1;
    ScreenImage* image = _GameArgImage(args, 0);
    if (!image)
    {
        // A loop that makes a new image runs this statement afresh on it.
        w->started = false;
        return 1;
    }
    if (!w->started)
    {
        image->SetStatus(_GameArgInt(args, 1));
        w->started = true;
    }
    if (!_GameOwnerIsMapObject(owner) &&
        (image->status == SCREENIMAGE_FADEIN || image->status == SCREENIMAGE_FADEOUT))
        return 0;
    w->started = false;
    return 1;
}

int _CmdDialogSetText(void* owner, ScriptCommandInstance* instance, int op, ScriptArgs* args)
{
    _GameWait* w = _GameWaitRecord(instance, op);
    if (!w) return 1;
    ScreenDialog* dialog = _GameArgDialog(args, 0);
    if (!dialog)
    {
        w->started = false;
        return 1;
    }
    if (!w->started)
    {
        dialog->SetText(_GameArgText(args, 1));
        if (_GameOwnerIsMapObject(owner)) return 1;
        w->started = true;
        return 0;
    }
    if (!dialog->IsTextDone()) return 0;
    w->started = false;
    return 1;
}

void _CmdDialogSetFont(void*, ScriptArgs* args)
{
    if (ScreenDialog* d = _GameArgDialog(args, 0))
        d->SetFont(_GameArgText(args, 1), _GameArgFloat(args, 2), _GameArgInt(args, 3));
}

void _CmdDialogOpen(void*, ScriptArgs* args)
{
    ScreenDialog* d = _GameArgDialog(args, 0);
    if (!d) return;
    if (_GameArgInt(args, 1))
        d->Open();
    else
        d->Close();
}

void _CmdDialogSetTextClr(void*, ScriptArgs* args)
{
    auto byte = [&](int i)
    {
        int32_t v = _GameArgInt(args, i);
        return (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v);
    };
    if (ScreenDialog* d = _GameArgDialog(args, 0)) d->SetTextColor(byte(1), byte(2), byte(3));
}

// ---- Menus ----

void _CmdMenuActivate(void*, ScriptArgs* args)
{
    const int index = MenuGetIndex(_GameArgText(args, 0));
    if (index < 0) return;
    MenuActivate(index);
    MenuShowTop(true);
}

void _CmdMenuIsAvailable(void*, ScriptArgs* args)
{
    if (int32_t* out = _GameOutInt(args, 1)) *out = MenuIsAvailable(_GameArgText(args, 0)) ? 1 : 0;
}

// ---- Maps, stages, scenes, goals, credits and music ----

void _CmdMapLoadCloud(void*, ScriptArgs* args)
{
    if (!CurrentWorld) return;
    const char* start = _GameArgText(args, 0);
    CurrentWorld->MapLoadCloudRequest(
        *start ? start : "none", _GameFinite(_GameArgFloat(args, 1), true) * DEGREES_TO_RADIANS,
        _GameArgInt(args, 2) != 0);
}

void _CmdMapLoad(void*, ScriptArgs* args)
{
    if (!CurrentWorld) return;
    // The World refuses a map outside the data folder when it comes to load it, and logs it.
    const char* start = _GameArgText(args, 1);
    CurrentWorld->MapLoadRequest(_GameArgText(args, 0), *start ? start : "none",
                                 _GameFinite(_GameArgFloat(args, 2), true) * DEGREES_TO_RADIANS,
                                 _GameArgInt(args, 3) != 0);
}

void _CmdSetStageLevel(void*, ScriptArgs* args)
{
    // Where the level select starts; a negative level keeps the level.
    CurrentStage = _GameArgInt(args, 0);
    int level = _GameArgInt(args, 1);
    if (level >= 0) CurrentLevel = level;
}

void _CmdSetWorldScene(void*, ScriptArgs* args)
{
    if (CurrentWorld) CurrentWorld->ScenePlay(_GameArgText(args, 0));
}

void _CmdGoalAdd(void*, ScriptArgs* args)
{
    if (!CurrentWorld) return;
    // A script's counts saturate: goaladd ( 2147483647 ) twice stays at the largest count.
    const long long v = (long long)CurrentWorld->hud.GetGoalCount() + _GameArgInt(args, 0);
    CurrentWorld->hud.SetGoalCount(v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : (int)v);
}

void _CmdLoadCreditsScene(void*, ScriptArgs*)
{
    if (CurrentWorld) CurrentWorld->flags |= WF_CREDITS;
}

void _CmdWorldSetMusic(void*, ScriptArgs* args)
{
    if (!CurrentWorld) return;
    const char* name = _GameArgText(args, 0);
    std::string path;
    if (!WorldDataPath(name, path) || path.size() > MUSIC_PATH_MAX)
    {
        ErrorLogAdd("Script worldsetmusic", (std::string("Refused music file: ") + name).c_str());
        return;
    }
    CurrentWorld->MusicPlay(path.c_str());
}
