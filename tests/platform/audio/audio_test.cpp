// The sound list, the device start-up with its fallbacks and the ambient
// emitters, on OpenAL Soft's null output and on the no-sound device.
#include "platform/audio/audio.h"
#include "platform/core/errorlog.h"
#include "support/testing.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

namespace
{

class Sounds : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("ALSOFT_DRIVERS", "null", 0);
        SysAudioRefuseInit(0, 0);
        SysAudioSetGlobalVolumes(100, 100, 100);
        ErrorLogClear();
        ASSERT_TRUE(WriteSineWav(dir / "Main/Sounds/step.wav", 0.2));
        ASSERT_TRUE(WriteSineWav(dir / "Main/Sounds/Hum.wav", 0.5, 220));
    }
    void TearDown() override
    {
        KivKivSoundFree();
        KivKivAudioStop();
        ErrorLogClear();
    }
    void StartNull() { ASSERT_EQ(SysAudioInit(SYSAUDIO_DEVICE_DEFAULT, 44100, 0x24, nullptr), 1); }
    SysAudioSampleInfo Info(uint32_t sample)
    {
        SysAudioSampleInfo info{};
        EXPECT_EQ(SysAudioSampleGetInfo(sample, &info), 1);
        return info;
    }

    TempDir dir{true}; // the game's working directory, holding "Main"
};

// No empty lines: an empty line ends the reading of an INI file.
const char* kList = "[sound_0]\n"
                    "file=Sounds\\step.wav\n"
                    "maxSample=3\n"
                    "bLoop=0\n"
                    "b3D=1\n"
                    "minDist=50\n"
                    "maxDist=800\n"
                    "[sound_1]\n"
                    "maxSample=2\n"
                    "bLoop=1\n"
                    "b3D=0\n"
                    "[sound_2]\n"
                    "file=Sounds\\missing.wav\n"
                    "[sound_3]\n"
                    "file=sounds\\HUM.WAV\n"
                    "[sound_5]\n"
                    "file=Sounds\\step.wav\n";

TEST_F(Sounds, ListReadingRules)
{
    StartNull();
    ASSERT_TRUE(WriteFile(dir / "Main/sounds.cfg", kList));
    KivKivSoundLoad("Main\\sounds.cfg");
    // sound_5 is never read: the list ends at the missing sound_4.
    ASSERT_EQ(KivKivSoundCount(), 4);

    struct Expect
    {
        bool is3D;
        bool loaded;
        uint32_t flags, max;
        float minDist, maxDist;
    };
    const Expect expect[] = {
        {true, true, 0x30028, 3, 50, 800},
        {false, true, 0x30024, 2, 1, 1e9f}, // sound_0's file again, its own settings
        {true, false, 0, 0, 0, 0},
        {true, true, 0x3002C, 1, 1, 1e9f}, // nothing given: looping, 3D, one playback
    };
    for (int n = 0; n < 4; ++n)
    {
        SCOPED_TRACE(n);
        const SoundSlot* slot = KivKivSoundGet(n);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->is3D, expect[n].is3D);
        EXPECT_EQ(slot->sample != 0, expect[n].loaded);
        if (!slot->sample) continue;
        SysAudioSampleInfo info = Info(slot->sample);
        EXPECT_EQ(info.flags, expect[n].flags);
        EXPECT_EQ(info.max, expect[n].max);
        EXPECT_FLOAT_EQ(info.minDist, expect[n].minDist);
        EXPECT_FLOAT_EQ(info.maxDist, expect[n].maxDist);
    }
    EXPECT_EQ(Info(KivKivSoundGet(0)->sample).length, Info(KivKivSoundGet(1)->sample).length);
    ASSERT_EQ(ErrorLogCount(), 1);
    EXPECT_STREQ(ErrorLogContext(0), "KivKivSoundLoad Can't Load");
    EXPECT_STREQ(ErrorLogMessage(0), "Main\\Sounds\\missing.wav");
}

TEST_F(Sounds, FirstSectionWithoutFileAndNoListAtAll)
{
    StartNull();
    ASSERT_TRUE(
        WriteFile(dir / "Main/sounds.cfg", "[sound_0]\nb3D=0\n[sound_1]\nfile=Sounds\\step.wav\n"));
    KivKivSoundLoad("Main\\sounds.cfg");
    ASSERT_EQ(KivKivSoundCount(), 2);
    EXPECT_EQ(KivKivSoundGet(0)->sample, 0u);
    EXPECT_NE(KivKivSoundGet(1)->sample, 0u);
    ASSERT_EQ(ErrorLogCount(), 1);
    EXPECT_STREQ(ErrorLogMessage(0), ""); // the path starts empty

    KivKivSoundLoad("Main\\nothing.cfg"); // a missing file is an empty list
    EXPECT_EQ(KivKivSoundCount(), 0);
}

TEST_F(Sounds, PlayByNumber)
{
    StartNull();
    ASSERT_TRUE(WriteFile(dir / "Main/sounds.cfg", kList));
    KivKivSoundLoad("Main\\sounds.cfg");
    ErrorLogClear();
    SysAudioVector pos = {10, 0, -30};
    uint32_t a = KivKivSoundPlay(0, &pos, &pos, nullptr);       // 3D
    uint32_t b = KivKivSoundPlay(1, nullptr, nullptr, nullptr); // 2D, looping
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_EQ(SysAudioChannelIsActive(a), SYSAUDIO_ACTIVE_PLAYING);
    EXPECT_EQ(SysAudioChannelIsActive(b), SYSAUDIO_ACTIVE_PLAYING);
    EXPECT_EQ(SysAudioChannelSet3DPosition(a, &pos, nullptr, nullptr), 1); // an entity moves it
    EXPECT_EQ(SysAudioChannelStop(b), 1);
    // Numbers outside the list, and an entry whose file did not load, play nothing.
    for (int n : {2, 4, 5, -1, -1000, 1 << 30})
    {
        SCOPED_TRACE(n);
        EXPECT_EQ(KivKivSoundPlay(n, &pos, nullptr, nullptr), 0u);
    }
    EXPECT_EQ(ErrorLogCount(), 0);
    // More plays than maxSample take the farthest over instead of failing.
    for (int i = 0; i < 10; ++i) EXPECT_NE(KivKivSoundPlay(0, &pos, nullptr, nullptr), 0u);
    EXPECT_EQ(ErrorLogCount(), 0);
}

TEST_F(Sounds, ReloadAndFreeLetGoOfTheSamples)
{
    StartNull();
    ASSERT_TRUE(WriteFile(dir / "Main/sounds.cfg", kList));
    KivKivSoundLoad("Main\\sounds.cfg");
    uint32_t first = KivKivSoundGet(1)->sample;
    uint32_t playing = KivKivSoundPlay(1, nullptr, nullptr, nullptr);
    KivKivSoundLoad("Main\\sounds.cfg");
    EXPECT_EQ(KivKivSoundCount(), 4);
    SysAudioSampleInfo info;
    EXPECT_EQ(SysAudioSampleGetInfo(first, &info), 0);
    EXPECT_EQ(SysAudioChannelIsActive(playing), SYSAUDIO_ACTIVE_STOPPED);
    uint32_t second = KivKivSoundGet(1)->sample;
    KivKivSoundFree();
    EXPECT_EQ(KivKivSoundCount(), 0);
    EXPECT_EQ(SysAudioSampleGetInfo(second, &info), 0);
    EXPECT_EQ(KivKivSoundPlay(0, nullptr, nullptr, nullptr), 0u);
}

TEST_F(Sounds, AudioOffPlaysNothing)
{
    // With audio disabled nothing starts and no list is loaded: every play is 0.
    EXPECT_EQ(KivKivSoundPlay(0, nullptr, nullptr, nullptr), 0u);
    KivKivAudioStop(); // the shutdown order runs it all the same
    int music = 0, sample = 0, stream = 0;
    SysAudioSetGlobalVolumes(-1, 35, 60);
    SysAudioGetGlobalVolumes(&music, &sample, &stream);
    EXPECT_EQ(sample, 35);
    EXPECT_EQ(stream, 60);
    EXPECT_EQ(ErrorLogCount(), 0);
}

TEST_F(Sounds, StartFallsBackInOrder)
{
    struct Case
    {
        const char* name;
        int refusals, code;
        int device;
        uint32_t flags;
    };
    const Case cases[] = {
        {"the device starts", 0, 0, SYSAUDIO_DEVICE_DEFAULT, 0x24},
        {"no 3D: again without it", 1, SYSAUDIO_ERROR_NO3D, SYSAUDIO_DEVICE_DEFAULT, 0x20},
        {"no 3D twice: no sound", 2, SYSAUDIO_ERROR_NO3D, SYSAUDIO_DEVICE_NOSOUND, 0},
        {"other failures: no sound at once", 1, SYSAUDIO_ERROR_DEVICE, SYSAUDIO_DEVICE_NOSOUND, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SysAudioRefuseInit(c.refusals, c.code);
        SysAudioSetGlobalVolumes(100, 100, 100);
        KivKivAudioStart(nullptr, 22050, 40, 70);
        EXPECT_EQ(SysAudioGetDevice(), c.device);
        EXPECT_EQ(SysAudioGetDeviceFlags(), c.flags);
        int music = 0, sample = 0, stream = 0;
        SysAudioGetGlobalVolumes(&music, &sample, &stream);
        EXPECT_EQ(music, 70);
        EXPECT_EQ(sample, 40);
        EXPECT_EQ(stream, 70);
        // Whatever device it ended on, the sound list loads and plays.
        ASSERT_TRUE(WriteFile(dir / "Main/sounds.cfg", kList));
        KivKivSoundLoad("Main\\sounds.cfg");
        EXPECT_NE(KivKivSoundPlay(0, nullptr, nullptr, nullptr), 0u);
        KivKivSoundFree();
        KivKivAudioStop();
        EXPECT_EQ(SysAudioGetDevice(), 0);
    }
    // Volumes that the configuration does not give stay as they were.
    SysAudioSetGlobalVolumes(11, 22, 33);
    KivKivAudioStart(nullptr, 22050, -1, -1);
    int music = 0, sample = 0, stream = 0;
    SysAudioGetGlobalVolumes(&music, &sample, &stream);
    EXPECT_EQ(music, 11);
    EXPECT_EQ(sample, 22);
    EXPECT_EQ(stream, 33);
}

TEST_F(Sounds, AlgorithmNames)
{
    const std::pair<const char*, int> cases[] = {
        {"3DALG_DEFAULT", 0}, {"3dalg_off", 1},   {"3DAlg_Full", 2}, {"3DALG_LIGHT", 3},
        {"3DALG_FULL ", -1},  {" 3DALG_OFF", -1}, {"", -1},          {"FULL", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(KivKivAudioSelectAlgorithm(c.first), c.second) << c.first;
    EXPECT_EQ(KivKivAudioSelectAlgorithm(nullptr), -1);
    SysAudioSet3DAlgorithm(SYSAUDIO_3DALG_DEFAULT);
}

TEST_F(Sounds, AmbientEmitters)
{
    FakeClock clock;
    ASSERT_EQ(SysAudioInit(SYSAUDIO_DEVICE_NOSOUND, 44100, 0, nullptr), 1);
    int live = IDPoolLiveCount();
    SysAudioVector at = {5, 6, 7}, facing = {0, 0, 1};

    // A one-shot: removable once it has played to its end (0.2 s), not before.
    AmbientSound* once =
        new AmbientSound("drip", "Main\\Sounds\\step.wav", at, facing, 30, 400, false);
    ASSERT_NE(once->sample, 0u);
    EXPECT_EQ(once->name, "drip");
    EXPECT_FLOAT_EQ(once->pos.z, -7.0f);
    EXPECT_FLOAT_EQ(once->orient.z, -1.0f);
    SysAudioSampleInfo info = Info(once->sample);
    EXPECT_EQ(info.flags, 0x30028u);
    EXPECT_EQ(info.max, 1u);
    EXPECT_FLOAT_EQ(info.minDist, 30.0f);
    EXPECT_FLOAT_EQ(info.maxDist, 400.0f);
    EXPECT_EQ(SysAudioChannelIsActive(once->sample), SYSAUDIO_ACTIVE_PLAYING);
    EXPECT_FALSE(once->IsRemovable());
    clock.AdvanceMs(250);
    EXPECT_TRUE(once->IsRemovable());

    // A loop is never removable; deleting it stops its sound and frees its slot.
    AmbientSound* hum = new AmbientSound("hum", "Main\\Sounds\\Hum.wav", at, facing, -1, -1, true);
    ObjectID humID = hum->id;
    uint32_t humSample = hum->sample;
    EXPECT_EQ(Info(humSample).flags, 0x3002Cu);
    clock.AdvanceMs(60000);
    EXPECT_FALSE(hum->IsRemovable());
    EXPECT_EQ(SysAudioChannelIsActive(humSample), SYSAUDIO_ACTIVE_PLAYING);
    EXPECT_EQ(IDPoolGet<AmbientSound>(humID), hum);
    delete hum;
    EXPECT_EQ(SysAudioChannelIsActive(humSample), SYSAUDIO_ACTIVE_STOPPED);
    EXPECT_EQ(SysAudioSampleGetInfo(humSample, &info), 0);
    EXPECT_EQ(IDPoolGet<AmbientSound>(humID), nullptr);

    // A file that does not load: quiet, removable, and nothing logged.
    AmbientSound* none = new AmbientSound("gone", "Main\\Sounds\\gone.wav", at, facing, 1, 2, true);
    EXPECT_EQ(none->sample, 0u);
    EXPECT_TRUE(none->IsRemovable());
    EXPECT_EQ(ErrorLogCount(), 0);
    delete none;
    delete once;
    EXPECT_EQ(IDPoolLiveCount(), live);
}

TEST_F(Sounds, DemoSoundListLoadsWhole)
{
    // The run folder's sounds come from openarena-data (installed by the test set-up).
    const char* src = getenv("KK_SOURCE_DIR");
    ASSERT_NE(src, nullptr);
    ASSERT_TRUE(FileExists("/usr/share/games/openarena/baseoa/pak0.pk3"))
        << "openarena-data is missing: run tools/install-deps.sh test";
    std::string cmd = std::string("cp ") + src + "/data/Main/sounds.cfg Main/ && bash " + src +
                      "/tools/demosounds/build-demo-sounds.sh Main";
    ASSERT_EQ(system(cmd.c_str()), 0);
    StartNull();
    KivKivSoundLoad("Main\\sounds.cfg");
    // Every number the game plays, up to 45, has a sample that loaded.
    ASSERT_EQ(KivKivSoundCount(), 46);
    for (int n = 0; n < 46; ++n) EXPECT_NE(KivKivSoundGet(n)->sample, 0u) << n;
    EXPECT_EQ(ErrorLogCount(), 0);
}

} // namespace
