// The stages' maps that the level select shows, one per stage of "levels.cfg":
// an island in the sky of the stage's own colours with a sign of what waits
// there (a cog, a flower, a pipe, toadstools, a caterpillar, a dark crown).
// The stage's one level lies on the island's middle, at (0.5, 0.571) of the
// picture: the level point (0.34, 0.45) of the screen where menu_level_select
// places the picture, (0.04, 0.15) to (0.64, 0.675), beside the level's lines
// and clear of the head-up display under it. The hub's portals show the same pictures on
// their signs, each in the top right corner of a clear picture of its own.
#include "demodata.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace
{

const int kW = 512, kH = 384;
// The level point in the picture.
const float kDotX = 0.5f * kW, kDotY = 0.4f / 0.7f * kH;

struct StageLook
{
    DemoRgb skyTop, skyLow;
    DemoRgb grass, rock;
    DemoRgb mark;
    int motif; // 0 cog, 1 flower, 2 pipes, 3 toadstools, 4 caterpillar, 5 crown
};

const StageLook kStages[] = {
    {{0.40f, 0.64f, 0.93f},
     {0.85f, 0.92f, 1.0f},
     {0.62f, 0.45f, 0.28f},
     {0.45f, 0.33f, 0.24f},
     {0.80f, 0.78f, 0.72f},
     0},
    {{0.45f, 0.72f, 0.95f},
     {0.92f, 0.96f, 0.90f},
     {0.36f, 0.72f, 0.30f},
     {0.50f, 0.40f, 0.28f},
     {0.95f, 0.45f, 0.65f},
     1},
    {{0.35f, 0.45f, 0.60f},
     {0.78f, 0.82f, 0.88f},
     {0.55f, 0.58f, 0.62f},
     {0.35f, 0.37f, 0.42f},
     {0.85f, 0.60f, 0.20f},
     2},
    {{0.22f, 0.16f, 0.35f},
     {0.55f, 0.45f, 0.65f},
     {0.40f, 0.55f, 0.30f},
     {0.30f, 0.24f, 0.30f},
     {0.85f, 0.30f, 0.25f},
     3},
    {{0.80f, 0.45f, 0.25f},
     {1.0f, 0.85f, 0.60f},
     {0.45f, 0.60f, 0.25f},
     {0.45f, 0.30f, 0.22f},
     {0.55f, 0.80f, 0.25f},
     4},
    {{0.12f, 0.05f, 0.10f},
     {0.45f, 0.15f, 0.20f},
     {0.30f, 0.25f, 0.30f},
     {0.20f, 0.15f, 0.18f},
     {0.75f, 0.20f, 0.85f},
     5},
};

float Ellipse(float x, float y, float cx, float cy, float rx, float ry)
{
    float d = std::hypot((x - cx) / rx, (y - cy) / ry) - 1.0f;
    return std::clamp(0.5f - d * std::min(rx, ry), 0.0f, 1.0f);
}

// The stage's sign, drawn above the level's dot: its coverage at (x, y).
float Motif(int motif, float x, float y)
{
    const float cx = kDotX, cy = kDotY - 70;
    switch (motif)
    {
        case 0: // a cog: a ring with eight teeth
        {
            float r = std::hypot(x - cx, y - cy), a = std::atan2(y - cy, x - cx);
            float tooth = std::cos(a * 8) > 0.3f ? 40.0f : 32.0f;
            return std::clamp(0.5f - (r - tooth), 0.0f, 1.0f) - DemoDisc(x, y, cx, cy, 14);
        }
        case 1: // a flower: five petals round a heart
        {
            float c = DemoDisc(x, y, cx, cy, 10);
            for (int i = 0; i < 5; ++i)
            {
                float a = i * 1.2566f;
                c = std::max(c,
                             Ellipse(x, y, cx + 20 * std::cos(a), cy + 20 * std::sin(a), 13, 13));
            }
            return c;
        }
        case 2: // pipes: a bent pipe with a wheel
            return std::max(
                {DemoSegment(x, y, cx - 50, cy + 20, cx - 10, cy + 20, 14),
                 DemoSegment(x, y, cx - 10, cy + 20, cx - 10, cy - 30, 14),
                 DemoSegment(x, y, cx - 10, cy - 30, cx + 50, cy - 30, 14),
                 DemoDisc(x, y, cx + 25, cy + 10, 18) - DemoDisc(x, y, cx + 25, cy + 10, 12)});
        case 3: // toadstools: two caps on stalks
            return std::max({Ellipse(x, y, cx - 22, cy - 12, 28, 16) * (y < cy - 10 ? 1.0f : 0.0f),
                             DemoRect(x, y, cx - 28, cy - 12, cx - 16, cy + 30),
                             Ellipse(x, y, cx + 26, cy + 2, 20, 12) * (y < cy + 4 ? 1.0f : 0.0f),
                             DemoRect(x, y, cx + 22, cy + 2, cx + 30, cy + 30)});
        case 4: // a caterpillar: a row of round segments and a head
        {
            float c = 0;
            for (int i = 0; i < 6; ++i)
                c = std::max(c, DemoDisc(x, y, cx - 55 + i * 20, cy + 8 * std::sin(i * 1.3f), 12));
            return std::max(c, DemoDisc(x, y, cx + 65, cy - 6, 16));
        }
        default: // a crown of five points
        {
            float band = DemoRect(x, y, cx - 45, cy + 5, cx + 45, cy + 25);
            float points = 0;
            for (int i = 0; i < 5; ++i)
            {
                float px = cx - 40 + i * 20;
                points = std::max(points, DemoSegment(x, y, px, cy + 8, px, cy - 25, 10));
            }
            return std::max(band, points);
        }
    }
}

DemoImage StageMap(const StageLook& look)
{
    DemoImage img = DemoBlank(kW, kH);
    DemoPaint(img,
              [&](float x, float y)
              {
                  DemoRgb c = DemoMix(look.skyTop, look.skyLow, y / kH);
                  float cloud =
                      std::max({Ellipse(x, y, 80, 60, 60, 18), Ellipse(x, y, 430, 320, 70, 20),
                                Ellipse(x, y, 400, 50, 45, 12)});
                  c = DemoMix(c, {1, 1, 1}, cloud * 0.6f);
                  float rock =
                      Ellipse(x, y, kDotX, kDotY + 30, 150, 70) * (y > kDotY ? 1.0f : 0.0f);
                  float grass = Ellipse(x, y, kDotX, kDotY, 160, 42);
                  c = DemoMix(c, look.rock, rock);
                  c = DemoMix(c, look.grass, grass);
                  c = DemoMix(c, DemoMix(look.grass, {1, 1, 1}, 0.3f),
                              Ellipse(x, y, kDotX - 40, kDotY - 12, 70, 14) * 0.6f);
                  c = DemoMix(c, look.mark, Motif(look.motif, x, y));
                  return DemoPack(c);
              });
    return img;
}

// A portal's sign on the hub: the stage's map, shrunk to 160 x 120, in the top right corner of
// a clear 512 x 512 picture. Shown at its own size in the middle of a 640 x 480 screen, the map
// takes the screen's top right (412, 8 to 572, 128), clear of the creature reading the sign and
// of the portal ahead.
DemoImage PortalSign(const DemoImage& map)
{
    const int left = 348, top = 24, w = 160, h = 120;
    DemoImage img = DemoBlank(512, 512);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // The mean of the map's pixels under this one.
            const int x0 = x * map.width / w, x1 = std::max(x0 + 1, (x + 1) * map.width / w);
            const int y0 = y * map.height / h, y1 = std::max(y0 + 1, (y + 1) * map.height / h);
            float sum[4] = {0, 0, 0, 0};
            for (int v = y0; v < y1; ++v)
                for (int u = x0; u < x1; ++u)
                {
                    const uint32_t c = map.pixels[(size_t)v * map.width + u];
                    for (int k = 0; k < 4; ++k) sum[k] += (float)(c >> (24 - 8 * k) & 0xFF);
                }
            const float n = (float)((x1 - x0) * (y1 - y0));
            uint32_t out = 0;
            for (int k = 0; k < 4; ++k) out |= (uint32_t)(sum[k] / n + 0.5f) << (24 - 8 * k);
            img.pixels[(size_t)(top + y) * img.width + left + x] = out;
        }
    return img;
}

} // namespace

bool WriteStageArt(const std::string& main)
{
    std::error_code ec;
    const std::filesystem::path stages = std::filesystem::path(main) / "Textures" / "Stages";
    std::filesystem::create_directories(stages, ec);
    bool ok = true;
    const std::filesystem::path signs = std::filesystem::path(main) / "Textures" / "Signs";
    std::filesystem::create_directories(signs, ec);
    for (int s = 0; s < (int)(sizeof kStages / sizeof kStages[0]); ++s)
    {
        const DemoImage map = StageMap(kStages[s]);
        ok = WriteTga((stages / ("stage" + std::to_string(s) + ".tga")).string(), map) && ok;
        ok =
            WriteTga((signs / ("portal" + std::to_string(s) + ".tga")).string(), PortalSign(map)) &&
            ok;
    }
    return ok;
}
