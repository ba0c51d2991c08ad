// The options hub (menu_options): it keeps what it found when it opened, leads
// to the graphics, audio and input screens, stores the choices in "game.cfg"
// (apply) or puts everything it found back (cancel).
#include "frontend/menus/menu.h"
#include "frontend/screens/screen_options_local.h"
#include "game/world/world.h"
#include "gfx/core/gfx_device.h"
#include "gfx/level/qbsp/qbsp.h"
#include "platform/input/input.h"
#include "sys/audio/sysaudio.h"

namespace
{

OptionsState s_options;

// What the hub finds when it opens. A reload of the same hub (after a display-mode change)
// keeps what it found before, so that cancel still undoes everything and apply stores what the
// screens show.
void _FindValues(Menu* menu)
{
    OptionsState& o = s_options;
    if (ObjectIDEqual(o.hub, menu->id)) return;
    o.hub = menu->id;
    o.joystick = o.savedJoystick = InputJoystickIndex();
    o.vertexLighting = NoLightmaps;
    SysAudioGetGlobalVolumes(&o.volumes[OPTIONS_MUSIC], &o.volumes[OPTIONS_SAMPLE],
                             &o.volumes[OPTIONS_STREAM]);
    for (int i = 0; i < 3; ++i) o.savedVolumes[i] = o.volumes[i];
    GFXGetMode(&o.savedMode);
    o.modeForFullScreen = false;
    InputBindingsBackup();
}

void _Apply()
{
    OptionsState& o = s_options;
    NoLightmaps = o.vertexLighting;
    // A failed save is logged by the save; the settings in force stay as chosen.
    ConfigSaveOptions(o.modeForFullScreen ? &o.fullScreenMode : nullptr);
    _ScreenBack();
}

void _Cancel()
{
    OptionsState& o = s_options;
    _OptionsShowLighting(NoLightmaps);
    o.vertexLighting = NoLightmaps;
    for (int i = 0; i < 3; ++i) o.volumes[i] = o.savedVolumes[i];
    _OptionsApplyVolumes(o.volumes);
    o.modeForFullScreen = false;
    GFXMode now;
    GFXGetMode(&now);
    if (_OptionsModeDiffers(now, o.savedMode)) _OptionsChangeMode(o.savedMode);
    // No controller when the hub opened: the one chosen since is let go.
    if (o.savedJoystick < 0)
        InputJoystickRelease();
    else
        InputJoystickSelect(o.savedJoystick);
    o.joystick = InputJoystickIndex();
    InputBindingsRestore();
    _ScreenBack();
}

} // namespace

OptionsState& _OptionsState()
{
    return s_options;
}

const OptionsState* OptionsGetState()
{
    return &s_options;
}

bool _OptionsModeDiffers(const GFXMode& a, const GFXMode& b)
{
    return a.width != b.width || a.format != b.format;
}

void _OptionsChangeMode(const GFXMode& mode)
{
    GFXChangeMode(&mode);
    MenuReloadAll();
    if (World* w = CurrentWorld)
    {
        w->hud.ResetFont();
        w->ResetDialogFonts();
    }
}

void _OptionsShowLighting(bool vertexLighting)
{
    World* w = CurrentWorld;
    if (w && w->level) QBSPUseVertexColors(w->level, vertexLighting);
}

void _OptionsApplyVolumes(const int volumes[3])
{
    SysAudioSetGlobalVolumes(volumes[OPTIONS_MUSIC], volumes[OPTIONS_SAMPLE],
                             volumes[OPTIONS_STREAM]);
}

int MenuOptionsProc(Menu* menu, int message, intptr_t a, intptr_t)
{
    if (_ScreenTransitionUpdate(message, a)) return -1;
    if (message == MENUMSG_LOAD) _FindValues(menu);
    if (message != MENUMSG_ACTIVATE) return 1;
    switch (a)
    {
        case 1000: _ScreenForward(MENU_OPTIONS_GFX); break;
        case 2000: _ScreenForward(MENU_OPTIONS_AUDIO); break;
        case 3000: _ScreenForward(MENU_OPTIONS_INPUT); break;
        case 4000: _Apply(); break;
        case 5000: _Cancel(); break;
        default: break;
    }
    return 1;
}
