// The menus' pictures for the screens drawn with pictures: a pointing cursor
// and a rounded button plate, both white with soft edges so that the menus
// tint and fade them; and the game's name for the title screen, in warm
// letters with a dark rim and a shadow, so that it reads over sky and islands.
#include "demodata.h"
#include "sys/glyphs/glyphs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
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

// How much of each pixel the text covers, 0 to 1: the name set in the title's face, as large
// as fits the picture with room around it for the rim and the shadow. Empty when no face
// can be opened.
std::vector<float> NameCoverage(const char* text, int w, int h, int margin)
{
    std::vector<float> cover;
    SysDC* dc = SysDCCreate();
    SysFont* font = nullptr;
    SysTextSize size = {0, 0};
    for (int em = h; em > 8 && dc; em -= 2)
    {
        SysFontDestroy(font);
        font = SysFontCreate(-em, SYS_FW_BOLD, 0, "Comic Sans");
        if (!font) break;
        SysDCSelectFont(dc, font);
        SysGetTextExtent(dc, text, (int)strlen(text), &size);
        if (size.cx <= w - 2 * margin && size.cy <= h - margin) break;
    }
    uint32_t* bits = nullptr;
    SysBitmap* bitmap = font ? SysBitmapCreate(w, h, &bits) : nullptr;
    if (bitmap)
    {
        SysDCSelectBitmap(dc, bitmap);
        SysDCSetTextColor(dc, 0xFFFFFF);
        SysDCSetBkColor(dc, 0);
        SysExtTextOut(dc, (w - size.cx) / 2, (h - size.cy) / 2 - margin / 4, 0, text,
                      (int)strlen(text));
        cover.resize((size_t)w * h);
        for (size_t i = 0; i < cover.size(); ++i) cover[i] = (bits[i] & 0xFF) / 255.0f;
        SysDCSelectBitmap(dc, nullptr);
        SysBitmapDestroy(bitmap);
    }
    SysFontDestroy(font);
    SysDCDestroy(dc);
    return cover;
}

// The coverage grown by a disc of the radius: the rim around the letters.
std::vector<float> Grow(const std::vector<float>& cover, int w, int h, int radius)
{
    std::vector<float> out(cover.size(), 0.0f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            float v = 0;
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx)
                {
                    int sx = x + dx, sy = y + dy;
                    if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
                    float reach =
                        std::clamp(radius + 0.5f - std::hypot((float)dx, (float)dy), 0.0f, 1.0f);
                    v = std::max(v, cover[(size_t)sy * w + sx] * reach);
                }
            out[(size_t)y * w + x] = v;
        }
    return out;
}

// The game's name, 512 x 128: gold to orange letters, a deep plum rim and a soft shadow below
// and to the right.
DemoImage TitleName()
{
    const int w = 512, h = 128, rimWidth = 5;
    DemoImage img = DemoBlank(w, h);
    std::vector<float> fill = NameCoverage("Kiv-Kiv Quorbel", w, h, 16);
    if (fill.empty()) return img;
    std::vector<float> rim = Grow(fill, w, h, rimWidth);
    auto at = [&](const std::vector<float>& v, int x, int y)
    { return x < 0 || y < 0 || x >= w || y >= h ? 0.0f : v[(size_t)y * w + x]; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            float t = (float)y / h;
            float r = 1.0f, g = 0.92f - 0.40f * t, b = 0.40f - 0.28f * t; // gold to orange
            float f = at(fill, x, y), e = at(rim, x, y);
            float shadow = 0.45f * at(rim, x - 4, y - 5);
            // Letters over the rim over the shadow, each as coverage.
            float a = f + e * (1 - f);
            float cr = f * r + e * (1 - f) * 0.20f, cg = f * g + e * (1 - f) * 0.08f,
                  cb = f * b + e * (1 - f) * 0.28f;
            float out = a + shadow * (1 - a);
            if (out <= 0) continue;
            auto byte = [](float v)
            { return (uint32_t)std::clamp(v * 255.0f + 0.5f, 0.0f, 255.0f); };
            img.pixels[(size_t)y * w + x] =
                byte(out) << 24 | byte(cr / out) << 16 | byte(cg / out) << 8 | byte(cb / out);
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
           WriteTga((folder / "button.tga").string(), Button()) &&
           WriteTga((folder / "title_name.tga").string(), TitleName());
}
