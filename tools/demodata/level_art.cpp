// The demo levels' own pictures: a sign for each ability the Garden teaches
// (a pictogram on a wooden board: what to press is the creature's own) and the
// Machines' shield against its turrets, the
// levels' goal pictures, the bed of flowers the Garden's crate is pushed into,
// and the puffs of the Machines' gas and steam.
#include "demodata.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

namespace
{

const DemoRgb kInk = {0.20f, 0.13f, 0.08f};
const DemoRgb kCreature = {0.95f, 0.55f, 0.20f};
const DemoRgb kGround = {0.36f, 0.62f, 0.28f};
const DemoRgb kCrate = {0.70f, 0.48f, 0.24f};
const DemoRgb kSky = {0.55f, 0.78f, 0.95f};

// One layer of a pictogram: its coverage at a point of the 256 x 128 board, and its colour.
struct Layer
{
    std::function<float(float, float)> cover;
    DemoRgb colour;
};

// A little creature standing with its feet at (x, y): a round body, an eye, two feet.
std::vector<Layer> Creature(float x, float y, DemoRgb body = kCreature)
{
    return {{[=](float u, float v) { return DemoDisc(u, v, x, y - 13, 12); }, body},
            {[=](float u, float v)
             { return std::max(DemoDisc(u, v, x - 6, y - 1, 4), DemoDisc(u, v, x + 6, y - 1, 4)); },
             DemoMix(body, kInk, 0.4f)},
            {[=](float u, float v) { return DemoDisc(u, v, x + 5, y - 16, 2.5f); }, kInk}};
}

// An arrow of dots along a curve through t in 0..1, ending in a head pointing along its way.
std::vector<Layer> Arrow(std::function<void(float, float*, float*)> curve)
{
    std::vector<Layer> out;
    for (int i = 0; i <= 8; ++i)
    {
        float px, py;
        curve(i / 8.0f, &px, &py);
        out.push_back({[=](float u, float v) { return DemoDisc(u, v, px, py, 2.6f); }, kInk});
    }
    float ax, ay, bx, by;
    curve(0.92f, &ax, &ay);
    curve(1.0f, &bx, &by);
    float dx = bx - ax, dy = by - ay, len = std::hypot(dx, dy);
    dx /= len, dy /= len;
    for (float side : {-1.0f, 1.0f})
    {
        float tx = bx - 9 * dx + side * 6 * dy, ty = by - 9 * dy - side * 6 * dx;
        out.push_back(
            {[=](float u, float v) { return DemoSegment(u, v, bx, by, tx, ty, 3); }, kInk});
    }
    return out;
}

std::vector<Layer> Ground(float x0, float x1, float top)
{
    return {{[=](float u, float v) { return DemoRect(u, v, x0, top, x1, 112); }, kGround}};
}

std::vector<Layer> Join(std::initializer_list<std::vector<Layer>> parts)
{
    std::vector<Layer> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// A wooden board, its pale picture field, and the pictogram on it.
DemoImage Board(const std::vector<Layer>& picture)
{
    DemoImage img = DemoBlank(256, 128);
    DemoPaint(img,
              [&](float x, float y)
              {
                  float grain = 0.5f + 0.5f * std::sin(y * 0.9f + 3 * std::sin(x * 0.05f));
                  DemoRgb c = DemoMix({0.45f, 0.28f, 0.14f}, {0.58f, 0.38f, 0.20f}, grain);
                  float field = DemoRect(x, y, 12, 12, 244, 116);
                  c = DemoMix(c, DemoMix({0.98f, 0.93f, 0.80f}, kSky, (116 - y) / 300), field);
                  for (const Layer& l : picture) c = DemoMix(c, l.colour, l.cover(x, y) * field);
                  return DemoPack(c);
              });
    return img;
}

// Jump: from one ledge over a gap onto the other.
DemoImage JumpSign()
{
    return Board(Join({Ground(12, 104, 84), Ground(152, 244, 84), Creature(60, 84),
                       Arrow(
                           [](float t, float* x, float* y)
                           {
                               *x = 76 + t * 120;
                               *y = 70 - 54 * std::sin(t * 3.14159f);
                           }),
                       Creature(200, 84, DemoMix(kCreature, {1, 1, 1}, 0.5f))}));
}

// Glide: off a high ledge, a leaf held over the head, down slowly far across a pit.
DemoImage GlideSign()
{
    std::vector<Layer> leaf = {
        {[](float u, float v)
         { return std::max(0.0f, DemoDisc(u, v, 46, 30, 20) - DemoDisc(u, v, 46, 42, 20)); },
         {0.30f, 0.70f, 0.25f}}};
    return Board(Join({Ground(12, 80, 60), Ground(196, 244, 96), Creature(46, 60), leaf,
                       Arrow(
                           [](float t, float* x, float* y)
                           {
                               *x = 70 + t * 150;
                               *y = 50 + 36 * t;
                           })}));
}

// Whip: a lash to a post across a gap, and the creature pulled after it.
DemoImage WhipSign()
{
    std::vector<Layer> post = {
        {[](float u, float v) { return DemoRect(u, v, 190, 40, 202, 84); }, {0.50f, 0.32f, 0.16f}},
        {[](float u, float v) { return DemoSegment(u, v, 70, 70, 190, 52, 2.5f); }, kInk}};
    return Board(Join({Ground(12, 100, 84), Ground(170, 244, 84), Creature(56, 84), post,
                       Arrow(
                           [](float t, float* x, float* y)
                           {
                               *x = 80 + t * 90;
                               *y = 100 - 6 * std::sin(t * 3.14159f);
                           })}));
}

// Push: the creature pushes the crate onto the bed of flowers.
DemoImage PushSign()
{
    std::vector<Layer> crate = {
        {[](float u, float v) { return DemoRect(u, v, 92, 52, 128, 88); }, kCrate},
        {[](float u, float v) {
             return std::max(DemoSegment(u, v, 92, 52, 128, 88, 3),
                             DemoSegment(u, v, 128, 52, 92, 88, 3));
         },
         DemoMix(kCrate, kInk, 0.5f)}};
    std::vector<Layer> bed = {
        {[](float u, float v) { return DemoRect(u, v, 176, 84, 236, 92); }, {0.85f, 0.35f, 0.55f}}};
    return Board(Join({Ground(12, 244, 88), bed, Creature(68, 88), crate,
                       Arrow(
                           [](float t, float* x, float* y)
                           {
                               *x = 136 + t * 70;
                               *y = 70;
                           })}));
}

// A level's goal picture: a round badge shaded from top to bottom, with its picture on it.
DemoImage Badge(DemoRgb top, DemoRgb bottom,
                const std::function<DemoRgb(float, float, DemoRgb)>& draw)
{
    DemoImage img = DemoBlank(64, 64);
    DemoPaint(
        img, [&](float x, float y)
        { return DemoPack(draw(x, y, DemoMix(top, bottom, y / 64)), DemoDisc(x, y, 32, 32, 30)); });
    return img;
}

// The Garden's goal: two home pads and a crate on flowers, on a green badge.
DemoImage GardenGoal()
{
    return Badge({0.25f, 0.55f, 0.22f}, {0.40f, 0.75f, 0.35f},
                 [](float x, float y, DemoRgb c)
                 {
                     c = DemoMix(
                         c, {0.9f, 0.9f, 0.8f},
                         std::max(DemoRect(x, y, 12, 38, 28, 46), DemoRect(x, y, 36, 38, 52, 46)));
                     c = DemoMix(c, kCrate, DemoRect(x, y, 24, 14, 40, 30));
                     return DemoMix(c, {0.85f, 0.35f, 0.55f}, DemoRect(x, y, 20, 30, 44, 34));
                 });
}

// A bed of flowers seen from above: dots of three colours on leaves.
DemoImage Flowers()
{
    DemoImage img = DemoBlank(128, 128);
    const DemoRgb petals[3] = {{0.90f, 0.35f, 0.55f}, {0.95f, 0.85f, 0.30f}, {0.95f, 0.95f, 0.95f}};
    DemoPaint(img,
              [&](float x, float y)
              {
                  DemoRgb c = DemoMix({0.20f, 0.45f, 0.18f}, {0.32f, 0.60f, 0.25f},
                                      0.5f + 0.5f * std::sin(x * 0.3f) * std::sin(y * 0.27f));
                  for (int i = 0; i < 24; ++i)
                  {
                      // A fixed scatter that tiles: positions from a small hash of i.
                      float fx = (float)((i * 37 + 11) % 128), fy = (float)((i * 71 + 29) % 128);
                      for (float ox : {-128.0f, 0.0f, 128.0f})
                          for (float oy : {-128.0f, 0.0f, 128.0f})
                          {
                              float d = DemoDisc(x, y, fx + ox, fy + oy, 5);
                              c = DemoMix(c, petals[i % 3], d);
                              c = DemoMix(c, {0.95f, 0.75f, 0.2f},
                                          DemoDisc(x, y, fx + ox, fy + oy, 1.6f));
                          }
                  }
                  return DemoPack(c);
              });
    return img;
}

// The Machines' goal: the baby in a pair of arms, on a steel-blue badge.
DemoImage MachinesGoal()
{
    return Badge({0.30f, 0.40f, 0.55f}, {0.45f, 0.58f, 0.72f},
                 [](float x, float y, DemoRgb c)
                 {
                     c = DemoMix(c, {1.0f, 0.80f, 0.85f}, DemoDisc(x, y, 32, 28, 10));
                     c = DemoMix(c, kInk, DemoDisc(x, y, 36, 25, 1.8f));
                     return DemoMix(c, kCreature,
                                    std::max(DemoSegment(x, y, 14, 36, 30, 44, 6),
                                             DemoSegment(x, y, 50, 36, 34, 44, 6)));
                 });
}

// The Fungus level's goal: ShroomPa's red cap with white spots, on a dark green badge.
DemoImage FungusGoal()
{
    return Badge(
        {0.16f, 0.30f, 0.14f}, {0.28f, 0.45f, 0.22f},
        [](float x, float y, DemoRgb c)
        {
            c = DemoMix(c, {0.95f, 0.90f, 0.80f}, DemoRect(x, y, 26, 30, 38, 50));
            float cap = DemoDisc(x, y, 32, 34, 20) * DemoRect(x, y, 0, 0, 64, 32);
            c = DemoMix(c, {0.85f, 0.15f, 0.12f}, cap);
            for (float sx : {24.0f, 34.0f, 42.0f})
                c = DemoMix(c, {1, 1, 1}, DemoDisc(x, y, sx, 24 + (sx == 34 ? -4 : 0), 3) * cap);
            return c;
        });
}

// A soft round puff, white in the middle, fading out to its edge; the game tints it.
DemoImage Puff(float softness)
{
    DemoImage img = DemoBlank(64, 64);
    DemoPaint(img,
              [=](float x, float y)
              {
                  float d = std::hypot(x - 32, y - 32) / 30;
                  float a = std::clamp(1 - d, 0.0f, 1.0f);
                  a = std::pow(a, softness) * (0.8f + 0.2f * std::sin(x * 0.4f + y * 0.3f));
                  return DemoPack({1, 1, 1}, a);
              });
    return img;
}

// Shield: a creature behind its raised shield, a turret's bolt flying at it and back; the way
// into the Machines' turret corridor.
DemoImage ShieldSign()
{
    std::vector<Layer> turret = {
        {[](float u, float v) { return DemoRect(u, v, 214, 56, 240, 88); }, {0.62f, 0.64f, 0.70f}},
        {[](float u, float v) { return DemoDisc(u, v, 214, 66, 7); }, kInk}};
    std::vector<Layer> shield = {
        {[](float u, float v) { return DemoDisc(u, v, 84, 66, 19); }, {0.96f, 0.77f, 0.19f}},
        {[](float u, float v) { return DemoDisc(u, v, 84, 66, 15); }, {0.44f, 0.52f, 0.66f}},
        {[](float u, float v) { return DemoDisc(u, v, 84, 66, 4); }, {0.96f, 0.77f, 0.19f}}};
    return Board(Join({Ground(12, 244, 88), Creature(60, 88), shield, turret,
                       Arrow(
                           [](float t, float* x, float* y)
                           {
                               *x = 200 - 96 * std::sin(t * 3.14159f);
                               *y = 60 + 10 * t;
                           })}));
}

} // namespace

bool WriteLevelArt(const std::string& main)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path signs = fs::path(main) / "Textures" / "Signs";
    const fs::path goals = fs::path(main) / "Textures" / "Goals";
    const fs::path walls = fs::path(main) / "Textures" / "Demo";
    const fs::path fx = fs::path(main) / "Textures" / "FX";
    for (const fs::path& p : {signs, goals, walls, fx}) fs::create_directories(p, ec);
    bool ok = WriteTga((signs / "jump.tga").string(), JumpSign());
    ok = WriteTga((signs / "glide.tga").string(), GlideSign()) && ok;
    ok = WriteTga((signs / "whip.tga").string(), WhipSign()) && ok;
    ok = WriteTga((signs / "push.tga").string(), PushSign()) && ok;
    ok = WriteTga((signs / "shield.tga").string(), ShieldSign()) && ok;
    ok = WriteTga((goals / "garden.tga").string(), GardenGoal()) && ok;
    ok = WriteTga((goals / "machines.tga").string(), MachinesGoal()) && ok;
    ok = WriteTga((goals / "fungus.tga").string(), FungusGoal()) && ok;
    ok = WriteJpeg((walls / "flowers.jpg").string(), Flowers()) && ok;
    ok = WriteTga((fx / "gas.tga").string(), Puff(1.5f)) && ok;
    ok = WriteTga((fx / "steam.tga").string(), Puff(2.5f)) && ok;
    return ok;
}
