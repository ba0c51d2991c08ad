// The audio stand-in's own records, shared by its files.
#pragma once
#include "sys/audio/sysaudio.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <cstdint>
#include <sndfile.h>
#include <vector>

#define _AUDIO_TAG_SAMPLE 1u
#define _AUDIO_TAG_CHANNEL 2u
#define _AUDIO_TAG_STREAM 3u

#define _AUDIO_MAX_SAMPLES 4095
#define _AUDIO_MAX_CHANNELS 224 // OpenAL Soft gives 256 sources; streams keep the rest
#define _AUDIO_MAX_STREAMS 16
#define _AUDIO_STREAM_BUFFERS 8        // queued pieces of a stream
#define _AUDIO_STREAM_PIECE_MS 250     // length of one piece
#define _AUDIO_MAX_DECODED (64u << 20) // most 16-bit values one sample may decode to

struct _AudioSample
{
    bool used;
    uint16_t serial;
    uint32_t flags;
    uint32_t max;
    ALuint buffer; // 0 on the no-sound device
    uint32_t rate;
    uint32_t chans;
    uint64_t frames;
    float minDist, maxDist;
};

struct _AudioChannel
{
    bool used;
    uint16_t serial;
    uint32_t sample; // the sample's handle
    ALuint source;   // kept across reuse, 0 until first needed (and on the no-sound device)
    uint64_t order;  // play order, for taking over the oldest
    uint64_t startNs;
    bool is3D, loop, stopped, muteMax;
    SysAudioVector pos, vel; // in OpenAL's space
    float minDist, maxDist;
    double lengthMs;
};

struct _AudioStream
{
    bool used;
    uint16_t serial;
    SNDFILE* file;
    uint32_t rate;
    uint32_t fileChans; // channels in the file
    uint32_t chans;     // channels as played
    double lengthMs;
    ALuint source;
    ALuint buffers[_AUDIO_STREAM_BUFFERS];
    bool playing; // started and neither stopped nor run out
    bool loop;
    bool ended; // the decoder reached the end of a stream that does not loop
    uint64_t startNs;
    std::vector<short> piece; // decoding room for one piece
};

struct _AudioState
{
    bool up;     // SysAudioInit succeeded
    bool silent; // the no-sound device
    bool paused; // SysAudioStop
    int device;
    uint32_t deviceFlags;
    ALCdevice* alDevice;
    ALCcontext* alContext;
    SysAudioVector listenerPos, listenerFront, listenerTop; // OpenAL's space
    float rolloff;
    uint64_t playOrder;
};

extern _AudioState s_audio;
extern _AudioSample s_samples[_AUDIO_MAX_SAMPLES];
extern _AudioChannel s_channels[_AUDIO_MAX_CHANNELS];
extern _AudioStream s_streams[_AUDIO_MAX_STREAMS];

int _AudioFail(int code); // records the error and returns 0
int _AudioOk();           // clears the error and returns 1
uint32_t _AudioHandle(uint32_t tag, uint32_t index, uint16_t serial);
// The index of a live record of that kind, or -1 (error HANDLE recorded).
int _AudioSampleIndex(uint32_t handle);
int _AudioChannelIndex(uint32_t handle);
int _AudioStreamIndex(uint32_t handle);
uint32_t _AudioTag(uint32_t handle);
SysAudioVector _AudioToAL(const SysAudioVector& v); // z negated
float _AudioVolumeGain(int which);                  // 1: samples, 2: streams
double _AudioElapsedMs(uint64_t startNs);

int _AudioChannelState(const _AudioChannel& ch);
void _AudioChannelRelease(_AudioChannel& ch); // stops it; its handle goes stale
void _AudioChannelApplyGain(_AudioChannel& ch);
void _AudioChannelsFreeAll();
void _AudioStreamApplyGain(_AudioStream& st);
int _AudioStreamState(const _AudioStream& st);
void _AudioStreamStop(_AudioStream& st); // keeps the decoder's place
void _AudioStreamsFreeAll();
void _AudioSamplesFreeAll();

// Decoding: opens a sound file (Windows path rules) or returns null with the error recorded.
SNDFILE* _AudioOpenFile(const char* path, SF_INFO* info);
// Reads up to frames frames as 16-bit values in out, mixed down to outChans; frames read.
int64_t _AudioReadFrames(SNDFILE* f, uint32_t fileChans, uint32_t outChans, short* out,
                         int64_t frames);
