// Pictures the bosses' effects draw with: the shards the CatterShroom's force field bursts into.
#include "demodata.h"

#include <cmath>
#include <filesystem>

namespace
{
// A white four-pointed star on a wide glow, so that a shard stays plain to see when the burst
// tints it and it is small on the screen.
DemoImage Shard()
{
    DemoImage img = DemoBlank(32, 32);
    DemoPaint(img,
              [](float x, float y)
              {
                  float dx = (x - 16) / 16, dy = (y - 16) / 16;
                  float d = std::sqrt(dx * dx + dy * dy);
                  float glow = d >= 1 ? 0.0f : std::pow(1 - d, 0.7f);
                  float rays = std::fmax(std::exp(-std::fabs(dx) * 14) * (1 - std::fabs(dy)),
                                         std::exp(-std::fabs(dy) * 14) * (1 - std::fabs(dx)));
                  float a = std::fmin(1.0f, 0.75f * glow + rays);
                  return DemoPack({1, 1, 1}, a);
              });
    return img;
}
} // namespace

bool WriteBossArt(const std::string& main)
{
    std::filesystem::path dir = std::filesystem::path(main) / "Textures" / "FX";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return WriteTga((dir / "field_shard.tga").string(), Shard());
}
