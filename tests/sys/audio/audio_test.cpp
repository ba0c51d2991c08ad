// The audio stand-in on OpenAL Soft's null output (headless), on the
// no-sound device, and on the wave-file output where left and right are heard.
#include "support/testing.h"
#include "sys/audio/sysaudio.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace
{

// Waits in real time, because OpenAL Soft mixes on a thread of its own. The no-sound test steps a
// FakeClock instead.
void SleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Writes a sine through libsndfile in any format it can write (OGG, FLAC ...).
bool WriteSine(const std::string& path, int format, double seconds, int channels = 1,
               int rate = 22050)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    int frames = (int)(seconds * rate);
    // Interleaved: frame i, channel c is at i * channels + c, and each channel gets the same
    // value.
    std::vector<float> data((size_t)frames * channels);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            data[(size_t)i * channels + c] = 0.5f * (float)std::sin(2.0 * M_PI * 440.0 * i / rate);
    sf_writef_float(f, data.data(), frames);
    sf_close(f);
    return true;
}

// Each test gets its own folder with a 0.3 second beep.wav in it. The device is not started here,
// so a test can choose which one it wants or check the state before a start. TearDown frees the
// audio whether or not it was started.
class Audio : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The last 0 keeps a value that is already set; that is how the "wave" driver chosen by
        // RunInWaveChild survives in the child process.
        setenv("ALSOFT_DRIVERS", "null", 0); // read once, when OpenAL first starts
        // Refusals and volumes are process-wide settings, so they are put back here before a test
        // can meet what an earlier one left.
        SysAudioRefuseInit(0, 0);
        SysAudioSetGlobalVolumes(100, 100, 100);
        wav = dir / "beep.wav";
        ASSERT_TRUE(WriteSineWav(wav, 0.3));
    }
    void TearDown() override { SysAudioFree(); }
    // Has to return void, because ASSERT_EQ leaves the function with a plain return.
    void StartNull() { ASSERT_EQ(SysAudioInit(SYSAUDIO_DEVICE_DEFAULT, 44100, 0x24, nullptr), 1); }

    TempDir dir;
    std::string wav;
};

TEST_F(Audio, BeforeStartEverythingFailsButTheVolumes)
{
    EXPECT_EQ(SysAudioSampleLoad(wav.c_str(), 1, 0), 0u);
    EXPECT_EQ(SysAudioErrorGetCode(), SYSAUDIO_ERROR_INIT);
    EXPECT_EQ(SysAudioStreamCreateFile(wav.c_str(), 0), 0u);
    // No device has started, so these handles cannot name anything live: a play gives 0, the state
    // reads as stopped and a stop fails.
    EXPECT_EQ(SysAudioSamplePlay(0x10001000u), 0u);
    EXPECT_EQ(SysAudioChannelIsActive(0x20001000u), SYSAUDIO_ACTIVE_STOPPED);
    EXPECT_EQ(SysAudioChannelStop(0x20001000u), 0);
    EXPECT_EQ(SysAudioStop(), 1); // the shutdown order stops and frees audio that never started
    EXPECT_EQ(SysAudioFree(), 1);

    // Volumes are kept without a device: the options screen saves them even with audio off.
    int m = 0, s = 0, st = 0;
    SysAudioGetGlobalVolumes(&m, &s, &st);
    EXPECT_EQ(m, 100);
    EXPECT_EQ(s, 100);
    EXPECT_EQ(st, 100);
    EXPECT_EQ(SysAudioSetGlobalVolumes(-1, 40, 250), 1); // -1 unchanged, above 100 is 100
    SysAudioGetGlobalVolumes(&m, &s, &st);
    EXPECT_EQ(m, 100);
    EXPECT_EQ(s, 40);
    EXPECT_EQ(st, 100);
    // The -1 now stands in the middle place and keeps the 40, while 0 is a volume like any other
    // and does not mean unchanged.
    SysAudioSetGlobalVolumes(20, -1, 0);
    SysAudioGetGlobalVolumes(&m, &s, &st);
    EXPECT_EQ(m, 20);
    EXPECT_EQ(s, 40);
    EXPECT_EQ(st, 0);
}

TEST_F(Audio, DevicesAndRefusals)
{
    StartNull();
    EXPECT_EQ(SysAudioGetDevice(), SYSAUDIO_DEVICE_DEFAULT);
    EXPECT_EQ(SysAudioGetDeviceFlags(), 0x24u);
    // A second start without a free in between is refused, even with the same settings.
    EXPECT_EQ(SysAudioInit(SYSAUDIO_DEVICE_DEFAULT, 44100, 0x24, nullptr), 0);
    EXPECT_EQ(SysAudioErrorGetCode(), SYSAUDIO_ERROR_ALREADY);
    SysAudioFree();
    EXPECT_EQ(SysAudioGetDevice(), 0);

    // A count of 1 refuses just the next start, with the given error code; the retry after it goes
    // through.
    SysAudioRefuseInit(1, SYSAUDIO_ERROR_NO3D);
    EXPECT_EQ(SysAudioInit(SYSAUDIO_DEVICE_DEFAULT, 44100, 0x24, nullptr), 0);
    EXPECT_EQ(SysAudioErrorGetCode(), SYSAUDIO_ERROR_NO3D);
    EXPECT_EQ(SysAudioInit(SYSAUDIO_DEVICE_DEFAULT, 44100, 0x20, nullptr), 1);
    SysAudioFree();

    // The no-sound device never refuses.
    SysAudioRefuseInit(5, SYSAUDIO_ERROR_DEVICE);
    EXPECT_EQ(SysAudioInit(SYSAUDIO_DEVICE_DEFAULT, 44100, 0x24, nullptr), 0);
    EXPECT_EQ(SysAudioInit(SYSAUDIO_DEVICE_NOSOUND, 44100, 0, nullptr), 1);
    EXPECT_EQ(SysAudioGetDevice(), SYSAUDIO_DEVICE_NOSOUND);
    EXPECT_EQ(SysAudioInit(7, 44100, 0, nullptr), 0);
}

TEST_F(Audio, DecodesEveryFormatAndRejectsBadFiles)
{
    StartNull();
    struct Case
    {
        const char* name;
        int format; // 0: the hand-written WAV
        int channels;
        uint32_t flags;
        // The channel count expected after loading, which may be lower than the file's own.
        uint32_t playedChans;
    };
    // Two channels stay two for a flat sound but become one with the 3D flag; four channels become
    // one even without it.
    const Case cases[] = {
        {"mono.wav", 0, 1, 0, 1},
        {"stereo.wav", 0, 2, 0, 2},
        {"stereo3d.wav", 0, 2, SYSAUDIO_SAMPLE_3D, 1}, // positioned sounds are mono
        {"music.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 0, 2},
        {"hit.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, SYSAUDIO_SAMPLE_3D, 1},
        {"quad.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 4, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string path = dir / c.name;
        // Format 0 takes the WAV writer of the test helpers, so the loader is also tried on a file
        // that libsndfile did not write.
        ASSERT_TRUE(c.format ? WriteSine(path, c.format, 0.25, c.channels)
                             : WriteSineWav(path, 0.25, 440, 22050, c.channels));
        uint32_t s = SysAudioSampleLoad(path.c_str(), 3, c.flags);
        ASSERT_NE(s, 0u);
        SysAudioSampleInfo info{};
        ASSERT_EQ(SysAudioSampleGetInfo(s, &info), 1);
        EXPECT_EQ(info.chans, c.playedChans);
        EXPECT_EQ(info.freq, 22050u);
        EXPECT_EQ(info.max, 3u);
        EXPECT_EQ(info.flags, c.flags);
        // The length is in bytes of 16-bit samples: a quarter second at 22050 Hz is about 11025
        // bytes in mono and 22050 in stereo. The margin of 4096 bytes, 1024 stereo frames, leaves
        // room for decoders that do not return the exact frame count.
        EXPECT_NEAR(info.length, 0.25 * 22050 * 2 * c.playedChans, 4096);
        EXPECT_EQ(SysAudioSampleFree(s), 1);
    }

    // Broken files fail to load; none is read past its end.
    std::string wavText = ReadFile(wav);
    // Bytes 40 to 43 of the 44-byte header hold the data size. They become 0x7FFFFFFF, low byte
    // first, with only 200 bytes of sound after them.
    std::string hugeData = wavText.substr(0, 40) + std::string("\xff\xff\xff\x7f", 4) +
                           wavText.substr(44, 200); // a data size far beyond the file
    // The header-only file is complete but declares zero bytes of sound; the cut one stops at byte
    // 30, in the middle of the format chunk. Samples and streams have to turn down all of them.
    const std::pair<const char*, std::string> bad[] = {
        {"empty.wav", ""},
        {"text.wav", "this is not a sound file at all, just words\n"},
        {"header-only.wav", wavText.substr(0, 44 - 4) + std::string(4, '\0')},
        {"cut.wav", wavText.substr(0, 30)},
    };
    for (const auto& b : bad)
    {
        SCOPED_TRACE(b.first);
        ASSERT_TRUE(WriteFile(dir / b.first, b.second));
        EXPECT_EQ(SysAudioSampleLoad((dir / b.first).c_str(), 1, 0), 0u);
        EXPECT_EQ(SysAudioStreamCreateFile((dir / b.first).c_str(), 0), 0u);
    }
    EXPECT_EQ(SysAudioSampleLoad((dir / "missing.wav").c_str(), 1, 0), 0u);
    EXPECT_EQ(SysAudioErrorGetCode(), SYSAUDIO_ERROR_FILEOPEN);
    // A header that promises more than the file holds loads what is there.
    ASSERT_TRUE(WriteFile(dir / "long.wav", hugeData));
    uint32_t s = SysAudioSampleLoad((dir / "long.wav").c_str(), 1, 0);
    ASSERT_NE(s, 0u);
    SysAudioSampleInfo info{};
    SysAudioSampleGetInfo(s, &info);
    // The bound is what the file really holds, not the 2147483647 bytes its header claims.
    EXPECT_LE(info.length, 200u);
}

TEST_F(Audio, PathsFollowTheGameRules)
{
    StartNull();
    ASSERT_TRUE(WriteSineWav(dir / "Main/Sounds/Beep.WAV", 0.1));
    // Only the part below the temporary folder differs from the disk, in letter case and in its
    // separators. A plain open on a case-sensitive file system would not find it, so the audio
    // functions have to resolve the path themselves.
    std::string winPath = dir.path() + "/main\\sounds\\beep.wav";
    EXPECT_NE(SysAudioSampleLoad(winPath.c_str(), 1, 0), 0u);
    EXPECT_NE(SysAudioStreamCreateFile(winPath.c_str(), 0), 0u);
}

TEST_F(Audio, PlaybackLimitsAndTakeover)
{
    StartNull();
    // No override flag: a play beyond max fails until a playback ends.
    uint32_t s = SysAudioSampleLoad(wav.c_str(), 2, SYSAUDIO_SAMPLE_LOOP);
    uint32_t a = SysAudioSamplePlay(s), b = SysAudioSamplePlay(s);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(SysAudioSamplePlay(s), 0u);
    EXPECT_EQ(SysAudioErrorGetCode(), SYSAUDIO_ERROR_NOCHAN);
    // Frees one of the two places, which the next play can then take; b must go on undisturbed.
    EXPECT_EQ(SysAudioChannelStop(a), 1);
    uint32_t c = SysAudioSamplePlay(s);
    EXPECT_NE(c, 0u);
    EXPECT_EQ(SysAudioChannelIsActive(b), SYSAUDIO_ACTIVE_PLAYING);
    EXPECT_EQ(SysAudioChannelIsActive(c), SYSAUDIO_ACTIVE_PLAYING);

    // Taking over the oldest.
    uint32_t p =
        SysAudioSampleLoad(wav.c_str(), 2, SYSAUDIO_SAMPLE_LOOP | SYSAUDIO_SAMPLE_OVER_POS);
    // The declarators run from left to right, so p1 is the oldest when the third play needs a
    // place.
    uint32_t p1 = SysAudioSamplePlay(p), p2 = SysAudioSamplePlay(p), p3 = SysAudioSamplePlay(p);
    ASSERT_NE(p3, 0u);
    EXPECT_EQ(SysAudioChannelIsActive(p1), SYSAUDIO_ACTIVE_STOPPED);
    EXPECT_EQ(SysAudioChannelIsActive(p2), SYSAUDIO_ACTIVE_PLAYING);
    EXPECT_EQ(SysAudioChannelIsActive(p3), SYSAUDIO_ACTIVE_PLAYING);

    // Taking over the farthest from the listener, whatever the order.
    uint32_t d = SysAudioSampleLoad(
        wav.c_str(), 3, SYSAUDIO_SAMPLE_LOOP | SYSAUDIO_SAMPLE_3D | SYSAUDIO_SAMPLE_OVER_DIST);
    // The listener stands away from the origin, so a distance wrongly measured from the origin
    // would pick another playback.
    SysAudioVector listener = {100, 0, 100};
    SysAudioSet3DPosition(&listener, nullptr, nullptr, nullptr);
    // Distances from the listener are 1, 60 and 3. The far one is played second, so neither taking
    // the oldest nor taking the newest would give the expected result.
    SysAudioVector near1 = {101, 0, 100}, far = {100, 0, 160}, near2 = {100, 3, 100};
    uint32_t d1 = SysAudioSamplePlay3D(d, &near1, nullptr, nullptr);
    uint32_t d2 = SysAudioSamplePlay3D(d, &far, nullptr, nullptr);
    uint32_t d3 = SysAudioSamplePlay3D(d, &near2, nullptr, nullptr);
    // About 141 from the listener, farther than any playing sound. It still gets a place, so the
    // new sound's own distance does not count against it.
    SysAudioVector anywhere = {0, 0, 0};
    uint32_t d4 = SysAudioSamplePlay3D(d, &anywhere, nullptr, nullptr);
    ASSERT_NE(d4, 0u);
    EXPECT_EQ(SysAudioChannelIsActive(d2), SYSAUDIO_ACTIVE_STOPPED);
    for (uint32_t h : {d1, d3, d4}) EXPECT_EQ(SysAudioChannelIsActive(h), SYSAUDIO_ACTIVE_PLAYING);
    // The one that moved away goes next.
    SysAudioVector farther = {100, 0, -500};
    EXPECT_EQ(SysAudioChannelSet3DPosition(d3, &farther, nullptr, nullptr), 1);
    uint32_t d5 = SysAudioSamplePlay3D(d, &near1, nullptr, nullptr);
    ASSERT_NE(d5, 0u);
    EXPECT_EQ(SysAudioChannelIsActive(d3), SYSAUDIO_ACTIVE_STOPPED);
    EXPECT_EQ(SysAudioChannelIsActive(d1), SYSAUDIO_ACTIVE_PLAYING);

    // A sample is active while any playback of it is.
    EXPECT_EQ(SysAudioChannelIsActive(d), SYSAUDIO_ACTIVE_PLAYING);
    // Given a sample handle, the stop reaches every playback of that sample, which the check on d5
    // confirms.
    EXPECT_EQ(SysAudioChannelStop(d), 1);
    EXPECT_EQ(SysAudioChannelIsActive(d), SYSAUDIO_ACTIVE_STOPPED);
    EXPECT_EQ(SysAudioChannelIsActive(d5), SYSAUDIO_ACTIVE_STOPPED);
}

TEST_F(Audio, OneShotsEndAndFreeTheirPlace)
{
    StartNull();
    ASSERT_TRUE(WriteSineWav(dir / "short.wav", 0.05));
    uint32_t s = SysAudioSampleLoad((dir / "short.wav").c_str(), 1, 0);
    uint32_t a = SysAudioSamplePlay(s);
    ASSERT_NE(a, 0u);
    EXPECT_EQ(SysAudioSamplePlay(s), 0u); // still playing
    // Polls for about a second at most instead of sleeping a fixed time, so a slow machine has
    // leeway and a fast one does not wait.
    for (int i = 0; i < 100 && SysAudioChannelIsActive(a) != SYSAUDIO_ACTIVE_STOPPED; ++i)
        SleepMs(10);
    EXPECT_EQ(SysAudioChannelIsActive(a), SYSAUDIO_ACTIVE_STOPPED);
    EXPECT_EQ(SysAudioChannelIsActive(s), SYSAUDIO_ACTIVE_STOPPED);
    // The sample allows one playback, so this succeeds only if the finished one gave its place
    // back without a stop call.
    EXPECT_NE(SysAudioSamplePlay(s), 0u);
}

TEST_F(Audio, StaleHandlesFailSafely)
{
    StartNull();
    // With a maximum of 1 and the override flag, every further play has to reuse the one place.
    // That sets up an old and a new handle for the same playback.
    uint32_t s =
        SysAudioSampleLoad(wav.c_str(), 1, SYSAUDIO_SAMPLE_LOOP | SYSAUDIO_SAMPLE_OVER_POS);
    uint32_t old = SysAudioSamplePlay(s);
    uint32_t now = SysAudioSamplePlay(s); // takes the same playback over
    ASSERT_NE(now, 0u);
    EXPECT_NE(old, now);
    // The old handle reaches nothing: stopping it leaves the new playback alone.
    EXPECT_EQ(SysAudioChannelStop(old), 0);
    EXPECT_EQ(SysAudioErrorGetCode(), SYSAUDIO_ERROR_HANDLE);
    EXPECT_EQ(SysAudioChannelSet3DPosition(old, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(SysAudioChannelIsActive(now), SYSAUDIO_ACTIVE_PLAYING);

    // Freeing the sample stops its playbacks and every handle of it goes stale.
    EXPECT_EQ(SysAudioSampleFree(s), 1);
    // Asking for the state of a dead handle gives stopped, whereas acting on it fails with 0.
    EXPECT_EQ(SysAudioChannelIsActive(now), SYSAUDIO_ACTIVE_STOPPED);
    EXPECT_EQ(SysAudioChannelStop(now), 0);
    EXPECT_EQ(SysAudioSamplePlay(s), 0u);
    EXPECT_EQ(SysAudioSampleFree(s), 0);
    uint32_t again = SysAudioSampleLoad(wav.c_str(), 1, SYSAUDIO_SAMPLE_LOOP);
    EXPECT_NE(again, s); // the same place, a new serial
    uint32_t ch = SysAudioSamplePlay(again);
    // A new sample is playing by now, so a stop that looked only at the place and not at the
    // serial would silence it.
    EXPECT_EQ(SysAudioChannelStop(now), 0);
    EXPECT_EQ(SysAudioChannelIsActive(ch), SYSAUDIO_ACTIVE_PLAYING);

    // Handles from before a restart of the device stay dead after it.
    SysAudioFree();
    StartNull();
    uint32_t fresh = SysAudioSampleLoad(wav.c_str(), 1, SYSAUDIO_SAMPLE_LOOP);
    uint32_t freshCh = SysAudioSamplePlay(fresh);
    // Both old handles are tried while new sounds are loaded and playing, so a serial that began
    // again at the restart could match one of them.
    EXPECT_EQ(SysAudioSamplePlay(again), 0u);
    EXPECT_EQ(SysAudioChannelStop(ch), 0);
    EXPECT_EQ(SysAudioChannelIsActive(freshCh), SYSAUDIO_ACTIVE_PLAYING);

    // Handles that were never given out, of any kind.
    for (uint32_t h : {0u, 1u, 0xFFFFFFFFu, 0x10000FFFu, 0x2FFFFFFFu, 0x30001000u})
    {
        EXPECT_EQ(SysAudioChannelStop(h), 0);
        EXPECT_EQ(SysAudioChannelIsActive(h), SYSAUDIO_ACTIVE_STOPPED);
        EXPECT_EQ(SysAudioSamplePlay(h), 0u);
        EXPECT_EQ(SysAudioStreamPlay(h, 0, 0), 0);
    }
}

TEST_F(Audio, DistancesKeepDefaultsForMissingValues)
{
    StartNull();
    uint32_t s = SysAudioSampleLoad(wav.c_str(), 1, SYSAUDIO_SAMPLE_3D);
    SysAudioSampleInfo info{};
    SysAudioSampleGetInfo(s, &info);
    EXPECT_FLOAT_EQ(info.minDist, 1.0f);
    // Kept now, because the same struct is overwritten below; it is compared at the end.
    float defaultMax = info.maxDist;
    info.minDist = -1.0f; // not given in the sound list
    info.maxDist = 300.0f;
    EXPECT_EQ(SysAudioSampleSetInfo(s, &info), 1);
    SysAudioSampleGetInfo(s, &info);
    EXPECT_FLOAT_EQ(info.minDist, 1.0f);
    EXPECT_FLOAT_EQ(info.maxDist, 300.0f);
    // The reverse of the first round: the near distance is given and the far one left out. The 300
    // that must remain is the value set before, not the default, so a negative value means
    // unchanged.
    info.minDist = 40.0f;
    info.maxDist = -1.0f;
    SysAudioSampleSetInfo(s, &info);
    SysAudioSampleGetInfo(s, &info);
    EXPECT_FLOAT_EQ(info.minDist, 40.0f);
    EXPECT_FLOAT_EQ(info.maxDist, 300.0f);
    // Without a distance from the sound list, the far limit is so large that it hardly matters.
    EXPECT_GT(defaultMax, 1e6f);
    // A 2D sample has no place in space.
    uint32_t flat = SysAudioSampleLoad(wav.c_str(), 1, 0);
    SysAudioVector p = {1, 2, 3};
    EXPECT_EQ(SysAudioSamplePlay3D(flat, &p, nullptr, nullptr), 0u);
    EXPECT_EQ(SysAudioErrorGetCode(), SYSAUDIO_ERROR_NO3D);
    // The same sample plays well enough without a position; only placing it in space is refused,
    // at the start and also later.
    uint32_t ch = SysAudioSamplePlay(flat);
    EXPECT_EQ(SysAudioChannelSet3DPosition(ch, &p, nullptr, nullptr), 0);
}

TEST_F(Audio, NoSoundDeviceTimesPlaybacks)
{
    // Replaced before the device starts, so that the start of a playback and the later question
    // whether it is over use the same time. No real waiting is needed.
    FakeClock clock;
    ASSERT_EQ(SysAudioInit(SYSAUDIO_DEVICE_NOSOUND, 44100, 0, nullptr), 1);
    // Calls that shape the 3D sound must report success here too, so a game without sound can run
    // the same code.
    EXPECT_EQ(SysAudioSet3DFactors(1, 1, 1), 1);
    EXPECT_EQ(SysAudioSetEAXParameters(-1, 0, -1, -1), 1);
    EXPECT_EQ(SysAudioStart(), 1);
    SysAudioVector pos = {1, 2, 3};
    EXPECT_EQ(SysAudioSet3DPosition(&pos, nullptr, &pos, &pos), 1);
    SysAudioApply3D();

    uint32_t s = SysAudioSampleLoad(wav.c_str(), 1, SYSAUDIO_SAMPLE_3D); // 300 ms
    uint32_t loop = SysAudioSampleLoad(wav.c_str(), 1, SYSAUDIO_SAMPLE_LOOP);
    ASSERT_NE(s, 0u);
    EXPECT_EQ(SysAudioSampleLoad((dir / "missing.wav").c_str(), 1, 0), 0u);
    uint32_t a = SysAudioSamplePlay3D(s, &pos, nullptr, nullptr);
    uint32_t l = SysAudioSamplePlay(loop);
    ASSERT_NE(a, 0u);
    EXPECT_EQ(SysAudioChannelSet3DPosition(a, &pos, nullptr, nullptr), 1);
    EXPECT_EQ(SysAudioSamplePlay3D(s, &pos, nullptr, nullptr), 0u); // its one playback is busy
    // The beep lasts 300 ms: after 250 it is still playing, and the next 100 bring it to 350, past
    // its end. The looping sample, started at the same moment, must not end with it.
    clock.AdvanceMs(250);
    EXPECT_EQ(SysAudioChannelIsActive(a), SYSAUDIO_ACTIVE_PLAYING);
    clock.AdvanceMs(100);
    EXPECT_EQ(SysAudioChannelIsActive(a), SYSAUDIO_ACTIVE_STOPPED);
    EXPECT_EQ(SysAudioChannelIsActive(l), SYSAUDIO_ACTIVE_PLAYING);
    EXPECT_EQ(SysAudioChannelStop(l), 1);
    EXPECT_EQ(SysAudioChannelIsActive(l), SYSAUDIO_ACTIVE_STOPPED);

    uint32_t music = SysAudioStreamCreateFile(wav.c_str(), SYSAUDIO_STREAM_PRESCAN);
    ASSERT_NE(music, 0u);
    EXPECT_EQ(SysAudioStreamPlay(music, 0, SYSAUDIO_SAMPLE_LOOP), 1);
    // More than sixteen times the length of the file, so only the loop flag can keep the stream
    // active.
    clock.AdvanceMs(5000);
    SysAudioUpdate();
    EXPECT_EQ(SysAudioChannelIsActive(music), SYSAUDIO_ACTIVE_PLAYING);
    EXPECT_EQ(SysAudioStreamFree(music), 1);
    EXPECT_EQ(SysAudioChannelIsActive(music), SYSAUDIO_ACTIVE_STOPPED);
}

TEST_F(Audio, LoopingStreamSurvivesFramesAndStalls)
{
    StartNull();
    // The tune lasts 0.2 seconds, and the 60 frames of 16 ms take at least 960 ms, so the stream
    // has to wrap round several times.
    ASSERT_TRUE(WriteSine(dir / "tune.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 0.2, 2, 44100));
    uint32_t m = SysAudioStreamCreateFile((dir / "tune.ogg").c_str(), SYSAUDIO_STREAM_PRESCAN);
    ASSERT_NE(m, 0u);
    EXPECT_EQ(SysAudioChannelIsActive(m), SYSAUDIO_ACTIVE_STOPPED);
    ASSERT_EQ(SysAudioStreamPlay(m, 0, SYSAUDIO_SAMPLE_LOOP), 1);
    // Many frames, far past the file's own length.
    for (int frame = 0; frame < 60; ++frame)
    {
        SleepMs(16);
        // Called once a frame as the game would; the long wait below shows that the stream runs
        // dry without it.
        SysAudioUpdate();
        ASSERT_EQ(SysAudioChannelIsActive(m), SYSAUDIO_ACTIVE_PLAYING) << "frame " << frame;
    }
    // A frame much longer than what the stream holds (a map load): it runs dry,
    // says so, and carries on at the next update.
    SleepMs(2600);
    // Asked before the update, which would refill the stream and hide the stall.
    EXPECT_EQ(SysAudioChannelIsActive(m), SYSAUDIO_ACTIVE_STALLED);
    SysAudioUpdate();
    EXPECT_EQ(SysAudioChannelIsActive(m), SYSAUDIO_ACTIVE_PLAYING);
    // Playing again without a restart keeps going; stopping stops.
    EXPECT_EQ(SysAudioStreamPlay(m, 0, SYSAUDIO_SAMPLE_LOOP), 1);
    EXPECT_EQ(SysAudioChannelIsActive(m), SYSAUDIO_ACTIVE_PLAYING);
    EXPECT_EQ(SysAudioChannelStop(m), 1);
    // An update after the stop must not take the stream for one that ran dry and start it again.
    SysAudioUpdate();
    EXPECT_EQ(SysAudioChannelIsActive(m), SYSAUDIO_ACTIVE_STOPPED);
    EXPECT_EQ(SysAudioStreamFree(m), 1);
    EXPECT_EQ(SysAudioStreamFree(m), 0);
}

TEST_F(Audio, StreamWithoutLoopEnds)
{
    StartNull();
    ASSERT_TRUE(WriteSineWav(dir / "jingle.wav", 0.1));
    uint32_t m = SysAudioStreamCreateFile((dir / "jingle.wav").c_str(), 0);
    ASSERT_EQ(SysAudioStreamPlay(m, 1, 0), 1);
    // The update belongs in the loop: the stream must not be filled again once its file is used
    // up. The count limits the wait to about a second.
    for (int i = 0; i < 100 && SysAudioChannelIsActive(m) != SYSAUDIO_ACTIVE_STOPPED; ++i)
    {
        SleepMs(10);
        SysAudioUpdate();
    }
    EXPECT_EQ(SysAudioChannelIsActive(m), SYSAUDIO_ACTIVE_STOPPED);
    // Played again, it starts over.
    ASSERT_EQ(SysAudioStreamPlay(m, 0, 0), 1);
    EXPECT_EQ(SysAudioChannelIsActive(m), SYSAUDIO_ACTIVE_PLAYING);
}

// The wave-file output: OpenAL chooses its output once per process, so each of
// these tests runs itself again in a child process set up for the wave writer.
const char* WaveFile()
{
    return getenv("KK_AUDIO_WAVE_FILE");
}

// Runs this same program again with a filter for the current test alone, and passes its result on.
// The child finds KK_AUDIO_WAVE_FILE set and goes on to the test's body instead of starting
// another child.
void RunInWaveChild()
{
    // Holds the settings and the recording, so it has to outlive the child; the wait below comes
    // before its removal.
    TempDir tmp;
    std::string conf = tmp / "alsoft.conf", out = tmp / "out.wav";
    // Plain stereo without HRTF, so that a sound's side shows directly as a difference in loudness
    // between the two channels.
    ASSERT_TRUE(WriteFile(conf, "[general]\nchannels = stereo\nfrequency = 44100\nhrtf = false\n"
                                "[wave]\nfile = " +
                                    out + "\n"));
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string filter =
        std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
    std::vector<std::string> env = {"ALSOFT_DRIVERS=wave", "ALSOFT_CONF=" + conf,
                                    "KK_AUDIO_WAVE_FILE=" + out};
    // Leaves out inherited values of the variables set above; a name given twice would make it
    // unclear which one the child reads.
    for (char** e = environ; *e; ++e)
        if (strncmp(*e, "ALSOFT_", 7) != 0 && strncmp(*e, "KK_AUDIO_WAVE_FILE=", 19) != 0)
            env.push_back(*e);
    std::vector<char*> envp;
    // These pointers lead into the strings of env, so they are taken only after the last
    // push_back, which could move the strings.
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe";
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t pid;
    // posix_spawn returns the error number itself, and 0 means the child was started.
    ASSERT_EQ(posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, envp.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A child ended by a signal has no exit code, so this is checked before the code is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the wave-output run failed (its report is above)";
}

// Sums of squared samples, not averages: they grow with the length of the recording, so left and
// right are compared with each other within one recording.
struct Loudness
{
    double left, right;
    int64_t frames;
};

// Plays for ms on a freshly started wave output, then reads what was written.
template <class F> Loudness Record(int ms, F play)
{
    Loudness l{0, 0, 0};
    // An EXPECT, as an ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(SysAudioInit(SYSAUDIO_DEVICE_DEFAULT, 44100, 0x24, nullptr), 1);
    SysAudioSet3DFactors(1, 1, 1);
    // Called after the start, because samples and playbacks do not survive a restart of the
    // device; each recording loads its own.
    play();
    for (int t = 0; t < ms; t += 10)
    {
        SleepMs(10);
        SysAudioUpdate();
    }
    // Must come before the file is read, since the sizes in a WAV header are completed when the
    // writer closes it.
    SysAudioFree(); // closes the file
    SF_INFO info{};
    SNDFILE* f = sf_open(WaveFile(), SFM_READ, &info);
    EXPECT_NE(f, nullptr);
    if (!f) return l;
    EXPECT_EQ(info.channels, 2);
    std::vector<float> data((size_t)info.frames * info.channels);
    l.frames = sf_readf_float(f, data.data(), info.frames);
    sf_close(f);
    // Interleaved stereo: even places are left, odd ones right.
    for (int64_t i = 0; i < l.frames; ++i)
    {
        l.left += data[i * 2] * data[i * 2];
        l.right += data[i * 2 + 1] * data[i * 2 + 1];
    }
    return l;
}

TEST_F(Audio, WaveLeftAndRightAfterTheZFlip)
{
    // The parent stops here once the child is done; the rest runs only in the child.
    if (!WaveFile()) return RunInWaveChild();
    // Caller's space: x right, y up, z forward (left-handed).
    struct Case
    {
        const char* name;
        SysAudioVector source, front;
        bool rightLouder;
    };
    // OpenAL's space is right-handed, so z has to change sign on the way in. In the first two
    // cases only the listener's front has a z part, in the last two only the source has one. A
    // flip left out for either would swap left and right in its own pair.
    const Case cases[] = {
        {"right of a listener looking ahead", {6, 0, 0}, {0, 0, 1}, true},
        {"left of a listener looking ahead", {-6, 0, 0}, {0, 0, 1}, false},
        {"ahead of a listener turned right", {0, 0, 6}, {1, 0, 0}, false},
        {"behind a listener turned right", {0, 0, -6}, {1, 0, 0}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Loudness l = Record(400,
                            [&]
                            {
                                SysAudioVector at = {0, 0, 0}, top = {0, 1, 0};
                                SysAudioSet3DPosition(&at, nullptr, &c.front, &top);
                                uint32_t s = SysAudioSampleLoad(wav.c_str(), 1,
                                                                SYSAUDIO_SAMPLE_3D | 0x30020);
                                EXPECT_NE(SysAudioSamplePlay3D(s, &c.source, nullptr, nullptr), 0u);
                            });
        // Tells silence apart from a sound on the wrong side.
        ASSERT_GT(l.left + l.right, 1.0) << "nothing was heard";
        // Twice the energy, not merely more, so a nearly centred sound does not pass.
        if (c.rightLouder)
            EXPECT_GT(l.right, 2 * l.left);
        else
            EXPECT_GT(l.left, 2 * l.right);
    }
}

TEST_F(Audio, WaveSilenceBeyondTheMaximumDistance)
{
    if (!WaveFile()) return RunInWaveChild();
    struct Case
    {
        float distance;
        uint32_t flags;
        bool heard;
    };
    // Measured against the range of 5 to 20 set below: 10 lies inside it and 50 beyond it. The two
    // cases at 50 differ only in the flag, so the flag alone must make the silence.
    const Case cases[] = {
        {10, SYSAUDIO_SAMPLE_MUTEMAX, true},
        {50, SYSAUDIO_SAMPLE_MUTEMAX, false},
        {50, 0, true}, // without the flag it just stops getting quieter
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.distance << " flags " << c.flags);
        Loudness l = Record(400,
                            [&]
                            {
                                uint32_t s = SysAudioSampleLoad(wav.c_str(), 1,
                                                                SYSAUDIO_SAMPLE_3D | c.flags);
                                // Read first and then changed, because SetInfo takes the whole
                                // struct and the other fields should stay as loaded.
                                SysAudioSampleInfo info{};
                                SysAudioSampleGetInfo(s, &info);
                                info.minDist = 5;
                                info.maxDist = 20;
                                SysAudioSampleSetInfo(s, &info);
                                SysAudioVector p = {0, 0, c.distance};
                                EXPECT_NE(SysAudioSamplePlay3D(s, &p, nullptr, nullptr), 0u);
                                SysAudioApply3D();
                            });
        if (c.heard)
            EXPECT_GT(l.left + l.right, 1.0);
        else
            EXPECT_LT(l.left + l.right, 1e-6);
    }
    // A playing sound that the listener walks away from falls silent at the next update.
    Loudness l = Record(400,
                        [&]
                        {
                            // Looped, since the beep of 300 ms is shorter than the recording of
                            // 400 and would otherwise fall silent in any case.
                            uint32_t s =
                                SysAudioSampleLoad(wav.c_str(), 1,
                                                   SYSAUDIO_SAMPLE_3D | SYSAUDIO_SAMPLE_MUTEMAX |
                                                       SYSAUDIO_SAMPLE_LOOP);
                            SysAudioSampleInfo info{};
                            SysAudioSampleGetInfo(s, &info);
                            info.maxDist = 20;
                            SysAudioSampleSetInfo(s, &info);
                            SysAudioVector p = {0, 0, 0}, away = {0, 0, 500};
                            SysAudioSamplePlay3D(s, &p, nullptr, nullptr);
                            // The listener moves, not the sound, so the distance of a running
                            // playback has to be worked out again: 500 against a maximum of 20.
                            SysAudioSet3DPosition(&away, nullptr, nullptr, nullptr);
                            SysAudioApply3D();
                        });
    // The limit covers the whole recording, including the moment between the play and the move.
    EXPECT_LT(l.left + l.right, 1e-6);
}

TEST_F(Audio, WaveLoopingStreamHasNoGap)
{
    if (!WaveFile()) return RunInWaveChild();
    std::string tune = dir / "tune.flac";
    // 0.15 seconds of 440 Hz is exactly 66 periods, so the end of the tune meets its beginning
    // without a jump. Its rate is that of the output, so no resampling blurs the join.
    ASSERT_TRUE(WriteSine(tune, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 0.15, 2, 44100));
    std::vector<float> out;
    // About ten rounds of the tune, which gives many joins to examine.
    Loudness l = Record(1500,
                        [&]
                        {
                            uint32_t m =
                                SysAudioStreamCreateFile(tune.c_str(), SYSAUDIO_STREAM_PRESCAN);
                            ASSERT_NE(m, 0u);
                            SysAudioStreamPlay(m, 0, SYSAUDIO_SAMPLE_LOOP);
                        });
    // Makes sure that more than a second was recorded before gaps are looked for.
    ASSERT_GT(l.frames, 44100);
    // From the first sound to the last, no stretch of silence longer than 2 ms.
    SF_INFO info{};
    SNDFILE* f = sf_open(WaveFile(), SFM_READ, &info);
    ASSERT_NE(f, nullptr);
    out.resize((size_t)info.frames * 2);
    int64_t n = sf_readf_float(f, out.data(), info.frames);
    sf_close(f);
    int64_t first = -1, last = -1;
    // The left channel is enough, because WriteSine puts the same wave in both. Silence before the
    // first sound and after the last is left out, as it comes from starting and stopping.
    for (int64_t i = 0; i < n; ++i)
        if (std::fabs(out[i * 2]) > 1e-3f)
        {
            if (first < 0) first = i;
            last = i;
        }
    ASSERT_GE(first, 0);
    EXPECT_GT(last - first, 44100); // over a second of music: many times round the loop
    int64_t run = 0, longest = 0;
    for (int64_t i = first; i <= last; ++i)
    {
        // Counts quiet frames in a row and starts again at each audible one. A sine passes through
        // zero about every 50 frames at this pitch, so short runs are normal.
        run = std::fabs(out[i * 2]) > 1e-3f ? 0 : run + 1;
        if (run > longest) longest = run;
    }
    // 88 frames are 2 ms at 44100 Hz.
    EXPECT_LT(longest, 88) << "a gap of " << longest << " frames";
}

} // namespace
