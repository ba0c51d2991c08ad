// The device, output, global volumes, 3D settings and the listener.
#include "sys/audio/sysaudio_local.h"
#include "sys/clock/clock.h"

#include <AL/alext.h>
#include <cmath>

// Starts and ends the sound output, and holds the state and the record tables that samples,
// channels and streams share. SysAudioInit either opens a real OpenAL device and context or marks
// the output silent; in silent mode both pointers stay null, and code that would talk to OpenAL
// tests them first. Results pass through _AudioOk and _AudioFail, which store the code that
// SysAudioErrorGetCode reports. Volumes and the 3D algorithm live outside s_audio, so they can be
// set before a start and survive SysAudioFree.
_AudioState s_audio;
_AudioSample s_samples[_AUDIO_MAX_SAMPLES];
_AudioChannel s_channels[_AUDIO_MAX_CHANNELS];
_AudioStream s_streams[_AUDIO_MAX_STREAMS];

static int s_error;
static int s_algorithm = SYSAUDIO_3DALG_DEFAULT;
static int s_volumes[3] = {100, 100, 100}; // music, sample, stream
static int s_refuseCount, s_refuseCode;

// Returns 0 so that a failing function can record its error and return in one statement; _AudioOk
// does the same with 1.
int _AudioFail(int code)
{
    s_error = code;
    return 0;
}

int _AudioOk()
{
    s_error = SYSAUDIO_OK;
    return 1;
}

int SysAudioErrorGetCode()
{
    return s_error;
}

// The tag takes the top 4 bits, the serial the next 16 and the index the low 12: tag 2, serial 3
// and index 5 give 0x20003005. An index must therefore stay below 4096, or it would spill into the
// serial.
uint32_t _AudioHandle(uint32_t tag, uint32_t index, uint16_t serial)
{
    return (tag << 28) | ((uint32_t)serial << 12) | index;
}

uint32_t _AudioTag(uint32_t handle)
{
    return handle >> 28;
}

// Handles carry a 16-bit serial that changes each time a record is reused,
// so a handle kept after its record went to someone else no longer matches.
template <class T> static int _AudioIndex(uint32_t handle, uint32_t tag, T* table, int count)
{
    uint32_t index = handle & 0xFFF;
    uint16_t serial = (uint16_t)((handle >> 12) & 0xFFFF);
    // The index is checked against count before the table is read, because a handle can hold any
    // number up to 4095 there.
    if (!s_audio.up || _AudioTag(handle) != tag || index >= (uint32_t)count || !table[index].used ||
        table[index].serial != serial)
    {
        _AudioFail(s_audio.up ? SYSAUDIO_ERROR_HANDLE : SYSAUDIO_ERROR_INIT);
        return -1;
    }
    return (int)index;
}

int _AudioSampleIndex(uint32_t h)
{
    return _AudioIndex(h, _AUDIO_TAG_SAMPLE, s_samples, _AUDIO_MAX_SAMPLES);
}
int _AudioChannelIndex(uint32_t h)
{
    return _AudioIndex(h, _AUDIO_TAG_CHANNEL, s_channels, _AUDIO_MAX_CHANNELS);
}
int _AudioStreamIndex(uint32_t h)
{
    return _AudioIndex(h, _AUDIO_TAG_STREAM, s_streams, _AUDIO_MAX_STREAMS);
}

// Applies to directions and velocities as well as positions: (1, 2, 3) becomes (1, 2, -3).
SysAudioVector _AudioToAL(const SysAudioVector& v)
{
    return {v.x, v.y, -v.z};
}

// which follows the order of s_volumes: 0 music, 1 sample, 2 stream. A volume of 40 gives a gain
// of 0.4.
float _AudioVolumeGain(int which)
{
    return (float)s_volumes[which] / 100.0f;
}

// startNs must be an earlier reading of the same clock; the subtraction is unsigned and a later
// one would wrap to a huge time.
double _AudioElapsedMs(uint64_t startNs)
{
    return (double)(SysClockNowNs() - startNs) / 1e6;
}

void SysAudioRefuseInit(int count, int code)
{
    s_refuseCount = count;
    s_refuseCode = code;
}

int SysAudioSet3DAlgorithm(int algorithm)
{
    if (algorithm < SYSAUDIO_3DALG_DEFAULT || algorithm > SYSAUDIO_3DALG_LIGHT)
        return _AudioFail(SYSAUDIO_ERROR_ILLPARAM);
    s_algorithm = algorithm;
    return _AudioOk();
}

// Sends the stored listener, which is already in OpenAL's space. Without a context the stored
// values are simply kept.
static void _AudioListenerApply()
{
    if (!s_audio.alContext) return;
    const SysAudioVector& p = s_audio.listenerPos;
    const SysAudioVector& f = s_audio.listenerFront;
    const SysAudioVector& t = s_audio.listenerTop;
    // OpenAL takes the orientation as six numbers, the forward vector first and the up vector
    // after it.
    ALfloat orientation[6] = {f.x, f.y, f.z, t.x, t.y, t.z};
    alListener3f(AL_POSITION, p.x, p.y, p.z);
    alListenerfv(AL_ORIENTATION, orientation);
}

static int _AudioOpenReal(uint32_t freq)
{
    // Refusing before the device is opened leaves nothing to release.
    if (s_refuseCount > 0)
    {
        --s_refuseCount;
        return _AudioFail(s_refuseCode);
    }
    ALCdevice* dev = alcOpenDevice(nullptr);
    if (!dev) return _AudioFail(SYSAUDIO_ERROR_DEVICE);
    // At most five entries are used: two pairs and the closing zero. Another pair would still fit,
    // a further one would not.
    ALCint attrs[8];
    int n = 0;
    if (freq >= 8000 && freq <= 192000) // anything else: the device's own rate
    {
        attrs[n++] = ALC_FREQUENCY;
        attrs[n++] = (ALCint)freq;
    }
    // The head-related filter attribute belongs to an extension, so it is passed only to devices
    // that report it.
    if (alcIsExtensionPresent(dev, "ALC_SOFT_HRTF"))
    {
        attrs[n++] = ALC_HRTF_SOFT;
        attrs[n++] = s_algorithm == SYSAUDIO_3DALG_DEFAULT ? ALC_DONT_CARE_SOFT
                     : s_algorithm == SYSAUDIO_3DALG_OFF   ? ALC_FALSE
                                                           : ALC_TRUE;
    }
    attrs[n] = 0;
    ALCcontext* ctx = alcCreateContext(dev, attrs);
    if (!ctx || !alcMakeContextCurrent(ctx))
    {
        // The context goes before its device, as a device cannot be closed while it still has
        // contexts.
        if (ctx) alcDestroyContext(ctx);
        alcCloseDevice(dev);
        return _AudioFail(SYSAUDIO_ERROR_DRIVER);
    }
    // Stored only once everything has worked, so a non-null alContext means a context that was
    // made current.
    s_audio.alDevice = dev;
    s_audio.alContext = ctx;
    // With this model a source at reference distance 1 and rolloff 1 has gain 1 / (1 + (4 - 1)) =
    // 0.25 at distance 4; distances are clamped to the source's own minimum and maximum.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    return 1;
}

int SysAudioInit(int device, uint32_t freq, uint32_t flags, SysWindow* window)
{
    (void)window;
    if (s_audio.up) return _AudioFail(SYSAUDIO_ERROR_ALREADY);
    if (device != SYSAUDIO_DEVICE_DEFAULT && device != SYSAUDIO_DEVICE_NOSOUND)
        return _AudioFail(SYSAUDIO_ERROR_DEVICE);
    // _AudioOpenReal has already recorded its error, and up stays false, so a later call may try
    // again.
    if (device == SYSAUDIO_DEVICE_DEFAULT && !_AudioOpenReal(freq)) return 0;
    s_audio.up = true;
    s_audio.silent = device == SYSAUDIO_DEVICE_NOSOUND;
    s_audio.paused = false;
    s_audio.device = device;
    s_audio.deviceFlags = flags;
    s_audio.listenerPos = {0, 0, 0};
    s_audio.listenerFront = {0, 0, -1}; // forward (+z) of the caller's space
    s_audio.listenerTop = {0, 1, 0};
    // Each start returns the rolloff to 1, so factors set before a SysAudioFree have to be set
    // again.
    s_audio.rolloff = 1.0f;
    _AudioListenerApply();
    return _AudioOk();
}

int SysAudioGetDevice()
{
    return s_audio.up ? s_audio.device : 0;
}
uint32_t SysAudioGetDeviceFlags()
{
    return s_audio.up ? s_audio.deviceFlags : 0;
}

static void _AudioPauseDevice(bool pause)
{
    // The silent device has no alDevice and leaves here; its pause is just the flag its callers
    // keep.
    if (!s_audio.alDevice || !alcIsExtensionPresent(s_audio.alDevice, "ALC_SOFT_pause_device"))
        return;
    const char* name = pause ? "alcDevicePauseSOFT" : "alcDeviceResumeSOFT";
    // The pause and resume functions have the same signature, so one pointer type serves both.
    auto fn = (LPALCDEVICEPAUSESOFT)alcGetProcAddress(s_audio.alDevice, name);
    if (fn) fn(s_audio.alDevice);
}

int SysAudioStart()
{
    if (!s_audio.up) return _AudioFail(SYSAUDIO_ERROR_INIT);
    if (s_audio.paused) _AudioPauseDevice(false);
    s_audio.paused = false;
    return _AudioOk();
}

int SysAudioStop()
{
    if (s_audio.up && !s_audio.paused) _AudioPauseDevice(true);
    if (s_audio.up) s_audio.paused = true;
    return _AudioOk();
}

int SysAudioFree()
{
    if (!s_audio.up) return _AudioOk();
    // The records are freed while the context is still current, since OpenAL calls need one.
    // Channels go before samples because OpenAL will not delete a buffer that a source still uses.
    _AudioStreamsFreeAll();
    _AudioChannelsFreeAll();
    _AudioSamplesFreeAll();
    if (s_audio.alContext)
    {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(s_audio.alContext);
    }
    if (s_audio.alDevice) alcCloseDevice(s_audio.alDevice);
    // The records keep their serials, so handles from before stay stale after a new start.
    s_audio.up = false;
    s_audio.silent = false;
    s_audio.paused = false;
    s_audio.device = 0;
    s_audio.deviceFlags = 0;
    s_audio.alDevice = nullptr;
    s_audio.alContext = nullptr;
    return _AudioOk();
}

int SysAudioSetGlobalVolumes(int music, int sample, int stream)
{
    int v[3] = {music, sample, stream};
    // Starting from 100 each, a call with (-1, 150, 40) leaves 100, 100 and 40: negatives are
    // skipped and larger values are cut to 100.
    for (int i = 0; i < 3; ++i)
        if (v[i] >= 0) s_volumes[i] = v[i] > 100 ? 100 : v[i];
    // Gains already given to playing sounds were worked out from the old volumes, so they are
    // applied again.
    if (s_audio.up)
    {
        for (_AudioChannel& ch : s_channels)
            if (ch.used) _AudioChannelApplyGain(ch);
        for (_AudioStream& st : s_streams)
            if (st.used) _AudioStreamApplyGain(st);
    }
    return _AudioOk();
}

int SysAudioGetGlobalVolumes(int* music, int* sample, int* stream)
{
    if (music) *music = s_volumes[0];
    if (sample) *sample = s_volumes[1];
    if (stream) *stream = s_volumes[2];
    return _AudioOk();
}

int SysAudioSet3DFactors(float distance, float rolloff, float doppler)
{
    if (!s_audio.up) return _AudioFail(SYSAUDIO_ERROR_INIT);
    // With distance 0.5 metres per unit, sound travels 343.3 / 0.5 = 686.6 units a second. Zero is
    // skipped along with negatives, as it would divide by zero.
    if (s_audio.alContext)
    {
        // Doppler shifts are computed from the speed of sound in the game's units.
        if (distance > 0.0f) alSpeedOfSound(343.3f / distance);
        if (doppler >= 0.0f) alDopplerFactor(doppler);
    }
    // Rolloff belongs to each source in OpenAL, so existing 3D channels are updated one by one and
    // the value is kept even without a context.
    if (rolloff >= 0.0f)
    {
        s_audio.rolloff = rolloff;
        for (_AudioChannel& ch : s_channels)
            if (ch.used && ch.is3D && ch.source) alSourcef(ch.source, AL_ROLLOFF_FACTOR, rolloff);
    }
    return _AudioOk();
}

int SysAudioSetEAXParameters(int environment, float mix, float decay, float damping)
{
    (void)environment, (void)mix, (void)decay, (void)damping;
    if (!s_audio.up) return _AudioFail(SYSAUDIO_ERROR_INIT);
    return _AudioOk();
}

int SysAudioSet3DPosition(const SysAudioVector* pos, const SysAudioVector* vel,
                          const SysAudioVector* front, const SysAudioVector* top)
{
    if (!s_audio.up) return _AudioFail(SYSAUDIO_ERROR_INIT);
    if (pos) s_audio.listenerPos = _AudioToAL(*pos);
    if (front) s_audio.listenerFront = _AudioToAL(*front);
    if (top) s_audio.listenerTop = _AudioToAL(*top);
    _AudioListenerApply();
    // Velocity goes straight to OpenAL and is not stored, so the silent device ignores it.
    if (vel && s_audio.alContext)
    {
        SysAudioVector v = _AudioToAL(*vel);
        alListener3f(AL_VELOCITY, v.x, v.y, v.z);
    }
    return _AudioOk();
}

// Moving the listener does not recompute channel gains, so this has to follow a move for sounds to
// fall silent or return at their maximum distance. Only channels with muteMax are affected.
void SysAudioApply3D()
{
    if (!s_audio.up) return;
    for (_AudioChannel& ch : s_channels)
        if (ch.used && ch.muteMax) _AudioChannelApplyGain(ch);
}
