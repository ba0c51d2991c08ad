// Starting and stopping the audio device for the shell.
#include "platform/audio/audio.h"
#include "sys/files/files.h"

void KivKivAudioStart(SysWindow* window, uint32_t freq, int soundVol, int musicVol)
{
    // 3D first; a device without 3D next; and last the no-sound device, on
    // which the game runs on silently. Its result is not looked at.
    if (!SysAudioInit(SYSAUDIO_DEVICE_DEFAULT, freq, SYSAUDIO_DEVICE_3D | SYSAUDIO_DEVICE_LEAVEVOL,
                      window))
    {
        bool no3D = SysAudioErrorGetCode() == SYSAUDIO_ERROR_NO3D;
        if (!no3D || !SysAudioInit(SYSAUDIO_DEVICE_DEFAULT, freq, SYSAUDIO_DEVICE_LEAVEVOL, window))
            SysAudioInit(SYSAUDIO_DEVICE_NOSOUND, freq, 0, window);
    }
    SysAudioSetGlobalVolumes(musicVol, soundVol, musicVol);
    SysAudioSet3DFactors(1.0f, 1.0f, 1.0f);
    SysAudioSetEAXParameters(-1, 0.0f, -1.0f, -1.0f); // no reverb
    SysAudioStart();
}

void KivKivAudioStop()
{
    SysAudioStop();
    SysAudioFree();
}

int KivKivAudioSelectAlgorithm(const char* name)
{
    static const char* const names[] = {"3DALG_DEFAULT", "3DALG_OFF", "3DALG_FULL", "3DALG_LIGHT"};
    for (int i = 0; i < 4; ++i)
        if (name && SysStrICmp(name, names[i]) == 0)
        {
            SysAudioSet3DAlgorithm(i);
            return i;
        }
    return -1;
}
