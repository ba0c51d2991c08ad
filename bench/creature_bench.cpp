// Creatures on the demo's data: a Kiv-Kiv made and loaded from its definition
// file with its model already in the model cache (the file read, the instance
// with its states, the portrait, the box), and deleted; and a frame of the
// World on the walking level with the team of four standing and 40 creatures
// walking their paths, gravity, the physics step and the animation included.
// Everything runs on the recording graphics device (no drawing is timed); the
// demo's models and levels are those of the build this program belongs to.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/entities/kivkiv.h"
#include "game/entity/waypoint.h"
#include "game/world/world.h"
#include "gfx/core/gfx_device.h"
#include "gfx/scene/model.h"
#include "platform/core/datafiles.h"
#include "platform/core/timer.h"
#include "sys/window/syswindow.h"

namespace
{

SysWindow* s_window = nullptr;
std::string s_dir;

// The demo's "Main": its definition files from the sources, its models and compiled levels
// from the build beside this program.
bool _Setup()
{
    if (GFXDevice()) return true;
    D9SetBackend(D9BACKEND_RECORD);
    D9DisplayMode desk = {1024, 768, 60, D9FMT_X8R8G8B8};
    D9DebugSetDesktopMode(&desk);
    s_window = SysWindowCreate("creatures", SYSWS_POPUP, 0, 0, 640, 480, nullptr);
    if (!s_window || GFXInit(s_window, nullptr) != 1) return false;
    namespace fs = std::filesystem;
    fs::path built = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "data/Main";
    if (!fs::exists(built / "Models/KivKiv") || !fs::exists(built / "Maps/walk.bsp")) return false;
    s_dir = (fs::temp_directory_path() / "kk_creature_bench").string();
    fs::remove_all(s_dir);
    fs::create_directories(s_dir + "/Main");
    fs::copy(fs::path(KK_SOURCE_DIR) / "data/Main/Data", s_dir + "/Main/Data",
             fs::copy_options::recursive);
    fs::copy(built, s_dir + "/Main", fs::copy_options::recursive);
    fs::current_path(s_dir);
    DataFileClear();
    DataFileRegisterAll("Main\\Data", "*.ini");
    return true;
}

void BM_CreatureLoad(benchmark::State& state)
{
    if (!_Setup()) return state.SkipWithError("no device, or the demo data is not built");
    Model* warm = ModelLoad(0, "Main\\Models\\KivKiv\\KivKivTug.ms3d"); // the cache keeps it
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
    if (!_Setup()) return state.SkipWithError("no device, or the demo data is not built");
    World* world = new World();
    CurrentWorld = world;
    if (!world->MapLoad("Main\\Maps\\walk.bsp")) return state.SkipWithError("no walk level");
    EntitySetDownSpeed(300);
    world->defaultCameraDir = {0, 0.34f, 0.94f};
    world->viewDistance = 160;
    FrameDelta = 16;
    // The team stands in the start room; forty walkers go back and forth in four rows in the
    // far room, below the ledge (map x, y; floor 0).
    std::vector<ObjectID> walkers;
    for (int i = 0; i < 40; ++i)
    {
        WaypointPath* p = new WaypointPath(("walk" + std::to_string(i)).c_str());
        world->paths.push_back(p->id);
        float x = -240.0f + (i % 10) * 50, y = 875.0f + (i / 10) * 22;
        for (int k = 0; k < 2; ++k)
        {
            Waypoint w = {};
            w.Index = k;
            w.position = {x + 35 * k, 13, -y};
            p->AddWaypoint(w);
        }
        Creature* c = world->SpawnKivKiv(KivKivTypeName(i % 11), {x, 13, -y}, nullptr);
        if (!c) return state.SkipWithError("a walker did not load");
        c->path.Follow(p->id);
        c->path.follower->mode = WAYPOINT_BACKTRACE;
        walkers.push_back(c->GetHandle());
    }
    for (int i = 0; i < 60; ++i) world->Update(); // everyone lands and sets off
    const vec3 before = IDPoolGet<Creature>(walkers[0])->GetPosition();
    for (auto _ : state) world->Update();
    const vec3 after = IDPoolGet<Creature>(walkers[0])->GetPosition();
    if (before.x == after.x && before.z == after.z) state.SkipWithError("nobody walked");
    delete world;
    CurrentWorld = nullptr;
}

} // namespace

BENCHMARK(BM_CreatureLoad)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorldUpdateWalking)->Unit(benchmark::kMicrosecond);
