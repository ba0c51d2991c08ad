// The level select: one stage's picture with a dot per level, a three-layer
// cursor that glides from dot to dot with two of its layers turning, and the
// chosen level's title, best time and collectibles. LEFT and RIGHT step over
// locked levels; the screen fades its own graphics in and out.
#include <cstdio>
#include <string>

#include "frontend/items/menufile.h"
#include "frontend/items/menuitem.h"
#include "frontend/menus/menu.h"
#include "frontend/screens/screenprocs.h"
#include "frontend/screens/screens_local.h"
#include "game/flow/flow.h"
#include "game/stage/stage.h"
#include "game/world/world.h"
#include "gfx/2d/texture.h"
#include "gfx/2d/transition.h"
#include "gfx/core/gfx_device.h"
#include "platform/core/errorlog.h"
#include "platform/input/input.h"

#define LEVELSELECT_FADE_MS 1000.0
#define ITEM_TITLE 1000
#define ITEM_TIME 2000
#define ITEM_FACTS 3000

namespace
{

LevelSelectState s;

const char* const kSection = "level_select";

Texture* _Picture(const IniFile* ini, const char* key)
{
    std::string path;
    if (!MenuFileGetPath(ini, kSection, key, path)) return nullptr;
    return TextureCreate(0, path.c_str(), false, 0);
}

void _Pair(const IniFile* ini, const char* key, float scaleX, float scaleY, float out[2])
{
    float v[2] = {0, 0};
    MenuFileGetFloats(ini, kSection, key, v, 2);
    out[0] = v[0] * scaleX;
    out[1] = v[1] * scaleY;
}

void _Release()
{
    for (Texture** t :
         {&s.cursor[0], &s.cursor[1], &s.cursor[2], &s.dots[0], &s.dots[1], &s.dots[2]})
    {
        if (*t) TextureRelease(t);
        *t = nullptr;
    }
}

// The count compared as unsigned: a negative index is as far off as one past the end.
bool _LevelExists(int level)
{
    return (unsigned)level < (unsigned)StageGetLevelCount(CurrentStage);
}

void _PlaceCursor(float fraction)
{
    float px, py, cx, cy;
    StageGetLevelPos(CurrentStage, s.previous, &px, &py);
    StageGetLevelPos(CurrentStage, CurrentLevel, &cx, &cy);
    s.cursorPos[0] = px + (cx - px) * fraction - s.cursorSize[0] / 2;
    s.cursorPos[1] = py + (cy - py) * fraction - s.cursorSize[1] / 2;
}

void _Load(const IniFile* ini)
{
    _Release();
    GFXSize screen = GFXGetScreenSize();
    float w = (float)screen.width, h = (float)screen.height;
    s.cursor[0] = _Picture(ini, "cursor_1_img");
    s.cursor[1] = _Picture(ini, "cursor_2_img");
    s.cursor[2] = _Picture(ini, "cursor_3_img");
    s.rotSpeed[0] = MenuFileGetFloat(ini, kSection, "cursor_rot_spd_1", 0);
    s.rotSpeed[1] = MenuFileGetFloat(ini, kSection, "cursor_rot_spd_2", 0);
    s.glideMs = MenuFileGetFloat(ini, kSection, "cursor_move_delay", 0);
    TimerInit(&s.glideTimer, s.glideMs > 0 ? s.glideMs : 1);
    _Pair(ini, "cursor_size", w, h, s.cursorSize);
    float end[2];
    _Pair(ini, "stage_sLoc", w, h, s.stagePos);
    _Pair(ini, "stage_eLoc", w, h, end);
    s.stageSize[0] = end[0] - s.stagePos[0];
    s.stageSize[1] = end[1] - s.stagePos[1];
    s.dots[0] = _Picture(ini, "dot_0_img");
    s.dots[1] = _Picture(ini, "dot_1_img");
    s.dots[2] = _Picture(ini, "dot_2_img");
    float dot[2];
    _Pair(ini, "level_dot_size", w, h, dot);
    s.dotSize = dot[0]; // the first value, a fraction of the width, for both sides
    if (CurrentWorld) CurrentWorld->flags |= WF_NOINPUT;
    TimerInit(&s.fadeTimer, LEVELSELECT_FADE_MS);
    // A level index out of the stage is put right before the cursor is placed on it.
    if (!_LevelExists(CurrentLevel)) CurrentLevel = 0;
    s.previous = CurrentLevel;
    s.fade = 0;
    s.fadePhase = 1;
    s.glide = 1;
    s.angle[0] = s.angle[1] = 0;
    _PlaceCursor(1);
    s.fadeColor = 0;
}

void _Move(int step)
{
    if (s.glide < 1) return;
    int i = CurrentLevel;
    if (step < 0 && i <= 0) return;
    if (step > 0 && !_LevelExists(i)) return;
    do
    {
        i += step;
        // Before the first level or past the last one there is nothing to move to.
        if (i < 0 || !_LevelExists(i)) return;
    } while (StageGetLevelStatus(CurrentStage, i) == STAGE_LOCKED);
    s.previous = CurrentLevel;
    CurrentLevel = i;
    s.glide = 0;
    TimerReset(&s.glideTimer);
}

// The chosen level loaded: menus of the level, the title card when it has a description, a
// white fade. A level without a map, or one that does not load, leaves the player on the hub
// as it was with this screen open; so does a level still locked, whose dot says so.
void _Play()
{
    World* w = CurrentWorld;
    if (!w) return;
    w->flags &= ~WF_NOINPUT;
    w->SaveReturnPoint();
    const char* map = StageGetLevelMap(CurrentStage, CurrentLevel);
    const bool locked = StageGetLevelStatus(CurrentStage, CurrentLevel) == STAGE_LOCKED;
    if (!map || locked || !w->MapLoad(map))
    {
        char text[96];
        snprintf(text, sizeof text, "Unable to play stage %d level %d", CurrentStage, CurrentLevel);
        ErrorLogAdd("MenuLevelSelectProc", text);
        w->flags |= WF_NOINPUT;
        return;
    }
    const char* title = StageGetLevelTitle(CurrentStage, CurrentLevel);
    w->levelTitle = title ? title : "";
    w->SetStageLevel(CurrentStage, CurrentLevel);
    MenuCloseAll();
    MenuActivate(MENU_PAUSE_INGAME);
    const char* description = w->GetDescription();
    if (description && *description)
    {
        MenuActivate(MENU_LEVEL_START);
        MenuShowTop(true);
    }
    TransitionParams params = {};
    params.color[0] = params.color[1] = params.color[2] = 255;
    params.duration = 2000;
    TransitionSet(TransitionCreate(TRANSITION_FADEINOUT, &params));
}

void _Texts(Menu* menu)
{
    const char* title = StageGetLevelTitle(CurrentStage, CurrentLevel);
    menu->SendItemMessage(ITEM_TITLE, ITEMMSG_SETTEXT, (intptr_t)(title ? title : ""), 0);
    IniFile* profile = CurrentWorld ? CurrentWorld->GetProfile() : nullptr;
    if (!profile) return;
    LevelRecord r;
    bool has = StageLoadRecord(profile, CurrentStage, CurrentLevel, &r);
    char text[64];
    if (has)
        snprintf(text, sizeof text, "BEST TIME: %02d:%02d:%02d", r.hours, r.minutes, r.seconds);
    else
        snprintf(text, sizeof text, "BEST TIME: --:--:--");
    menu->SendItemMessage(ITEM_TIME, ITEMMSG_SETTEXT, (intptr_t)text, 0);
    if (r.total >= 1)
        snprintf(text, sizeof text, "AR-KIV-FACT: %d/%d", r.found, r.total);
    else
        snprintf(text, sizeof text, has ? "AR-KIV-FACT: N/A" : "AR-KIV-FACT: ????");
    menu->SendItemMessage(ITEM_FACTS, ITEMMSG_SETTEXT, (intptr_t)text, 0);
}

void _Idle(Menu* menu)
{
    _Texts(menu);
    if (s.glide < 1)
    {
        s.glide = s.glideMs > 0 ? (float)(TimerElapsed(&s.glideTimer) / s.glideMs) : 1;
        if (s.glide > 1)
        {
            s.glide = 1;
            TimerReset(&s.glideTimer);
        }
        _PlaceCursor(s.glide);
    }
    s.angle[0] += (float)ScaleByFrameTime(s.rotSpeed[0]);
    s.angle[1] += (float)ScaleByFrameTime(s.rotSpeed[1]);
}

// One step of the opening (phase 1) or closing (phase 2) fade; -1 once it is done. The fade
// starts again from its beginning when the closing starts.
int _Fade(int phase)
{
    if (phase != s.fadePhase)
    {
        s.fadePhase = phase;
        s.fade = 0;
        TimerReset(&s.fadeTimer);
    }
    if (s.fade >= 1)
    {
        if (phase == 1) s.fade = 0;
        return -1;
    }
    s.fade = (float)(TimerElapsed(&s.fadeTimer) / LEVELSELECT_FADE_MS);
    if (s.fade > 1)
    {
        s.fade = 1;
        TimerReset(&s.fadeTimer);
    }
    float alpha = phase == 1 ? s.fade * 255 : 255 - s.fade * 255;
    s.fadeColor = (D9Color)(int)alpha << 24 | 0xFFFFFF;
    return 1;
}

void _Draw()
{
    GFXBeginSprite();
    StageDraw(CurrentStage, s.stagePos[0], s.stagePos[1], s.stageSize[0], s.stageSize[1], s.dots,
              s.dotSize, s.fadeColor);
    const float angles[3] = {s.angle[0], s.angle[1], 0};
    for (int i = 0; i < 3; ++i)
        if (s.cursor[i])
            TextureBltStretch(s.cursor[i], s.cursorPos[0], s.cursorPos[1], s.cursorSize[0],
                              s.cursorSize[1], nullptr, &s.fadeColor, angles[i]);
    GFXEndSprite();
}

} // namespace

const LevelSelectState* LevelSelectGetState()
{
    return &s;
}

int MenuLevelSelectProc(Menu* menu, int message, intptr_t a, intptr_t b)
{
    switch (message)
    {
        case MENUMSG_LOAD:
            _Load((const IniFile*)a);
            // The texts stand while the items fly in.
            if (menu) _Texts(menu);
            return 1;
        case MENUMSG_BUTTON:
            if (b == 2 && a == INPUT_LEFT) _Move(-1);
            if (b == 2 && a == INPUT_RIGHT) _Move(1);
            return 1;
        case MENUMSG_ACTIVATE:
            if (a == 1) _Play();
            if (a == 2)
            {
                if (CurrentWorld) CurrentWorld->flags &= ~WF_NOINPUT;
                CurrentLevel = 0;
                MenuPopTop();
            }
            return 1;
        case MENUMSG_UPDATE:
            if (a == 1 || a == 2) return _Fade((int)a);
            _Idle(menu);
            return 1;
        case MENUMSG_DRAW: _Draw(); return 1;
        case MENUMSG_UNLOAD: _Release(); return 1;
        default: return 1;
    }
}
