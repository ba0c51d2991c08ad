// The sound list: sections "sound_0", "sound_1", ... of an INI file, read in
// order until the first missing number; entities play its entries by number.
#include "platform/audio/audio.h"
#include "platform/core/errorlog.h"
#include "platform/core/ini.h"

#include <cstdio>
#include <vector>

// Every sound-list sample plays at most maxSample times at once; a further
// play takes over the playback farthest from the listener, and 3D ones fall
// silent beyond their maximum distance.
#define _SOUNDLIST_FLAGS (SYSAUDIO_SAMPLE_OVER_DIST | SYSAUDIO_SAMPLE_MUTEMAX)

static std::vector<SoundSlot> s_soundList;

void KivKivSoundLoad(const char* path)
{
    KivKivSoundFree();
    IniFile* ini = IniOpen(path);
    if (!ini) return;
    // The file path carries over from one section to the next when a section
    // has no file key of its own (it starts empty).
    std::string file;
    for (int n = 0;; ++n)
    {
        char section[32];
        snprintf(section, sizeof section, "sound_%d", n);
        if (!IniHasSection(ini, section)) break;
        std::string value;
        if (IniGetString(ini, section, "file", value)) file = "Main\\" + value;
        int maxSample = IniGetInt(ini, section, "maxSample");
        int loop = IniGetInt(ini, section, "bLoop"); // missing: -1, which loops
        int is3D = IniGetInt(ini, section, "b3D");   // missing: -1, which is 3D
        uint32_t flags = _SOUNDLIST_FLAGS;
        if (is3D != 0) flags |= SYSAUDIO_SAMPLE_3D;
        if (loop != 0) flags |= SYSAUDIO_SAMPLE_LOOP;
        uint32_t sample = SysAudioSampleLoad(file.c_str(), (uint32_t)maxSample, flags);
        if (sample)
        {
            SysAudioSampleInfo info;
            SysAudioSampleGetInfo(sample, &info);
            info.minDist = IniGetFloat(ini, section, "minDist");
            info.maxDist = IniGetFloat(ini, section, "maxDist");
            SysAudioSampleSetInfo(sample, &info);
        }
        else
        {
            ErrorLogAdd("KivKivSoundLoad Can't Load", file.c_str());
        }
        s_soundList.push_back({is3D != 0, sample});
    }
    IniClose(&ini);
}

static KivKivSoundHook s_playHook;

void KivKivSoundSetHook(KivKivSoundHook hook)
{
    s_playHook = hook;
}

static uint32_t _SoundPlay(int n, const SysAudioVector* pos, const SysAudioVector* orient,
                           const SysAudioVector* vel)
{
    // Sound numbers come from data and entity code: anything outside the list plays nothing.
    const SoundSlot* slot = KivKivSoundGet(n);
    if (!slot || !slot->sample) return 0;
    uint32_t channel;
    if (slot->is3D)
    {
        channel = SysAudioSamplePlay3D(slot->sample, pos, orient, vel);
        if (!channel) ErrorLogAdd("KivKivSoundPlay", "Unable to play 3D");
    }
    else
    {
        channel = SysAudioSamplePlay(slot->sample);
        if (!channel) ErrorLogAdd("KivKivSoundPlay", "Unable to play 2D");
    }
    return channel;
}

uint32_t KivKivSoundPlay(int n, const SysAudioVector* pos, const SysAudioVector* orient,
                         const SysAudioVector* vel)
{
    uint32_t channel = _SoundPlay(n, pos, orient, vel);
    if (s_playHook) s_playHook(n, pos, channel);
    return channel;
}

void KivKivSoundFree()
{
    for (const SoundSlot& slot : s_soundList)
        if (slot.sample) SysAudioSampleFree(slot.sample);
    s_soundList.clear();
}

int KivKivSoundCount()
{
    return (int)s_soundList.size();
}

const SoundSlot* KivKivSoundGet(int n)
{
    if (n < 0 || n >= (int)s_soundList.size()) return nullptr;
    return &s_soundList[(size_t)n];
}
