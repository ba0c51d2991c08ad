// The loading card: a dusk sky over a grassy hill where four round Kiv-Kivs
// wait in a row, a moon, a few stars, and three dots that say "wait".
#include "demodata.h"

#include <algorithm>
#include <cmath>

namespace
{
const int kW = 512, kH = 256;

struct Rgb
{
    float r, g, b;
};

Rgb Mix(Rgb a, Rgb b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// A small integer hash, so the stars fall in the same places every run.
uint32_t Hash(uint32_t v)
{
    v ^= v >> 16;
    v *= 0x7feb352du;
    v ^= v >> 15;
    v *= 0x846ca68bu;
    return v ^ (v >> 16);
}

struct Creature
{
    float x, y, radius;
    Rgb body;
    float lookX; // where the eyes turn, -1 left to 1 right
};

void DemoPaint(Rgb& px, Rgb colour, float coverage)
{
    px = Mix(px, colour, coverage);
}
} // namespace

DemoImage DrawLoadingImage()
{
    DemoImage image;
    image.width = kW;
    image.height = kH;
    image.pixels.resize(kW * kH);
    const Rgb skyTop = {0.10f, 0.08f, 0.30f}, skyLow = {0.85f, 0.45f, 0.40f};
    const Rgb grass = {0.20f, 0.55f, 0.22f}, grassDark = {0.10f, 0.35f, 0.15f};
    const Rgb moon = {0.98f, 0.95f, 0.80f};
    const Rgb white = {1, 1, 1}, black = {0.05f, 0.05f, 0.08f};
    const Creature team[4] = {
        {150, 176, 22, {0.95f, 0.75f, 0.15f}, 0.6f},
        {215, 170, 26, {0.30f, 0.65f, 0.95f}, 0.3f},
        {285, 170, 24, {0.90f, 0.35f, 0.55f}, -0.3f},
        {345, 178, 16, {0.65f, 0.90f, 0.45f}, -0.6f}, // the small one
    };
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
        {
            float fx = x + 0.5f, fy = y + 0.5f;
            Rgb px = Mix(skyTop, skyLow, std::pow(fy / kH, 1.5f));
            // Stars in the upper sky only, fainter towards the horizon.
            uint32_t h = Hash((uint32_t)(y * kW + x));
            if (h % 500 == 0 && fy < kH * 0.55f) DemoPaint(px, white, 0.9f - fy / kH);
            // The moon: a bright disc with a darker one cut from it.
            float lit = DemoDisc(fx, fy, 420, 55, 26) * (1 - DemoDisc(fx, fy, 432, 47, 22));
            DemoPaint(px, moon, lit);
            // The hill: a wide arc of grass, darker at its foot.
            float hill = 200 - 40 * std::cos((fx - kW / 2.0f) / kW * 3.1415926f);
            float ground = std::clamp(fy - hill + 0.5f, 0.0f, 1.0f);
            DemoPaint(px, Mix(grass, grassDark, std::clamp((fy - hill) / 60, 0.0f, 1.0f)), ground);
            for (const Creature& c : team)
            {
                // A soft shadow on the grass, then the round body with a highlight.
                float shadow = DemoDisc(fx, (fy - c.y - c.radius) * 3 + c.y + c.radius, c.x,
                                        c.y + c.radius, c.radius * 0.9f);
                DemoPaint(px, black, shadow * 0.35f);
                float body = DemoDisc(fx, fy, c.x, c.y, c.radius);
                Rgb shade = Mix(c.body, black, std::clamp((fy - c.y) / (3 * c.radius), 0.f, .4f));
                DemoPaint(px, shade, body);
                DemoPaint(px, white,
                          0.35f * DemoDisc(fx, fy, c.x - c.radius * 0.4f, c.y - c.radius * 0.45f,
                                           c.radius * 0.25f));
                // Two eyes, the pupils turned towards the middle of the row.
                for (int side = -1; side <= 1; side += 2)
                {
                    float ex = c.x + side * c.radius * 0.35f, ey = c.y - c.radius * 0.1f;
                    DemoPaint(px, white, DemoDisc(fx, fy, ex, ey, c.radius * 0.26f));
                    DemoPaint(
                        px, black,
                        DemoDisc(fx, fy, ex + c.lookX * c.radius * 0.1f, ey, c.radius * 0.13f));
                }
            }
            // Three dots under the row.
            for (int i = 0; i < 3; ++i)
                DemoPaint(px, white, DemoDisc(fx, fy, 236 + i * 20.0f, 236, 5));
            auto byte = [](float v)
            { return (uint32_t)std::lround(std::clamp(v, 0.f, 1.f) * 255); };
            image.pixels[y * kW + x] =
                0xFF000000u | byte(px.r) << 16 | byte(px.g) << 8 | byte(px.b);
        }
    return image;
}
