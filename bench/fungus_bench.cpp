// The fungus enemies on the demo's data: a frame of the World on the walking level with four
// of the team in the far room among 64 fungus enemies, 16 of each kind: FungaSpies sweeping
// their beams, FungaSmugs gassing, FungaMusketeers shooting and guarding, ShroomPas walking
// their paths and rolling. Gravity, the physics step, the animation and the effects are
// included; nothing is drawn (recording graphics device). The demo's models and levels are
// those of the build this program belongs to.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_demo.h"
#include "game/entities/creatures/kivkiv.h"
#include "game/entities/enemies/enemy.h"
#include "game/entity/waypoint.h"
#include "game/world/world.h"
#include "gfx/core/gfx_device.h"
#include "platform/core/datafiles.h"
#include "platform/core/timer.h"

namespace
{

void BM_WorldUpdateFungus(benchmark::State& state)
{
    if (!BenchDemoStart("fungus", "Models/Enemy"))
        return state.SkipWithError("no device, or the demo data is not built");
    World* world = new World();
    CurrentWorld = world;
    if (!world->MapLoad("Main\\Maps\\walk.bsp")) return state.SkipWithError("no walk level");
    EntitySetDownSpeed(300);
    FrameDelta = 16;
    // The far room (map x, y; floor 0): four of the team in its middle, the enemies in four
    // rows about them, each kind in its own row, each on a short path of its own.
    for (int i = 0; i < 4; ++i)
    {
        Creature* c = world->SpawnKivKiv(KivKivTypeName(i), {-40.0f + 30 * i, 13, -905}, nullptr);
        if (!c) return state.SkipWithError("a creature did not load");
        world->AddToPlayList(c->GetHandle());
    }
    const int kinds[4] = {ENEMY_FUNGASPY, ENEMY_FUNGASMUG, ENEMY_FUNGAMUSKETEER, ENEMY_SHROOMPA};
    std::vector<ObjectID> enemies;
    // The spies' scan keys: 0.8 radians to either side, a beam of 150, half a second's rest.
    EntityDef scan;
    EntityKeyAdd(&scan, "scanAngle", "45.836624");
    EntityKeyAdd(&scan, "scanLength", "150");
    EntityKeyAdd(&scan, "scanDelay", "500");
    for (int i = 0; i < 64; ++i)
    {
        EnemySettings s;
        s.type = kinds[i / 16];
        s.typeName = EnemyTypeName(s.type);
        float x = -240.0f + (i % 16) * 30, y = 860.0f + (i / 16) * 30;
        s.position = {x, 13, -y};
        s.direction = {0, 0, (i / 16) < 2 ? -1.0f : 1.0f};
        WaypointPath* p = new WaypointPath(("beat" + std::to_string(i)).c_str());
        world->paths.push_back(p->id);
        for (int k = 0; k < 2; ++k)
        {
            Waypoint w = {};
            w.Index = k;
            w.position = {x + 20 * k, 13, -y};
            p->AddWaypoint(w);
        }
        s.path = p->id;
        s.pathMode = WAYPOINT_BACKTRACE;
        Enemy* e = WorldEntityMakeEnemy(s, &scan);
        if (!e) return state.SkipWithError("an enemy did not load");
        enemies.push_back(e->GetHandle());
    }
    for (int i = 0; i < 60; ++i) world->Update(); // everyone lands and sets to work
    for (auto _ : state) world->Update();
    int alive = 0;
    for (const ObjectID& id : enemies) alive += IDPoolGetObject(&id) != nullptr;
    state.counters["enemies"] = alive;
    delete world;
    CurrentWorld = nullptr;
}

} // namespace

BENCHMARK(BM_WorldUpdateFungus)->Unit(benchmark::kMicrosecond);
