// Creatures: a Kiv-Kiv made and loaded from its definition file with its model
// already in the model cache (the file read, the instance with its states, the
// box), and deleted; and a frame of the World on a compiled level with the
// team of four standing and 40 creatures walking their paths, gravity, the
// physics step and the animation included.
// Everything runs on the recording graphics device (no drawing is timed).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/entities/kivkiv.h"
#include "game/world/waypoint.h"
#include "game/world/world.h"
#include "gfx/core/gfx_device.h"
#include "gfx/scene/model.h"
#include "gfx/scene/model_fixtures.h"
#include "mapc.h"
#include "platform/core/datafiles.h"
#include "platform/core/timer.h"
#include "support/mapfixtures.h"
#include "sys/window/syswindow.h"

namespace
{

SysWindow* s_window = nullptr;
std::string s_dir;

void _Write(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), (std::streamsize)bytes.size());
}

// A creature model of a few hundred triangles on a joint "body", twenty frames, ten states.
std::string _Model()
{
    Ms3dFixture f;
    for (int i = 0; i < 200; ++i)
    {
        float x = (float)(i % 10), y = (float)(i / 10);
        uint16_t b = (uint16_t)f.vertices.size();
        f.vertices.push_back({{x, y, 0}, 0});
        f.vertices.push_back({{x + 1, y, 0}, 0});
        f.vertices.push_back({{x, y + 1, 0}, 0});
        Ms3dFixture::Triangle t = {{b, (uint16_t)(b + 1), (uint16_t)(b + 2)}};
        for (auto& n : t.normal) n[2] = 1;
        f.triangles.push_back(t);
    }
    Ms3dFixture::Group g;
    g.name = "skin";
    for (uint16_t i = 0; i < 200; ++i) g.triangles.push_back(i);
    g.material = 0;
    f.groups = {g};
    f.materials = {Ms3dFixture::Material{}};
    Ms3dFixture::Joint j;
    j.name = "body";
    j.transKeys = {{0, {0, 0, 0}}, {19.0f / 24, {0, 2, 0}}};
    j.rotKeys = {{0, {0, 0, 0}}, {19.0f / 24, {0, 1, 0}}};
    f.joints = {j};
    f.totalFrames = 20;
    return f.Bytes();
}

bool _Setup()
{
    if (GFXDevice()) return true;
    D9SetBackend(D9BACKEND_RECORD);
    D9DisplayMode desk = {1024, 768, 60, D9FMT_X8R8G8B8};
    D9DebugSetDesktopMode(&desk);
    s_window = SysWindowCreate("creatures", SYSWS_POPUP, 0, 0, 640, 480, nullptr);
    if (!s_window || GFXInit(s_window, nullptr) != 1) return false;
    s_dir = (std::filesystem::temp_directory_path() / "kk_creature_bench").string();
    std::filesystem::create_directories(s_dir);
    std::filesystem::current_path(s_dir);
    _Write("Main/Models/kiv.ms3d", _Model());
    std::string anm = "numStates=10\n";
    for (int s = 0; s < 10; ++s)
        anm += "s=" + std::to_string(2 * s) + " e=" + std::to_string(2 * s + 1) + " d=200\n";
    _Write("Main/Models/kiv.anm", anm);
    const std::string def =
        "[main]\nmaxhp=3\nmodel=Models\\kiv.ms3d\nanifile=Models\\kiv.anm\n"
        "portrait=Textures\\none.tga\nmovespd=100\nrotspd=3\n[bound]\nminx=-8\nminy=-12\n"
        "minz=-8\nmaxx=8\nmaxy=12\nmaxz=8\nradius=8\n[special]\npushState=9\npushSpd=40\n";
    for (int k = 0; k < KIVKIV_TYPE_COUNT; ++k)
        _Write(std::string("Main/Data/") + KivKivTypeName(k) + ".ini", def);
    DataFileClear();
    DataFileRegisterAll("Main\\Data", "*.ini");
    return true;
}

void BM_CreatureLoad(benchmark::State& state)
{
    if (!_Setup()) return state.SkipWithError("no device");
    Model* warm = ModelLoad(0, "Main\\Models\\kiv.ms3d"); // the cache keeps it
    if (!warm) return state.SkipWithError("the model did not load");
    for (auto _ : state)
    {
        KivKiv* k = new KivKiv(KIVKIV_TUG);
        if (k->Load("KivKivTug") != 1) return state.SkipWithError("the creature did not load");
        benchmark::DoNotOptimize(k->GetModel());
        delete k;
    }
    ModelRelease(&warm);
}

void BM_WorldUpdateWalking(benchmark::State& state)
{
    if (!_Setup()) return state.SkipWithError("no device");
    std::vector<uint8_t> bytes;
    std::string log;
    MapCompileOptions o;
    o.lighting = false;
    std::string map = MapEntityText(MapKey("classname", "worldspawn"),
                                    MapRoomBrushes(0, 0, 0, 2048, 2048, 256) +
                                        MapBrushBox(900, 900, 0, 1100, 1100, 6, "test/step"));
    if (!MapCompile(map, o, &bytes, &log)) return state.SkipWithError("the map did not compile");
    _Write("Main/Maps/walkers.bsp", std::string(bytes.begin(), bytes.end()));
    World* world = new World();
    CurrentWorld = world;
    if (!world->MapLoad("Main\\Maps\\walkers.bsp")) return state.SkipWithError("no map");
    EntitySetDownSpeed(300);
    world->defaultCameraDir = {0, 0.34f, 0.94f};
    world->viewDistance = 160;
    FrameDelta = 16;
    for (int i = 0; i < 4; ++i)
    {
        Creature* c = world->SpawnKivKiv(KivKivTypeName(i), {100.0f + 40 * i, 14, -100}, nullptr);
        if (c) world->AddToPlayList(c->GetHandle());
    }
    // Forty walkers, each round its own square of paths across the floor and the low step.
    std::vector<ObjectID> walkers;
    for (int i = 0; i < 40; ++i)
    {
        WaypointPath* p = new WaypointPath(("walk" + std::to_string(i)).c_str());
        world->paths.push_back(p->id);
        float x = 200.0f + (i % 8) * 200, z = -200.0f - (i / 8) * 300;
        const float corners[4][2] = {{0, 0}, {160, 0}, {160, -160}, {0, -160}};
        for (int k = 0; k < 4; ++k)
        {
            Waypoint w = {};
            w.Index = k;
            w.position = {x + corners[k][0], 14, z + corners[k][1]};
            p->AddWaypoint(w);
        }
        Creature* c = world->SpawnKivKiv(KivKivTypeName(i % 11), {x, 14, z}, nullptr);
        if (!c) return state.SkipWithError("a walker did not load");
        c->path.Follow(p->id);
        c->path.follower->mode = WAYPOINT_REPEAT;
        walkers.push_back(c->GetHandle());
    }
    for (int i = 0; i < 60; ++i) world->Update(); // everyone lands and sets off
    const vec3 before = CreatureFromHandle(walkers[0])->GetPosition();
    for (auto _ : state) world->Update();
    const vec3 after = CreatureFromHandle(walkers[0])->GetPosition();
    if (before.x == after.x && before.z == after.z) state.SkipWithError("nobody walked");
    delete world;
    CurrentWorld = nullptr;
}

} // namespace

BENCHMARK(BM_CreatureLoad)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorldUpdateWalking)->Unit(benchmark::kMicrosecond);
