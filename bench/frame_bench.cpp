// An empty frame at 800 x 600 through the graphics engine on GL: clear, scene
// brackets and present, pacing off. The processor time counts every thread
// of ours (the GL rasteriser's too) per frame.
#include <benchmark/benchmark.h>

#include <ctime>

#include "gfx/core/gfx_device.h"
#include "sys/window/syswindow.h"

namespace
{

SysWindow* s_window = nullptr;

bool _Device()
{
    if (GFXDevice()) return true;
    D9SetBackend(D9BACKEND_GL);
    D9SetPresentPacing(0);
    s_window = SysWindowCreate("frame", SYSWS_POPUP, 0, 0, 800, 600, nullptr);
    return s_window && GFXInit(s_window, nullptr);
}

// clearTarget: the whole frame cleared as at start-up; else depth only, as every game frame.
void BM_EmptyFrame(benchmark::State& state, bool clearTarget)
{
    if (!_Device())
    {
        state.SkipWithError("no graphics device");
        return;
    }
    for (int i = 0; i < 30; i++) // the first frames pay for first use
    {
        GFXClear(0, nullptr, 0xFF000000);
        GFXUpdate(nullptr, nullptr, nullptr);
    }
    std::clock_t cpu0 = std::clock();
    for (auto _ : state)
    {
        if (clearTarget)
            GFXClear(0, nullptr, 0xFF000000);
        else
            GFXClearDepth();
        GFXBeginScene();
        GFXEndScene();
        GFXUpdate(nullptr, nullptr, nullptr);
    }
    double frames = (double)state.iterations();
    state.counters["cpu_ms/frame"] =
        (double)(std::clock() - cpu0) * 1000.0 / CLOCKS_PER_SEC / frames;
    state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK_CAPTURE(BM_EmptyFrame, clear, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK_CAPTURE(BM_EmptyFrame, depth_only, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
