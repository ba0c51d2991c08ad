// The device module on the recording backend: start-up, the shared states,
// modes, the frame, and device loss with its release and rebuild order.
#include <cmath>
#include <string>
#include <vector>

#include "gfx/core/gfx_device.h"
#include "gfx/core/gfx_handle.h"
#include "gfx/core/gfx_local.h"
#include "gfx/scene/light.h"
#include "support/engine.h"
#include "sys/d3dx/d3dx.h"

namespace
{

using DeviceModule = GFXRecordingTest;

// Hooks append to this log in the order they run, and the tests compare it as a whole, so both a
// missing call and a swapped pair show up. HookAll fills the device module's resource hooks with
// lambdas that write here, and Stamp marks each entry with the resets recorded so far. A test
// calls HookAll before GFXInit when it wants to see the start-up, or after it when the log should
// begin with a running device.
std::vector<std::string> g_calls;

// The device resets seen so far, so each hook shows whether it ran before or after it.
std::string Stamp(const char* what)
{
    int resets = 0;
    if (GFXDevice())
        for (const D9RecordEvent& e : D9RecordEvents(GFXDevice())) resets += e.kind == D9REC_RESET;
    return std::string(what) + "@" + std::to_string(resets);
}

void HookAll()
{
    // The log is emptied here, so entries from an earlier stage of the same test do not mix with
    // the new ones.
    g_calls.clear();
    static void (*releases[GFX_RES_COUNT])() = {
        [] { g_calls.push_back(Stamp("fonts-")); }, [] { g_calls.push_back(Stamp("textures-")); },
        [] { g_calls.push_back(Stamp("capture-")); }, [] { g_calls.push_back(Stamp("blit-")); }};
    static void (*restores[GFX_RES_COUNT])(int, int) = {
        [](int, int) { g_calls.push_back(Stamp("fonts+")); },
        [](int, int) { g_calls.push_back(Stamp("textures+")); },
        [](int w, int h) {
            g_calls.push_back(
                Stamp(("capture+" + std::to_string(w) + "x" + std::to_string(h)).c_str()));
        },
        [](int, int) { g_calls.push_back(Stamp("blit+")); }};
    for (int i = 0; i < GFX_RES_COUNT; ++i)
    {
        // Only the textures get a separate destroy hook. Its entry ends in # and has no stamp,
        // which keeps it apart from "textures-", the release ahead of a reset.
        void (*destroy)() = [] { g_calls.push_back("textures#"); };
        GFXResourceHooks h = {releases[i], restores[i], i == GFX_RES_TEXTURES ? destroy : nullptr};
        GFXSetResourceHooks(i, &h);
    }
}

TEST_F(DeviceModule, WindowedStartUpSetsTheSharedStates)
{
    HookAll();
    ASSERT_EQ(GFXInit(window, nullptr), 1);
    GFXMode m;
    GFXGetMode(&m);
    EXPECT_EQ(m.width, 640);
    EXPECT_EQ(m.height, 480);
    EXPECT_EQ(m.format, 0);
    EXPECT_EQ(m.refresh, 0);
    EXPECT_EQ(GFXGetScreenSize().width, 640);
    EXPECT_EQ(GFXFlags & GFXF_FULLSCREEN, 0u);
    // Windowed, the capture is built for the whole desktop; then the blit resources.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"capture+1024x768@0", "blit+@0"}));
    EXPECT_EQ(RS(D9RS_ZENABLE), 1u);
    EXPECT_EQ(RS(D9RS_ZFUNC), (uint32_t)D9CMP_LESSEQUAL);
    EXPECT_EQ(RS(D9RS_SRCBLEND), (uint32_t)D9BLEND_SRCALPHA);
    EXPECT_EQ(RS(D9RS_DESTBLEND), (uint32_t)D9BLEND_INVSRCALPHA);
    EXPECT_EQ(RS(D9RS_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(RS(D9RS_DIFFUSEMATERIALSOURCE), (uint32_t)D9MCS_MATERIAL);
    EXPECT_EQ(RS(D9RS_SPECULARMATERIALSOURCE), (uint32_t)D9MCS_MATERIAL);
    EXPECT_EQ(RS(D9RS_AMBIENT), 0xFFFFFFFFu);
    EXPECT_EQ(RS(D9RS_LIGHTING), 0u);
    EXPECT_FALSE(GFXGetLighting());
    for (uint32_t s = 0; s < 2; ++s)
    {
        uint32_t op = 0, f = 0;
        GFXDevice()->GetTextureStageState(s, D9TSS_ALPHAOP, &op);
        EXPECT_EQ(op, (uint32_t)D9TOP_MODULATE);
        GFXGetSamplerState(s, D9SAMP_MIPFILTER, &f);
        EXPECT_EQ(f, (uint32_t)D9TEXF_LINEAR);
    }
    D9Matrix proj, want;
    GFXDevice()->GetTransform(D9TS_PROJECTION, &proj);
    // The field of view is 45 degrees in radians and the aspect is 640 / 480. The matrices are
    // compared byte by byte, so the module has to build its own from exactly these float values.
    D9XMatrixPerspectiveFovRH(&want, 0.7853982f, 640.0f / 480.0f, 1.0f, 1000.0f);
    EXPECT_EQ(memcmp(&proj, &want, sizeof proj), 0);
    // With no camera applied yet, the combined matrix is the bare projection.
    EXPECT_EQ(memcmp(&GFXViewProj, &want, sizeof proj), 0);
    EXPECT_TRUE(D9XMatrixIsIdentity(GFXMatrixStack->GetTop()));
    // Changing the mode of a window does nothing.
    GFXMode other = {1024, 768, 2, 60};
    EXPECT_EQ(GFXChangeMode(&other), 1);
    GFXGetMode(&m);
    EXPECT_EQ(m.width, 640);
    // Still the two start-up entries: the call reports success without releasing or rebuilding
    // anything.
    EXPECT_EQ(g_calls.size(), 2u);
}

TEST_F(DeviceModule, StartUpFailsWithoutADesktopOrWithAnUnknownFormat)
{
    D9DebugSetDesktopMode(nullptr);
    EXPECT_EQ(GFXInit(window, nullptr), 0);
    // Shutting down between the two attempts, and giving the desktop back, leaves format code 9 as
    // the only reason for the second failure.
    GFXShutdown();
    D9DisplayMode desk = {1024, 768, 60, D9FMT_X8R8G8B8};
    D9DebugSetDesktopMode(&desk);
    GFXMode bad = {800, 600, 9, 0};
    EXPECT_EQ(GFXInit(window, &bad), 0);
}

TEST_F(DeviceModule, SineTableAndModeFormats)
{
    ASSERT_EQ(GFXInit(window, nullptr), 1);
    EXPECT_EQ(GFXSinTable[0], 0.0f);
    // The table has 4096 steps to a full turn, so 1024 is a quarter turn and 3072 three quarters.
    // The step is 2 pi / 4096 = 0.0015339808, which puts entry 100 at about 0.153 radians.
    EXPECT_NEAR(GFXSinTable[1024], 1.0f, 1e-6f);
    EXPECT_NEAR(GFXSinTable[3072], -1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(GFXSinTable[100], sinf(100 * 0.0015339808f));
    struct
    {
        int code;
        uint32_t format;
    } cases[] = {{0, D9FMT_X8R8G8B8}, {1, D9FMT_R8G8B8}, {2, D9FMT_R5G6B5},  {3, D9FMT_A1R5G5B5},
                 {4, D9FMT_X1R5G5B5}, {5, D9FMT_P8},     {6, D9FMT_UNKNOWN}, {-1, D9FMT_UNKNOWN}};
    for (auto c : cases)
    {
        GFXMode m = {640, 480, c.code, 0};
        EXPECT_EQ(_GFXModeFormat(&m), c.format) << c.code;
    }
    EXPECT_EQ(_GFXModeFormat(nullptr), (uint32_t)D9FMT_UNKNOWN);
}

TEST_F(DeviceModule, TheFrameClearsDepthOnlyAndPresents)
{
    ASSERT_EQ(GFXInit(window, nullptr), 1);
    // Drops what start-up recorded, so the indices below count from the first GFXClear.
    D9RecordClear(GFXDevice());
    EXPECT_EQ(GFXClear(0, nullptr, 0), D9_OK);
    EXPECT_EQ(GFXUpdate(nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(GFXClearDepth(), D9_OK);
    EXPECT_EQ(GFXBeginScene(), D9_OK);
    EXPECT_EQ(GFXEndScene(), D9_OK);
    EXPECT_EQ(GFXUpdate(nullptr, nullptr, nullptr), 0);
    const std::vector<D9RecordEvent>& ev = D9RecordEvents(GFXDevice());
    // The six events are the full clear, a present, the depth clear, the scene's begin and end,
    // and the second present.
    ASSERT_EQ(ev.size(), 6u);
    EXPECT_EQ(ev[0].clearFlags, (uint32_t)(D9CLEAR_TARGET | D9CLEAR_ZBUFFER));
    EXPECT_EQ(ev[0].clearZ, 1.0f);
    EXPECT_EQ(ev[2].kind, (uint32_t)D9REC_CLEAR);
    EXPECT_EQ(ev[2].clearFlags, (uint32_t)D9CLEAR_ZBUFFER);
    EXPECT_EQ(ev[3].kind, (uint32_t)D9REC_BEGINSCENE);
    EXPECT_EQ(ev[5].kind, (uint32_t)D9REC_PRESENT);
    GFXRect r = {1, 2, 3, 4}, got;
    GFXSetWindowRect(&r);
    // A null rectangle is ignored: the one set just before is still returned.
    GFXSetWindowRect(nullptr);
    GFXGetWindowRect(&got);
    EXPECT_EQ(got.bottom, 4);
}

TEST_F(DeviceModule, LossThenResetReleasesAndRebuildsInOrder)
{
    ASSERT_EQ(GFXInit(window, nullptr), 1);
    // Lighting is off after start-up, so it is turned on here to show that the rebuild brings back
    // the current setting and not the start-up value.
    GFXSetLighting(true);
    HookAll();
    // Nothing happens until a present has found the device lost.
    EXPECT_FALSE(GFXCheckDevice());
    D9DebugSetLost(GFXDevice(), D9ERR_DEVICELOST);
    EXPECT_EQ(GFXUpdate(nullptr, nullptr, nullptr), 1);
    EXPECT_TRUE(GFXCheckDevice()); // still lost: the frame runs on, drawn to no effect
    EXPECT_TRUE(g_calls.empty());
    D9DebugSetLost(GFXDevice(), D9ERR_DEVICENOTRESET);
    EXPECT_FALSE(GFXCheckDevice());
    // Every release must come before the reset and every restore after it. The releases run in the
    // order of the resource indices, but the restores begin with capture and blit, and fonts and
    // textures follow.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"fonts-@0", "textures-@0", "capture-@0", "blit-@0",
                                                 "capture+1024x768@1", "blit+@1", "fonts+@1",
                                                 "textures+@1"}));
    EXPECT_EQ(GFXDevice()->TestCooperativeLevel(), D9_OK);
    // The states the reset dropped are set again, lighting and the white ambient light too.
    EXPECT_EQ(RS(D9RS_ZFUNC), (uint32_t)D9CMP_LESSEQUAL);
    EXPECT_EQ(RS(D9RS_AMBIENT), 0xFFFFFFFFu);
    EXPECT_EQ(RS(D9RS_LIGHTING), 1u);
    g_calls.clear();
    // A finished reset also ends the lost state, so a second check does no work.
    EXPECT_FALSE(GFXCheckDevice());
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(DeviceModule, ADeviceBackWithoutResetNeedsNone)
{
    ASSERT_EQ(GFXInit(window, nullptr), 1);
    HookAll();
    D9DebugSetLost(GFXDevice(), D9ERR_DEVICELOST);
    EXPECT_EQ(GFXUpdate(nullptr, nullptr, nullptr), 1);
    D9DebugSetLost(GFXDevice(), D9_OK);
    // The failed present made the module watch the device, but the device now answers D9_OK, so
    // the check ends the watch without a reset and no hook runs.
    EXPECT_FALSE(GFXCheckDevice());
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(GFXUpdate(nullptr, nullptr, nullptr), 0);
}

TEST_F(DeviceModule, FullScreenModeChangesKeepTheRefreshRateAtZero)
{
    GFXMode mode = {800, 600, 0, 75};
    ASSERT_EQ(GFXInit(window, &mode), 1);
    EXPECT_NE(GFXFlags & GFXF_FULLSCREEN, 0u);
    // A refresh of 0 asks for no change, so the 75 from the start-up mode stays in force while
    // size and format are replaced.
    GFXMode next = {1024, 768, 2, 0};
    EXPECT_EQ(GFXChangeMode(&next), 1);
    GFXMode m;
    GFXGetMode(&m);
    EXPECT_EQ(m.width, 1024);
    EXPECT_EQ(m.format, 2);
    EXPECT_EQ(m.refresh, 75);
    D9Viewport vp;
    GFXDevice()->GetViewport(&vp);
    EXPECT_EQ(vp.Width, 1024u);
    D9Matrix proj, want;
    GFXDevice()->GetTransform(D9TS_PROJECTION, &proj);
    // Both modes are 4:3, so this is the same projection as at 800 x 600; it has to be in place
    // again after the change.
    D9XMatrixPerspectiveFovRH(&want, 0.7853982f, 1024.0f / 768.0f, 1.0f, 1000.0f);
    EXPECT_EQ(memcmp(&proj, &want, sizeof proj), 0);
}

TEST_F(DeviceModule, AModeTheScreenRefusesFallsBackAndSaysSo)
{
    GFXMode mode = {800, 600, 0, 0};
    ASSERT_EQ(GFXInit(window, &mode), 1);
    HookAll();
    // Makes the backend refuse this one size. The fixture's TearDown lifts the refusal with 0 x 0.
    D9DebugRejectBackBuffer(320, 200);
    GFXMode tiny = {320, 200, 2, 0};
    EXPECT_EQ(GFXChangeMode(&tiny), 0);
    // The device runs on the mode it had, and the mode reported is that one.
    EXPECT_EQ(GFXDevice()->TestCooperativeLevel(), D9_OK);
    GFXMode m;
    GFXGetMode(&m);
    EXPECT_EQ(m.width, 800);
    EXPECT_EQ(m.height, 600);
    EXPECT_EQ(GFXGetScreenSize().height, 600);
    D9Viewport vp;
    GFXDevice()->GetViewport(&vp);
    EXPECT_EQ(vp.Width, 800u);
    EXPECT_EQ(g_calls.back(), "textures+@1"); // rebuilt once, on the old mode
    // The fallback has already completed, so no loss is left pending for the next frame.
    EXPECT_FALSE(GFXCheckDevice());
    EXPECT_EQ(GFXUpdate(nullptr, nullptr, nullptr), 0);
}

TEST_F(DeviceModule, ShutdownRunsAfterAFailedStartAndClearsEverything)
{
    HookAll();
    EXPECT_EQ(GFXShutdown(), 0); // nothing was started
    ASSERT_EQ(GFXInit(window, nullptr), 1);
    GFXHandle h;
    // The handle's own address serves as the object, since the test only needs some non-null
    // pointer in the table.
    GFXHandleAlloc(&h, &h);
    g_calls.clear();
    EXPECT_EQ(GFXShutdown(), 0);
    // Shutdown destroys the textures through their own hook instead of releasing them, and it runs
    // between the capture and blit releases.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"capture-@0", "textures#", "blit-@0"}));
    EXPECT_EQ(GFXDevice(), nullptr);
    EXPECT_EQ(GFXHandleLiveCount(), 0);
    EXPECT_EQ(GFXHandleResolve(&h), nullptr);
}

} // namespace
