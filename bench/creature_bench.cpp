// Creatures on the demo's data: a Kiv-Kiv made and loaded from its definition
// file with its model already in the model cache (the file read, the instance
// with its states, the portrait, the box), and deleted; and a frame of the
// World on the walking level with the team of four standing and 40 creatures
// walking their paths, gravity, the physics step and the animation included.
// Everything runs on the recording graphics device (no drawing is timed); the
// demo's models and levels are those of the build this program belongs to.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_demo.h"
#include "game/entities/creatures/kivkiv.h"
#include "game/entity/waypoint.h"
#include "game/world/world.h"
#include "gfx/core/gfx_device.h"
#include "gfx/scene/model.h"
#include "platform/core/datafiles.h"
#include "platform/core/timer.h"

namespace
{

void BM_CreatureLoad(benchmark::State& state)
{
    if (!BenchDemoStart("creature", "Models/KivKiv"))
        return state.SkipWithError("no device, or the demo data is not built");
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
    if (!BenchDemoStart("creature", "Models/KivKiv"))
        return state.SkipWithError("no device, or the demo data is not built");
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
