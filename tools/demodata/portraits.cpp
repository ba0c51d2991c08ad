// The HUD portraits of the twelve KivKivs, drawn in the colours of their models: the round
// body with its belly, big eyes and feet, and what the kind wears on its head.
#include "demodata.h"
#include "modelgen.h"

#include <cmath>
#include <filesystem>

namespace
{
struct Rgb
{
    float r, g, b;
};

Rgb FromHex(uint32_t c)
{
    return {((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f};
}

Rgb Mix(Rgb a, Rgb b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

bool InEllipse(float x, float y, float cx, float cy, float rx, float ry)
{
    float dx = (x - cx) / rx, dy = (y - cy) / ry;
    return dx * dx + dy * dy <= 1.0f;
}

// The colour of one point of the portrait, in a 64 x 64 square, y down.
Rgb Sample(const MgKivKivLook& k, int kind, float x, float y)
{
    Rgb body = FromHex(k.body), belly = FromHex(k.belly), feet = FromHex(k.feet);
    Rgb extra = FromHex(k.extra), white = {1, 1, 1}, black = {0.08f, 0.06f, 0.1f};
    Rgb sky = Mix(FromHex(k.body), white, 0.75f);
    Rgb c = Mix(sky, white, std::fmin(1.0f, y / 80.0f)); // the backdrop
    // Head wear first, so that the body covers its base.
    switch (kind)
    {
        case 0: // crown
            if (y > 8 && y < 18 && std::fabs(x - 32) < 11 &&
                (y > 13 || std::fmod(std::fabs(x - 32) + 2.5f, 5.5f) < 2.8f))
                c = extra;
            break;
        case 4: // ears
            if (InEllipse(x, y, 24, 12, 4, 11) || InEllipse(x, y, 40, 12, 4, 11)) c = body;
            if (InEllipse(x, y, 24, 12, 2, 8) || InEllipse(x, y, 40, 12, 2, 8)) c = extra;
            break;
        case 5: // ice crystal, edged so that it shows against the pale sky
            if (y > 2.5f && y < 20 && std::fabs(x - 32) < (y - 2.5f) * 0.4f + 1.2f) c = feet;
            if (y > 4 && y < 20 && std::fabs(x - 32) < (y - 4) * 0.4f) c = extra;
            break;
        case 6: // leaf
            if (InEllipse(x, y, 32, 14, 17, 3.5f)) c = extra;
            break;
        case 9: // antenna
            if (std::fabs(x - 32) < 1 && y > 6 && y < 18) c = {0.5f, 0.5f, 0.5f};
            if (InEllipse(x, y, 32, 6, 3.5f, 3.5f)) c = extra;
            break;
        case 10: // flame
            if (y > 3 && y < 20 && std::fabs(x - 32) < (y - 3) * 0.45f) c = extra;
            break;
        case 11: // tuft, edged like the crystal
            if (y > 7.5f && y < 20 && std::fabs(x - 32) < (y - 7.5f) * 0.3f + 1.0f) c = feet;
            if (y > 9 && y < 20 && std::fabs(x - 32) < (y - 9) * 0.3f) c = extra;
            break;
    }
    if (InEllipse(x, y, 22, 57, 8, 4.5f) || InEllipse(x, y, 42, 57, 8, 4.5f)) c = feet;
    if (InEllipse(x, y, 32, 37, 23, 22))
    {
        // A little shading from the upper left.
        float l = 1.0f - 0.25f * std::fmax(0.0f, ((x - 22) + (y - 26)) / 40.0f);
        c = {body.r * l, body.g * l, body.b * l};
    }
    if (InEllipse(x, y, 32, 46, 14, 11)) c = belly;
    switch (kind)
    {
        case 2: // cap
            if (InEllipse(x, y, 32, 19, 18, 6) && y < 21) c = {0.96f, 0.77f, 0.19f};
            break;
        case 3: // helmet
            if (InEllipse(x, y, 32, 22, 20, 10) && y < 22) c = extra;
            if (y > 6 && y < 14 && std::fabs(x - 32) < (y - 6) * 0.4f) c = extra;
            break;
        case 1: // headband
            if (y > 20 && y < 24 && InEllipse(x, y, 32, 37, 23, 22)) c = white;
            break;
        case 8: // mask
            if (InEllipse(x, y, 32, 31, 19, 5)) c = {0.1f, 0.1f, 0.25f};
            break;
    }
    for (int side = -1; side <= 1; side += 2)
    {
        float ex = 32 + side * 8.0f;
        if (InEllipse(x, y, ex, 30, 6, 7.5f)) c = white;
        if (InEllipse(x, y, ex - side * 0.5f, 31, 3, 4)) c = black;
        if (InEllipse(x, y, ex - side * 1.5f, 28.5f, 1.1f, 1.1f)) c = white;
    }
    return c;
}

DemoImage DrawPortrait(const MgKivKivLook& k, int kind)
{
    DemoImage img;
    img.width = img.height = 64;
    img.pixels.resize(64 * 64);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++)
        {
            // Four by four samples a pixel smooth the edges.
            Rgb sum = {0, 0, 0};
            for (int sy = 0; sy < 4; sy++)
                for (int sx = 0; sx < 4; sx++)
                {
                    Rgb c = Sample(k, kind, x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4);
                    sum.r += c.r, sum.g += c.g, sum.b += c.b;
                }
            auto byte = [](float v)
            { return (uint32_t)std::lround(std::fmin(1.0f, v / 16) * 255); };
            img.pixels[y * 64 + x] =
                0xFF000000u | byte(sum.r) << 16 | byte(sum.g) << 8 | byte(sum.b);
        }
    return img;
}
} // namespace

bool WritePortraits(const std::string& main)
{
    std::filesystem::path dir = std::filesystem::path(main) / "Textures" / "Portraits";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    int count = 0;
    const MgKivKivLook* looks = MgKivKivLooks(&count);
    for (int k = 0; k < count; k++)
        if (!WriteTga((dir / (std::string(looks[k].name) + ".tga")).string(),
                      DrawPortrait(looks[k], k)))
            return false;
    return true;
}
