// Opening faces and measuring the printable characters, which every font
// creation does once per glyph texture size it tries.
#include "sys/glyphs/glyphs.h"

#include <benchmark/benchmark.h>

// The default configuration's fonts: "Arial" at the main font's height for
// 640 pixels (12, so a 16-pixel em) and "Comic Sans" for the HUD.
static void BM_GlyphFontOpenAndMeasure(benchmark::State& state, const char* face, int em)
{
    for (auto _ : state)
    {
        SysFont* f = SysFontCreate(-em, SYS_FW_NORMAL, 0, face);
        SysDC* dc = SysDCCreate();
        SysDCSelectFont(dc, f);
        int total = 0;
        for (char c = 32; c < 127; c++)
        {
            SysTextSize s;
            SysGetTextExtent(dc, &c, 1, &s);
            total += s.cx;
        }
        benchmark::DoNotOptimize(total);
        SysDCDestroy(dc);
        SysFontDestroy(f);
    }
}
BENCHMARK_CAPTURE(BM_GlyphFontOpenAndMeasure, arial_16, "Arial", 16)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GlyphFontOpenAndMeasure, comic_32, "Comic Sans", 32)
    ->Unit(benchmark::kMillisecond);
