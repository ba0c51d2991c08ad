// The shell run frame by frame through the shared test fixture: keys injected
// before a frame act in it, the frame draws and presents, and sounds asked for
// are recorded.
#include "platform/app/app.h"
#include "platform/audio/audio.h"
#include "support/engine.h"
#include "support/record_device.h"
#include "sys/d3d/d3d.h"
#include "sys/input/sysinput.h"

#include "gfx/core/gfx_device.h"
#include "platform/input/input.h"

#include <gtest/gtest.h>

namespace
{

TEST(ShellFrames, KeysActInTheFrameAfterThemAndEveryFramePresents)
{
    TestShell shell("[audio]\nenable=0\n[input]\nkb_A=57\n");
    ASSERT_TRUE(shell.Ready());
    ShowFPS = false;
    D9RecordClear(GFXDevice());
    shell.Key(INPX_KEY_F12, true);
    ASSERT_TRUE(shell.Frame());
    EXPECT_FALSE(ShowFPS); // acted on at its release
    shell.Key(INPX_KEY_F12, false);
    ASSERT_TRUE(shell.Frame());
    EXPECT_TRUE(ShowFPS);
    shell.Key(57, true); // Space is A here
    ASSERT_TRUE(shell.Frame());
    EXPECT_TRUE(InputIsDown(INPUT_A));
    EXPECT_EQ(shell.Frames(5), 5);
    std::string events = RecordedEvents(GFXDevice());
    size_t presents = 0;
    for (size_t at = events.find("present"); at != std::string::npos;
         at = events.find("present", at + 1))
        ++presents;
    EXPECT_EQ(presents, 8u) << events;
    ShowFPS = false;
    InputBindingsReset();
}

TEST(ShellFrames, TheRecorderHearsEverySoundAskedFor)
{
    TestShell shell;
    ASSERT_TRUE(shell.Ready());
    ASSERT_TRUE(WriteSineWav(shell.Dir() / "Main/Sounds/click.wav", 0.05));
    ASSERT_TRUE(
        WriteFile(shell.Dir() / "Main/sounds.cfg", "[sound_0]\nfile=Sounds\\click.wav\nb3D=0\n"));
    KivKivSoundLoad("Main/sounds.cfg");
    SoundRecorder recorder;
    SysAudioVector at = {1, 2, 3};
    KivKivSoundPlay(0, nullptr, nullptr, nullptr);
    KivKivSoundPlay(0, &at, nullptr, nullptr);
    KivKivSoundPlay(7, nullptr, nullptr, nullptr); // not in the list: asked for, nothing played
    ASSERT_EQ(recorder.Sounds().size(), 3u);
    EXPECT_EQ(recorder.Count(0), 2);
    EXPECT_FALSE(recorder.Sounds()[0].positioned);
    EXPECT_TRUE(recorder.Sounds()[1].positioned);
    EXPECT_EQ(recorder.Sounds()[1].pos.y, 2.0f);
    EXPECT_FALSE(recorder.Sounds()[2].played);
    KivKivSoundFree();
}

} // namespace
