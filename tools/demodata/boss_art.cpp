// Pictures of the bosses: the shards the CatterShroom's force field bursts into, and the goal
// picture of its hall.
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

// The CatterShroom's hall's goal: the boss's green head under its red cap, inside the red ring
// of its field, on a dark brown badge.
DemoImage CatterGoal()
{
    DemoImage img = DemoBlank(64, 64);
    DemoPaint(img,
              [](float x, float y)
              {
                  DemoRgb c = DemoMix({0.30f, 0.20f, 0.12f}, {0.45f, 0.32f, 0.20f}, y / 64);
                  float ring = DemoDisc(x, y, 32, 34, 22) * (1 - DemoDisc(x, y, 32, 34, 19));
                  c = DemoMix(c, {0.42f, 0.75f, 0.23f}, DemoDisc(x, y, 32, 38, 12));
                  c = DemoMix(c, {0.23f, 0.06f, 0.12f}, DemoDisc(x, y, 32, 42, 3.5f));
                  float cap = DemoDisc(x, y, 32, 30, 14) * DemoRect(x, y, 0, 0, 64, 30);
                  c = DemoMix(c, {0.75f, 0.22f, 0.17f}, cap);
                  c = DemoMix(c, {1.0f, 0.35f, 0.25f}, ring);
                  return DemoPack(c, DemoDisc(x, y, 32, 32, 30));
              });
    return img;
}
} // namespace

bool WriteBossArt(const std::string& main)
{
    namespace fs = std::filesystem;
    const fs::path fx = fs::path(main) / "Textures" / "FX";
    const fs::path goals = fs::path(main) / "Textures" / "Goals";
    std::error_code ec;
    for (const fs::path& p : {fx, goals}) fs::create_directories(p, ec);
    bool ok = WriteTga((fx / "field_shard.tga").string(), Shard());
    return WriteTga((goals / "catter.tga").string(), CatterGoal()) && ok;
}
