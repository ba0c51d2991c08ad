// Map objects at work: twenty turrets firing model shots with trails across a
// compiled room and eight geysers lifting a creature each inside their particle
// columns. One frame is the entities' gravity, update and physics step and the
// effects' update, on a clock that advances 16 ms a frame; the counters give the
// shots in flight and the physics step's share of the frame.
// Everything runs on the recording graphics device (no drawing is timed).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "game/entities/creature.h"
#include "game/entities/shots.h"
#include "game/entities/turret.h"
#include "game/entities/volumes.h"
#include "game/entity/entity_local.h"
#include "gfx/2d/texture.h"
#include "gfx/core/gfx_device.h"
#include "gfx/fx/fx.h"
#include "gfx/scene/model.h"
#include "gfx/scene/model_fixtures.h"
#include "mapc.h"
#include "platform/core/timer.h"
#include "support/mapfixtures.h"
#include "sys/clock/clock.h"
#include "sys/window/syswindow.h"

namespace
{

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
    SysWindow* w = SysWindowCreate("volumes", SYSWS_POPUP, 0, 0, 640, 480, nullptr);
    return w && GFXInit(w, nullptr) == 1;
}

std::filesystem::path _Dir()
{
    static std::filesystem::path dir = std::filesystem::temp_directory_path() / "kk_volumes_bench";
    return dir;
}

void _Write(const std::filesystem::path& p, const std::string& bytes)
{
    std::filesystem::create_directories(p.parent_path());
    FILE* f = fopen(p.c_str(), "wb");
    if (!f) return;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

// An 8 x 8 white picture in 32-bit TGA.
std::string _Tga()
{
    std::string t(18, '\0');
    t[2] = 2;
    t[12] = 8;
    t[14] = 8;
    t[16] = 32;
    t += std::string(8 * 8 * 4, '\xff');
    return t;
}

// The room: 2048 x 2048 inside, walls 256 high; in the level x 0..2048, z -2048..0.
QBSP* _Room()
{
    static QBSP* s_room = nullptr;
    if (s_room) return s_room;
    std::vector<uint8_t> bytes;
    std::string log;
    MapCompileOptions o;
    o.lighting = false;
    if (!MapCompile(MapEntityText(MapKey("classname", "worldspawn"),
                                  MapRoomBrushes(0, 0, 0, 2048, 2048, 256)),
                    o, &bytes, &log))
        return nullptr;
    const std::filesystem::path bsp = _Dir() / "room.bsp";
    _Write(bsp, std::string(bytes.begin(), bytes.end()));
    s_room = QBSPLoad(bsp.c_str(), nullptr, nullptr, nullptr);
    return s_room;
}

void _Frame(QBSP* level, double* physicsNs)
{
    s_nowNs += 16000000ull;
    FrameDelta = 16;
    EntityGravity();
    EntityUpdateAll();
    auto t0 = std::chrono::steady_clock::now();
    EntityPhysicsStep(level);
    *physicsNs += (double)std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::steady_clock::now() - t0)
                      .count();
    FXUpdateAll();
}

void BM_TurretsAndGeysersFrame(benchmark::State& state)
{
    SysClockSetSource(_Now);
    QBSP* level = _Device() ? _Room() : nullptr;
    if (!level)
    {
        state.SkipWithError("no level");
        SysClockSetSource(nullptr);
        return;
    }
    EntitySetDownSpeed(300);
    _Write(_Dir() / "shot.ms3d", Ms3dFixture::Triangle1().Bytes());
    _Write(_Dir() / "puff.tga", _Tga());
    Model* shot = ModelLoad(0, (_Dir() / "shot.ms3d").c_str());
    Texture* puff = TextureCreate(0, (_Dir() / "puff.tga").c_str(), false, 0);
    // Ten turrets on each of two facing walls, aimed across the room.
    for (int i = 0; i < 20; i++)
    {
        Turret* t = new Turret();
        const bool west = i < 10;
        t->SetPosition({west ? 100.0f : 1948.0f, 64, -200.0f - 180.0f * (i % 10)});
        t->SetDirection({west ? 1.0f : -1.0f, 0, 0});
        t->SetProjModel(shot ? ModelAddRef(shot) : nullptr);
        t->SetFXTexture(puff ? TextureAddRef(puff) : nullptr);
        t->SetSpeed(400);
        t->SetDelay(250);
    }
    // Eight geysers down the middle, each with a creature standing in its column.
    for (int i = 0; i < 8; i++)
    {
        const vec3 at = {1024, 32, -300.0f - 200.0f * i};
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
    double physicsNs = 0;
    // Until the shots fill the room and the columns are full.
    for (int i = 0; i < 300; i++) _Frame(level, &physicsNs);
    physicsNs = 0;
    for (auto _ : state) _Frame(level, &physicsNs);
    int shots = 0;
    for (const ObjectID& id : EntityList)
        if (IDPoolGet<Shot>(id)) shots++;
    state.counters["shots"] = shots;
    state.counters["physics_ms_per_frame"] = physicsNs / 1e6 / (double)state.iterations();
    EntityDestroyAllLists();
    FXDestroyAll();
    if (shot) ModelRelease(&shot);
    if (puff) TextureRelease(&puff);
    SysClockSetSource(nullptr);
}
BENCHMARK(BM_TurretsAndGeysersFrame)->Unit(benchmark::kMillisecond);

} // namespace
