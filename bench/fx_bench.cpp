// Particles updated, and updated and drawn, per second with the effects at the
// heaviest settings the game uses: gas clouds full at 150 particles, long
// lightning bolts, the largest bursts, beams and shot trails, on a fixed
// 16 ms frame clock, drawn through the GL device into a 800 x 600 frame.
// Two rates: per second of the main thread's processor time ("particles/cpu_s",
// the game's own work), and per second of wall time ("particles/wall_s", what a
// player sees: with drawing, the GL rasterizer's threads and the present count too).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "gfx/2d/texture.h"
#include "gfx/core/gfx_device.h"
#include "gfx/fx/fx_local.h"
#include "gfx/level/camera.h"
#include "sys/clock/clock.h"
#include "sys/files/files.h"
#include "sys/window/syswindow.h"

namespace
{
uint64_t s_ns = 1000000000ull;
uint64_t _BenchNow()
{
    return s_ns;
}
const double kFrameMs = 16.0;

struct Scene
{
    SysWindow* window = nullptr;
    Texture* spark = nullptr;
    Camera* cam = nullptr;
    bool ready = false;
};
Scene s_scene;
std::vector<FXHandle> s_handles;

void _Step()
{
    s_ns += (uint64_t)(kFrameMs * 1e6);
    FrameDelta = kFrameMs;
    FXUpdateAll();
}

size_t _Particles()
{
    // Every particle the scene holds, the bolts counted by their billboards.
    size_t n = 0;
    for (FXHandle h : s_handles)
    {
        FX* fx = _FXResolve(h);
        if (!fx) continue;
        switch (fx->type)
        {
            case FX_TRAIL: n += static_cast<FXTrailData*>(fx->data)->particles.size(); break;
            case FX_BURST: n += static_cast<FXBurstData*>(fx->data)->particles.size(); break;
            case FX_CLOUD: n += static_cast<FXCloudData*>(fx->data)->particles.size(); break;
            case FX_STREAM: n += static_cast<FXStreamData*>(fx->data)->particles.size(); break;
            case FX_LIGHTNING:
                n += FX_LIGHTNING_STEPS * static_cast<FXLightningData*>(fx->data)->points.size();
                break;
        }
    }
    return n;
}

void _AddEffects()
{
    Texture* t = s_scene.spark;
    for (int i = 0; i < 8; ++i)
    {
        // A gas field at its maximum, spawning on every frame.
        FXCloudParams c = {};
        c.texture = t;
        c.r = 80;
        c.g = 200;
        c.b = 60;
        c.driftDir[1] = 1;
        c.driftSpeed = 5;
        c.spawnInterval = 0;
        c.boxMin[0] = -40 + 10.0f * i;
        c.boxMax[0] = -32 + 10.0f * i;
        c.boxMin[1] = -10;
        c.boxMax[1] = 0;
        c.boxMin[2] = -80;
        c.boxMax[2] = -60;
        c.maxParticles = 150;
        c.fullSize = 20;
        c.growMin = 1000;
        c.growMax = 2000;
        c.fadeMin = 1000;
        c.fadeMax = 2000;
        c.spawning = 1;
        s_handles.push_back(FXCreate(FX_CLOUD, &c, -1, nullptr, -1, nullptr));
    }
    for (int i = 0; i < 4; ++i)
    {
        FXLightningParams l = {};
        l.texture = t;
        l.r = l.g = 180;
        l.b = 255;
        l.size = 0.8f;
        l.boxMin[0] = -30 + 15.0f * i;
        l.boxMax[0] = -26 + 15.0f * i;
        l.boxMin[1] = -10;
        l.boxMax[1] = 20;
        l.boxMin[2] = -62;
        l.boxMax[2] = -58;
        l.pointCount = 16;
        l.fadeTime = 500;
        l.moveTime = 300;
        s_handles.push_back(FXCreate(FX_LIGHTNING, &l, -1, nullptr, -1, nullptr));

        FXStreamParams s = {};
        s.texture = t;
        s.b = 255;
        s.spawnInterval = 30;
        s.travelTime = 1000;
        s.fadeTime = 250;
        s.size = 5;
        s.boxMin[1] = -2;
        s.boxMax[1] = 2;
        s.source[0] = -20 + 10.0f * i;
        s.source[2] = -40;
        s.dest[0] = 20 - 10.0f * i;
        s.dest[2] = -70;
        s.destJoint = -1;
        s.maxParticles = 25;
        s.followAxis = 1;
        s.spawning = 1;
        s_handles.push_back(FXCreate(FX_STREAM, &s, -1, nullptr, -1, nullptr));
    }
    for (int i = 0; i < 8; ++i)
    {
        FXTrailParams tr = {};
        tr.texture = t;
        tr.r = 255;
        tr.g = 120;
        tr.source[0] = -20 + 5.0f * i;
        tr.source[2] = -50;
        tr.velocity[1] = 0.05f;
        tr.maxParticles = 100;
        tr.startSize = 1;
        tr.endSize = 4;
        tr.life = 1000;
        s_handles.push_back(FXCreate(FX_TRAIL, &tr, -1, nullptr, -1, nullptr));
    }
}

// Bursts of the largest kind (40 sparks) are short-lived: one starts every few frames.
void _Bursts()
{
    static int frame = 0;
    if (frame++ % 8) return;
    FXBurstParams b = {};
    b.texture = s_scene.spark;
    b.r = 127;
    b.g = 255;
    b.b = 127;
    b.size = 2;
    b.centre[2] = -50;
    b.radius = 24;
    b.count = 40;
    b.duration = 2000;
    s_handles.push_back(FXCreate(FX_BURST, &b, -1, nullptr, -1, nullptr));
    // Keep the list of handles short: ended bursts no longer resolve.
    std::vector<FXHandle> live;
    for (FXHandle h : s_handles)
        if (FXExists(h)) live.push_back(h);
    s_handles.swap(live);
}

bool _Setup()
{
    if (s_scene.ready) return true;
    SysClockSetSource(_BenchNow);
    SysSrand(1);
    D9SetBackend(D9BACKEND_GL);
    D9SetPresentPacing(0);
    s_scene.window = SysWindowCreate("effects", SYSWS_POPUP, 0, 0, 800, 600, nullptr);
    if (!s_scene.window || !GFXInit(s_scene.window, nullptr)) return false;
    s_scene.spark = TextureCreateRadial("spark", 255, 255, 255, 0, 32);
    D9Vector3 eye = {0, 0, 0};
    s_scene.cam = CameraCreate(&eye, 0, 0, 0);
    _AddEffects();
    for (int i = 0; i < 400; ++i) // until the clouds are full
    {
        _Bursts();
        _Step();
    }
    s_scene.ready = true;
    return true;
}

void _Run(benchmark::State& state, bool draw)
{
    if (!_Setup())
    {
        state.SkipWithError("no graphics device");
        return;
    }
    size_t particles = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        _Bursts();
        _Step();
        if (draw)
        {
            GFXClearDepth();
            GFXBeginScene();
            CameraApply(s_scene.cam);
            FXRenderAll();
            GFXEndScene();
            GFXUpdate(nullptr, nullptr, nullptr);
        }
        particles += _Particles();
    }
    state.counters["particles"] =
        benchmark::Counter((double)particles / (double)state.iterations());
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The benchmark's own rate divides by the main thread's processor time.
    state.counters["particles/cpu_s"] =
        benchmark::Counter((double)particles, benchmark::Counter::kIsRate);
    state.counters["particles/wall_s"] =
        benchmark::Counter(wall > 0 ? (double)particles / wall : 0);
}

void BM_FXUpdate(benchmark::State& state)
{
    _Run(state, false);
}
void BM_FXUpdateAndDraw(benchmark::State& state)
{
    _Run(state, true);
}
} // namespace

BENCHMARK(BM_FXUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FXUpdateAndDraw)->Unit(benchmark::kMicrosecond);
