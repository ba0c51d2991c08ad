// Levels: load time of three OpenArena maps without and with their images
// (decoded afresh, or already in the texture cache; with images, each is drawn
// once, so that its upload to GL counts, as it does in the peer's load),
// frames per second flying each map's reference camera path at 800 x 600
// through the GL device (pacing off), and point and box traces per second on
// one thread. The maps come from the test corpus (tools/install-deps.sh test),
// with the same data folder as the peer's (textures, shader scripts, models);
// the camera paths are bench/paths/<map>.path.csv, one frame a row
// in the map file's axes (z up).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "gfx/2d/texture.h"
#include "gfx/core/gfx_device.h"
#include "gfx/level/camera.h"
#include "gfx/level/qbsp/qbsp_local.h"
#include "gfx/scene/light.h"
#include "support/openarena.h"
#include "sys/files/files.h"
#include "sys/window/syswindow.h"

namespace
{

const char* const kMaps[] = {"ctf_inyard", "oa_dm1", "oa_ctf2"};

struct PathFrame
{
    vec3 eye, target;
};

SysWindow* s_window = nullptr;

bool _Device()
{
    if (GFXDevice()) return true;
    D9SetBackend(D9BACKEND_GL);
    D9SetPresentPacing(0);
    s_window = SysWindowCreate("levels", SYSWS_POPUP, 0, 0, 800, 600, nullptr);
    if (!s_window || !GFXInit(s_window, nullptr)) return false;
    GFXSetLighting(true); // as the shell leaves it
    return true;
}

std::string _MapPath(const char* map)
{
    std::string folder = OpenArenaMapFolder();
    return folder.empty() ? folder : folder + "/" + map + ".bsp";
}

vec3 _GameAxes(float x, float y, float z)
{
    return {x, z, -y};
}

std::vector<PathFrame> _ReadPath(const char* map)
{
    std::vector<PathFrame> path;
    for (const CameraPathFrame& f :
         ReadCameraPath(std::string(KK_SOURCE_DIR "/bench/paths/") + map + ".path.csv"))
        path.push_back({_GameAxes(f.eye[0], f.eye[1], f.eye[2]),
                        _GameAxes(f.target[0], f.target[1], f.target[2])});
    return path;
}

// A pixel of each of the level's images and lightmaps drawn in the corner: the
// device hands a texture to GL at its first draw.
void _DrawEachTextureOnce(const QBSP* level)
{
    GFXBeginScene();
    GFXBeginSprite();
    for (int i = 0; i < level->textureCount; i++)
        if (Texture* t = level->textures[i].texture)
            TextureBltStretch(t, 0, 0, 1, 1, nullptr, nullptr, 0);
    for (int i = 0; i < level->lightmapCount; i++)
        if (Texture* t = level->lightmaps[i]) TextureBltStretch(t, 0, 0, 1, 1, nullptr, nullptr, 0);
    GFXEndSprite();
    GFXEndScene();
}

// Images: 0 none, 1 decoded afresh by every load, 2 already in the texture
// cache (an earlier load of the map stays alive and holds them).
void BM_Load(benchmark::State& state, const char* map, int images)
{
    std::string path = _MapPath(map);
    std::string textures = images ? OpenArenaDataFolder() : std::string();
    if (path.empty() || (images && textures.empty()))
    {
        state.SkipWithError(OpenArenaMissing());
        return;
    }
    if (!_Device())
    {
        state.SkipWithError("no graphics device");
        return;
    }
    // One load first, so that the files are read from memory and the device's
    // first-use costs are paid outside the timing.
    QBSP* warm = QBSPLoad(path.c_str(), images ? textures.c_str() : nullptr, nullptr, nullptr);
    if (warm && images) _DrawEachTextureOnce(warm);
    if (images != 2) QBSPDestroy(&warm);
    // The processor time of every thread of ours: the image decoding runs on several. The
    // uploads are left out of it (the peer's processor figure is without a driver) and counted
    // apart, in wall time.
    std::clock_t cpu0 = std::clock(), uploadCpu = 0;
    double uploadMs = 0;
    for (auto _ : state)
    {
        QBSP* level = QBSPLoad(path.c_str(), images ? textures.c_str() : nullptr, nullptr, nullptr);
        if (!level)
        {
            state.SkipWithError("the map did not load");
            return;
        }
        QBSPUseVertexColors(level, false);
        // Our uploads wait for a texture's first draw, where the peer's loader uploads as it
        // loads: each image and lightmap is drawn once, so that both sides count the upload.
        if (images)
        {
            std::clock_t c = std::clock();
            auto t = std::chrono::steady_clock::now();
            _DrawEachTextureOnce(level);
            uploadMs +=
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t)
                    .count();
            uploadCpu += std::clock() - c;
        }
        QBSPDestroy(&level);
    }
    state.counters["cpu_ms/load"] = (double)(std::clock() - cpu0 - uploadCpu) * 1000.0 /
                                    CLOCKS_PER_SEC / (double)state.iterations();
    if (images) state.counters["upload_ms"] = uploadMs / (double)state.iterations();
    if (images == 2) QBSPDestroy(&warm);
}

// One iteration is the whole path; the counter is its frames per second.
void BM_FlyPath(benchmark::State& state, const char* map)
{
    std::string path = _MapPath(map), textures = OpenArenaDataFolder();
    std::vector<PathFrame> frames = _ReadPath(map);
    if (path.empty() || textures.empty() || frames.empty())
    {
        state.SkipWithError(frames.empty() ? "no camera path" : OpenArenaMissing());
        return;
    }
    if (!_Device())
    {
        state.SkipWithError("no graphics device");
        return;
    }
    QBSP* level = QBSPLoad(path.c_str(), textures.c_str(), nullptr, nullptr);
    if (!level)
    {
        state.SkipWithError("the map did not load");
        return;
    }
    QBSPUseVertexColors(level, false);
    Camera* camera = CameraCreate(&frames[0].eye, 0, 0, 0);
    auto fly = [&]()
    {
        for (const PathFrame& f : frames)
        {
            CameraSetPosition(camera, &f.eye);
            CameraSetTarget(camera, &f.target);
            GFXClear(0, nullptr, 0xFF000000);
            GFXBeginScene();
            CameraApply(camera);
            QBSPRender(level, camera);
            GFXEndScene();
            GFXUpdate(nullptr, nullptr, nullptr);
        }
    };
    // One pass first, as the peer flies one: texture uploads and the driver's first-use costs
    // stay out of the timing on both sides.
    fly();
    // The processor time of every thread of ours (the GL rasterizer's too) per
    // frame: steadier than the frame rate when others share the machine.
    std::clock_t cpu0 = std::clock();
    for (auto _ : state) fly();
    double frameCount = (double)frames.size() * (double)state.iterations();
    state.counters["cpu_ms/frame"] =
        (double)(std::clock() - cpu0) * 1000.0 / CLOCKS_PER_SEC / frameCount;
    state.counters["fps"] = benchmark::Counter(frameCount, benchmark::Counter::kIsRate);
    CameraDestroy(&camera);
    QBSPDestroy(&level);
}

// Seeded traces that start near the camera path (open space) and run 16 units
// up to the longest in a random direction; boxes are a player's size. Long ones
// are sight lines and camera clipping, short ones a frame's move or a ground test.
struct TraceCase
{
    vec3 start, end;
};

std::vector<TraceCase> _Traces(const std::vector<PathFrame>& frames, float longest)
{
    std::vector<TraceCase> out;
    SysSrand(7);
    auto r = [](float a, float b) { return RandRangeF(a, b); };
    for (int i = 0; i < 4096; i++)
    {
        const vec3& e = frames[(size_t)i * 7 % frames.size()].eye;
        vec3 s = {e.x + r(-64, 64), e.y + r(-64, 64), e.z + r(-64, 64)};
        vec3 d = {r(-1, 1), r(-1, 1), r(-1, 1)};
        float len = r(16, longest);
        out.push_back({s, {s.x + d.x * len, s.y + d.y * len, s.z + d.z * len}});
    }
    return out;
}

void BM_Trace(benchmark::State& state, const char* map, bool box, float longest)
{
    std::string path = _MapPath(map);
    std::vector<PathFrame> frames = _ReadPath(map);
    if (path.empty() || frames.empty())
    {
        state.SkipWithError(frames.empty() ? "no camera path" : OpenArenaMissing());
        return;
    }
    if (!_Device())
    {
        state.SkipWithError("no graphics device");
        return;
    }
    QBSP* level = QBSPLoad(path.c_str(), nullptr, nullptr, nullptr);
    if (!level)
    {
        state.SkipWithError("the map did not load");
        return;
    }
    std::vector<TraceCase> traces = _Traces(frames, longest);
    const vec3 mins = {-15, -24, -15}, maxs = {15, 32, 15};
    size_t i = 0, hits = 0;
    for (auto _ : state)
    {
        const TraceCase& t = traces[i++ & 4095];
        HitRecord hit;
        QBSPTrace(level, box ? &mins : nullptr, box ? &maxs : nullptr, &t.start, &t.end, &hit,
                  1.0f);
        hits += hit.fraction < 1.0f;
        benchmark::DoNotOptimize(hit);
    }
    state.counters["traces/s"] =
        benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
    state.counters["hit"] = (double)hits / (double)state.iterations();
    QBSPDestroy(&level);
}

} // namespace

BENCHMARK_CAPTURE(BM_Load, ctf_inyard, kMaps[0], 0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Load, oa_dm1, kMaps[1], 0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Load, oa_ctf2, kMaps[2], 0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Load, ctf_inyard_images, kMaps[0], 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Load, oa_dm1_images, kMaps[1], 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Load, oa_ctf2_images, kMaps[2], 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Load, ctf_inyard_images_cached, kMaps[0], 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Load, oa_dm1_images_cached, kMaps[1], 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Load, oa_ctf2_images_cached, kMaps[2], 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_FlyPath, ctf_inyard, kMaps[0])
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);
BENCHMARK_CAPTURE(BM_FlyPath, oa_dm1, kMaps[1])
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);
BENCHMARK_CAPTURE(BM_FlyPath, oa_ctf2, kMaps[2])
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);
BENCHMARK_CAPTURE(BM_Trace, ctf_inyard_point_long, kMaps[0], false, 1024.0f);
BENCHMARK_CAPTURE(BM_Trace, oa_dm1_point_long, kMaps[1], false, 1024.0f);
BENCHMARK_CAPTURE(BM_Trace, oa_ctf2_point_long, kMaps[2], false, 1024.0f);
BENCHMARK_CAPTURE(BM_Trace, ctf_inyard_point_short, kMaps[0], false, 64.0f);
BENCHMARK_CAPTURE(BM_Trace, oa_dm1_point_short, kMaps[1], false, 64.0f);
BENCHMARK_CAPTURE(BM_Trace, oa_ctf2_point_short, kMaps[2], false, 64.0f);
BENCHMARK_CAPTURE(BM_Trace, ctf_inyard_box_long, kMaps[0], true, 1024.0f);
BENCHMARK_CAPTURE(BM_Trace, oa_dm1_box_long, kMaps[1], true, 1024.0f);
BENCHMARK_CAPTURE(BM_Trace, oa_ctf2_box_long, kMaps[2], true, 1024.0f);
BENCHMARK_CAPTURE(BM_Trace, ctf_inyard_box_short, kMaps[0], true, 64.0f);
BENCHMARK_CAPTURE(BM_Trace, oa_dm1_box_short, kMaps[1], true, 64.0f);
BENCHMARK_CAPTURE(BM_Trace, oa_ctf2_box_short, kMaps[2], true, 64.0f);
