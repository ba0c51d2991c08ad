// Map loads into the World: the compiled hub, and a room with 0 or 200 entity
// blocks (targets, lights, path points), beside the bare BSP load of the same
// file. A load ends by starting the fade from the old screen, which reads the
// last frame back from GL: the "_entities" loads leave that read-back out (no
// screen capture), so that what the blocks add shows beside the bare load, and
// their "entity_ms" is that difference itself. Loading lines are shown at most
// once a 16 ms frame, so they do not wait on the display.
// Textures: none (the level draws without), or kept in the texture cache by
// an earlier load that stays alive.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/world/mapentity.h"
#include "game/world/world.h"
#include "gfx/2d/capture.h"
#include "gfx/core/gfx_device.h"
#include "gfx/level/qbsp/qbsp.h"
#include "mapc.h"
#include "support/mapfixtures.h"
#include "sys/window/syswindow.h"

namespace
{

SysWindow* s_window = nullptr;
std::string s_dir;

bool _Setup()
{
    if (GFXDevice()) return true;
    D9SetBackend(D9BACKEND_GL);
    D9SetPresentPacing(0);
    s_window = SysWindowCreate("world", SYSWS_POPUP, 0, 0, 800, 600, nullptr);
    if (!s_window || !GFXInit(s_window, nullptr)) return false;
    GFXSetLighting(true);
    s_dir = std::filesystem::temp_directory_path() / "kk_world_bench";
    std::filesystem::create_directories(s_dir + "/Main/Maps");
    std::filesystem::current_path(s_dir);
    return true;
}

// The map compiled into "Main\Maps\<name>"; the path the game loads it by.
std::string _Compile(const char* name, const std::string& text)
{
    std::vector<uint8_t> bytes;
    std::string log;
    MapCompileOptions o;
    o.lighting = false;
    if (!MapCompile(text, o, &bytes, &log)) return "";
    std::ofstream(s_dir + "/Main/Maps/" + name, std::ios::binary)
        .write((const char*)bytes.data(), (std::streamsize)bytes.size());
    return std::string("Main\\Maps\\") + name;
}

std::string _Room(int blocks)
{
    std::string extra;
    char origin[64];
    for (int i = 0; i < blocks; ++i)
    {
        snprintf(origin, sizeof origin, "%d %d 32", 16 + (i % 20) * 24, 16 + (i / 20) * 24);
        std::string index = std::to_string(i);
        switch (i % 3)
        {
            case 0:
                extra +=
                    MapEntityText(MapKey("classname", "Info_Null") +
                                  MapKey("targetname", "t" + index) + MapKey("origin", origin));
                break;
            case 1:
                extra += MapEntityText(MapKey("classname", "Light") + MapKey("origin", origin) +
                                       MapKey("light", "200") + MapKey("_color", "1 1 1"));
                break;
            default:
                extra += MapEntityText(MapKey("classname", "Waypoint") + MapKey("ID", "path") +
                                       MapKey("Index", index) + MapKey("origin", origin));
        }
    }
    return MapFixtureRoom("", extra);
}

std::string _Hub()
{
    std::ifstream f(KK_SOURCE_DIR "/data/Main/Maps/cloud.map");
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

double _Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// readBack false: the fade starts from no captured screen (the capture is put back after).
void BM_WorldMapLoad(benchmark::State& state, int which, bool cached, bool readBack)
{
    if (!_Setup()) return state.SkipWithError("no GL device");
    std::string path = which < 0 ? _Compile("hub.bsp", _Hub())
                                 : _Compile(which ? "room200.bsp" : "room0.bsp", _Room(which));
    if (path.empty()) return state.SkipWithError("the map did not compile");
    if (!readBack) GFX_ScreenCaptureFree();
    World world;
    CurrentWorld = &world;
    World keeper; // holds the textures of an earlier load
    if (cached) keeper.MapLoad(path.c_str());
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state)
        if (!world.MapLoad(path.c_str())) return state.SkipWithError("the map did not load");
    double loadMs = _Ms(t0, std::chrono::steady_clock::now()) / (double)state.iterations();
    CurrentWorld = nullptr;
    if (readBack) return;
    // The bare load of the same file as many times, outside the timing, each while the one
    // before still stands and then released, as the World loads the next map before it clears.
    QBSP* held = QBSPLoad(path.c_str(), "Main", nullptr, nullptr);
    auto t1 = std::chrono::steady_clock::now();
    for (int64_t i = 0; i < state.iterations(); i++)
    {
        QBSP* next = QBSPLoad(path.c_str(), "Main", nullptr, nullptr);
        QBSPDestroy(&held);
        held = next;
    }
    double bareMs = _Ms(t1, std::chrono::steady_clock::now()) / (double)state.iterations();
    QBSPDestroy(&held);
    state.counters["entity_ms"] = loadMs - bareMs;
    D9DisplayMode desk = {};
    GFXDirect3D()->GetAdapterDisplayMode(0, &desk);
    GFX_ScreenCaptureInit((int)desk.Width, (int)desk.Height);
}

void BM_BareQBSPLoad(benchmark::State& state, int which)
{
    if (!_Setup()) return state.SkipWithError("no GL device");
    std::string path = which < 0 ? _Compile("hub.bsp", _Hub())
                                 : _Compile(which ? "room200.bsp" : "room0.bsp", _Room(which));
    for (auto _ : state)
    {
        QBSP* level = QBSPLoad(path.c_str(), "Main", nullptr, nullptr);
        if (!level) return state.SkipWithError("the map did not load");
        QBSPDestroy(&level);
    }
}

} // namespace

BENCHMARK_CAPTURE(BM_BareQBSPLoad, room_0_blocks, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WorldMapLoad, room_0_blocks, 0, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WorldMapLoad, room_0_blocks_entities, 0, false, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareQBSPLoad, room_200_blocks, 200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WorldMapLoad, room_200_blocks, 200, false, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WorldMapLoad, room_200_blocks_entities, 200, false, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WorldMapLoad, room_200_blocks_cached, 200, true, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareQBSPLoad, hub, -1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WorldMapLoad, hub, -1, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WorldMapLoad, hub_entities, -1, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WorldMapLoad, hub_cached, -1, true, true)->Unit(benchmark::kMillisecond);
