// The audio options (menu_options_audio): the sample volume and the music
// volume, each changed by one every frame LEFT or RIGHT is held, shown as bars
// that grow from their left edge.
#include "frontend/items/menuitem.h"
#include "frontend/menus/menu.h"
#include "frontend/screens/screen_options_local.h"
#include "platform/input/input.h"

#define AUDIO_ITEM_SAMPLE 1
#define AUDIO_ITEM_MUSIC 2
#define AUDIO_ITEM_BACK 666
#define AUDIO_BAR_SAMPLE 1002
#define AUDIO_BAR_MUSIC 2002

namespace
{

void _Held(Menu* menu, int action)
{
    int* v = _OptionsState().volumes;
    int item = menu->GetSelectedItemId();
    if (item != AUDIO_ITEM_SAMPLE && item != AUDIO_ITEM_MUSIC) return;
    int step = action == INPUT_LEFT ? -1 : action == INPUT_RIGHT ? 1 : 0;
    if (item == AUDIO_ITEM_SAMPLE)
    {
        if ((step < 0 && v[OPTIONS_SAMPLE] > 0) || (step > 0 && v[OPTIONS_SAMPLE] < 100))
            v[OPTIONS_SAMPLE] += step;
    }
    // The music volume follows the stream volume step by step.
    else if ((step < 0 && v[OPTIONS_STREAM] > 0) || (step > 0 && v[OPTIONS_STREAM] < 100))
    {
        v[OPTIONS_STREAM] += step;
        v[OPTIONS_MUSIC] += step;
    }
    _OptionsApplyVolumes(v);
}

void _Bar(Menu* menu, int id, int volume)
{
    if (MenuItem* bar = menu->FindItemById(id)) bar->scale = {(float)volume * 0.01f, 1, 1};
}

} // namespace

int MenuOptionsAudioProc(Menu* menu, int message, intptr_t a, intptr_t b)
{
    const int* v = _OptionsState().volumes;
    // The bars stand at their volumes while they fly in and out too.
    if (message == MENUMSG_UPDATE)
    {
        _Bar(menu, AUDIO_BAR_SAMPLE, v[OPTIONS_SAMPLE]);
        _Bar(menu, AUDIO_BAR_MUSIC, v[OPTIONS_STREAM]);
    }
    if (_ScreenTransitionUpdate(message, a)) return -1;
    switch (message)
    {
        case MENUMSG_BUTTON:
            if (b == 1) _Held(menu, (int)a);
            return 1;
        case MENUMSG_ACTIVATE:
            if (a == AUDIO_ITEM_BACK) _ScreenBack();
            return 1;
        default: return 1;
    }
}
