// The tutorial's pictures: a slate sign for each lesson, showing the keys to
// press on key caps beside a little picture of what they do (walk with the
// arrows, hold X and turn the camera, switch with A and S, act with Z: one
// press, one push), and the tutorial's goal picture, a home on a sunny badge.
// The game shows a sign's picture at its own size in the middle of the screen:
// each slate sits in the top left corner of a larger clear picture, so that the
// creature and the way ahead stay in view while it shows.
#include "demodata.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

namespace
{

const DemoRgb kChalk = {0.96f, 0.95f, 0.90f};
const DemoRgb kSlate = {0.17f, 0.22f, 0.24f};
const DemoRgb kCap = {0.90f, 0.88f, 0.82f};
const DemoRgb kCapInk = {0.15f, 0.12f, 0.10f};
const DemoRgb kBody = {0.95f, 0.55f, 0.20f};
const DemoRgb kOther = {0.35f, 0.65f, 0.90f};
const DemoRgb kBox = {0.70f, 0.48f, 0.24f};

// What a sign shows at a point: a colour blended over what lies under it.
using Paint = std::function<DemoRgb(float, float, DemoRgb)>;

// A stroke through points given in a 0..1 square, each letter or arrow a few of them.
using Stroke = std::vector<std::pair<float, float>>;

// Coverage of strokes drawn in the square (x0, y0) of side s.
float Glyph(float x, float y, float x0, float y0, float s, const std::vector<Stroke>& strokes)
{
    float c = 0;
    for (const Stroke& st : strokes)
        for (size_t i = 1; i < st.size(); ++i)
            c = std::max(c, DemoSegment(x, y, x0 + st[i - 1].first * s, y0 + st[i - 1].second * s,
                                        x0 + st[i].first * s, y0 + st[i].second * s, s * 0.16f));
    return c;
}

const std::vector<Stroke> kLetterZ = {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}};
const std::vector<Stroke> kLetterX = {{{0, 0}, {1, 1}}, {{1, 0}, {0, 1}}};
const std::vector<Stroke> kLetterA = {{{0, 1}, {0.5f, 0}, {1, 1}}, {{0.25f, 0.6f}, {0.75f, 0.6f}}};
const std::vector<Stroke> kLetterS = {
    {{1, 0.05f}, {0.1f, 0}, {0, 0.45f}, {1, 0.55f}, {0.9f, 1}, {0, 0.95f}}};
const std::vector<Stroke> kArrowUp = {{{0.5f, 1}, {0.5f, 0}},
                                      {{0.15f, 0.35f}, {0.5f, 0}, {0.85f, 0.35f}}};
const std::vector<Stroke> kArrowDown = {{{0.5f, 0}, {0.5f, 1}},
                                        {{0.15f, 0.65f}, {0.5f, 1}, {0.85f, 0.65f}}};
const std::vector<Stroke> kArrowLeft = {{{1, 0.5f}, {0, 0.5f}},
                                        {{0.35f, 0.15f}, {0, 0.5f}, {0.35f, 0.85f}}};
const std::vector<Stroke> kArrowRight = {{{0, 0.5f}, {1, 0.5f}},
                                         {{0.65f, 0.15f}, {1, 0.5f}, {0.65f, 0.85f}}};
const std::vector<Stroke> kDigit1 = {{{0.2f, 0.25f}, {0.6f, 0}, {0.6f, 1}}};
const std::vector<Stroke> kLetterP = {
    {{0, 1}, {0, 0}, {0.75f, 0}, {1, 0.15f}, {1, 0.35f}, {0.75f, 0.5f}, {0, 0.5f}}};
const std::vector<Stroke> kLetterR = {
    {{0, 1}, {0, 0}, {0.75f, 0}, {1, 0.15f}, {1, 0.35f}, {0.75f, 0.5f}, {0, 0.5f}},
    {{0.5f, 0.5f}, {1, 1}}};
const std::vector<Stroke> kLetterE = {{{1, 0}, {0, 0}, {0, 1}, {1, 1}}, {{0, 0.5f}, {0.75f, 0.5f}}};
const std::vector<Stroke> kLetterU = {{{0, 0}, {0, 0.8f}, {0.2f, 1}, {0.8f, 1}, {1, 0.8f}, {1, 0}}};
const std::vector<Stroke> kLetterH = {{{0, 0}, {0, 1}}, {{1, 0}, {1, 1}}, {{0, 0.5f}, {1, 0.5f}}};
const std::vector<Stroke> kEquals = {{{0.05f, 0.3f}, {0.95f, 0.3f}},
                                     {{0.05f, 0.7f}, {0.95f, 0.7f}}};
const std::vector<Stroke> kPlus = {{{0.5f, 0.1f}, {0.5f, 0.9f}}, {{0.1f, 0.5f}, {0.9f, 0.5f}}};

// A line of chalk capitals (those of the signs: 1 E H P R S U and =) with their tops at y0,
// h high and seven tenths of that wide.
Paint ChalkText(float x0, float y0, float h, const char* text)
{
    return [=](float x, float y, DemoRgb c)
    {
        const float w = 0.7f * h;
        float cover = 0, at = x0;
        for (const char* t = text; *t; ++t)
        {
            const std::pair<char, const std::vector<Stroke>*> glyphs[] = {
                {'1', &kDigit1},  {'E', &kLetterE}, {'H', &kLetterH}, {'P', &kLetterP},
                {'R', &kLetterR}, {'S', &kLetterS}, {'U', &kLetterU}, {'=', &kEquals}};
            for (const auto& [ch, strokes] : glyphs)
            {
                if (ch != *t) continue;
                for (const Stroke& st : *strokes)
                    for (size_t i = 1; i < st.size(); ++i)
                        cover = std::max(cover, DemoSegment(x, y, at + st[i - 1].first * w,
                                                            y0 + st[i - 1].second * h,
                                                            at + st[i].first * w,
                                                            y0 + st[i].second * h, h * 0.14f));
            }
            at += *t == ' ' ? 0.45f * h : 1.15f * w + 0.1f * h;
        }
        return DemoMix(c, kChalk, cover);
    };
}

// A key cap of side 30 with its top-left corner at (x0, y0): a shadowed, rounded cap and
// its letter or arrow.
Paint Key(float x0, float y0, const std::vector<Stroke>& glyph)
{
    return [=](float x, float y, DemoRgb c)
    {
        auto cap = [&](float dx, float dy)
        {
            float r = 0;
            for (float cx : {x0 + 6 + dx, x0 + 24 + dx})
                for (float cy : {y0 + 6 + dy, y0 + 24 + dy})
                    r = std::max(r, DemoDisc(x, y, cx, cy, 6));
            r = std::max(r, DemoRect(x, y, x0 + dx, y0 + 6 + dy, x0 + 30 + dx, y0 + 24 + dy));
            return std::max(r, DemoRect(x, y, x0 + 6 + dx, y0 + dy, x0 + 24 + dx, y0 + 30 + dy));
        };
        c = DemoMix(c, DemoMix(kCap, kSlate, 0.6f), cap(0, 3));
        c = DemoMix(c, kCap, cap(0, 0));
        return DemoMix(c, kCapInk, Glyph(x, y, x0 + 8, y0 + 8, 14, glyph));
    };
}

// The creature standing with its feet at (x, y), facing right.
Paint Critter(float x, float y, DemoRgb body)
{
    return [=](float u, float v, DemoRgb c)
    {
        c = DemoMix(c, DemoMix(body, kCapInk, 0.4f),
                    std::max(DemoDisc(u, v, x - 6, y - 2, 4), DemoDisc(u, v, x + 6, y - 2, 4)));
        c = DemoMix(c, body, DemoDisc(u, v, x, y - 14, 12));
        return DemoMix(c, kCapInk, DemoDisc(u, v, x + 5, y - 17, 2.5f));
    };
}

// A chalk line of dots from a to b with a head at b.
Paint ChalkArrow(float ax, float ay, float bx, float by)
{
    return [=](float x, float y, DemoRgb c)
    {
        float cover = 0;
        for (int i = 0; i <= 6; ++i)
        {
            float t = i / 6.0f;
            cover = std::max(cover, DemoDisc(x, y, ax + (bx - ax) * t, ay + (by - ay) * t, 2.4f));
        }
        float dx = bx - ax, dy = by - ay, len = std::hypot(dx, dy);
        dx /= len, dy /= len;
        for (float side : {-1.0f, 1.0f})
            cover = std::max(cover, DemoSegment(x, y, bx, by, bx - 9 * dx + side * 6 * dy,
                                                by - 9 * dy - side * 6 * dx, 3));
        return DemoMix(c, kChalk, cover);
    };
}

// A ring of chalk round (cx, cy), the way the camera goes round its creature.
Paint ChalkRing(float cx, float cy, float rx, float ry)
{
    return [=](float x, float y, DemoRgb c)
    {
        float cover = 0;
        for (int i = 0; i < 14; ++i)
        {
            float a = i * 0.4f;
            cover =
                std::max(cover, DemoDisc(x, y, cx + rx * std::cos(a), cy + ry * std::sin(a), 2.2f));
        }
        // The head at the ring's last dot, pointing along the way round.
        const float a = 5.2f;
        float hx = cx + rx * std::cos(a), hy = cy + ry * std::sin(a);
        float dx = -rx * std::sin(a), dy = ry * std::cos(a), len = std::hypot(dx, dy);
        dx /= len, dy /= len;
        for (float side : {-1.0f, 1.0f})
            cover = std::max(cover, DemoSegment(x, y, hx, hy, hx - 9 * dx + side * 6 * dy,
                                                hy - 9 * dy - side * 6 * dx, 3));
        return DemoMix(c, kChalk, cover);
    };
}

Paint Crate(float x0, float y0, float s)
{
    return [=](float x, float y, DemoRgb c)
    {
        c = DemoMix(c, kBox, DemoRect(x, y, x0, y0, x0 + s, y0 + s));
        return DemoMix(c, DemoMix(kBox, kCapInk, 0.5f),
                       std::max(DemoSegment(x, y, x0, y0, x0 + s, y0 + s, 3),
                                DemoSegment(x, y, x0 + s, y0, x0, y0 + s, 3)) *
                           DemoRect(x, y, x0, y0, x0 + s, y0 + s));
    };
}

// A slate in a wooden frame, 256 x 128, with a line of chalk ground and the lesson on it: its
// colour at a point of it.
DemoRgb SlateAt(const std::vector<Paint>& lesson, float x, float y)
{
    float grain = 0.5f + 0.5f * std::sin(x * 0.7f + 2 * std::sin(y * 0.08f));
    DemoRgb c = DemoMix({0.45f, 0.28f, 0.14f}, {0.58f, 0.38f, 0.20f}, grain);
    float field = DemoRect(x, y, 10, 10, 246, 118);
    float smudge = 0.06f * std::sin(x * 0.13f) * std::sin(y * 0.11f);
    c = DemoMix(c, DemoMix(kSlate, kChalk, 0.05f + smudge), field);
    c = DemoMix(c, DemoMix(kSlate, kChalk, 0.5f), DemoRect(x, y, 130, 98, 236, 100) * field);
    for (const Paint& p : lesson) c = DemoMix(c, p(x, y, c), field);
    return c;
}

// The sign's picture, 512 x 512 and clear but for the slate at four fifths of its size in the
// top left corner: shown in the middle of a 640 x 480 screen, the slate takes the screen's
// top left (72, 8 to 277, 110), above and beside the creature the camera looks at.
DemoImage Slate(const std::vector<Paint>& lesson)
{
    const float left = 8, top = 24, scale = 0.8f;
    DemoImage img = DemoBlank(512, 512);
    DemoPaint(img,
              [&](float x, float y)
              {
                  float in = DemoRect(x, y, left, top, left + 256 * scale, top + 128 * scale);
                  if (in <= 0) return 0u;
                  return DemoPack(SlateAt(lesson, (x - left) / scale, (y - top) / scale), in);
              });
    return img;
}

// Walk: the four arrow keys, and the creature walking along the ground.
DemoImage WalkSign()
{
    return Slate({Key(52, 30, kArrowUp), Key(18, 64, kArrowLeft), Key(52, 64, kArrowDown),
                  Key(86, 64, kArrowRight), Critter(150, 98, kBody), ChalkArrow(170, 80, 228, 80)});
}

// The camera: X held with an arrow key, the camera going round the creature.
DemoImage CameraSign()
{
    return Slate({Key(18, 48, kLetterX), Key(72, 48, kArrowLeft), Key(104, 48, kArrowRight),
                  [](float x, float y, DemoRgb c)
                  { return DemoMix(c, kChalk, Glyph(x, y, 52, 56, 14, kPlus)); },
                  Critter(183, 98, kBody), ChalkRing(183, 70, 40, 16)});
}

// Switching: A back and S on, from one creature to the other.
DemoImage SwitchSign()
{
    return Slate({Key(24, 48, kLetterA), Key(72, 48, kLetterS), Critter(150, 98, kBody),
                  Critter(214, 98, kOther), ChalkArrow(162, 62, 204, 62),
                  ChalkArrow(202, 46, 164, 46)});
}

// The action: Z, and the creature pushing the crate; over them, each press of Z is one push.
DemoImage ActionSign()
{
    return Slate({ChalkText(28, 18, 16, "1 PRESS = 1 PUSH"), Key(40, 58, kLetterZ),
                  Critter(144, 98, kOther), Crate(160, 66, 32), ChalkArrow(200, 82, 236, 82)});
}

// The tutorial's goal: a little house with a round door on a sunny badge.
DemoImage TutorialGoal()
{
    DemoImage img = DemoBlank(64, 64);
    DemoPaint(img,
              [](float x, float y)
              {
                  DemoRgb c = DemoMix({0.98f, 0.80f, 0.30f}, {0.95f, 0.60f, 0.20f}, y / 64);
                  float roof = std::clamp((y - 14) - std::abs(x - 32) * 0.8f + 0.5f, 0.0f, 1.0f) *
                               DemoRect(x, y, 0, 0, 64, 30);
                  c = DemoMix(c, {0.75f, 0.25f, 0.18f}, roof);
                  c = DemoMix(c, {0.96f, 0.92f, 0.82f}, DemoRect(x, y, 18, 30, 46, 50));
                  c = DemoMix(c, kCapInk, DemoDisc(x, y, 32, 44, 6) * DemoRect(x, y, 0, 0, 64, 50));
                  return DemoPack(c, DemoDisc(x, y, 32, 32, 30));
              });
    return img;
}

} // namespace

bool WriteTutorialArt(const std::string& main)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path signs = fs::path(main) / "Textures" / "Signs";
    const fs::path goals = fs::path(main) / "Textures" / "Goals";
    for (const fs::path& p : {signs, goals}) fs::create_directories(p, ec);
    bool ok = WriteTga((signs / "walk.tga").string(), WalkSign());
    ok = WriteTga((signs / "camera.tga").string(), CameraSign()) && ok;
    ok = WriteTga((signs / "switch.tga").string(), SwitchSign()) && ok;
    ok = WriteTga((signs / "action.tga").string(), ActionSign()) && ok;
    return WriteTga((goals / "tutorial.tga").string(), TutorialGoal()) && ok;
}
