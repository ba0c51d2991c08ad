// The pictures of the screens of the way into play under "Textures\Menu": the
// panel behind the letter grid with a key for every letter, the box of the
// typed name, the plain panel of the small screens, the three layers of the
// level select's cursor (two rings that turn the opposite ways and a pointer
// that stands still), the backdrop of a level's title card and the menus' pointer.
#include "demodata.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace
{

const float kPi = 3.14159265f;

uint32_t Argb(float a, float r, float g, float b)
{
    auto byte = [](float v) { return (uint32_t)std::clamp(v * 255.0f + 0.5f, 0.0f, 255.0f); };
    return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

// Signed distance to a rounded rectangle centred at (cx, cy) with half sizes hw, hh.
float Box(float x, float y, float cx, float cy, float hw, float hh, float corner)
{
    float qx = std::fabs(x - cx) - (hw - corner), qy = std::fabs(y - cy) - (hh - corner);
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) -
           corner;
}

// Coverage of the inside of a distance, soft over one pixel.
float Inside(float d)
{
    return std::clamp(0.5f - d, 0.0f, 1.0f);
}

// A panel: deep blue, see-through, darker at the bottom, with a pale rim.
struct Rgba
{
    float a, r, g, b;
};

Rgba Over(Rgba top, Rgba under)
{
    float a = top.a + under.a * (1 - top.a);
    if (a <= 0) return {0, 0, 0, 0};
    auto mix = [&](float t, float u) { return (t * top.a + u * under.a * (1 - top.a)) / a; };
    return {a, mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b)};
}

Rgba PanelAt(float x, float y, float w, float h, float corner, float alpha)
{
    float d = Box(x, y, w / 2, h / 2, w / 2 - 1, h / 2 - 1, corner);
    float t = y / h;
    Rgba fill = {alpha * Inside(d), 0.10f + 0.06f * (1 - t), 0.16f + 0.10f * (1 - t),
                 0.36f + 0.14f * (1 - t)};
    float rim = Inside(std::fabs(d + 2.5f) - 1.5f);
    return Over({rim * 0.9f, 0.78f, 0.88f, 1.0f}, fill);
}

DemoImage Panel()
{
    DemoImage img = DemoBlank(256, 256);
    DemoPaint(img,
              [](float x, float y)
              {
                  Rgba c = PanelAt(x, y, 256, 256, 28, 0.78f);
                  return Argb(c.a, c.r, c.g, c.b);
              });
    return img;
}

// The letter grid's panel, 560 x 336 for the part of the screen it covers: seven keys a row
// for the letters, a row of three wide keys for erase, done and back.
DemoImage LetterGrid()
{
    DemoImage img = DemoBlank(560, 336);
    DemoPaint(img,
              [](float x, float y)
              {
                  Rgba c = PanelAt(x, y, 560, 336, 26, 0.8f);
                  float key = 1e9f;
                  for (int i = 0; i < 26; ++i)
                  {
                      float kx = 64 + 72 * (i % 7), ky = 42 + 60 * (i / 7);
                      key = std::min(key, Box(x, y, kx, ky, 28, 25, 8));
                  }
                  for (float kx : {120.0f, 280.0f, 440.0f})
                      key = std::min(key, Box(x, y, kx, 282, 64, 22, 10));
                  float shade = 0.55f + 0.45f * std::clamp((y - 10) / 320, 0.0f, 1.0f);
                  Rgba cap = {0.85f * Inside(key), 0.22f * shade + 0.1f, 0.30f * shade + 0.12f,
                              0.58f * shade + 0.1f};
                  c = Over(cap, c);
                  float edge = Inside(std::fabs(key + 1.5f) - 1.0f);
                  c = Over({edge * 0.7f, 0.65f, 0.8f, 1.0f}, c);
                  return Argb(c.a, c.r, c.g, c.b);
              });
    return img;
}

// The typed name's box: a lighter well with a soft inner shadow.
DemoImage NameBox()
{
    DemoImage img = DemoBlank(320, 72);
    DemoPaint(img,
              [](float x, float y)
              {
                  float d = Box(x, y, 160, 36, 158, 34, 16);
                  float inner = std::clamp(-d / 10, 0.0f, 1.0f);
                  Rgba c = {0.85f * Inside(d), 0.05f + 0.08f * inner, 0.07f + 0.10f * inner,
                            0.16f + 0.18f * inner};
                  Rgba rim = {Inside(std::fabs(d + 1.5f) - 1.0f), 1.0f, 0.85f, 0.45f};
                  c = Over(rim, c);
                  return Argb(c.a, c.r, c.g, c.b);
              });
    return img;
}

// The title card's backdrop: dark, see-through, a gold rim and soft corners.
DemoImage TitleCard()
{
    DemoImage img = DemoBlank(256, 128);
    DemoPaint(
        img,
        [](float x, float y)
        {
            float d = Box(x, y, 128, 64, 126, 62, 20);
            float t = y / 128;
            Rgba c = {0.72f * Inside(d), 0.06f, 0.08f + 0.05f * (1 - t), 0.18f + 0.10f * (1 - t)};
            Rgba rim = {Inside(std::fabs(d + 3) - 1.6f), 1.0f, 0.82f, 0.35f};
            c = Over(rim, c);
            return Argb(c.a, c.r, c.g, c.b);
        });
    return img;
}

// The outer ring: four bright notches and gaps, so that its turning shows.
DemoImage CursorRing()
{
    DemoImage img = DemoBlank(128, 128);
    DemoPaint(img,
              [](float x, float y)
              {
                  float r = std::hypot(x - 64, y - 64), a = std::atan2(y - 64, x - 64);
                  float ring = Inside(std::fabs(r - 56) - 4);
                  float segment = std::cos(a * 4) > -0.3f ? 1.0f : 0.0f;
                  float notch = std::cos(a * 4) > 0.92f ? 1.0f : 0.0f;
                  float v = ring * segment;
                  return Argb(v * 0.95f, 1.0f, 0.85f - 0.3f * notch, 0.3f);
              });
    return img;
}

// The inner ring: eight short dashes.
DemoImage CursorDashes()
{
    DemoImage img = DemoBlank(128, 128);
    DemoPaint(img,
              [](float x, float y)
              {
                  float r = std::hypot(x - 64, y - 64), a = std::atan2(y - 64, x - 64);
                  float ring = Inside(std::fabs(r - 42) - 3);
                  float dash = std::sin(a * 8) > 0.2f ? 1.0f : 0.0f;
                  return Argb(ring * dash * 0.9f, 0.55f, 0.9f, 1.0f);
              });
    return img;
}

// The pointer that stands still: a small down-pointing triangle above the dot and a ring on it.
DemoImage CursorPointer()
{
    DemoImage img = DemoBlank(128, 128);
    DemoPaint(img,
              [](float x, float y)
              {
                  float tri =
                      (y > 8 && y < 30) ? Inside(std::fabs(x - 64) - (30 - y) * 0.5f) : 0.0f;
                  float ring = Inside(std::fabs(std::hypot(x - 64, y - 64) - 22) - 1.5f);
                  float v = std::max(tri, ring);
                  return Argb(v, 1.0f, 1.0f, 1.0f);
              });
    return img;
}

// The menus' pointer: a gold arrow pointing right, with a dark rim.
DemoImage Pointer()
{
    DemoImage img = DemoBlank(32, 32);
    DemoPaint(
        img,
        [](float x, float y)
        {
            // The triangle (4, 4), (28, 16), (4, 28): distance inside its nearest edge.
            const float n = std::hypot(12.0f, 24.0f);
            float inside = std::min(
                {x - 4, (24 * (y - 4) - 12 * (x - 4)) / n, (24 * (28 - y) - 12 * (x - 4)) / n});
            float a = Inside(-inside);
            Rgba c = inside < 2.0f ? Rgba{a, 0.35f, 0.22f, 0.05f} : Rgba{a, 1.0f, 0.85f, 0.3f};
            return Argb(c.a, c.r, c.g, c.b);
        });
    return img;
}

} // namespace

bool WriteScreenArt(const std::string& main)
{
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::path(main) / "Textures" / "Menu";
    std::filesystem::create_directories(folder, ec);
    bool ok = WriteTga((folder / "panel.tga").string(), Panel());
    ok = WriteTga((folder / "letter_grid.tga").string(), LetterGrid()) && ok;
    ok = WriteTga((folder / "name_box.tga").string(), NameBox()) && ok;
    ok = WriteTga((folder / "title_card.tga").string(), TitleCard()) && ok;
    ok = WriteTga((folder / "pointer.tga").string(), Pointer()) && ok;
    ok = WriteTga((folder / "ls_cursor_1.tga").string(), CursorRing()) && ok;
    ok = WriteTga((folder / "ls_cursor_2.tga").string(), CursorDashes()) && ok;
    ok = WriteTga((folder / "ls_cursor_3.tga").string(), CursorPointer()) && ok;
    return ok;
}
