// The demo game's levels, each as the player meets it, on GL at 640 x 480 with
// pacing off (run it under a display: tools/with-display.sh):
// - load/<level>: World::MapLoad with every texture, model and sound of the level, from the
//   run folder that tools/assemble-run.sh lays out (goal: under 250 ms), first_ms the first
//   of them (nothing of the level read before);
// - camera/<level>: the level drawn as the game draws a frame (World::Update, World::Display,
//   present) while the camera circles the team at the game's view distance and then farther
//   out, two turns of 360 frames; p50_ms, p99_ms and max_ms are the frames' lengths (goal: a
//   99th percentile under 16.7 ms), cpu_ms and cpu_p99_ms the game thread's own processor time
//   a frame (goal: under 2 ms; the renderer's threads are not counted) and load1 the machine's
//   load average when it ran;
// - update/<level>: World::Update alone, the processor time of one frame of the level after
//   its start scene has played (or been stopped) and everyone has landed (goal: under 2 ms on the
//   busiest).
// The levels are those of "levels.cfg" and the hub, tutorial and credits of the game's
// settings; any further arguments are more levels by file name ("corrupt.bsp"). Each run
// assembles its own folder under the temporary directory and removes it at the end, so that
// runs at the same time do not write over each other.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_frame.h"
#include "game/entities/creatures/creature.h"
#include "game/world/world.h"
#include "gfx/core/gfx_device.h"
#include "gfx/level/qbsp/qbsp.h"
#include "platform/core/config.h"
#include "platform/core/datafiles.h"
#include "platform/core/ini.h"
#include "platform/core/timer.h"
#include "sys/clock/clock.h"
#include "sys/d3dx/d3dximage.h"
#include "sys/files/files.h"
#include "sys/window/syswindow.h"

namespace
{

SysWindow* s_window = nullptr;
std::string s_runDir; // this run's folder; empty until it is made

// The game's clock while a level plays: a 60 Hz frame at each World::Update, so that what is
// on screen at a frame is the same from run to run (KK_FRAME_DIR's frames compare pixel by pixel).
uint64_t s_nowNs = 1000000000ull;
uint64_t _Now()
{
    return s_nowNs;
}
void _Tick(World* world)
{
    s_nowNs += 16666667;
    world->Update();
}

// The run folder assembled from this build's data, the device up on GL; false when either fails.
bool _Setup()
{
    if (GFXDevice()) return true;
    namespace fs = std::filesystem;
    fs::path build = fs::read_symlink("/proc/self/exe").parent_path().parent_path();
    if (s_runDir.empty())
    {
        std::string pattern = (fs::temp_directory_path() / "kk_demo_bench.XXXXXX").string();
        if (!mkdtemp(pattern.data())) return false;
        s_runDir = pattern;
    }
    std::string cmd = std::string("bash ") + KK_SOURCE_DIR + "/tools/assemble-run.sh " +
                      build.string() + " " + s_runDir + " >/dev/null 2>&1";
    if (system(cmd.c_str()) != 0) return false;
    fs::current_path(s_runDir);
    DataFileClear();
    DataFileRegisterAll("Main\\Data", "*.ini");
    D9SetBackend(D9BACKEND_GL);
    D9SetPresentPacing(0);
    s_window = SysWindowCreate("demo", SYSWS_POPUP, 0, 0, 640, 480, nullptr);
    if (!s_window || GFXInit(s_window, nullptr) != 1) return false;
    GFXSetLighting(true);
    return true;
}

// "Main\\Maps\\garden.bsp" -> "garden".
std::string _Name(const std::string& map)
{
    std::string name = map.substr(map.find_last_of('\\') + 1);
    return name.substr(0, name.find('.'));
}

// A World on the level after its start scene, one second of play for everyone to land.
World* _Level(benchmark::State& state, const std::string& map)
{
    if (!_Setup())
    {
        state.SkipWithError("no display, or the demo data could not be assembled");
        return nullptr;
    }
    SysClockSetSource(_Now);
    SysSrand(1);
    World* world = new World();
    CurrentWorld = world;
    if (!world->MapLoad(map.c_str()))
    {
        SysClockSetSource(nullptr);
        delete world;
        CurrentWorld = nullptr;
        state.SkipWithError(("the level did not load: " + map).c_str());
        return nullptr;
    }
    // The start scene plays as far as it goes without a button (a boss's scene wakes the boss);
    // one that waits for the player is stopped after a minute.
    FrameDelta = 16;
    for (int i = 0; i < 60 * 60 && world->runningScene; ++i) _Tick(world);
    world->SceneStopAll();
    for (int i = 0; i < 60; ++i) _Tick(world);
    return world;
}

void _Done(World* world)
{
    SysClockSetSource(nullptr);
    delete world;
    CurrentWorld = nullptr;
}

void BM_Load(benchmark::State& state, std::string map)
{
    if (!_Setup()) return state.SkipWithError("no display, or the demo data");
    // Each load from a fresh World, so that no texture of the last one is still cached.
    double first = -1;
    for (auto _ : state)
    {
        auto t0 = std::chrono::steady_clock::now();
        World* world = new World();
        CurrentWorld = world;
        if (!world->MapLoad(map.c_str())) state.SkipWithError("the level did not load");
        if (first < 0)
            first = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                        .count();
        state.PauseTiming();
        _Done(world);
        state.ResumeTiming();
    }
    // The level's first load in the program, as a start-up meets it.
    state.counters["first_ms"] = first;
    state.counters["load1"] = BenchLoad1();
}

void BM_Camera(benchmark::State& state, std::string map)
{
    World* world = _Level(state, map);
    if (!world) return;
    // The circle's centre: the current creature, or the middle of a level without a team.
    vec3 centre, lo, hi;
    QBSPModelGetMin(world->level, 0, &lo);
    QBSPModelGetMax(world->level, 0, &hi);
    centre = {(lo.x + hi.x) / 2, lo.y + (hi.y - lo.y) / 4, (lo.z + hi.z) / 2};
    if (Creature* c = IDPoolGet<Creature>(world->GetCurrent())) centre = c->position;
    std::vector<double> ms, cpu;
    for (auto _ : state)
    {
        ms.clear();
        cpu.clear();
        for (int f = 0; f < 720; ++f)
        {
            const double a = f * (2 * M_PI / 360), r = f < 360 ? 160 : 400, h = f < 360 ? 60 : 150;
            auto t0 = std::chrono::steady_clock::now();
            const double c0 = BenchThreadMs();
            _Tick(world);
            world->view.SetLoc({centre.x + (float)(r * cos(a)), centre.y + (float)h,
                                centre.z + (float)(r * sin(a))});
            world->view.SetTarget(centre);
            // Kept out of the walls as the game's camera is, then set on the camera.
            WorldViewClip(world->view, world->level);
            world->view.SetLoc(world->view.eyeDest);
            world->view.Update();
            GFXClearDepth();
            GFXBeginScene();
            world->Display();
            GFXEndScene();
            GFXUpdate(nullptr, nullptr, nullptr);
            cpu.push_back(BenchThreadMs() - c0);
            ms.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                    .count());
            if (f == 45 || f == 585)
                BenchSaveFrame("camera_" + _Name(map) + (f < 360 ? "_near" : "_far"));
        }
    }
    std::sort(ms.begin(), ms.end());
    std::sort(cpu.begin(), cpu.end());
    auto at = [](const std::vector<double>& v, double p)
    { return v.empty() ? 0 : v[(size_t)(p * (v.size() - 1))]; };
    state.counters["p50_ms"] = at(ms, 0.5);
    state.counters["p99_ms"] = at(ms, 0.99);
    state.counters["max_ms"] = ms.empty() ? 0 : ms.back();
    double sum = 0;
    for (double c : cpu) sum += c;
    state.counters["cpu_ms"] = cpu.empty() ? 0 : sum / cpu.size();
    state.counters["cpu_p99_ms"] = at(cpu, 0.99);
    state.counters["load1"] = BenchLoad1();
    _Done(world);
}

void BM_Update(benchmark::State& state, std::string map)
{
    World* world = _Level(state, map);
    if (!world) return;
    for (auto _ : state) _Tick(world);
    _Done(world);
}

// The demo's levels, each once: "levels.cfg", then the hub, tutorial and credits.
std::vector<std::string> _DemoLevels()
{
    std::vector<std::string> maps;
    auto add = [&](const std::string& m)
    {
        if (!m.empty() && std::find(maps.begin(), maps.end(), m) == maps.end()) maps.push_back(m);
    };
    std::ifstream in(std::string(KK_SOURCE_DIR) + "/data/Main/levels.cfg");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    IniFile* ini = IniOpenBytes("levels.cfg", text);
    char section[32], key[32];
    std::string v;
    for (int n = 0; ini; ++n)
    {
        snprintf(section, sizeof section, "stage_%d", n);
        if (!IniHasSection(ini, section)) break;
        for (int m = 0;
             snprintf(key, sizeof key, "level_%d", m), IniGetString(ini, section, key, v); ++m)
        {
            size_t a = v.find('"'), b = a == std::string::npos ? a : v.find('"', a + 1);
            if (b != std::string::npos) add("Main\\" + v.substr(a + 1, b - a - 1));
        }
    }
    IniClose(&ini);
    IniFile* game = IniOpenBytes("game.cfg", ConfigDefaultText);
    for (const char* k : {"cloudLevel", "tutorialLevel", "creditsLevel"})
        if (game && IniGetString(game, "game", k, v)) add("Main\\" + v);
    IniClose(&game);
    return maps;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    std::vector<std::string> maps = _DemoLevels();
    for (int i = 1; i < argc; ++i) maps.push_back(std::string("Main\\Maps\\") + argv[i]);
    for (const std::string& map : maps)
    {
        const std::string name = _Name(map);
        benchmark::RegisterBenchmark(("load/" + name).c_str(), BM_Load, map)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(10);
        benchmark::RegisterBenchmark(("camera/" + name).c_str(), BM_Camera, map)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
        benchmark::RegisterBenchmark(("update/" + name).c_str(), BM_Update, map)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!s_runDir.empty())
    {
        std::error_code ec;
        std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
        std::filesystem::remove_all(s_runDir, ec);
    }
    return 0;
}
