// The engine set up for a test, one way for every test that needs it:
// - TestGraphics: the graphics engine started on the recording device (or on GL for the `gl`
//   tests) in a hidden window, on a 1024 x 768 desktop, lighting on as the shell leaves it;
// - SoundRecorder: every numbered sound the game asks for, in order;
// - TestShell: the whole shell started from a configuration in a fresh folder, run frame by
//   frame on a clock that stands still until stepped, with the runtime's generator seeded and
//   keys injected before a frame.
// - GFXRecordingTest: for the tests of graphics start-up itself, the recording backend and the
//   hidden window ready, GFXInit left to the test.
// Levels to load come from support/mapfixtures.h (compiled ".map" text).
#pragma once
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/core/config.h"
#include "support/testing.h"
#include "sys/audio/sysaudio.h"
#include "sys/d3d/d3d.h"

struct SysWindow;

struct TestGraphicsOptions
{
    bool gl = false;                     // a real GL device (the test runs under a display)
    bool popup = false;                  // a plain pop-up window instead of an overlapped one
    int width = 640, height = 480;       // the window's client area (windowed)
    const GFXMode* fullScreen = nullptr; // start on this mode instead, in a pop-up window
    bool lighting = true;                // as the shell turns it on after start-up
};

// Graphics up for the life of the object. Nested ones share the first; the last one out shuts
// the graphics engine down.
class TestGraphics
{
public:
    explicit TestGraphics(const TestGraphicsOptions& options = TestGraphicsOptions());
    ~TestGraphics();
    TestGraphics(const TestGraphics&) = delete;
    TestGraphics& operator=(const TestGraphics&) = delete;

    bool Ready() const; // GFXInit succeeded
    D9Device* Device() const;
    SysWindow* Window() const;

private:
    bool m_first = false;
};

// Every sound asked for through the sound list while the object lives.
struct SoundRecord
{
    int n;
    bool positioned; // asked with a position (3D)
    SysAudioVector pos;
    bool played; // a channel took it
};
class SoundRecorder
{
public:
    SoundRecorder();
    ~SoundRecorder();
    const std::vector<SoundRecord>& Sounds() const;
    int Count(int n) const; // how often sound n was asked for
    void Clear();
};

// The game's own settings (the head-up display's among them) in a window, without sound.
inline std::string WindowedSilentConfig()
{
    std::string cfg = ConfigDefaultText;
    for (auto [from, to] : {std::pair<const char*, const char*>{"fullscreen=1", "fullscreen=0"},
                            {"enable=1", "enable=0"}})
    {
        size_t at = cfg.find(from);
        if (at != std::string::npos) cfg.replace(at, strlen(from), to);
    }
    return cfg;
}

// The shell started in a fresh folder (the test's working directory) with "game.cfg" written
// from the given text, audio on its "no sound" device, frames stepped one at a time. It starts
// as the program does (AppStart: configuration, devices, script engine with the game's
// commands, the data files of the folder's "Main", menus and screens); with start false it
// waits for Start, so that the test can first put its data in the folder. Its end leaves the
// game state first (Leave), then shuts the shell down; a fixture that detaches a readback
// does so in its TearDown, before the device goes, and one that must undo something of its own
// after the leave (sound, the save folder, the error log) calls Leave at that point itself.
class TestShell
{
public:
    explicit TestShell(const std::string& config = "[audio]\nenable=0\n", unsigned seed = 1,
                       bool start = true);
    ~TestShell();
    bool Start();        // the start-up, once; the shell started
    bool AssembleDemo(); // the build's demo "Main" copied into the folder, to change before Start
    bool StartDemo();    // AssembleDemo, then Start: the game on the demo data
    // The current game state left (the World and the menus deleted), no state current and the
    // running transition ended; again it does nothing.
    void Leave();
    bool Ready() const; // the shell started
    const TempDir& Dir() const { return m_dir; }
    void Key(int dikCode, bool down); // queued for the next frame
    // One pass of the main loop after ms; false: it ended. A frame that nobody looks at
    // (look false) is drawn light on GL: everything but its pixels, which cannot be read.
    bool Frame(double ms = 1000.0 / 60, bool look = true);
    bool FrameUnseen(double ms = 1000.0 / 60) { return Frame(ms, false); }
    // Frames run before the loop ended; on GL only the last is drawn whole, to be looked at.
    int Frames(int count, double ms = 1000.0 / 60);
    SysWindow* Window() const;

private:
    TempDir m_dir;
    // The shell's Documents folder is the test's own: no test reads or writes the user's.
    FakeHome m_home{m_dir / "home"};
    FakeClock m_clock;
    bool m_started = false;
    bool m_ready = false;
    int m_exitCode = 0;
    int m_lightReads = 0; // the device's count of light frames read, at the start
};

// The recording backend, a 1024 x 768 desktop and a hidden window whose client area is
// 640 x 480; the test starts the graphics engine itself, and it is shut down after the test.
class GFXRecordingTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    uint32_t RS(uint32_t code); // a render state of the device as it stands

    SysWindow* window = nullptr;
};
