// Decoding sound files through libsndfile, with the game's path rules.
#include "sys/audio/sysaudio_local.h"
#include "sys/files/files.h"

#include <vector>

SNDFILE* _AudioOpenFile(const char* path, SF_INFO* info)
{
    if (!path || !path[0] || !SysFileExists(path))
    {
        _AudioFail(SYSAUDIO_ERROR_FILEOPEN);
        return nullptr;
    }
    *info = SF_INFO{};
    std::string native = SysPathNative(path);
    SNDFILE* f = sf_open(native.c_str(), SFM_READ, info);
    if (!f)
    {
        _AudioFail(SYSAUDIO_ERROR_FORMAT);
        return nullptr;
    }
    // Values from the file's header are checked before anything is sized by them.
    if (info->channels < 1 || info->channels > 64 || info->samplerate < 1 ||
        info->samplerate > 384000 || info->frames < 0)
    {
        sf_close(f);
        _AudioFail(SYSAUDIO_ERROR_FORMAT);
        return nullptr;
    }
    return f;
}

int64_t _AudioReadFrames(SNDFILE* f, uint32_t fileChans, uint32_t outChans, short* out,
                         int64_t frames)
{
    if (fileChans == outChans) return sf_readf_short(f, out, frames);
    // Mixed down to mono: the average of every channel of a frame.
    std::vector<short> wide((size_t)(frames * fileChans));
    int64_t got = sf_readf_short(f, wide.data(), frames);
    for (int64_t i = 0; i < got; ++i)
    {
        int sum = 0;
        for (uint32_t c = 0; c < fileChans; ++c) sum += wide[(size_t)(i * fileChans + c)];
        out[i] = (short)(sum / (int)fileChans);
    }
    return got;
}
