// The demo game's levels, each as the player meets it, on GL at 640 x 480 with
// pacing off (run it under a display: tools/with-display.sh):
// - load/<level>: World::MapLoad with every texture, model and sound of the level, from the
//   run folder that tools/assemble-run.sh lays out (goal: under 250 ms);
// - camera/<level>: the level drawn as the game draws a frame (World::Update, World::Display,
//   present) while the camera circles the team at the game's view distance and then farther
//   out, two turns of 360 frames; p50_ms, p99_ms and max_ms are the frames' lengths (goal: a
//   99th percentile under 16.7 ms) and load1 the machine's load average when it ran;
// - update/<level>: World::Update alone, the processor time of one frame of the level after
//   its start scene has played (or been stopped) and everyone has landed (goal: under 2 ms on the
//   busiest).
// The levels are those of "levels.cfg" and the hub, tutorial and credits of the game's
// settings; any further arguments are more levels by file name ("corrupt.bsp").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_frame.h"
#include "game/entities/creature.h"
#include "game/world/world.h"
#include "gfx/core/gfx_device.h"
#include "gfx/level/qbsp/qbsp.h"
#include "platform/core/config.h"
#include "platform/core/datafiles.h"
#include "platform/core/ini.h"
#include "platform/core/timer.h"
#include "sys/d3dx/d3dximage.h"
#include "sys/window/syswindow.h"

namespace
{

SysWindow* s_window = nullptr;

// The run folder assembled from this build's data, the device up on GL; false when either fails.
bool _Setup()
{
    if (GFXDevice()) return true;
    namespace fs = std::filesystem;
    fs::path build = fs::read_symlink("/proc/self/exe").parent_path().parent_path();
    std::string dir = (fs::temp_directory_path() / "kk_demo_bench").string();
    std::string cmd = std::string("bash ") + KK_SOURCE_DIR + "/tools/assemble-run.sh " +
                      build.string() + " " + dir + " >/dev/null 2>&1";
    if (system(cmd.c_str()) != 0) return false;
    fs::current_path(dir);
    DataFileClear();
    DataFileRegisterAll("Main\\Data", "*.ini");
    D9SetBackend(D9BACKEND_GL);
    D9SetPresentPacing(0);
    s_window = SysWindowCreate("demo", SYSWS_POPUP, 0, 0, 640, 480, nullptr);
    if (!s_window || GFXInit(s_window, nullptr) != 1) return false;
    GFXSetLighting(true);
    return true;
}

double _Load1()
{
    double load = -1;
    if (FILE* f = fopen("/proc/loadavg", "r"))
    {
        if (fscanf(f, "%lf", &load) != 1) load = -1;
        fclose(f);
    }
    return load;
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
    World* world = new World();
    CurrentWorld = world;
    if (!world->MapLoad(map.c_str()))
    {
        delete world;
        CurrentWorld = nullptr;
        state.SkipWithError(("the level did not load: " + map).c_str());
        return nullptr;
    }
    // The start scene plays as far as it goes without a button (a boss's scene wakes the boss);
    // one that waits for the player is stopped after a minute.
    FrameDelta = 16;
    for (int i = 0; i < 60 * 60 && world->runningScene; ++i) world->Update();
    world->SceneStopAll();
    for (int i = 0; i < 60; ++i) world->Update();
    return world;
}

void _Done(World* world)
{
    delete world;
    CurrentWorld = nullptr;
}

void BM_Load(benchmark::State& state, std::string map)
{
    if (!_Setup()) return state.SkipWithError("no display, or the demo data");
    // Each load from a fresh World, so that no texture of the last one is still cached.
    for (auto _ : state)
    {
        World* world = new World();
        CurrentWorld = world;
        if (!world->MapLoad(map.c_str())) state.SkipWithError("the level did not load");
        state.PauseTiming();
        _Done(world);
        state.ResumeTiming();
    }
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
    std::vector<double> ms;
    for (auto _ : state)
    {
        ms.clear();
        for (int f = 0; f < 720; ++f)
        {
            const double a = f * (2 * M_PI / 360), r = f < 360 ? 160 : 400, h = f < 360 ? 60 : 150;
            auto t0 = std::chrono::steady_clock::now();
            world->Update();
            world->view.SetLoc({centre.x + (float)(r * cos(a)), centre.y + (float)h,
                                centre.z + (float)(r * sin(a))});
            world->view.SetTarget(centre);
            // Kept out of the walls as the game's camera is, then set on the camera.
            world->view.ClipToMap(world->level);
            world->view.SetLoc(world->view.eyeDest);
            world->view.Update();
            GFXClearDepth();
            GFXBeginScene();
            world->Display();
            GFXEndScene();
            GFXUpdate(nullptr, nullptr, nullptr);
            ms.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                    .count());
            if (f == 45 || f == 585)
                BenchSaveFrame("camera_" + _Name(map) + (f < 360 ? "_near" : "_far"));
        }
    }
    std::sort(ms.begin(), ms.end());
    auto at = [&](double p) { return ms.empty() ? 0 : ms[(size_t)(p * (ms.size() - 1))]; };
    state.counters["p50_ms"] = at(0.5);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = ms.empty() ? 0 : ms.back();
    state.counters["load1"] = _Load1();
    _Done(world);
}

void BM_Update(benchmark::State& state, std::string map)
{
    World* world = _Level(state, map);
    if (!world) return;
    for (auto _ : state) world->Update();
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
    return 0;
}
