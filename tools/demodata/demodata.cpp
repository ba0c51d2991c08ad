// kk_demodata <Main folder>: writes the demo pictures into a run folder's "Main".
#include "demodata.h"
#include <algorithm>
#include <cmath>

#include <cstdio>
#include <filesystem>

#include "sys/d3dx/d3dximage.h"

// Encodes pictures as files, runs the writers that fill a Main folder, and supplies the drawing
// arithmetic the painters share. main creates folders, then calls one picture writer after another
// and stops with exit code 1 at the first that fails. In the shared helpers, DemoDisc, DemoSegment
// and DemoRect yield a coverage from 0 to 1, which can serve as DemoMix's weight or DemoPack's
// alpha; the packed pixels then go to WriteTga.
bool WriteTga(const std::string& path, const DemoImage& image)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    uint8_t header[18] = {};
    header[2] = 2; // uncompressed true colour
    // Each side is stored in 16 bits, low byte first: 256 becomes 0x00, 0x01.
    header[12] = (uint8_t)(image.width & 0xFF);
    header[13] = (uint8_t)(image.width >> 8);
    header[14] = (uint8_t)(image.height & 0xFF);
    header[15] = (uint8_t)(image.height >> 8);
    header[16] = 32;
    header[17] = 0x28; // 8 alpha bits, first row at the top
    bool ok = fwrite(header, 1, sizeof header, f) == sizeof header;
    for (uint32_t p : image.pixels)
    {
        // Shifting gives the order blue, green, red, alpha on a machine of any byte order.
        uint8_t bgra[4] = {(uint8_t)p, (uint8_t)(p >> 8), (uint8_t)(p >> 16), (uint8_t)(p >> 24)};
        ok = ok && fwrite(bgra, 1, 4, f) == 4;
    }
    // fclose stands first so that the file is closed even after a failed write; its result counts
    // because buffered bytes may only reach the disk here.
    return fclose(f) == 0 && ok;
}

bool WriteJpeg(const std::string& path, const DemoImage& image)
{
    D9XImage out;
    out.width = image.width;
    out.height = image.height;
    out.pixels.assign(image.pixels.begin(), image.pixels.end());
    return D9XImageSaveFile(path.c_str(), out, D9XIFF_JPG) == 1;
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: kk_demodata <Main folder>\n");
        return 2;
    }
    std::filesystem::path main = argv[1];
    std::error_code ec;
    // Errors left in ec are not checked: a folder that is missing shows up when a file in it
    // cannot be opened. WriteIntroArt creates no folders itself, so Sky and logo_scene must exist
    // before it runs.
    std::filesystem::create_directories(main / "Textures" / "Misc", ec);
    std::filesystem::create_directories(main / "Textures" / "Sky", ec);
    std::filesystem::create_directories(main / "logo_scene", ec);
    // The name the default configuration gives as [game] loadImg.
    std::string path = (main / "Textures" / "Misc" / "loading.tga").string();
    if (!WriteTga(path, DrawLoadingImage()))
    {
        fprintf(stderr, "kk_demodata: cannot write %s\n", path.c_str());
        return 1;
    }
    if (!WritePortraits(main.string()))
    {
        fprintf(stderr, "kk_demodata: cannot write the portraits\n");
        return 1;
    }
    if (!WriteFxTextures(main.string()))
    {
        fprintf(stderr, "kk_demodata: cannot write the ability pictures\n");
        return 1;
    }
    if (!WriteIntroArt(main.string()))
    {
        fprintf(stderr, "kk_demodata: cannot write the intro pictures\n");
        return 1;
    }
    if (!WriteMenuArt(main.string()))
    {
        fprintf(stderr, "kk_demodata: cannot write the menu pictures\n");
        return 1;
    }
    if (!WriteProgressArt(main.string()))
    {
        fprintf(stderr, "kk_demodata: cannot write the head-up display and stage pictures\n");
        return 1;
    }
    if (!WriteScreenArt(main.string()))
    {
        fprintf(stderr, "kk_demodata: cannot write the screens' pictures\n");
        return 1;
    }
    if (!WriteLevelArt(main.string()))
    {
        fprintf(stderr, "kk_demodata: cannot write the levels' signs and goal pictures\n");
        return 1;
    }
    if (!WriteTutorialArt(main.string()))
    {
        fprintf(stderr, "kk_demodata: cannot write the tutorial's signs\n");
        return 1;
    }
    return 0;
}

DemoImage DemoBlank(int w, int h)
{
    DemoImage img;
    img.width = w;
    img.height = h;
    img.pixels.assign((size_t)w * h, 0);
    return img;
}

float DemoDisc(float x, float y, float cx, float cy, float radius)
{
    // For radius 6, a point 5.5 from the centre gives 1, one at 6 gives 0.5 and one at 6.5 gives
    // 0.
    return std::clamp(0.5f - (std::hypot(x - cx, y - cy) - radius), 0.0f, 1.0f);
}

float DemoSegment(float x, float y, float ax, float ay, float bx, float by, float width)
{
    float vx = bx - ax, vy = by - ay;
    float len2 = vx * vx + vy * vy;
    // The nearest point is held between the two ends, which rounds them off. A segment of no
    // length takes t = 0 and becomes a disc, avoiding a division by zero.
    float t = len2 > 0 ? std::clamp(((x - ax) * vx + (y - ay) * vy) / len2, 0.0f, 1.0f) : 0.0f;
    return std::clamp(0.5f - (std::hypot(x - ax - t * vx, y - ay - t * vy) - width / 2), 0.0f,
                      1.0f);
}

float DemoRect(float x, float y, float x0, float y0, float x1, float y1)
{
    auto span = [](float v, float lo, float hi)
    { return std::clamp(std::min(v - lo, hi - v) + 0.5f, 0.0f, 1.0f); };
    // The product makes an edge 0.5 and a corner 0.25.
    return span(x, x0, x1) * span(y, y0, y1);
}

DemoRgb DemoMix(DemoRgb a, DemoRgb b, float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

uint32_t DemoPack(DemoRgb c, float alpha)
{
    // Adding 0.5 before the cast rounds to nearest, and the clamp keeps a channel from spilling
    // into its neighbour's bits.
    auto byte = [](float v) { return (uint32_t)std::clamp(v * 255.0f + 0.5f, 0.0f, 255.0f); };
    return byte(alpha) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}
