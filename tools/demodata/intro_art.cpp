// The logo intro's pictures: a sky-and-hills backdrop cut into six tiles, the
// company crest, the maker's mark, a walking round creature with six states,
// and the sky box faces of the hub.
#include "demodata.h"

#include <algorithm>
#include <cmath>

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

// A soft cloud: a few overlapping discs.
float Cloud(float x, float y, float cx, float cy, float s)
{
    float c = 0;
    c = std::max(c, DemoDisc(x, y, cx, cy, 30 * s));
    c = std::max(c, DemoDisc(x, y, cx - 34 * s, cy + 10 * s, 22 * s));
    c = std::max(c, DemoDisc(x, y, cx + 36 * s, cy + 8 * s, 24 * s));
    return c;
}

// The backdrop of the six tiles: 768 x 512, of which the screen shows the top left 640 x 480.
DemoImage Backdrop()
{
    DemoImage img;
    img.width = 768;
    img.height = 512;
    img.pixels.resize((size_t)img.width * img.height);
    const Rgb top = {0.36f, 0.62f, 0.95f}, low = {0.86f, 0.93f, 1.0f};
    const Rgb hill = {0.38f, 0.72f, 0.30f}, far = {0.55f, 0.80f, 0.50f};
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
        {
            float fx = (float)x, fy = (float)y;
            Rgb c = Mix(top, low, fy / 400.0f);
            float cloud = std::max({Cloud(fx, fy, 120, 90, 1.2f), Cloud(fx, fy, 430, 60, 0.9f),
                                    Cloud(fx, fy, 620, 140, 1.1f)});
            c = Mix(c, {1, 1, 1}, cloud * 0.9f);
            float farHill = 330 - 30 * std::sin(fx * 0.012f + 1.0f);
            if (fy > farHill) c = Mix(c, far, std::clamp(fy - farHill, 0.0f, 1.0f));
            float nearHill = 380 - 40 * std::sin(fx * 0.008f);
            if (fy > nearHill) c = Mix(c, hill, std::clamp(fy - nearHill, 0.0f, 1.0f));
            img.pixels[(size_t)y * img.width + x] = Pack(c);
        }
    return img;
}

DemoImage Cut(const DemoImage& src, int x0, int y0, int w, int h)
{
    DemoImage out;
    out.width = w;
    out.height = h;
    out.pixels.resize((size_t)w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out.pixels[(size_t)y * w + x] = src.pixels[(size_t)(y0 + y) * src.width + x0 + x];
    return out;
}

// The company crest: a shield with a chevron and three stars, on a clear ground.
DemoImage Crest()
{
    DemoImage img;
    img.width = img.height = 128;
    img.pixels.assign(128 * 128, 0);
    const Rgb gold = {0.95f, 0.78f, 0.25f}, blue = {0.15f, 0.25f, 0.55f};
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
        {
            float fx = x + 0.5f, fy = y + 0.5f;
            float half = fy < 70 ? 52 : 52 * std::sqrt(std::max(0.0f, 1 - (fy - 70) / 52));
            float inside = std::clamp(half - std::fabs(fx - 64) + 0.5f, 0.0f, 1.0f) *
                           (fy > 10 && fy < 122 ? 1.0f : 0.0f);
            if (inside <= 0) continue;
            Rgb c = std::fabs(fx - 64) > half - 5 || fy < 15 ? gold : blue;
            float chevron = std::fabs(fy - (90 - std::fabs(fx - 64) * 0.7f));
            if (chevron < 6) c = gold;
            float star = std::max({DemoDisc(fx, fy, 40, 40, 6), DemoDisc(fx, fy, 64, 34, 6),
                                   DemoDisc(fx, fy, 88, 40, 6)});
            c = Mix(c, {1, 1, 1}, star);
            img.pixels[(size_t)y * 128 + x] = Pack(c, inside);
        }
    return img;
}

// The maker's mark: three rings over a bar, light on dark for the black screen.
DemoImage Mark()
{
    DemoImage img;
    img.width = 256;
    img.height = 128;
    img.pixels.assign(256 * 128, 0);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 256; ++x)
        {
            float fx = x + 0.5f, fy = y + 0.5f, a = 0;
            for (int i = 0; i < 3; ++i)
            {
                float cx = 78 + 50.0f * i;
                a = std::max(a, DemoDisc(fx, fy, cx, 54, 24) - DemoDisc(fx, fy, cx, 54, 15));
            }
            if (fy > 92 && fy < 100 && fx > 48 && fx < 208) a = 1;
            Rgb c = Mix({0.95f, 0.55f, 0.2f}, {1.0f, 0.9f, 0.5f}, fy / 128.0f);
            if (a > 0) img.pixels[(size_t)y * 256 + x] = Pack(c, a);
        }
    return img;
}

// The walking creature: six frames of 64 x 64, one per state: walk, look, hop, wave, blink
// and bow. The sheet is 256 x 128, four frames a row: a texture's sides are powers of two, and
// a sheet of another size would be stretched to one, moving every frame off the rectangles its
// ".spr" gives. Each frame keeps a margin of clear pixels, so that the filtering at a frame's
// edge never picks up its neighbour.
DemoImage Walker()
{
    DemoImage img = DemoBlank(256, 128);
    const Rgb body = {0.95f, 0.55f, 0.65f}, dark = {0.15f, 0.1f, 0.1f};
    for (int f = 0; f < 6; ++f)
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
            {
                float fx = x + 0.5f, fy = y + 0.5f;
                float lift = f == 2 ? 8.0f : 0.0f, lean = f == 5 ? 6.0f : 0.0f;
                float a = DemoDisc(fx, fy, 32 - lean, 36 - lift, 20);
                a = std::max(a, DemoDisc(fx, fy, 22, 54 - lift * 0.5f, 6));
                a = std::max(a, DemoDisc(fx, fy, 42, 54 - lift * 0.5f, 6));
                if (f == 3) a = std::max(a, DemoDisc(fx, fy, 54, 20, 6));
                if (a <= 0) continue;
                Rgb c = body;
                float eyeX = f == 1 ? 4.0f : 0.0f;
                float eye = f == 4 ? (std::fabs(fy - 32) < 1.5f && std::fabs(fx - 26) < 4 ? 1 : 0)
                                   : DemoDisc(fx, fy, 26 + eyeX - lean, 32 - lift, 3.5f);
                c = Mix(c, dark, eye);
                img.pixels[(size_t)(f / 4 * 64 + y) * img.width + f % 4 * 64 + x] = Pack(c, a);
            }
    return img;
}

// A sky box face: blue at the top to a pale haze at the horizon, a few clouds on the sides.
DemoImage SkyFace(int face)
{
    DemoImage img;
    img.width = img.height = 256;
    img.pixels.resize(256 * 256);
    const Rgb top = {0.30f, 0.55f, 0.92f}, haze = {0.85f, 0.92f, 1.0f};
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
        {
            float fx = x + 0.5f, fy = y + 0.5f;
            Rgb c;
            if (face == 0)
                c = top;
            else if (face == 1)
                c = haze;
            else
            {
                c = Mix(top, haze, fy / 256.0f);
                float cloud = std::max(Cloud(fx, fy, 60.0f + face * 30, 150, 0.8f),
                                       Cloud(fx, fy, 200.0f - face * 10, 110, 0.6f));
                c = Mix(c, {1, 1, 1}, cloud * 0.85f);
            }
            img.pixels[(size_t)y * 256 + x] = Pack(c);
        }
    return img;
}

} // namespace

bool WriteIntroArt(const std::string& main)
{
    std::string dir = main + "/logo_scene/";
    DemoImage back = Backdrop();
    bool ok = true;
    for (int i = 0; i < 6; ++i)
        ok = ok && WriteTga(dir + "bk_" + std::to_string(i + 1) + ".tga",
                            Cut(back, (i % 3) * 256, (i / 3) * 256, 256, 256));
    ok = ok && WriteTga(dir + "brindlecrest.tga", Crest());
    ok = ok && WriteTga(dir + "qv_prod.tga", Mark());
    ok = ok && WriteTga(dir + "zelno.tga", Walker());
    DemoImage black;
    black.width = black.height = 64;
    black.pixels.assign(64 * 64, 0xFF000000u);
    ok = ok && WriteJpeg(dir + "black.jpg", black);
    FILE* spr = fopen((dir + "zelno.spr").c_str(), "w");
    if (!spr) return false;
    fprintf(spr, "framesize x=64 y=64\naniDelay=200\nnumFrames=6\nnumStates=6\n");
    for (int i = 0; i < 6; ++i) fprintf(spr, "State first=%d last=%d\n", i, i);
    ok = fclose(spr) == 0 && ok;
    static const char* const faces[6] = {"up", "down", "front", "back", "left", "right"};
    for (int i = 0; i < 6; ++i)
        ok = ok && WriteTga(main + "/Textures/Sky/cloud_" + faces[i] + ".tga", SkyFace(i));
    return ok;
}
