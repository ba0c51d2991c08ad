// Music streams: a file decoded piece by piece into a queue of buffers that
// SysAudioUpdate tops up once per frame; looping streams wrap inside a piece,
// so the loop point is seamless.
#include "sys/audio/sysaudio_local.h"
#include "sys/clock/clock.h"

// Keeps a stream's eight buffers circulating: SysAudioStreamPlay decodes ahead and queues them,
// and SysAudioUpdate takes back the ones already heard, refills them through _AudioStreamFill and
// queues them again. Two flags steer this: playing marks a stream that was started, while ended
// says the decoder has nothing more, although queued pieces may still be sounding. SysAudioUpdate
// has to run before the roughly two seconds in a full queue are used up, or the source runs dry.
// On the no-sound device there is no source, and the clock decides how long a stream lasts.
static void _AudioStreamRelease(_AudioStream& st)
{
    if (st.source)
    {
        alSourceStop(st.source);
        alSourcei(st.source, AL_BUFFER, 0);
        alDeleteSources(1, &st.source);
        alDeleteBuffers(_AUDIO_STREAM_BUFFERS, st.buffers);
    }
    if (st.file) sf_close(st.file);
    st.source = 0;
    st.file = nullptr;
    st.piece.clear();
    st.piece.shrink_to_fit();
    st.used = false;
    st.playing = false;
}

uint32_t SysAudioStreamCreateFile(const char* path, uint32_t flags)
{
    if (!s_audio.up) return (uint32_t)_AudioFail(SYSAUDIO_ERROR_INIT);
    int slot = -1;
    for (int i = 0; i < _AUDIO_MAX_STREAMS && slot < 0; ++i)
        if (!s_streams[i].used) slot = i;
    if (slot < 0) return (uint32_t)_AudioFail(SYSAUDIO_ERROR_MEM);
    SF_INFO info;
    SNDFILE* f = _AudioOpenFile(path, &info);
    if (!f) return 0;
    if (info.frames == 0)
    {
        sf_close(f);
        return (uint32_t)_AudioFail(SYSAUDIO_ERROR_FORMAT);
    }
    _AudioStream& st = s_streams[slot];
    st.rate = (uint32_t)info.samplerate;
    st.fileChans = (uint32_t)info.channels;
    st.chans = st.fileChans > 2 ? 1 : st.fileChans;
    st.lengthMs = (double)info.frames * 1000.0 / (double)info.samplerate;
    st.loop = (flags & SYSAUDIO_SAMPLE_LOOP) != 0;
    st.playing = false;
    st.ended = false;
    st.source = 0;
    st.file = nullptr;
    if (s_audio.alContext)
    {
        alGetError();
        alGenSources(1, &st.source);
        if (alGetError() != AL_NO_ERROR)
        {
            sf_close(f);
            st.source = 0;
            return (uint32_t)_AudioFail(SYSAUDIO_ERROR_NOCHAN);
        }
        alGenBuffers(_AUDIO_STREAM_BUFFERS, st.buffers);
        if (alGetError() != AL_NO_ERROR)
        {
            alDeleteSources(1, &st.source);
            sf_close(f);
            st.source = 0;
            return (uint32_t)_AudioFail(SYSAUDIO_ERROR_MEM);
        }
        alSourcei(st.source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(st.source, AL_POSITION, 0, 0, 0);
        alSourcef(st.source, AL_ROLLOFF_FACTOR, 0.0f);
        st.file = f;
        // At 44100 Hz this is 44100 * 250 / 1000 + 1 = 11026 frames, or 22052 values in stereo.
        // The added frame keeps the piece from being empty at very low rates.
        size_t frames = st.rate * _AUDIO_STREAM_PIECE_MS / 1000 + 1;
        st.piece.assign(frames * st.chans, 0);
    }
    else
    {
        sf_close(f); // nothing is decoded on the no-sound device
    }
    // Set only here, so the early returns above leave the slot free.
    st.used = true;
    st.serial = (uint16_t)(st.serial + 1 ? st.serial + 1 : 1);
    _AudioStreamApplyGain(st);
    _AudioOk();
    return _AudioHandle(_AUDIO_TAG_STREAM, (uint32_t)slot, st.serial);
}

// Decodes one piece into the buffer; false when the stream has nothing more.
static bool _AudioStreamFill(_AudioStream& st, ALuint buffer)
{
    int64_t want = (int64_t)(st.piece.size() / st.chans);
    int64_t have = 0;
    bool wrapped = false;
    while (have < want && !st.ended)
    {
        int64_t got = _AudioReadFrames(st.file, st.fileChans, st.chans,
                                       st.piece.data() + have * st.chans, want - have);
        if (got > 0)
        {
            have += got;
            // New data clears the mark, so a short file may wrap several times in one piece: 3000
            // frames fill 11026 as 3000, 3000, 3000 and 2026.
            wrapped = false;
            continue;
        }
        // The end: a looping stream starts over (a file that gives nothing even
        // from its start has ended all the same).
        if (!st.loop || wrapped || sf_seek(st.file, 0, SEEK_SET) < 0) st.ended = true;
        // A second empty read straight after a rewind then ends the stream, where the loop would
        // otherwise never finish.
        wrapped = true;
    }
    if (have == 0) return false;
    alBufferData(buffer, st.chans == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, st.piece.data(),
                 (ALsizei)(have * st.chans * sizeof(short)), (ALsizei)st.rate);
    return true;
}

// A buffer that gets nothing stays out of the queue but remains in st.buffers, where the next play
// call finds it.
static void _AudioStreamQueue(_AudioStream& st, ALuint buffer)
{
    if (_AudioStreamFill(st, buffer)) alSourceQueueBuffers(st.source, 1, &buffer);
}

int SysAudioStreamPlay(uint32_t stream, int flush, uint32_t flags)
{
    int i = _AudioStreamIndex(stream);
    if (i < 0) return 0;
    _AudioStream& st = s_streams[i];
    // The flags of this call replace the loop setting given at creation, even when the stream is
    // left playing.
    st.loop = (flags & SYSAUDIO_SAMPLE_LOOP) != 0;
    int state = _AudioStreamState(st);
    // Without flush an active stream is left alone; a stalled one is not counted as active and is
    // started again.
    if (!flush && (state == SYSAUDIO_ACTIVE_PLAYING || state == SYSAUDIO_ACTIVE_PAUSED))
        return _AudioOk();
    st.startNs = SysClockNowNs();
    st.playing = true;
    if (!st.source) return _AudioOk();
    // Both calls are needed before refilling: the stop marks the queued buffers as processed and
    // the null buffer empties the queue, and OpenAL rejects new data for a buffer that is still
    // queued.
    alSourceStop(st.source);
    alSourcei(st.source, AL_BUFFER, 0);
    // Without flush, a stream stopped midway goes on from the decoder's place.
    if (flush || st.ended)
    {
        sf_seek(st.file, 0, SEEK_SET);
        st.ended = false;
    }
    for (ALuint b : st.buffers) _AudioStreamQueue(st, b);
    alSourcePlay(st.source);
    return _AudioOk();
}

void _AudioStreamStop(_AudioStream& st)
{
    if (st.source)
    {
        alSourceStop(st.source);
        alSourcei(st.source, AL_BUFFER, 0);
    }
    st.playing = false;
}

int SysAudioStreamFree(uint32_t stream)
{
    int i = _AudioStreamIndex(stream);
    if (i < 0) return 0;
    _AudioStreamRelease(s_streams[i]);
    return _AudioOk();
}

void _AudioStreamsFreeAll()
{
    for (_AudioStream& st : s_streams)
        if (st.used) _AudioStreamRelease(st);
}

void _AudioStreamApplyGain(_AudioStream& st)
{
    if (st.source) alSourcef(st.source, AL_GAIN, _AudioVolumeGain(2));
}

int _AudioStreamState(const _AudioStream& st)
{
    if (!st.used || !st.playing) return SYSAUDIO_ACTIVE_STOPPED;
    int playing = s_audio.paused ? SYSAUDIO_ACTIVE_PAUSED : SYSAUDIO_ACTIVE_PLAYING;
    if (!st.source)
        return (st.loop || _AudioElapsedMs(st.startNs) < st.lengthMs) ? playing
                                                                      : SYSAUDIO_ACTIVE_STOPPED;
    ALint state = AL_STOPPED, queued = 0, processed = 0;
    alGetSourcei(st.source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) return playing;
    if (state == AL_PAUSED) return SYSAUDIO_ACTIVE_PAUSED;
    alGetSourcei(st.source, AL_BUFFERS_QUEUED, &queued);
    alGetSourcei(st.source, AL_BUFFERS_PROCESSED, &processed);
    // Run dry: waiting for a refill unless the decoder is through as well.
    return (st.ended && queued == processed) ? SYSAUDIO_ACTIVE_STOPPED : SYSAUDIO_ACTIVE_STALLED;
}

void SysAudioUpdate()
{
    if (!s_audio.up) return;
    for (_AudioStream& st : s_streams)
    {
        if (!st.used || !st.playing || !st.source) continue;
        ALint processed = 0;
        // Processed buffers come off the front and go back on at the end, which keeps the pieces
        // in order.
        alGetSourcei(st.source, AL_BUFFERS_PROCESSED, &processed);
        for (ALint k = 0; k < processed; ++k)
        {
            ALuint b = 0;
            alSourceUnqueueBuffers(st.source, 1, &b);
            // After the decoder's end, buffers are only removed, so the queue drains until nothing
            // is left.
            if (!st.ended) _AudioStreamQueue(st, b);
        }
        ALint state = AL_STOPPED, queued = 0;
        alGetSourcei(st.source, AL_SOURCE_STATE, &state);
        // Counted after the refill, so a source that stopped for lack of data is told apart from
        // one that has finished.
        alGetSourcei(st.source, AL_BUFFERS_QUEUED, &queued);
        if (state == AL_PLAYING || state == AL_PAUSED) continue;
        if (queued > 0)
            alSourcePlay(st.source); // ran dry during a long frame: carry on
        else
            st.playing = false; // played to its end
    }
}
