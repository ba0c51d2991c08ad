// Shots: one frame's entity update, physics step and effect update with 300 model shots
// bouncing round a compiled room, each trailing its cloud of puffs, and 50 gas clouds round
// 50 standing enemies, each with its cloud of particles on the enemy's model; then the same
// frame with the Machines' map objects at work beside them: twenty turrets firing trailing
// shots across the room and eight geysers lifting a creature each inside their columns. The
// physics step's share of the frame is reported beside it. Runs on the recording graphics
// device, on a clock that advances 16 ms a frame (the turrets' timers run on it).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>

#include "game/entities/creatures/creature.h"
#include "game/entities/mapobjects/turret.h"
#include "game/entities/mapobjects/volumes.h"
#include "game/entities/projectiles/shots.h"
#include "gfx/2d/texture.h"
#include "gfx/core/gfx_device.h"
#include "gfx/fx/fx.h"
#include "gfx/scene/instance.h"
#include "gfx/scene/model.h"
#include "gfx/scene/model_fixtures.h"
#include "mapc.h"
#include "platform/core/timer.h"
#include "support/mapfixtures.h"
#include "sys/clock/clock.h"
#include "sys/window/syswindow.h"

namespace
{

SysWindow* s_window = nullptr;
uint64_t s_nowNs = 1000000000ull;
uint64_t _Now()
{
    return s_nowNs;
}

bool _Device()
{
    if (GFXDevice()) return true;
    D9SetBackend(D9BACKEND_RECORD);
    D9DisplayMode desk = {1024, 768, 60, D9FMT_X8R8G8B8};
    D9DebugSetDesktopMode(&desk);
    s_window = SysWindowCreate("shots", SYSWS_POPUP, 0, 0, 640, 480, nullptr);
    return s_window && GFXInit(s_window, nullptr) == 1;
}

std::string _Temp(const char* name)
{
    return (std::filesystem::temp_directory_path() / name).string();
}

bool _Write(const std::string& path, const std::string& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    return true;
}

// The room: 1024 x 1024 inside, 256 high.
QBSP* _Room()
{
    static QBSP* s_room = nullptr;
    if (s_room) return s_room;
    std::vector<uint8_t> bytes;
    std::string log;
    MapCompileOptions o;
    o.lighting = false;
    if (!MapCompile(MapEntityText(MapKey("classname", "worldspawn"),
                                  MapRoomBrushes(0, 0, 0, 1024, 1024, 256)),
                    o, &bytes, &log))
        return nullptr;
    std::string path = _Temp("kk_shots_bench.bsp");
    if (!_Write(path, std::string(bytes.begin(), bytes.end()))) return nullptr;
    s_room = QBSPLoad(path.c_str(), nullptr, nullptr, nullptr);
    remove(path.c_str());
    return s_room;
}

// A shot's model: one triangle 6 units across.
Model* _ShotModel()
{
    Ms3dFixture f = Ms3dFixture::Triangle1();
    f.vertices = {{{-3, -3, 0}}, {{3, -3, 0}}, {{0, 3, 0}}};
    std::string path = _Temp("kk_shots_bench.ms3d");
    if (!_Write(path, f.Bytes())) return nullptr;
    Model* m = ModelLoad(0, path.c_str());
    remove(path.c_str());
    return m;
}

// Something that stands and shoots, with a model for its gas to hang on.
class Stander : public Entity
{
public:
    Stander(int type, vec3 at, Model* model) : Entity(type, 0)
    {
        for (int k = 0; k < 3; k++) box.min[k] = -8, box.max[k] = 8;
        box.radius = 8;
        box.BuildPlanes();
        SetModel(InstanceCreate(0, model, 0, 0, 0, 0, nullptr));
        SetPosition(at);
    }
    int OnMessage(int, intptr_t, intptr_t) override { return 0; }
};

// Twenty turrets, ten on each of two facing walls, firing trailing shots across the room every
// 250 ms, and eight geysers down its middle, each lifting a creature that stands in its column.
void _Machines(Model* model, Texture* puff)
{
    EntitySetDownSpeed(300);
    for (int i = 0; i < 20; i++)
    {
        Turret* t = new Turret();
        const bool west = i < 10;
        t->SetPosition({west ? 40.0f : 984.0f, 64, -60.0f - 90.0f * (i % 10)});
        t->SetDirection({west ? 1.0f : -1.0f, 0, 0});
        t->SetProjModel(ModelAddRef(model));
        t->SetFXTexture(TextureAddRef(puff));
        t->SetSpeed(400);
        t->SetDelay(250);
    }
    for (int i = 0; i < 8; i++)
    {
        const vec3 at = {512, 32, -80.0f - 110.0f * i};
        Geyser* g = new Geyser();
        g->SetPosition(at);
        for (int k = 0; k < 3; k++) g->box.min[k] = -40, g->box.max[k] = 40;
        g->SetUpSpeed(120);
        g->SetOnDelay(2000);
        g->SetOffDelay(1000);
        g->SetFX(puff, 200, 220, 255);
        Creature* c = new Creature(ENTITY_ENEMY, 0);
        for (int k = 0; k < 3; k++) c->box.min[k] = -8, c->box.max[k] = 8;
        c->box.radius = 8;
        c->hp = c->maxhp = 1000000;
        c->SetPosition(at);
    }
}

// The shots' scene, with the Machines' map objects beside it when machines is set.
void _ShotsFrame(benchmark::State& state, bool machines)
{
    if (!_Device() || !_Room())
    {
        state.SkipWithError("no level");
        return;
    }
    QBSP* level = _Room();
    Model* model = _ShotModel();
    Texture* puff = TextureCreateRadial("bench_puff", 200, 255, 120, 0, 16);
    if (!model || !puff)
    {
        state.SkipWithError("no model or texture");
        return;
    }
    SysClockSetSource(_Now);
    FrameDelta = 16;
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(0, 1);
    // Every entity is the object manager's, deleted with the lists at the end. The shooter is
    // an enemy, so that the shots bounce off its team mates and the scene keeps its size.
    Stander* turret = new Stander(ENTITY_ENEMY, {512, 128, -512}, model);
    // 50 enemies in a row of gas, far enough apart that the clouds do not meet.
    for (int i = 0; i < 50; i++)
    {
        vec3 at = {64.0f + (i % 10) * 96, 24, -64.0f - (i / 10) * 96};
        Stander* enemy = new Stander(ENTITY_ENEMY, at, model);
        new GasCloud(enemy->GetHandle(), at, {24, 24, 24}, {0, 1, 0}, puff, 8, 120, 255, 80, -1);
    }
    // 300 shots flying every way, bouncing for ever.
    for (int i = 0; i < 300; i++)
    {
        vec3 at = {100 + 824 * u(rng), 32 + 192 * u(rng), -100 - 824 * u(rng)};
        ModelShot* s =
            new ModelShot(turret->GetHandle(), at, 300, model, puff, 255, 220, 120, true, -1, -1);
        float a = 6.2832f * u(rng), e = 0.6f * (u(rng) - 0.5f);
        s->SetDirection({std::cos(a) * std::cos(e), std::sin(e), std::sin(a) * std::cos(e)});
    }
    if (machines) _Machines(model, puff);
    TextureRelease(&puff);
    using Clock = std::chrono::steady_clock;
    double physics = 0, all = 0;
    auto frame = [&]
    {
        s_nowNs += 16000000ull;
        const auto t0 = Clock::now();
        EntityGravity();
        EntityUpdateAll();
        const auto t1 = Clock::now();
        EntityPhysicsStep(level);
        const auto t2 = Clock::now();
        InstanceAnimateAll();
        FXUpdateAll();
        const auto t3 = Clock::now();
        physics += std::chrono::duration<double>(t2 - t1).count();
        all += std::chrono::duration<double>(t3 - t0).count();
    };
    // Let the trails, clouds and columns fill up (and the turrets' shots cross) outside the
    // timing.
    for (int i = 0; i < (machines ? 300 : 60); i++) frame();
    physics = all = 0;
    for (auto _ : state) frame();
    state.counters["physics_share"] = all > 0 ? physics / all : 0;
    state.counters["effects"] = FXCount();
    EntityDestroyAllLists();
    FXDestroyAll();
    ModelRelease(&model);
    SysClockSetSource(nullptr);
}

void BM_ShotsFrame(benchmark::State& state)
{
    _ShotsFrame(state, false);
}

void BM_ShotsTurretsAndGeysersFrame(benchmark::State& state)
{
    _ShotsFrame(state, true);
}

} // namespace

BENCHMARK(BM_ShotsFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShotsTurretsAndGeysersFrame)->Unit(benchmark::kMillisecond);
