// Samples and their playbacks (channels): loading, playing, taking over,
// 3D positions, muting beyond the maximum distance, stopping.
#include "sys/audio/sysaudio_local.h"
#include "sys/clock/clock.h"

#include <cmath>
#include <vector>

// Decodes whole sound files into OpenAL buffers held in s_samples and plays them through records
// in s_channels, where a playback names its sample by handle. Both play calls end in _AudioPlay,
// which asks _AudioChannelFor for a record, copies the sample's settings into it and starts the
// source. A record stays used after its sound ends or is stopped, so its handle can still be asked
// about afterwards. Without an OpenAL context no source exists, and the state is worked out from
// the clock instead.
static const float _DEFAULT_MIN_DIST = 1.0f;
static const float _DEFAULT_MAX_DIST = 1e9f;

uint32_t SysAudioSampleLoad(const char* path, uint32_t max, uint32_t flags)
{
    if (!s_audio.up) return (uint32_t)_AudioFail(SYSAUDIO_ERROR_INIT);
    int slot = -1;
    for (int i = 0; i < _AUDIO_MAX_SAMPLES && slot < 0; ++i)
        if (!s_samples[i].used) slot = i;
    if (slot < 0) return (uint32_t)_AudioFail(SYSAUDIO_ERROR_MEM);

    SF_INFO info;
    SNDFILE* f = _AudioOpenFile(path, &info);
    if (!f) return 0;
    uint32_t fileChans = (uint32_t)info.channels;
    // Only mono is positioned in 3D; more than two channels have no place in stereo.
    uint32_t chans = ((flags & SYSAUDIO_SAMPLE_3D) || fileChans > 2) ? 1 : fileChans;
    // The limit counts the file's own channels, before any mixing down: 12,000,000 frames of six
    // channels are 72,000,000 values, above the 67,108,864 allowed, though mono would need only
    // 12,000,000. It also bounds the allocation below and keeps the byte count within ALsizei.
    if (info.frames == 0 || (uint64_t)info.frames * fileChans > _AUDIO_MAX_DECODED)
    {
        sf_close(f);
        return (uint32_t)_AudioFail(SYSAUDIO_ERROR_FORMAT);
    }
    std::vector<short> pcm((size_t)info.frames * chans);
    int64_t frames = _AudioReadFrames(f, fileChans, chans, pcm.data(), info.frames);
    sf_close(f);
    if (frames <= 0) return (uint32_t)_AudioFail(SYSAUDIO_ERROR_FORMAT);

    ALuint buffer = 0;
    if (s_audio.alContext)
    {
        alGetError();
        alGenBuffers(1, &buffer);
        alBufferData(buffer, chans == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, pcm.data(),
                     (ALsizei)(frames * chans * sizeof(short)), (ALsizei)info.samplerate);
        if (alGetError() != AL_NO_ERROR)
        {
            alDeleteBuffers(1, &buffer);
            return (uint32_t)_AudioFail(SYSAUDIO_ERROR_MEM);
        }
    }
    // The record is written only now, after the steps that can fail, so a failed load leaves the
    // slot free for the next one.
    _AudioSample& s = s_samples[slot];
    s.used = true;
    s.serial = (uint16_t)(s.serial + 1 ? s.serial + 1 : 1);
    s.flags = flags;
    // A max outside 1 to 65535 becomes 1, so 0 and 70000 both allow a single playback;
    // _AudioChannelFor relies on it being at least 1.
    s.max = (max >= 1 && max <= 65535) ? max : 1;
    s.buffer = buffer;
    s.rate = (uint32_t)info.samplerate;
    s.chans = chans;
    s.frames = (uint64_t)frames;
    s.minDist = _DEFAULT_MIN_DIST;
    s.maxDist = _DEFAULT_MAX_DIST;
    _AudioOk();
    return _AudioHandle(_AUDIO_TAG_SAMPLE, (uint32_t)slot, s.serial);
}

int SysAudioSampleGetInfo(uint32_t sample, SysAudioSampleInfo* info)
{
    int i = _AudioSampleIndex(sample);
    if (i < 0) return 0;
    if (!info) return _AudioFail(SYSAUDIO_ERROR_ILLPARAM);
    const _AudioSample& s = s_samples[i];
    info->freq = s.rate;
    info->chans = s.chans;
    // Length is in bytes of the decoded form, not of the file: 44100 stereo frames give 44100 * 2
    // * 2 = 176400.
    info->length = (uint32_t)(s.frames * s.chans * sizeof(short));
    info->max = s.max;
    info->flags = s.flags;
    info->minDist = s.minDist;
    info->maxDist = s.maxDist;
    return _AudioOk();
}

// Takes over only the two distances and ignores the other fields. Playbacks copy them when they
// start, so a change reaches later ones and not those already sounding.
int SysAudioSampleSetInfo(uint32_t sample, const SysAudioSampleInfo* info)
{
    int i = _AudioSampleIndex(sample);
    if (i < 0) return 0;
    if (!info) return _AudioFail(SYSAUDIO_ERROR_ILLPARAM);
    // Distances that are not above 0 (the game passes -1 for "not given") keep their value.
    if (info->minDist > 0.0f) s_samples[i].minDist = info->minDist;
    if (info->maxDist > 0.0f) s_samples[i].maxDist = info->maxDist;
    return _AudioOk();
}

int SysAudioSampleFree(uint32_t sample)
{
    int i = _AudioSampleIndex(sample);
    if (i < 0) return 0;
    // Playbacks go first, because OpenAL refuses to delete a buffer that is still attached to a
    // source.
    for (_AudioChannel& ch : s_channels)
        if (ch.used && ch.sample == sample) _AudioChannelRelease(ch);
    _AudioSample& s = s_samples[i];
    if (s.buffer) alDeleteBuffers(1, &s.buffer);
    s.buffer = 0;
    s.used = false;
    return _AudioOk();
}

void _AudioSamplesFreeAll()
{
    for (int i = 0; i < _AUDIO_MAX_SAMPLES; ++i)
        if (s_samples[i].used)
            SysAudioSampleFree(_AudioHandle(_AUDIO_TAG_SAMPLE, (uint32_t)i, s_samples[i].serial));
}

int _AudioChannelState(const _AudioChannel& ch)
{
    if (!ch.used || ch.stopped) return SYSAUDIO_ACTIVE_STOPPED;
    if (ch.source)
    {
        ALint state = AL_STOPPED;
        alGetSourcei(ch.source, AL_SOURCE_STATE, &state);
        // The global pause flag outranks the source: one that OpenAL reports as playing is still
        // given as paused while s_audio.paused is set.
        if (state == AL_PLAYING)
            return s_audio.paused ? SYSAUDIO_ACTIVE_PAUSED : SYSAUDIO_ACTIVE_PLAYING;
        if (state == AL_PAUSED) return SYSAUDIO_ACTIVE_PAUSED;
        return SYSAUDIO_ACTIVE_STOPPED;
    }
    // The no-sound device: a playback lasts as long as its sound would.
    if (ch.loop || _AudioElapsedMs(ch.startNs) < ch.lengthMs)
        return s_audio.paused ? SYSAUDIO_ACTIVE_PAUSED : SYSAUDIO_ACTIVE_PLAYING;
    return SYSAUDIO_ACTIVE_STOPPED;
}

// Detaches the buffer so it can be deleted, but keeps the source for the record's next playback.
// The stop has to come first, since OpenAL rejects a buffer change on a playing source.
void _AudioChannelRelease(_AudioChannel& ch)
{
    if (ch.source) alSourceStop(ch.source);
    if (ch.source) alSourcei(ch.source, AL_BUFFER, 0);
    ch.used = false;
    ch.stopped = true;
}

void _AudioChannelsFreeAll()
{
    // Visits unused records as well, because a released record still owns its source.
    for (_AudioChannel& ch : s_channels)
    {
        if (ch.source)
        {
            alSourceStop(ch.source);
            alDeleteSources(1, &ch.source);
        }
        ch.source = 0;
        ch.used = false;
    }
}

// A real device started without 3D plays 3D samples unpositioned; on the
// no-sound device every 3D call works (nothing is heard either way).
static bool _AudioDevice3D()
{
    return s_audio.silent || (s_audio.deviceFlags & SYSAUDIO_DEVICE_3D);
}

static float _AudioDistanceToListener(const _AudioChannel& ch)
{
    if (!ch.is3D) return 0.0f;
    float dx = ch.pos.x - s_audio.listenerPos.x;
    float dy = ch.pos.y - s_audio.listenerPos.y;
    float dz = ch.pos.z - s_audio.listenerPos.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Must run again whenever the volume, the listener or the channel's position changes, since the
// gain is worked out once and stored in the source. The mute is a hard cut just past maxDist: with
// 100, an offset of (60, 80, 0) is exactly 100 away and still heard, while (60, 81, 0) is silent.
void _AudioChannelApplyGain(_AudioChannel& ch)
{
    if (!ch.source) return;
    float gain = _AudioVolumeGain(1);
    if (ch.muteMax && _AudioDistanceToListener(ch) > ch.maxDist) gain = 0.0f;
    alSourcef(ch.source, AL_GAIN, gain);
}

// Both paths set relative mode, position, velocity and rolloff, because sources are reused and
// would otherwise keep those of their previous playback.
static void _AudioChannelPlace(_AudioChannel& ch)
{
    if (!ch.source) return;
    if (ch.is3D)
    {
        alSourcei(ch.source, AL_SOURCE_RELATIVE, AL_FALSE);
        alSource3f(ch.source, AL_POSITION, ch.pos.x, ch.pos.y, ch.pos.z);
        alSource3f(ch.source, AL_VELOCITY, ch.vel.x, ch.vel.y, ch.vel.z);
        alSourcef(ch.source, AL_REFERENCE_DISTANCE, ch.minDist);
        alSourcef(ch.source, AL_MAX_DISTANCE, ch.maxDist);
        alSourcef(ch.source, AL_ROLLOFF_FACTOR, s_audio.rolloff);
    }
    else
    {
        // Unpositioned: at the listener, with no distance fall-off.
        alSourcei(ch.source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(ch.source, AL_POSITION, 0, 0, 0);
        alSource3f(ch.source, AL_VELOCITY, 0, 0, 0);
        alSourcef(ch.source, AL_ROLLOFF_FACTOR, 0.0f);
    }
    _AudioChannelApplyGain(ch);
}

// The record a new playback of sample i goes to: a free one while the sample
// has fewer than max playbacks, else one of its own taken over by its rule.
static int _AudioChannelFor(int i, uint32_t sample)
{
    const _AudioSample& s = s_samples[i];
    uint32_t busy = 0;
    int victim = -1;
    uint32_t over = s.flags & SYSAUDIO_SAMPLE_OVER_DIST;
    for (int c = 0; c < _AUDIO_MAX_CHANNELS; ++c)
    {
        _AudioChannel& ch = s_channels[c];
        if (!ch.used || ch.sample != sample) continue;
        if (_AudioChannelState(ch) == SYSAUDIO_ACTIVE_STOPPED) continue;
        ++busy;
        if (victim < 0)
        {
            victim = c;
            continue;
        }
        const _AudioChannel& v = s_channels[victim];
        bool better = ch.order < v.order; // the oldest
        if (over == SYSAUDIO_SAMPLE_OVER_DIST)
        {
            // The farthest goes first and the older breaks a tie: at distances 10 and 30 the one
            // at 30 is taken, at 30 and 30 the one with the lower order.
            float dc = _AudioDistanceToListener(ch), dv = _AudioDistanceToListener(v);
            better = dc > dv || (dc == dv && ch.order < v.order);
        }
        if (better) victim = c;
    }
    // Since max is at least 1, reaching it means a victim was found. Without a take-over flag the
    // new playback is refused instead.
    if (busy >= s.max)
    {
        if (over) return victim;
        _AudioFail(SYSAUDIO_ERROR_NOCHAN);
        return -1;
    }
    // A record that never held a playback, else one whose playback ended.
    int spare = -1;
    // The scan goes on after finding an ended playback, because an unused record further along is
    // preferred: with 0 ended, 1 playing and 2 unused, it returns 2. Sounds still playing for
    // other samples are not taken.
    for (int c = 0; c < _AUDIO_MAX_CHANNELS; ++c)
    {
        _AudioChannel& ch = s_channels[c];
        if (!ch.used) return c;
        if (spare < 0 && _AudioChannelState(ch) == SYSAUDIO_ACTIVE_STOPPED) spare = c;
    }
    if (spare < 0) _AudioFail(SYSAUDIO_ERROR_NOCHAN);
    return spare;
}

static uint32_t _AudioPlay(uint32_t sample, bool is3D, const SysAudioVector* pos,
                           const SysAudioVector* vel)
{
    int i = _AudioSampleIndex(sample);
    if (i < 0) return 0;
    int c = _AudioChannelFor(i, sample);
    if (c < 0) return 0;
    const _AudioSample& s = s_samples[i];
    _AudioChannel& ch = s_channels[c];
    // A taken-over record may still be sounding, and OpenAL does not accept a new buffer on a
    // playing source.
    if (ch.source) alSourceStop(ch.source);
    if (!ch.source && s_audio.alContext)
    {
        alGetError();
        alGenSources(1, &ch.source);
        if (alGetError() != AL_NO_ERROR)
        {
            ch.source = 0;
            return (uint32_t)_AudioFail(SYSAUDIO_ERROR_NOCHAN);
        }
    }
    ch.used = true;
    ch.serial = (uint16_t)(ch.serial + 1 ? ch.serial + 1 : 1);
    ch.sample = sample;
    ch.order = ++s_audio.playOrder;
    ch.startNs = SysClockNowNs();
    ch.stopped = false;
    ch.loop = (s.flags & SYSAUDIO_SAMPLE_LOOP) != 0;
    ch.is3D = is3D;
    ch.muteMax = is3D && (s.flags & SYSAUDIO_SAMPLE_MUTEMAX);
    // A missing position means the origin of the space, not the listener, so a 3D sample started
    // without one is heard from there until it is moved.
    ch.pos = pos ? _AudioToAL(*pos) : SysAudioVector{0, 0, 0};
    ch.vel = vel ? _AudioToAL(*vel) : SysAudioVector{0, 0, 0};
    ch.minDist = s.minDist;
    // Keeps the maximum from falling below the minimum: 50 and 10 become 50 and 50.
    ch.maxDist = s.maxDist < s.minDist ? s.minDist : s.maxDist;
    ch.lengthMs = (double)s.frames * 1000.0 / (double)s.rate;
    if (ch.source)
    {
        alSourcei(ch.source, AL_BUFFER, (ALint)s.buffer);
        alSourcei(ch.source, AL_LOOPING, ch.loop ? AL_TRUE : AL_FALSE);
        _AudioChannelPlace(ch);
        alSourcePlay(ch.source);
    }
    _AudioOk();
    return _AudioHandle(_AUDIO_TAG_CHANNEL, (uint32_t)c, ch.serial);
}

uint32_t SysAudioSamplePlay(uint32_t sample)
{
    int i = _AudioSampleIndex(sample);
    if (i < 0) return 0;
    bool is3D = (s_samples[i].flags & SYSAUDIO_SAMPLE_3D) && _AudioDevice3D();
    return _AudioPlay(sample, is3D, nullptr, nullptr);
}

uint32_t SysAudioSamplePlay3D(uint32_t sample, const SysAudioVector* pos,
                              const SysAudioVector* orient, const SysAudioVector* vel)
{
    (void)orient;
    int i = _AudioSampleIndex(sample);
    if (i < 0) return 0;
    if (!(s_samples[i].flags & SYSAUDIO_SAMPLE_3D))
        return (uint32_t)_AudioFail(SYSAUDIO_ERROR_NO3D);
    // On a real device without 3D the sample still plays, but unpositioned, and
    // SysAudioChannelSet3DPosition then refuses its handle.
    return _AudioPlay(sample, _AudioDevice3D(), pos, vel);
}

int SysAudioChannelSet3DPosition(uint32_t channel, const SysAudioVector* pos,
                                 const SysAudioVector* orient, const SysAudioVector* vel)
{
    (void)orient;
    int c = _AudioChannelIndex(channel);
    if (c < 0) return 0;
    _AudioChannel& ch = s_channels[c];
    if (!ch.is3D) return _AudioFail(SYSAUDIO_ERROR_NO3D);
    if (pos) ch.pos = _AudioToAL(*pos);
    if (vel) ch.vel = _AudioToAL(*vel);
    if (ch.source)
    {
        alSource3f(ch.source, AL_POSITION, ch.pos.x, ch.pos.y, ch.pos.z);
        alSource3f(ch.source, AL_VELOCITY, ch.vel.x, ch.vel.y, ch.vel.z);
    }
    // The move may have crossed maxDist, which changes whether the playback is muted.
    _AudioChannelApplyGain(ch);
    return _AudioOk();
}

// The tag in the handle picks what is stopped: a stream, the playbacks of a sample, or one
// channel. Unlike _AudioChannelRelease, this leaves the records used, so channel handles stay
// valid and report stopped.
int SysAudioChannelStop(uint32_t handle)
{
    uint32_t tag = _AudioTag(handle);
    if (tag == _AUDIO_TAG_STREAM)
    {
        int i = _AudioStreamIndex(handle);
        if (i < 0) return 0;
        _AudioStreamStop(s_streams[i]);
        return _AudioOk();
    }
    if (tag == _AUDIO_TAG_SAMPLE)
    {
        if (_AudioSampleIndex(handle) < 0) return 0;
        for (_AudioChannel& ch : s_channels)
            if (ch.used && ch.sample == handle && !ch.stopped)
            {
                if (ch.source) alSourceStop(ch.source);
                ch.stopped = true;
            }
        return _AudioOk();
    }
    int c = _AudioChannelIndex(handle);
    if (c < 0) return 0;
    _AudioChannel& ch = s_channels[c];
    if (ch.source) alSourceStop(ch.source);
    ch.stopped = true;
    return _AudioOk();
}

int SysAudioChannelIsActive(uint32_t handle)
{
    uint32_t tag = _AudioTag(handle);
    if (tag == _AUDIO_TAG_STREAM)
    {
        int i = _AudioStreamIndex(handle);
        return i < 0 ? SYSAUDIO_ACTIVE_STOPPED : _AudioStreamState(s_streams[i]);
    }
    if (tag == _AUDIO_TAG_SAMPLE)
    {
        if (_AudioSampleIndex(handle) < 0) return SYSAUDIO_ACTIVE_STOPPED;
        int best = SYSAUDIO_ACTIVE_STOPPED;
        // One playing channel settles the answer; otherwise a paused one outranks the stopped
        // ones.
        for (const _AudioChannel& ch : s_channels)
        {
            if (!ch.used || ch.sample != handle) continue;
            int st = _AudioChannelState(ch);
            if (st == SYSAUDIO_ACTIVE_PLAYING) return st;
            if (st != SYSAUDIO_ACTIVE_STOPPED) best = st;
        }
        _AudioOk();
        return best;
    }
    int c = _AudioChannelIndex(handle);
    if (c < 0) return SYSAUDIO_ACTIVE_STOPPED;
    _AudioOk();
    return _AudioChannelState(s_channels[c]);
}
