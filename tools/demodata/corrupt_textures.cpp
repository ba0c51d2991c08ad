// Pictures of the CorrupKiv's fight under "Textures\FX": the ring that marks
// where a meteor lands, the green glow gathering at its palm, the trail of its
// fireballs and its gas; and the crater's goal picture.
#include "demodata.h"

#include <cmath>
#include <filesystem>

namespace
{
// A bright ring with a faint fill and four ticks pointing in: seen from above, a target.
DemoImage LandingRing()
{
    DemoImage img;
    img.width = img.height = 64;
    img.pixels.resize(64 * 64);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++)
        {
            float dx = (x + 0.5f - 32) / 32, dy = (y + 0.5f - 32) / 32;
            float d = std::sqrt(dx * dx + dy * dy);
            float ring = std::exp(-std::pow((d - 0.85f) / 0.06f, 2.0f));
            float inner = std::exp(-std::pow((d - 0.45f) / 0.04f, 2.0f)) * 0.6f;
            bool tick = d > 0.55f && d < 0.8f && (std::fabs(dx) < 0.04f || std::fabs(dy) < 0.04f);
            float a =
                std::fmin(1.0f, ring + inner + (tick ? 0.8f : 0.0f) + (d < 0.85f ? 0.12f : 0));
            if (d >= 1) a = 0;
            uint32_t g = 255, r = (uint32_t)std::lround(120 + 120 * ring), b = r / 2;
            img.pixels[y * 64 + x] = (uint32_t)std::lround(a * 255) << 24 | r << 16 | g << 8 | b;
        }
    return img;
}

// The crater's goal: the CorrupKiv's horned purple head, crossed out, on a dark green badge.
DemoImage CorruptGoal()
{
    DemoImage img = DemoBlank(64, 64);
    DemoPaint(img,
              [](float x, float y)
              {
                  DemoRgb c = DemoMix({0.10f, 0.28f, 0.12f}, {0.20f, 0.45f, 0.22f}, y / 64);
                  c = DemoMix(c, {0.45f, 0.22f, 0.60f}, DemoDisc(x, y, 32, 36, 16));
                  for (float side : {-1.0f, 1.0f})
                      c = DemoMix(c, {0.80f, 0.15f, 0.25f},
                                  DemoSegment(x, y, 32 + 9 * side, 24, 32 + 14 * side, 10, 4));
                  for (float side : {-1.0f, 1.0f})
                      c = DemoMix(c, {0.70f, 1.0f, 0.40f}, DemoDisc(x, y, 32 + 6 * side, 33, 3));
                  c = DemoMix(c, {0.95f, 0.95f, 0.90f}, DemoSegment(x, y, 12, 12, 52, 52, 5));
                  return DemoPack(c, DemoDisc(x, y, 32, 32, 30));
              });
    return img;
}
} // namespace

bool WriteCorruptTextures(const std::string& main)
{
    std::filesystem::path dir = std::filesystem::path(main) / "Textures" / "FX";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::filesystem::path goals = std::filesystem::path(main) / "Textures" / "Goals";
    std::filesystem::create_directories(goals, ec);
    return WriteTga((goals / "corrupt.tga").string(), CorruptGoal()) &&
           WriteTga((dir / "landing_ring.tga").string(), LandingRing()) &&
           WriteTga((dir / "corrupt_glow.tga").string(), DemoParticle(0xA0FF60, 2.0f)) &&
           WriteTga((dir / "corrupt_trail.tga").string(), DemoParticle(0x50E050, 1.2f)) &&
           WriteTga((dir / "corrupt_gas.tga").string(), DemoParticle(0x90E070, 0.7f));
}
