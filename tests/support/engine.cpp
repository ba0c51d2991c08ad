#include "support/engine.h"
#include "support/shell_stop.h"

#include <gtest/gtest.h>

#include <cstring>

#include "frontend/menus/menu.h"
#include "game/flow/flow.h"
#include "gfx/core/gfx_device.h"
#include "platform/app/app.h"
#include "platform/audio/audio.h"
#include "platform/core/datafiles.h"
#include "script/script.h"
#include "sys/files/files.h"
#include "sys/input/sysinput.h"
#include "sys/window/syswindow.h"

// An overlapped window's frame: its outer size is the client area plus these.
static const int kFrameW = 8, kFrameH = 27;

static void _ShutDownGraphics()
{
    // The modules' own hooks come back first, so that the shutdown frees what they made even
    // where a test put recording hooks in their place.
    for (int i = 0; i < GFX_RES_COUNT; ++i) GFXSetResourceHooks(i, nullptr);
    GFXShutdown();
    D9DebugRejectBackBuffer(0, 0);
    D9DebugSetMaxTextureSize(0);
}

static void _UseBackend(bool gl)
{
    D9SetBackend(gl ? D9BACKEND_GL : D9BACKEND_RECORD);
    if (gl) D9SetPresentPacing(0);
    D9DisplayMode desk = {1024, 768, 60, D9FMT_X8R8G8B8};
    D9DebugSetDesktopMode(&desk);
}

// KK_LIGHT_FRAMES=0 draws every frame whole, to hold the frames looked at against those of
// the light ones.
static const bool s_lightFrames = []
{
    const char* v = getenv("KK_LIGHT_FRAMES");
    return !v || strcmp(v, "0") != 0;
}();

static int s_graphicsUsers;
static SysWindow* s_graphicsWindow;
static bool s_graphicsReady;

TestGraphics::TestGraphics(const TestGraphicsOptions& o)
{
    if (s_graphicsUsers++ > 0) return;
    m_first = true;
    _UseBackend(o.gl);
    if (o.fullScreen)
        s_graphicsWindow = SysWindowCreate("test", SYSWS_POPUP, 0, 0, o.fullScreen->width,
                                           o.fullScreen->height, nullptr);
    else if (o.popup)
        s_graphicsWindow = SysWindowCreate("test", SYSWS_POPUP, 0, 0, o.width, o.height, nullptr);
    else
        s_graphicsWindow = SysWindowCreate("test", SYSWS_OVERLAPPEDWINDOW, 0, 0, o.width + kFrameW,
                                           o.height + kFrameH, nullptr);
    EXPECT_NE(s_graphicsWindow, nullptr);
    s_graphicsReady = s_graphicsWindow && GFXInit(s_graphicsWindow, o.fullScreen) == 1;
    EXPECT_TRUE(s_graphicsReady);
    if (s_graphicsReady && o.lighting) GFXSetLighting(true);
}

TestGraphics::~TestGraphics()
{
    if (--s_graphicsUsers > 0) return;
    _ShutDownGraphics();
    if (s_graphicsWindow) SysWindowDestroy(s_graphicsWindow);
    s_graphicsWindow = nullptr;
    s_graphicsReady = false;
}

bool TestGraphics::Ready() const
{
    return s_graphicsReady;
}

D9Device* TestGraphics::Device() const
{
    return GFXDevice();
}

SysWindow* TestGraphics::Window() const
{
    return s_graphicsWindow;
}

static std::vector<SoundRecord> s_sounds;

static void _RecordSound(int n, const SysAudioVector* pos, uint32_t channel)
{
    SoundRecord r = {n, pos != nullptr, pos ? *pos : SysAudioVector{0, 0, 0}, channel != 0};
    s_sounds.push_back(r);
}

SoundRecorder::SoundRecorder()
{
    s_sounds.clear();
    KivKivSoundSetHook(_RecordSound);
}

SoundRecorder::~SoundRecorder()
{
    KivKivSoundSetHook(nullptr);
    s_sounds.clear();
}

const std::vector<SoundRecord>& SoundRecorder::Sounds() const
{
    return s_sounds;
}

int SoundRecorder::Count(int n) const
{
    int count = 0;
    for (const SoundRecord& r : s_sounds) count += r.n == n;
    return count;
}

void SoundRecorder::Clear()
{
    s_sounds.clear();
}

TestShell::TestShell(const std::string& config, unsigned seed, bool start) : m_dir(true)
{
    setenv("ALSOFT_DRIVERS", "null", 0);
    SysSrand(seed);
    StartupFlags = 0;
    // The clock is the test's: a frame on GL does not wait for the display's beat.
    D9SetPresentPacing(0);
    m_lightReads = D9LightFramesRead();
    EXPECT_TRUE(WriteFile(m_dir / "game.cfg", config));
    if (start) Start();
}

bool TestShell::Start()
{
    if (m_started) return m_ready;
    m_started = true;
    // The shell's own start-up, from the configuration to the menus and their screens.
    m_ready = AppStart((m_dir / "game.cfg").c_str(), nullptr) == 1;
    EXPECT_TRUE(m_ready);
    if (m_ready) SysInputInjectFocus(MainWindow, 1);
    return m_ready;
}

bool TestShell::AssembleDemo()
{
    return AssembleDemoRun(m_dir.path());
}

bool TestShell::StartDemo()
{
    return AssembleDemo() && Start();
}

void TestShell::Leave()
{
    GameStateLeave();
    CurrentGameState = GS_NONE;
    TransitionSet(nullptr);
}

TestShell::~TestShell()
{
    Leave();
    if (m_started)
    {
        ShellStop(); // the error log is the tests' to look at
    }
    StartupFlags = 0;
    // A frame drawn light holds no pixels: the game (a screen capture) or the test read one.
    EXPECT_EQ(D9LightFramesRead(), m_lightReads) << "a frame drawn light was read";
}

bool TestShell::Ready() const
{
    return m_ready;
}

void TestShell::Key(int code, bool down)
{
    SysInputInjectKey(code, down ? 1 : 0);
}

bool TestShell::Frame(double ms, bool look)
{
    if (!m_ready) return false;
    m_clock.AdvanceMs(ms);
    D9SetLightFrames(!look && s_lightFrames);
    const bool on = AppRunFrame(&m_exitCode);
    D9SetLightFrames(0);
    return on;
}

int TestShell::Frames(int count, double ms)
{
    int run = 0;
    while (run < count && Frame(ms, run == count - 1)) ++run;
    return run;
}

SysWindow* TestShell::Window() const
{
    return MainWindow;
}

void GFXRecordingTest::SetUp()
{
    _UseBackend(false);
    window = SysWindowCreate("gfx test", SYSWS_OVERLAPPEDWINDOW, 0, 0, 640 + kFrameW, 480 + kFrameH,
                             nullptr);
    ASSERT_NE(window, nullptr);
}

void GFXRecordingTest::TearDown()
{
    _ShutDownGraphics();
    SysWindowDestroy(window);
    window = nullptr;
}

uint32_t GFXRecordingTest::RS(uint32_t code)
{
    uint32_t v = 0xDEADBEEF;
    GFXDevice()->GetRenderState(code, &v);
    return v;
}
