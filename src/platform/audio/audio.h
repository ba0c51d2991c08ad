// The game's sounds: the audio device's start and stop, the numbered sound
// list that every entity plays from, and the map's ambient sound emitters.
// Positions given here are in audio space (the game's z negated), except where
// a function says it takes game space.
#pragma once
#include "platform/core/idpool.h"
#include "sys/audio/sysaudio.h"

#include <cstdint>
#include <string>

struct SysWindow;

// One entry of the sound list; the sample is 0 when its file failed to load
// (the entry stays, so that the numbering holds).
struct SoundSlot
{
    bool is3D;
    uint32_t sample;
};

// Starts the device, falling back to no 3D and then to the no-sound device, and sets
// the volumes (a volume of -1 stays as it is), the 3D factors and the reverb.
void KivKivAudioStart(SysWindow* window, uint32_t freq, int soundVol, int musicVol);
void KivKivAudioStop(); // stops the output and frees the device (also when it never started)
// Selects the 3D algorithm named "3DALG_DEFAULT", "3DALG_OFF", "3DALG_FULL" or
// "3DALG_LIGHT" (any case); returns its number, or -1 and selects nothing.
int KivKivAudioSelectAlgorithm(const char* name);

void KivKivSoundLoad(const char* path); // the sound list file, replacing the list held
// Plays entry n (2D, or 3D at the audio-space vectors, each may be null); the channel or 0.
uint32_t KivKivSoundPlay(int n, const SysAudioVector* pos, const SysAudioVector* orient,
                         const SysAudioVector* vel);
// Tests: told of every sound asked for, once it was played (channel 0: nothing played).
typedef void (*KivKivSoundHook)(int n, const SysAudioVector* pos, uint32_t channel);
void KivKivSoundSetHook(KivKivSoundHook hook); // null: none
void KivKivSoundFree();                        // frees every sample and empties the list
int KivKivSoundCount();                        // entries in the list
const SoundSlot* KivKivSoundGet(int n);        // entry n, or null outside the list

// A map's ambient sound: one sample of its own at a fixed place, played once or
// looping from the moment it is made. Whoever drops an emitter deletes it,
// which stops its sound and frees its sample.
class AmbientSound : public IDObject
{
public:
    // Position and orientation in game space; minDist/maxDist as in the sound list.
    AmbientSound(const char* name, const char* path, const SysAudioVector& pos,
                 const SysAudioVector& orient, float minDist, float maxDist, bool loop);
    ~AmbientSound() override;
    // True once it has nothing more to play: no sample, or a one-shot that ended.
    bool IsRemovable() const;

    std::string name;
    SysAudioVector pos, orient; // audio space (z negated)
    uint32_t sample;
    bool loop;
};
