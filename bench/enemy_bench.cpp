// Enemies on the demo's data: 64 of the first three kinds (ZudodAzid,
// ShroomGuard, ShroomShooter) round the team of four in the walking level's
// far room, winding up, chasing, striking and spitting, with their hit boxes
// and shots; a frame of the World (gravity, the updates, the physics step and
// the animation, no drawing), and the look over the team alone, the scan
// share of it. On the recording graphics device with the build's own models.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_demo.h"
#include "game/entities/creatures/kivkiv.h"
#include "game/entities/enemies/enemy.h"
#include "game/world/world.h"
#include "gfx/core/gfx_device.h"
#include "platform/core/datafiles.h"
#include "platform/core/timer.h"

namespace
{

// The walking level with the team in the middle of the far room (kept unhurt, so that the
// fight goes on) and 64 enemies round it in eight rows; null when something did not load.
World* _Arena(std::vector<Enemy*>* enemies)
{
    World* world = new World();
    CurrentWorld = world;
    if (!world->MapLoad("Main\\Maps\\walk.bsp")) return nullptr;
    EntitySetDownSpeed(300);
    world->defaultCameraDir = {0, 0.34f, 0.94f};
    world->viewDistance = 160;
    FrameDelta = 16;
    // The level's own team, and as many more as its play list has room for, go to the far room.
    for (int i = 0; i < 4; ++i)
    {
        Creature* c = IDPoolGet<Creature>(world->GetPlayListSlot(i));
        if (!c) c = world->SpawnKivKiv(KivKivTypeName(i), {0, 13, 0}, nullptr);
        if (!c) return nullptr;
        world->AddToPlayList(c->GetHandle());
        c->SetPosition({-40.0f + 25 * i, 13, -910});
        c->flags |= EF_INVULNERABLE;
    }
    const int kinds[3] = {ENEMY_ZUDODAZID, ENEMY_SHROOMGUARD, ENEMY_SHROOMSHOOTER};
    for (int i = 0; i < 64; ++i)
    {
        EnemySettings s;
        s.type = kinds[i % 3];
        s.typeName = EnemyTypeName(s.type);
        s.position = {-240.0f + (i % 8) * 60, 14, -860.0f - (i / 8) * 14};
        s.direction = {0, 0, i % 2 ? 1.0f : -1.0f};
        Enemy* e = WorldEntityMakeEnemy(s);
        if (!e) return nullptr;
        enemies->push_back(e);
    }
    for (int i = 0; i < 60; ++i) world->Update(); // everyone lands and sets to
    int team = 0;
    for (int i = 0; i < 4; ++i) team += IDPoolGet<Creature>(world->GetPlayListSlot(i)) != nullptr;
    return team == 4 ? world : nullptr;
}

// How many of the enemies see one of the team, each by its own rule.
int _Seen(const std::vector<Enemy*>& enemies)
{
    int seen = 0;
    for (Enemy* e : enemies)
        seen +=
            e->ScanPlayList(e->subtype == ENEMY_ZUDODAZID ? ENEMY_SCAN_FIRST : ENEMY_SCAN_NEAREST,
                            160 * 160, true) != nullptr;
    return seen;
}

void BM_WorldUpdateEnemies(benchmark::State& state)
{
    if (!BenchDemoStart("enemy", "Models/Enemy"))
        return state.SkipWithError("no device, or the demo data is not built");
    std::vector<Enemy*> enemies;
    World* world = _Arena(&enemies);
    if (!world) return state.SkipWithError("the arena did not load");
    if (!_Seen(enemies)) return state.SkipWithError("nobody saw the team");
    for (auto _ : state) world->Update();
    delete world;
    CurrentWorld = nullptr;
}

void BM_EnemyScans(benchmark::State& state)
{
    if (!BenchDemoStart("enemy", "Models/Enemy"))
        return state.SkipWithError("no device, or the demo data is not built");
    std::vector<Enemy*> enemies;
    World* world = _Arena(&enemies);
    if (!world) return state.SkipWithError("the arena did not load");
    int seen = 0;
    for (auto _ : state) seen += _Seen(enemies);
    benchmark::DoNotOptimize(seen);
    if (!seen) state.SkipWithError("nobody saw the team");
    delete world;
    CurrentWorld = nullptr;
}

} // namespace

BENCHMARK(BM_WorldUpdateEnemies)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnemyScans)->Unit(benchmark::kMicrosecond);
