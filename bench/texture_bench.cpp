// The 2D side of the graphics engine: texture loading from level-sized image
// files (a level loads about a hundred JPEG and TGA textures, so a level's load
// time is mostly spent here), first as bare image decoding, then through the
// texture cache on the GL device; font creation for the faces the default
// configuration makes; and blits per second through the shared sprite batch. An image
// larger than the device takes, fitted as it is decoded or after.
#include "gfx/2d/font.h"
#include "gfx/2d/texture.h"
#include "gfx/core/gfx_device.h"
#include "sys/d3dx/d3dximage.h"
#include "sys/window/syswindow.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

static std::string s_benchDir;

static void _BenchDirRemove()
{
    std::filesystem::remove_all(s_benchDir);
}

static std::string _BenchDir()
{
    if (s_benchDir.empty())
    {
        char tmpl[] = "/tmp/kkbench.XXXXXX";
        s_benchDir = mkdtemp(tmpl);
        atexit(_BenchDirRemove);
    }
    return s_benchDir;
}

// A picture with detail everywhere, as level art has (JPEG time depends on it).
static std::string _BenchImage(int side, int kind, const char* ext, bool alpha)
{
    std::string path = _BenchDir() + "/img" + std::to_string(side) + (alpha ? "a" : "") + ext;
    if (access(path.c_str(), F_OK) == 0) return path;
    D9XImage img;
    img.width = img.height = side;
    img.hasAlpha = alpha;
    srand(7);
    for (int y = 0; y < side; y++)
        for (int x = 0; x < side; x++)
        {
            uint32_t r = (x * 255 / side) ^ (rand() & 31), g = (y * 255 / side) ^ (rand() & 31);
            uint32_t b = ((x ^ y) & 0xFF), a = alpha ? (x + y) & 0xFF : 255;
            img.pixels.push_back(a << 24 | r << 16 | g << 8 | b);
        }
    D9XImageSaveFile(path.c_str(), img, kind);
    return path;
}

static void _BenchLoad(benchmark::State& state, const std::string& path)
{
    std::vector<D9XImage> chain;
    for (auto _ : state)
    {
        // As a texture is made: the decoded image becomes the chain's top level.
        D9XImage img;
        bool ok = D9XImageLoadFile(path.c_str(), &img) != 0;
        int w = D9XImageNextPow2(img.width), h = D9XImageNextPow2(img.height);
        if (!ok || !D9XImageBuildChain(std::move(img), w, h, 0, &chain))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(chain.data());
    }
}

static void BM_ImageLoadJpeg(benchmark::State& state)
{
    _BenchLoad(state, _BenchImage((int)state.range(0), D9XIFF_JPG, ".jpg", false));
}
BENCHMARK(BM_ImageLoadJpeg)->Arg(256)->Arg(512)->Unit(benchmark::kMillisecond);

static void BM_ImageLoadTga(benchmark::State& state)
{
    _BenchLoad(state, _BenchImage((int)state.range(0), D9XIFF_TGA, ".tga", true));
}
BENCHMARK(BM_ImageLoadTga)->Arg(256)->Arg(512)->Unit(benchmark::kMillisecond);

// A loading screen is not a power of two: it is rescaled before its chain is cut.
static void BM_ImageLoadRescaled(benchmark::State& state)
{
    _BenchLoad(state, _BenchImage(600, D9XIFF_JPG, ".jpg", false));
}
BENCHMARK(BM_ImageLoadRescaled)->Unit(benchmark::kMillisecond);

// An 8192 x 8192 JPEG for a device whose largest texture is 4096 x 4096: decoded whole and
// then rescaled (fit 0), or fitted as it is decoded (fit 4096), as texture loading does.
// peak_MB: the most a process that loads it once holds at a time, above what it held before.
static bool _BenchLoadOversized(const std::string& path, int fit)
{
    std::vector<D9XImage> chain;
    D9XImage img;
    bool ok = D9XImageLoadFile(path.c_str(), &img, nullptr, fit) != 0;
    ok = ok && D9XImageBuildChain(std::move(img), 4096, 4096, 0, &chain);
    benchmark::DoNotOptimize(chain.data());
    return ok;
}

static void BM_ImageLoadOversized(benchmark::State& state)
{
    const int fit = (int)state.range(0);
    std::string path = _BenchImage(8192, D9XIFF_JPG, ".jpg", false);
    for (auto _ : state)
        if (!_BenchLoadOversized(path, fit)) state.SkipWithError("load failed");
    // Measured in a child of its own, whose high-water mark starts where it was forked.
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_t child = fork();
    if (child == 0)
    {
        struct rusage before, after;
        getrusage(RUSAGE_SELF, &before);
        _BenchLoadOversized(path, fit);
        getrusage(RUSAGE_SELF, &after);
        long grown = after.ru_maxrss - before.ru_maxrss;
        ssize_t n = write(fds[1], &grown, sizeof grown);
        _exit(n == sizeof grown ? 0 : 1);
    }
    long grown = 0;
    if (child > 0 && read(fds[0], &grown, sizeof grown) == sizeof grown)
        state.counters["peak_MB"] = (double)grown / 1024;
    close(fds[0]);
    close(fds[1]);
    if (child > 0) waitpid(child, nullptr, 0);
}
BENCHMARK(BM_ImageLoadOversized)->Arg(0)->Arg(4096)->Unit(benchmark::kMillisecond);

// ---- On the GL device, as the game runs ----

// The graphics engine on GL in a 640 x 480 window, the default configuration's mode.
static bool _BenchGraphics()
{
    static int ready = -1;
    if (ready >= 0) return ready == 1;
    D9SetBackend(D9BACKEND_GL);
    D9SetPresentPacing(0);
    SysWindow* w = SysWindowCreate("2d bench", SYSWS_POPUP, 0, 0, 640, 480, nullptr);
    ready = w && GFXInit(w, nullptr) ? 1 : 0;
    return ready == 1;
}

// TextureCreate of a file and the last release (which frees it, so the next load reads the
// file again); with upload, a first blit sends its levels to GL as the first frame would.
static void _BenchTextureCreate(benchmark::State& state, const std::string& path, bool upload)
{
    if (!_BenchGraphics())
    {
        state.SkipWithError("no GL device");
        return;
    }
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        Texture* t = TextureCreate(0, path.c_str(), false, 0);
        if (!t)
        {
            state.SkipWithError("TextureCreate failed");
            break;
        }
        if (upload)
        {
            GFXBeginSprite();
            D9WinRect one = {0, 0, 1, 1};
            TextureBlt(t, 0, 0, &one, nullptr, 0);
            GFXEndSprite();
            D9DebugFinish(GFXDevice());
        }
        TextureRelease(&t);
    }
    // A level's worth of these, in wall-clock milliseconds.
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (state.iterations() > 0) state.counters["ms_per_100"] = s / (double)state.iterations() * 1e5;
}

static void BM_TextureCreateJpeg(benchmark::State& state)
{
    _BenchTextureCreate(state, _BenchImage((int)state.range(0), D9XIFF_JPG, ".jpg", false),
                        state.range(1) != 0);
}
BENCHMARK(BM_TextureCreateJpeg)
    ->ArgsProduct({{256, 512}, {0, 1}})
    ->ArgNames({"side", "upload"})
    ->Unit(benchmark::kMillisecond);

static void BM_TextureCreateTga(benchmark::State& state)
{
    _BenchTextureCreate(state, _BenchImage((int)state.range(0), D9XIFF_TGA, ".tga", true),
                        state.range(1) != 0);
}
BENCHMARK(BM_TextureCreateTga)
    ->ArgsProduct({{256, 512}, {0, 1}})
    ->ArgNames({"side", "upload"})
    ->Unit(benchmark::kMillisecond);

// The fonts the default configuration creates at 640 pixels across: the main font, "Arial" at
// 640 x 0.01875, and the HUD's, "Comic Sans" at 640 x 0.028125.
static void BM_FontCreate(benchmark::State& state, const char* face, int height)
{
    if (!_BenchGraphics())
    {
        state.SkipWithError("no GL device");
        return;
    }
    for (auto _ : state)
    {
        Font* f = FontCreate(face, height, 0);
        if (!f)
        {
            state.SkipWithError("FontCreate failed");
            break;
        }
        FontDestroy(&f);
    }
}
BENCHMARK_CAPTURE(BM_FontCreate, main_arial_12, "Arial", (int)(640 * 0.01875))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FontCreate, hud_comic_sans_18, "Comic Sans", (int)(640 * 0.028125))
    ->Unit(benchmark::kMillisecond);

// Blits through the sprite batch as the HUD and menus draw them: 64 x 64 images at their
// natural size (or turned), each flushed at once, 200 to a batch, waiting for GL at its end.
// Blits per second are wall-clock, with the rasterising; "submit_per_second" counts only the
// time the game's thread spends handing them over.
static void BM_SpriteBlits(benchmark::State& state)
{
    if (!_BenchGraphics())
    {
        state.SkipWithError("no GL device");
        return;
    }
    static Texture* img =
        TextureCreate(0, _BenchImage(64, D9XIFF_TGA, ".tga", true).c_str(), false, 0);
    if (!img)
    {
        state.SkipWithError("TextureCreate failed");
        return;
    }
    const int perBatch = 200;
    const float angle = state.range(0) ? 0.5f : 0.0f;
    double submit = 0;
    for (auto _ : state)
    {
        auto t0 = std::chrono::steady_clock::now();
        GFXBeginScene();
        GFXBeginSprite();
        for (int i = 0; i < perBatch; ++i)
            TextureBlt(img, (float)(i * 37 % 576), (float)(i * 53 % 416), nullptr, nullptr, angle);
        GFXEndSprite();
        GFXEndScene();
        submit += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        D9DebugFinish(GFXDevice());
    }
    state.SetItemsProcessed(state.iterations() * perBatch);
    if (submit > 0)
        state.counters["submit_per_second"] = (double)state.iterations() * perBatch / submit;
}
BENCHMARK(BM_SpriteBlits)
    ->ArgName("turned")
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
