// The menus' pictures for the screens drawn with pictures: a pointing cursor
// and a rounded button plate, both white with soft edges so that the menus
// tint and fade them.
#include "demodata.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace
{

uint32_t White(float alpha)
{
    return (uint32_t)std::clamp(alpha * 255.0f + 0.5f, 0.0f, 255.0f) << 24 | 0xFFFFFF;
}

// An arrow pointing right: a triangle with a darker rim for the eye to find.
DemoImage Cursor()
{
    DemoImage img;
    img.width = img.height = 32;
    img.pixels.resize(32 * 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
        {
            float px = x + 0.5f, py = y + 0.5f;
            // Inside the triangle (4, 4), (28, 16), (4, 28): distance to the nearest edge.
            float d1 = px - 4;
            float d2 = ((28 - 4) * (py - 4) - (16 - 4) * (px - 4)) / std::hypot(24.0f, 12.0f);
            float d3 = ((4 - 28) * (py - 16) - (28 - 16) * (px - 28)) / std::hypot(24.0f, 12.0f);
            float inside = std::min({d1, d2, d3}); // each distance positive inside
            float a = std::clamp(inside + 0.5f, 0.0f, 1.0f);
            uint32_t rim = inside < 2.0f ? 0x404040 : 0xFFFFFF;
            img.pixels[y * 32 + x] = (uint32_t)(a * 255.0f + 0.5f) << 24 | rim;
        }
    return img;
}

// A plate with rounded ends, brighter along its top.
DemoImage Button()
{
    DemoImage img;
    img.width = 128;
    img.height = 32;
    img.pixels.resize(128 * 32);
    const float r = 14;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 128; ++x)
        {
            float px = x + 0.5f, py = y + 0.5f;
            float cx = std::clamp(px, 2 + r, 126 - r);
            float d = std::hypot(px - cx, py - 16) - r;
            float a = std::clamp(0.5f - d, 0.0f, 1.0f) * (0.75f + 0.25f * (1 - py / 32));
            img.pixels[y * 128 + x] = White(a);
        }
    return img;
}

} // namespace

bool WriteMenuArt(const std::string& main)
{
    std::filesystem::path folder = std::filesystem::path(main) / "Textures" / "Menu";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return WriteTga((folder / "cursor.tga").string(), Cursor()) &&
           WriteTga((folder / "button.tga").string(), Button());
}
