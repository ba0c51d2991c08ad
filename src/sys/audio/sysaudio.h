// Audio library stand-in over OpenAL Soft (output, 3D positions, the listener,
// distances) and libsndfile (decoding WAV, Ogg Vorbis, FLAC and MP3).
// Samples are decoded whole and played on channels, at most `max` at once per
// sample; music streams are decoded piecewise and looped, topped up by
// SysAudioUpdate from the main loop (the game has one thread).
// Positions come in the game's audio space, which is left-handed (callers
// negate z); z is negated back here, since OpenAL is right-handed.
// Handles are 32-bit and never 0; a stale handle (freed, or a playback since
// taken over) fails every call with SYSAUDIO_ERROR_HANDLE and touches nothing.
// Device -2 is the "no sound" device: every call succeeds, nothing is heard,
// and playbacks last as long as their sound would, timed by sys/clock.
// Before SysAudioInit (or after SysAudioFree) everything but the volumes and
// the 3D algorithm fails with SYSAUDIO_ERROR_INIT.
// Left out: loading from memory or from a part of a file (offset, length).
// Left out: tracker music (its volume is kept but nothing uses it).
// Left out: reverb (the game sets its mix to 0), sound cones (orientation is accepted and unused).
// Left out: deferred 3D changes: positions apply at once; SysAudioApply3D re-checks muting.
// Left out: the window handle (kept for the call's shape) and the device's own volume (never
// touched). Left out: without SYSAUDIO_DEVICE_3D, 3D samples play unpositioned rather than failing.
// Left out: SYSAUDIO_SAMPLE_OVER_VOL takes over the oldest playback (channel volumes are not
// settable). Left out: a handle slot reused 65536 times wraps its serial (a very old handle could
// alias). Sounds with more than two channels are mixed down to mono; 3D samples are mixed down to
// mono. A stream holds about two seconds of decoded sound: a frame longer than that is heard as a
// gap.
#pragma once
#include <cstdint>

struct SysWindow;

struct SysAudioVector
{
    float x, y, z;
};

// Devices for SysAudioInit.
#define SYSAUDIO_DEVICE_DEFAULT (-1) // the system's default output
#define SYSAUDIO_DEVICE_NOSOUND (-2) // silent: every call succeeds, nothing is heard
// Flags for SysAudioInit.
#define SYSAUDIO_DEVICE_3D 0x4        // 3D positioning of samples
#define SYSAUDIO_DEVICE_LEAVEVOL 0x20 // leave the system volume alone (always so here)

// 3D algorithms for SysAudioSet3DAlgorithm (chosen before SysAudioInit).
#define SYSAUDIO_3DALG_DEFAULT 0 // the output library's own choice
#define SYSAUDIO_3DALG_OFF 1     // plain stereo panning
#define SYSAUDIO_3DALG_FULL 2    // head-related filtering when available
#define SYSAUDIO_3DALG_LIGHT 3   // the same as full here

// Sample and stream flags.
#define SYSAUDIO_SAMPLE_LOOP 0x4         // loops until stopped
#define SYSAUDIO_SAMPLE_3D 0x8           // positioned in 3D (mono)
#define SYSAUDIO_SAMPLE_MUTEMAX 0x20     // silent beyond its maximum distance
#define SYSAUDIO_SAMPLE_OVER_VOL 0x10000 // all playbacks busy: take over the oldest
#define SYSAUDIO_SAMPLE_OVER_POS 0x20000 // all playbacks busy: take over the oldest
#define SYSAUDIO_SAMPLE_OVER_DIST                                                                  \
    0x30000 // all playbacks busy: take over the farthest from the listener
#define SYSAUDIO_STREAM_PRESCAN 0x20000 // exact seeking (always so here)

// Answers of SysAudioChannelIsActive.
#define SYSAUDIO_ACTIVE_STOPPED 0
#define SYSAUDIO_ACTIVE_PLAYING 1
#define SYSAUDIO_ACTIVE_STALLED 2 // a stream waiting for SysAudioUpdate to refill it
#define SYSAUDIO_ACTIVE_PAUSED 3  // output stopped by SysAudioStop

// Error codes of SysAudioErrorGetCode.
#define SYSAUDIO_OK 0
#define SYSAUDIO_ERROR_MEM 1
#define SYSAUDIO_ERROR_FILEOPEN 2
#define SYSAUDIO_ERROR_DRIVER 3
#define SYSAUDIO_ERROR_HANDLE 5
#define SYSAUDIO_ERROR_FORMAT 6
#define SYSAUDIO_ERROR_INIT 8
#define SYSAUDIO_ERROR_ALREADY 14
#define SYSAUDIO_ERROR_NOCHAN 18
#define SYSAUDIO_ERROR_ILLPARAM 20
#define SYSAUDIO_ERROR_NO3D 21
#define SYSAUDIO_ERROR_DEVICE 23

// What SysAudioSampleGetInfo reports; SysAudioSampleSetInfo takes only the distances.
struct SysAudioSampleInfo
{
    uint32_t freq;   // samples per second of the decoded sound
    uint32_t chans;  // channels as played (1 or 2)
    uint32_t length; // bytes of decoded 16-bit sound
    uint32_t max;    // simultaneous playbacks
    uint32_t flags;  // SYSAUDIO_SAMPLE_* given at load
    float minDist;   // full volume within this distance (default 1)
    float maxDist;   // no quieter beyond it, or silent with MUTEMAX (default 1e9)
};

// Device, output and global settings.
int SysAudioSet3DAlgorithm(int algorithm); // kept for the next SysAudioInit
// 1 when up; freq outside 8000..192000 takes the device's own rate.
int SysAudioInit(int device, uint32_t freq, uint32_t flags, SysWindow* window);
int SysAudioErrorGetCode();        // the last call's error, SYSAUDIO_OK on success
int SysAudioStart();               // (re)starts output
int SysAudioStop();                // pauses output; 1 also when nothing started
int SysAudioFree();                // frees everything and the device; 1 also when nothing started
int SysAudioGetDevice();           // device in use (-1, -2), 0 when none
uint32_t SysAudioGetDeviceFlags(); // SysAudioInit flags of the device in use
// Volumes 0..100 (music, sample, stream); -1 leaves one unchanged. Kept without a device.
int SysAudioSetGlobalVolumes(int music, int sample, int stream);
int SysAudioGetGlobalVolumes(int* music, int* sample, int* stream); // 100 each until set
// Metres per unit, rolloff and Doppler factors; a negative value leaves one unchanged.
int SysAudioSet3DFactors(float distance, float rolloff, float doppler);
// Accepted, no reverb
int SysAudioSetEAXParameters(int environment, float mix, float decay, float damping);
// The listener; a null vector leaves that part unchanged.
int SysAudioSet3DPosition(const SysAudioVector* pos, const SysAudioVector* vel,
                          const SysAudioVector* front, const SysAudioVector* top);
void SysAudioApply3D(); // re-checks muting beyond the maximum distance
void SysAudioUpdate();  // tops up the music streams: once per frame from the main loop

// Samples: a whole file decoded; max simultaneous playbacks (outside 1..65535: 1).
uint32_t SysAudioSampleLoad(const char* path, uint32_t max, uint32_t flags); // sample or 0
int SysAudioSampleGetInfo(uint32_t sample, SysAudioSampleInfo* info);
int SysAudioSampleSetInfo(uint32_t sample, const SysAudioSampleInfo* info); // distances <= 0 stay
int SysAudioSampleFree(uint32_t sample);                                    // stops its playbacks
uint32_t SysAudioSamplePlay(uint32_t sample); // channel or 0; a 3D sample plays at the origin
// Plays in 3D at pos (each vector may be null); the channel, or 0
uint32_t SysAudioSamplePlay3D(uint32_t sample, const SysAudioVector* pos,
                              const SysAudioVector* orient, const SysAudioVector* vel);

// Channels (also sample and stream handles where it makes sense).
int SysAudioChannelSet3DPosition(uint32_t channel, const SysAudioVector* pos,
                                 const SysAudioVector* orient, const SysAudioVector* vel);
int SysAudioChannelStop(uint32_t handle); // a channel, every playback of a sample, or a stream
// SYSAUDIO_ACTIVE_*; a sample: playing when any playback is
int SysAudioChannelIsActive(uint32_t handle);

// Music streams from files.
uint32_t SysAudioStreamCreateFile(const char* path, uint32_t flags); // stream or 0
int SysAudioStreamPlay(uint32_t stream, int flush, uint32_t flags);  // flush restarts; LOOP loops
int SysAudioStreamFree(uint32_t stream);

// Tests: the next count opens of a real device fail with the given error code.
void SysAudioRefuseInit(int count, int code);
