// Entities: one frame's gravity, update and physics step for 50 to 2,000
// moving boxes over a large compiled floor with walls, with the contacts the
// broad phase found against the pairs whose widened boxes overlap (fewer
// contacts than twice the pairs would be contacts lost); the same frame for the
// switch puzzles' objects: crates resting on buttons and lifts going up and
// down with a walker riding each, 200 to 2,000 entities; and swept box tests
// per second on one thread: against the six planes, and against a brush model
// of a compiled level with short moves.
// Everything runs on the recording graphics device (no drawing is timed).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "game/entities/mapobjects/block.h"
#include "game/entities/mapobjects/movers.h"
#include "game/entities/mapobjects/switches.h"
#include "game/entity/entity_local.h"
#include "game/entity/waypoint.h"
#include "gfx/core/gfx_device.h"
#include "mapc.h"
#include "platform/core/timer.h"
#include "support/mapfixtures.h"
#include "sys/window/syswindow.h"

namespace
{

SysWindow* s_window = nullptr;

bool _Device()
{
    if (GFXDevice()) return true;
    D9SetBackend(D9BACKEND_RECORD);
    D9DisplayMode desk = {1024, 768, 60, D9FMT_X8R8G8B8};
    D9DebugSetDesktopMode(&desk);
    s_window = SysWindowCreate("entities", SYSWS_POPUP, 0, 0, 640, 480, nullptr);
    return s_window && GFXInit(s_window, nullptr) == 1;
}

// A compiled level loaded from map text, kept for the whole program.
QBSP* _Level(const std::string& map)
{
    std::vector<uint8_t> bytes;
    std::string log;
    MapCompileOptions o;
    o.lighting = false;
    if (!MapCompile(map, o, &bytes, &log)) return nullptr;
    std::string path = (std::filesystem::temp_directory_path() / "kk_entity_bench.bsp").string();
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return nullptr;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    QBSP* level = QBSPLoad(path.c_str(), nullptr, nullptr, nullptr);
    remove(path.c_str());
    return level;
}

// The floor: 4096 x 4096 inside, walls 256 high.
QBSP* _Floor()
{
    static QBSP* s_floor = nullptr;
    if (!s_floor)
        s_floor = _Level(MapEntityText(MapKey("classname", "worldspawn"),
                                       MapRoomBrushes(0, 0, 0, 4096, 4096, 256)));
    return s_floor;
}

// A creature-sized box that falls when at rest and walks round a small circle about its
// place, so that the scene keeps its shape however long it runs.
class Walker : public Entity
{
public:
    Walker(vec3 at, float phase) : Entity(ENTITY_KIVKIV, 0), phase(phase)
    {
        home = at;
        for (int k = 0; k < 3; k++) box.min[k] = -8, box.max[k] = 8;
        box.radius = 8;
        box.BuildPlanes();
        flags |= EF_SHADOW;
        SetPosition(at);
    }
    int Update() override
    {
        frame++;
        float a = phase + frame * 0.1f;
        float dx = home.x + 4 * std::cos(a) - position.x,
              dz = home.z + 4 * std::sin(a) - position.z;
        float len = std::sqrt(dx * dx + dz * dz);
        float step = len > 1.5f ? 1.5f / len : 1.0f;
        velocity.x = dx * step;
        velocity.z = dz * step;
        return 1;
    }
    int OnMessage(int msg, intptr_t, intptr_t) override { return msg == MSG_GRAVITY; }

    float phase;
    int frame = 0;
};

// Groups of five boxes a little apart in cells 96 units square, as creatures stand about
// in a level: each meets its neighbours, the cells do not meet.
std::vector<std::unique_ptr<Walker>> _Scene(int count)
{
    std::vector<std::unique_ptr<Walker>> out;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(0, 1);
    int side = (int)std::ceil(std::sqrt(count / 5.0));
    const float offsets[5][2] = {{0, 0}, {19, 0}, {38, 0}, {9, 19}, {28, 19}};
    for (int i = 0; i < count; i++)
    {
        int cell = i / 5, k = i % 5;
        float x = 96 + (cell % side) * 96 + offsets[k][0];
        float z = -96 - (cell / side) * 96 - offsets[k][1];
        out.push_back(std::make_unique<Walker>(vec3{x, 8.04f, z}, u(rng) * 6.28f));
    }
    return out;
}

bool _WidenedOverlap(const Entity* a, const Entity* b)
{
    for (int k = 0; k < 3; k++)
    {
        float pa = (&a->position.x)[k], va = (&a->velocity.x)[k];
        float pb = (&b->position.x)[k], vb = (&b->velocity.x)[k];
        float alo = pa + a->box.min[k] - 1 + std::min(va, 0.0f);
        float ahi = pa + a->box.max[k] + 1 + std::max(va, 0.0f);
        float blo = pb + b->box.min[k] - 1 + std::min(vb, 0.0f);
        float bhi = pb + b->box.max[k] + 1 + std::max(vb, 0.0f);
        if (alo > bhi || blo > ahi) return false;
    }
    return true;
}

// The floor for a frame of 16 ms with falls at 300 units a second; null, the run skipped,
// without it.
QBSP* _FrameLevel(benchmark::State& state)
{
    if (!_Device() || !_Floor())
    {
        state.SkipWithError("no level");
        return nullptr;
    }
    FrameDelta = 16;
    EntitySetDownSpeed(300);
    return _Floor();
}

// One frame of gravity, updates and the physics step a timed turn, once the scene has settled
// for a few frames outside the timing.
void _TimeFrames(benchmark::State& state, QBSP* level)
{
    for (int i = 0; i < 10; i++)
    {
        EntityGravity();
        EntityUpdateAll();
        EntityPhysicsStep(level);
    }
    for (auto _ : state)
    {
        EntityGravity();
        EntityUpdateAll();
        EntityPhysicsStep(level);
    }
}

void BM_PhysicsFrame(benchmark::State& state)
{
    QBSP* level = _FrameLevel(state);
    if (!level) return;
    int n = (int)state.range(0);
    auto scene = _Scene(n);
    _TimeFrames(state, level);
    // The contacts of one broad phase as the frame starts, against the overlapping pairs.
    EntityGravity();
    EntityUpdateAll();
    std::vector<ObjectID> group;
    for (auto& w : scene) group.push_back(w->id);
    EntityBroadphase(level, group, 1, 2, 3, 0);
    double contacts = 0, pairs = 0;
    for (auto& w : scene) contacts += (double)w->contacts.size();
    for (size_t i = 0; i < scene.size(); i++)
        for (size_t j = i + 1; j < scene.size(); j++)
            pairs += _WidenedOverlap(scene[i].get(), scene[j].get());
    for (auto& w : scene) w->ClearContacts();
    state.counters["contacts"] = contacts;
    state.counters["overlap_pairs_x2"] = 2 * pairs;
    state.counters["per_entity_us"] = benchmark::Counter(
        (double)state.iterations() * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    scene.clear();
}

// Cubes of the given half size, planes built, at a place.
template <typename T> T* _Cube(T* e, float half, const vec3& at)
{
    for (int k = 0; k < 3; k++) e->box.min[k] = -half, e->box.max[k] = half;
    e->box.BuildPlanes();
    e->SetPosition(at);
    return e;
}

// Cells 128 units square, in each a crate resting on a button and a lift that goes up 64
// units and back at 50 units a second with a walker on it: four entities a cell.
void BM_SwitchesFrame(benchmark::State& state)
{
    QBSP* level = _FrameLevel(state);
    if (!level) return;
    const int cells = (int)state.range(0) / 4;
    const int side = (int)std::ceil(std::sqrt((double)cells));
    std::vector<std::unique_ptr<WaypointPath>> paths;
    std::vector<std::unique_ptr<Entity>> scene;
    for (int i = 0; i < cells; i++)
    {
        const float x = 96 + (i % side) * 128, z = -96 - (i / side) * 128;
        Button* button = _Cube(new Button(), 16, {x, 4, z});
        button->box.min[1] = -4, button->box.max[1] = 4;
        button->box.BuildPlanes();
        button->SetPosition(button->position);
        button->rest = button->position;
        button->switched = {x, 0, z};
        scene.emplace_back(button);
        scene.emplace_back(_Cube(new Block(), 8, {x, 16.05f, z}));
        auto path = std::make_unique<WaypointPath>("lift");
        path->AddWaypoint({0, 0, {x + 48, 16, z}, {0, 0, 0}});
        path->AddWaypoint({1, 0, {x + 48, 80, z}, {0, 0, 0}});
        Platform* lift = _Cube(new Platform(), 16, {x + 48, 16, z});
        lift->path.Follow(path->id);
        lift->path.follower->mode = WAYPOINT_BACKTRACE;
        lift->speed = 50;
        scene.emplace_back(lift);
        scene.emplace_back(new Walker({x + 48, 40.05f, z}, 0));
        paths.push_back(std::move(path));
    }
    _TimeFrames(state, level);
    // Every button should be down and every walker still on its lift.
    int pressed = 0, aboard = 0;
    for (size_t i = 0; i + 3 < scene.size(); i += 4)
    {
        pressed += static_cast<Button*>(scene[i].get())->down ? 1 : 0;
        const float top = scene[i + 2]->position.y + 16, feet = scene[i + 3]->position.y - 8;
        aboard += std::fabs(feet - top) < 1 ? 1 : 0;
    }
    state.counters["buttons_down"] = pressed;
    state.counters["walkers_aboard"] = aboard;
    state.counters["per_entity_us"] =
        benchmark::Counter((double)state.iterations() * (double)scene.size(),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    scene.clear();
    paths.clear();
}

struct Sweep
{
    vec3 start, disp;
};

// Moves of creature boxes around a target: a third meet it, the rest pass it or fall short.
std::vector<Sweep> _Sweeps(vec3 centre, float reach, float longest)
{
    std::vector<Sweep> out;
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-1, 1);
    for (int i = 0; i < 4096; i++)
    {
        vec3 s = {centre.x + u(rng) * reach, centre.y + u(rng) * reach, centre.z + u(rng) * reach};
        vec3 d;
        if (i % 3 == 0)
            d = {(centre.x - s.x) * 0.8f, (centre.y - s.y) * 0.8f, (centre.z - s.z) * 0.8f};
        else
            d = {u(rng) * longest, u(rng) * longest, u(rng) * longest};
        out.push_back({s, d});
    }
    return out;
}

void BM_SweepPlanes(benchmark::State& state)
{
    CollisionBox target, mover;
    for (int k = 0; k < 3; k++)
    {
        target.min[k] = -16, target.max[k] = 16;
        mover.min[k] = -8, mover.max[k] = 8;
    }
    target.BuildPlanes();
    const vec3 at = {100, 20, -100};
    target.SetPosition(at);
    std::vector<Sweep> sweeps = _Sweeps(at, 60, 40);
    size_t i = 0, hits = 0;
    for (auto _ : state)
    {
        const Sweep& s = sweeps[i++ & 4095];
        HitRecord h;
        memset(&h, 0, sizeof h);
        h.fraction = 1.0f;
        hits += target.SweepTest(nullptr, at, mover, s.start, s.disp, &h, 1.0f);
        benchmark::DoNotOptimize(h);
    }
    state.counters["sweeps/s"] =
        benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
    state.counters["hit"] = (double)hits / (double)state.iterations();
}

void BM_SweepBrushModel(benchmark::State& state)
{
    static QBSP* s_level = nullptr;
    if (!_Device() || (!s_level && !(s_level = _Level(MapFixtureBrushModels()))))
    {
        state.SkipWithError("no level");
        return;
    }
    CollisionBox lift, mover;
    lift.brushModel = 1;
    vec3 lo, hi;
    QBSPModelGetMin(s_level, 1, &lo);
    QBSPModelGetMax(s_level, 1, &hi);
    for (int k = 0; k < 3; k++)
    {
        lift.min[k] = (&lo.x)[k], lift.max[k] = (&hi.x)[k];
        mover.min[k] = -16, mover.max[k] = 16;
    }
    // Short moves (up to 64 units) about the lift's middle.
    const vec3 centre = {256, 72, -256};
    std::vector<Sweep> sweeps = _Sweeps(centre, 100, 64);
    const vec3 at = {0, 0, 0};
    size_t i = 0, hits = 0;
    for (auto _ : state)
    {
        const Sweep& s = sweeps[i++ & 4095];
        HitRecord h;
        hits += lift.SweepTest(s_level, at, mover, s.start, s.disp, &h, 1.0f);
        benchmark::DoNotOptimize(h);
    }
    state.counters["sweeps/s"] =
        benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
    state.counters["hit"] = (double)hits / (double)state.iterations();
}

} // namespace

BENCHMARK(BM_PhysicsFrame)->Arg(50)->Arg(200)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SwitchesFrame)->Arg(200)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SweepPlanes);
BENCHMARK(BM_SweepBrushModel);
