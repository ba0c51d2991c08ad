// Model loading, and animating and drawing many skinned instances, on the
// recording device (what the game does per frame minus the GL submission).
// The same loads beside assimp's (MilkShape 3D, no post-processing) and
// Irrlicht's (Quake II), with the ratios and their targets, are printed by
// kk_peer_model (bench/peers), built where those libraries are installed.
#include "../tests/gfx/scene/model_fixtures.h"
#include "gfx/2d/texture.h"
#include "gfx/core/gfx_device.h"
#include "gfx/level/camera.h"
#include "gfx/scene/instance.h"
#include "gfx/scene/mesh.h"
#include "gfx/scene/mfx.h"
#include "gfx/scene/model.h"
#include "gfx/scene/skeleton.h"
#include "sys/d3d/d3d.h"
#include "sys/window/syswindow.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// The graphics engine on the recording device, in a hidden window, as the game starts it.
struct Device
{
    SysWindow* window = nullptr;
    D9Device* dev = nullptr;
    Device()
    {
        D9SetBackend(D9BACKEND_RECORD);
        D9DisplayMode desk = {1024, 768, 60, D9FMT_X8R8G8B8};
        D9DebugSetDesktopMode(&desk);
        window = SysWindowCreate("bench", SYSWS_POPUP, 0, 0, 640, 480, nullptr);
        if (window && GFXInit(window, nullptr)) dev = GFXDevice();
    }
};
Device& TheDevice()
{
    static Device d;
    return d;
}

void Load(benchmark::State& state, const char* path)
{
    if (!TheDevice().dev)
    {
        state.SkipWithError("no graphics device");
        return;
    }
    // The model's textures stay in the texture cache: only the model file is read.
    Model* first = ModelLoad(0, path);
    if (!first)
    {
        state.SkipWithError("model missing: install assimp-testmodels");
        return;
    }
    std::vector<Texture*> held;
    for (uint32_t i = 0; i < first->materialCount; i++)
        if (first->textures[i]) held.push_back(TextureAddRef(first->textures[i]));
    ModelRelease(&first);
    for (auto _ : state)
    {
        Model* m = ModelLoad(0, path);
        if (!m)
        {
            state.SkipWithError("the model stopped loading");
            break;
        }
        ModelRelease(&m);
    }
    for (Texture* t : held) TextureRelease(&t);
}

// A skinned tube of 24 x 40 vertices on a chain of 8 joints, 30 frames of bending.
std::string SkinnedTube()
{
    Ms3dFixture f;
    const int around = 24, along = 40, joints = 8;
    for (int j = 0; j < along; j++)
        for (int i = 0; i < around; i++)
        {
            float a = 6.2831853f * i / around;
            Ms3dFixture::Vertex v = {{std::cos(a), j * 0.25f, std::sin(a)},
                                     (int8_t)(j * joints / along)};
            f.vertices.push_back(v);
        }
    Ms3dFixture::Group g{"tube", {}, -1};
    for (int j = 0; j + 1 < along; j++)
        for (int i = 0; i < around; i++)
        {
            uint16_t a = (uint16_t)(j * around + i), b = (uint16_t)(j * around + (i + 1) % around);
            uint16_t c = (uint16_t)(a + around), d = (uint16_t)(b + around);
            for (auto tri : {std::array<uint16_t, 3>{a, b, c}, std::array<uint16_t, 3>{b, d, c}})
            {
                Ms3dFixture::Triangle t{};
                for (int k = 0; k < 3; k++) t.v[k] = tri[k], t.normal[k][0] = 1, t.s[k] = (float)i;
                g.triangles.push_back((uint16_t)f.triangles.size());
                f.triangles.push_back(t);
            }
        }
    f.groups = {g};
    f.totalFrames = 30;
    for (int k = 0; k < joints; k++)
    {
        Ms3dFixture::Joint jt;
        char name[16];
        std::snprintf(name, sizeof name, "j%d", k);
        jt.name = name;
        std::snprintf(name, sizeof name, "j%d", k - 1);
        jt.parent = k ? name : "";
        jt.position[1] = k ? 10.0f / joints : 0;
        jt.rotKeys = {{0, {0, 0, 0}}, {15.0f / 24, {0, 0, 0.3f}}, {29.0f / 24, {0, 0, 0}}};
        f.joints.push_back(jt);
    }
    return f.Bytes();
}

void AnimateAndDraw(benchmark::State& state)
{
    TheDevice();
    const char* path = "/tmp/kk_bench_tube.ms3d";
    const char* anm = "/tmp/kk_bench_tube.anm";
    std::string bytes = SkinnedTube();
    FILE* f = std::fopen(path, "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    f = std::fopen(anm, "w");
    std::fputs("numStates=1\ns=0 e=29 d=1000\n", f);
    std::fclose(f);
    Model* m = ModelLoad(0, path);
    int n = (int)state.range(0);
    for (int i = 0; i < n; i++)
        InstanceCreate(0, m, (float)(i % 20) * 5, 0, (float)(i / 20) * -5, 1, anm);
    // Looking down on the whole crowd, so that every instance passes the culling.
    D9Vector3 eye = {47, 60, 60}, at = {47, 0, -(float)(n / 20) * 2.5f};
    Camera* cam = CameraCreate(&eye, 0, 0, 0);
    CameraSetTarget(cam, &at);
    for (auto _ : state)
    {
        CameraApply(cam);
        InstanceAnimateAll();
        InstanceRenderAll();
        D9RecordClear(TheDevice().dev);
    }
    state.counters["instances"] = n;
    state.counters["vertices"] = m->mesh.vertexCount;
    InstanceDestroyAll();
    ModelRelease(&m);
    CameraDestroy(&cam);
}
} // namespace

BENCHMARK_CAPTURE(Load, Wuson_ms3d, "/usr/share/assimp/models/MS3D/Wuson.ms3d")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Load, jeep1_ms3d, "/usr/share/assimp/models/MS3D/jeep1.ms3d")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Load, twospheres_ms3d, "/usr/share/assimp/models/MS3D/twospheres.ms3d")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Load, twospheres_withmats_ms3d,
                  "/usr/share/assimp/models/MS3D/twospheres_withmats.ms3d")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Load, sydney_md2, "/usr/share/assimp/models/MD2/sydney.md2")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Load, faerie_md2, "/usr/share/assimp/models/MD2/faerie.md2")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(AnimateAndDraw)->Arg(1)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);
