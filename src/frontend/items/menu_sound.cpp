// The menus' samples: loaded from under "Main", played with a note to the test hook.
#include "frontend/items/menusound.h"
#include "sys/audio/sysaudio.h"

namespace
{
MenuSoundHook s_hook;
}

void MenuSoundSetHook(MenuSoundHook hook)
{
    s_hook = hook;
}

uint32_t MenuSamplePlay(uint32_t sample)
{
    uint32_t channel = SysAudioSamplePlay(sample);
    if (s_hook) s_hook(sample, channel);
    return channel;
}

uint32_t MenuSampleLoad(const std::string& path)
{
    return SysAudioSampleLoad(path.c_str(), 10, 0);
}
