// The graphics options (menu_options_gfx): the display mode chosen from the
// modes offered and applied on its own item, and the level's lighting
// (lightmaps or vertex colours), shown at once behind the menu.
#include "frontend/items/menuitem.h"
#include "frontend/menus/menu.h"
#include "frontend/screens/screen_options_local.h"
#include "gfx/core/gfx_device.h"
#include "platform/input/input.h"

#define GFX_ITEM_MODE 1
#define GFX_ITEM_APPLY 2
#define GFX_ITEM_LIGHTING 3
#define GFX_ITEM_BACK 666
#define GFX_TEXT_MODE 1002
#define GFX_TEXT_LIGHTING 3002

namespace
{

// The first mode offered of the width and format of this one; -1 when none is.
int _ModeIndex(const GFXMode& mode)
{
    for (int i = 0; i < GFX_MODE_COUNT; ++i)
        if (!_OptionsModeDiffers(GFXModeList[i].mode, mode)) return i;
    return -1;
}

void _ApplyMode()
{
    OptionsState& o = _OptionsState();
    const GFXMode& chosen = GFXModeList[o.chosenMode].mode;
    // In a window the window keeps its size: the mode is kept for full screen, which apply on
    // the hub stores.
    if (!(GFXFlags & GFXF_FULLSCREEN))
    {
        o.modeForFullScreen = true;
        o.fullScreenMode = chosen;
    }
    GFXMode now;
    GFXGetMode(&now);
    if (_OptionsModeDiffers(now, chosen)) _OptionsChangeMode(chosen);
}

void _Button(Menu* menu, int action)
{
    OptionsState& o = _OptionsState();
    int item = menu->GetSelectedItemId();
    bool side = action == INPUT_LEFT || action == INPUT_RIGHT;
    if (item == GFX_ITEM_MODE && side)
        o.chosenMode =
            (o.chosenMode + (action == INPUT_LEFT ? GFX_MODE_COUNT - 1 : 1)) % GFX_MODE_COUNT;
    if (item == GFX_ITEM_LIGHTING && side)
    {
        o.vertexLighting = !o.vertexLighting;
        _OptionsShowLighting(o.vertexLighting);
    }
}

} // namespace

int MenuOptionsGfxProc(Menu* menu, int message, intptr_t a, intptr_t b)
{
    if (_ScreenTransitionUpdate(message, a)) return -1;
    OptionsState& o = _OptionsState();
    switch (message)
    {
        case MENUMSG_LOAD:
        {
            GFXMode now;
            GFXGetMode(&now);
            int found = _ModeIndex(o.modeForFullScreen ? o.fullScreenMode : now);
            if (found >= 0) o.chosenMode = found;
            return 1;
        }
        case MENUMSG_BUTTON:
            if (b == 2) _Button(menu, (int)a);
            return 1;
        case MENUMSG_ACTIVATE:
            if (a == GFX_ITEM_APPLY) _ApplyMode();
            if (a == GFX_ITEM_BACK) _ScreenBack();
            return 1;
        case MENUMSG_UPDATE:
            menu->SendItemMessage(GFX_TEXT_MODE, ITEMMSG_SETTEXT,
                                  (intptr_t)GFXModeList[o.chosenMode].label, 0);
            menu->SendItemMessage(
                GFX_TEXT_LIGHTING, ITEMMSG_SETTEXT,
                (intptr_t)(o.vertexLighting ? "Vertex Lighting" : "Lightmap (best)"), 0);
            return 1;
        default: return 1;
    }
}
