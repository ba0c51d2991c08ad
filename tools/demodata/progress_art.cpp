// The pictures of the way through the game: the head-up display's portrait
// slot, frame, hurt mark and health pip at the paths the default [HUD] names,
// the goal picture of the levels, and the dots the level select puts on the
// stages' maps (open, done, locked).
#include "demodata.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace
{

struct Rgb
{
    float r, g, b;
};

Rgb Mix(Rgb a, Rgb b, float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

uint32_t Pack(Rgb c, float alpha = 1.0f)
{
    auto byte = [](float v) { return (uint32_t)std::clamp(v * 255.0f + 0.5f, 0.0f, 255.0f); };
    return byte(alpha) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

// Coverage of an ellipse, soft over about one pixel.
float Ellipse(float x, float y, float cx, float cy, float rx, float ry)
{
    float d = std::hypot((x - cx) / rx, (y - cy) / ry) - 1.0f;
    return std::clamp(0.5f - d * std::min(rx, ry), 0.0f, 1.0f);
}

// Coverage of a rounded rectangle's rim of the given width.
float Rim(float x, float y, float w, float h, float corner, float width)
{
    float qx = std::fabs(x - w / 2) - (w / 2 - corner),
          qy = std::fabs(y - h / 2) - (h / 2 - corner);
    float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) +
                    std::min(std::max(qx, qy), 0.0f) - corner;
    float d = std::fabs(outside + width / 2) - width / 2;
    return std::clamp(0.5f - d, 0.0f, 1.0f);
}

// Coverage of a thick segment.
float Segment(float x, float y, float ax, float ay, float bx, float by, float width)
{
    float vx = bx - ax, vy = by - ay;
    float t = std::clamp(((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
    return std::clamp(0.5f - (std::hypot(x - ax - t * vx, y - ay - t * vy) - width / 2), 0.0f,
                      1.0f);
}

// The empty portrait slot: a pale cloud-blue card with a soft vignette (a JPEG, opaque).
DemoImage PortraitBlank()
{
    DemoImage img = DemoBlank(128, 128);
    DemoPaint(img,
              [](float x, float y)
              {
                  float d = std::hypot(x - 64, y - 64) / 90.0f;
                  Rgb c = Mix({0.80f, 0.88f, 0.97f}, {0.42f, 0.55f, 0.74f}, d);
                  float ring = DemoDisc(x, y, 64, 64, 30) - DemoDisc(x, y, 64, 64, 24);
                  return Pack(Mix(c, {0.95f, 0.97f, 1.0f}, ring * 0.6f));
              });
    return img;
}

// The frame over the current creature: a gold rim with a glow, clear inside.
DemoImage PortraitSelect()
{
    DemoImage img = DemoBlank(128, 128);
    DemoPaint(img,
              [](float x, float y)
              {
                  float rim = Rim(x, y, 128, 128, 14, 7);
                  float glow = Rim(x, y, 128, 128, 14, 16) * 0.35f;
                  float a = std::max(rim, glow);
                  Rgb c = Mix({1.0f, 0.78f, 0.20f}, {1.0f, 0.95f, 0.6f}, rim * (1 - y / 128));
                  return Pack(c, a);
              });
    return img;
}

// The hurt mark: a red burst with a white cross of stars, half see-through.
DemoImage PortraitOuch()
{
    DemoImage img = DemoBlank(128, 128);
    DemoPaint(img,
              [](float x, float y)
              {
                  float angle = std::atan2(y - 64, x - 64);
                  float spikes = 34 + 14 * std::cos(angle * 8);
                  float burst = DemoDisc(x, y, 64, 64, spikes);
                  float cross = std::max(Segment(x, y, 40, 40, 88, 88, 10),
                                         Segment(x, y, 88, 40, 40, 88, 10));
                  Rgb c = Mix({0.85f, 0.10f, 0.08f}, {1, 1, 1}, cross);
                  return Pack(c, std::max(burst * 0.7f, cross));
              });
    return img;
}

// A health pip: a red heart with a highlight.
DemoImage HealthPip()
{
    DemoImage img = DemoBlank(32, 32);
    DemoPaint(img,
              [](float x, float y)
              {
                  float lobes = std::max(DemoDisc(x, y, 11, 12, 7), DemoDisc(x, y, 21, 12, 7));
                  float point =
                      std::clamp(0.5f + ((28 - y) * 0.75f - std::fabs(x - 16)), 0.0f, 1.0f) *
                      (y > 12 ? 1.0f : 0.0f);
                  float heart = std::max(lobes, point);
                  float shine = DemoDisc(x, y, 10, 10, 2.5f);
                  return Pack(Mix({0.85f, 0.08f, 0.15f}, {1, 0.85f, 0.85f}, shine), heart);
              });
    return img;
}

// The goal picture: a round home with a flag, on a green badge.
DemoImage Goal()
{
    DemoImage img = DemoBlank(64, 64);
    DemoPaint(img,
              [](float x, float y)
              {
                  float badge = DemoDisc(x, y, 32, 32, 29);
                  float edge = badge - DemoDisc(x, y, 32, 32, 26);
                  float hut = Ellipse(x, y, 32, 44, 16, 12) * (y < 46 ? 1.0f : 0.0f);
                  float door = Ellipse(x, y, 32, 44, 5, 7) * (y < 46 ? 1.0f : 0.0f);
                  float pole = Segment(x, y, 32, 12, 32, 34, 2.5f);
                  float flag = (x > 33 && x < 46 && y > 12 && y < 21 && (x - 33) < (21 - y) * 1.6f)
                                   ? 1.0f
                                   : 0.0f;
                  Rgb c = Mix({0.30f, 0.65f, 0.30f}, {0.95f, 0.95f, 0.85f}, edge);
                  c = Mix(c, {0.96f, 0.88f, 0.66f}, hut);
                  c = Mix(c, {0.45f, 0.28f, 0.15f}, door);
                  c = Mix(c, {0.35f, 0.25f, 0.2f}, pole);
                  c = Mix(c, {0.95f, 0.25f, 0.2f}, flag);
                  return Pack(c, badge);
              });
    return img;
}

// A level's dot by its status: 0 open (green), 1 done (gold with a tick), 2 locked (grey with a
// bar).
DemoImage Dot(int status)
{
    DemoImage img = DemoBlank(32, 32);
    const Rgb fill[3] = {{0.25f, 0.80f, 0.30f}, {1.0f, 0.80f, 0.20f}, {0.55f, 0.55f, 0.58f}};
    DemoPaint(
        img,
        [&](float x, float y)
        {
            float dot = DemoDisc(x, y, 16, 16, 13);
            float edge = dot - DemoDisc(x, y, 16, 16, 10.5f);
            Rgb c = Mix(fill[status], {1, 1, 1}, edge + DemoDisc(x, y, 12, 11, 3) * 0.5f);
            float mark = 0;
            if (status == 1)
                mark = std::max(Segment(x, y, 10, 16, 14, 21, 3), Segment(x, y, 14, 21, 22, 11, 3));
            if (status == 2) mark = Segment(x, y, 10, 16, 22, 16, 4);
            c = Mix(c, status == 1 ? Rgb{0.45f, 0.30f, 0.05f} : Rgb{0.25f, 0.25f, 0.28f}, mark);
            return Pack(c, dot);
        });
    return img;
}

// A folder of parent named name without regard to case: the existing one, else made so.
std::filesystem::path Folder(const std::filesystem::path& parent, const char* name)
{
    std::error_code ec;
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    for (const auto& e : std::filesystem::directory_iterator(parent, ec))
    {
        std::string n = e.path().filename().string();
        std::transform(n.begin(), n.end(), n.begin(), ::tolower);
        if (n == lower && e.is_directory()) return e.path();
    }
    std::filesystem::create_directories(parent / name, ec);
    return parent / name;
}

} // namespace

bool WriteProgressArt(const std::string& main)
{
    std::filesystem::path textures = Folder(main, "Textures");
    std::filesystem::path portraits = Folder(textures, "Portraits");
    std::filesystem::path misc = Folder(textures, "Misc");
    std::filesystem::path stages = Folder(textures, "Stages");
    bool ok = WriteJpeg((portraits / "blank_port.jpg").string(), PortraitBlank());
    ok = WriteTga((portraits / "select_port.tga").string(), PortraitSelect()) && ok;
    ok = WriteTga((portraits / "ouch_port.tga").string(), PortraitOuch()) && ok;
    ok = WriteTga((portraits / "healthpt.tga").string(), HealthPip()) && ok;
    ok = WriteTga((misc / "goal.tga").string(), Goal()) && ok;
    for (int s = 0; s < 3; ++s)
        ok = WriteTga((stages / ("dot_" + std::to_string(s) + ".tga")).string(), Dot(s)) && ok;
    return ok;
}
