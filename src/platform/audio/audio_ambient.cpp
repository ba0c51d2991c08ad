// Ambient sound emitters: the map's AmbientSound entities.
#include "platform/audio/audio.h"

// One playback at a time, silent beyond the maximum distance, and a new play
// takes over the old one.
#define _AMBIENT_FLAGS (SYSAUDIO_SAMPLE_OVER_DIST | SYSAUDIO_SAMPLE_MUTEMAX | SYSAUDIO_SAMPLE_3D)

AmbientSound::AmbientSound(const char* name_, const char* path, const SysAudioVector& pos_,
                           const SysAudioVector& orient_, float minDist, float maxDist, bool loop_)
    : name(name_ ? name_ : ""), loop(loop_)
{
    uint32_t flags = _AMBIENT_FLAGS | (loop ? SYSAUDIO_SAMPLE_LOOP : 0);
    sample = SysAudioSampleLoad(path, 1, flags);
    pos = {pos_.x, pos_.y, -pos_.z};
    orient = {orient_.x, orient_.y, -orient_.z};
    // Failures are not reported: an emitter without a sample is simply quiet.
    if (!sample) return;
    SysAudioSampleInfo info;
    SysAudioSampleGetInfo(sample, &info);
    info.minDist = minDist;
    info.maxDist = maxDist;
    SysAudioSampleSetInfo(sample, &info);
    SysAudioSamplePlay3D(sample, &pos, &orient, nullptr);
}

AmbientSound::~AmbientSound()
{
    if (sample) SysAudioSampleFree(sample);
}

bool AmbientSound::IsRemovable() const
{
    if (!sample) return true;
    if (loop) return false;
    // A one-shot is done once its sample has stopped playing.
    return SysAudioChannelIsActive(sample) == SYSAUDIO_ACTIVE_STOPPED;
}
