// Texture loading from level-sized image files: a level loads about a hundred
// JPEG and TGA textures, so a level's load time is mostly spent here.
#include "sys/d3dx/d3dximage.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>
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
        D9XImage img;
        if (!D9XImageLoadFile(path.c_str(), &img) ||
            !D9XImageBuildChain(img, D9XImageNextPow2(img.width), D9XImageNextPow2(img.height), 0,
                                &chain))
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
