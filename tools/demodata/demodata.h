// Data the demo "Main" folder gets from the project's own tools.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// An RGBA picture, rows top-down, 0xAARRGGBB.
struct DemoImage
{
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

// A picture of that size, every pixel transparent black.
DemoImage DemoBlank(int w, int h);
// Every pixel from f(x, y), taken at the pixel's centre.
template <class F> void DemoPaint(DemoImage& img, F f)
{
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            img.pixels[(size_t)y * img.width + x] = f((float)x + 0.5f, (float)y + 0.5f);
}
// Coverage of a disc, soft over about one pixel.
float DemoDisc(float x, float y, float cx, float cy, float radius);
// Coverage of a thick segment from a to b, soft over about one pixel.
float DemoSegment(float x, float y, float ax, float ay, float bx, float by, float width);
// Coverage of an axis-aligned rectangle, soft over about one pixel.
float DemoRect(float x, float y, float x0, float y0, float x1, float y1);
// A colour of three parts 0..1 blended toward another; packed as 0xAARRGGBB.
struct DemoRgb
{
    float r, g, b;
};
DemoRgb DemoMix(DemoRgb a, DemoRgb b, float t);
uint32_t DemoPack(DemoRgb c, float alpha = 1.0f);

DemoImage DrawLoadingImage(); // the card shown while the game loads
// Writes an uncompressed 32-bit TGA file, rows top-down; false on failure.
bool WriteTga(const std::string& path, const DemoImage& image);
// A round particle of the colour, opaque and whiter in the middle, fading to nothing at the edge.
DemoImage DemoParticle(uint32_t rgb, float hardness);
bool WriteJpeg(const std::string& path, const DemoImage& image); // through the engine's writer
// The logo intro's pictures under "logo_scene" and the hub's sky box under "Textures\Sky".
bool WriteIntroArt(const std::string& main);
// The KivKivs' HUD portraits under "Textures\Portraits", one per kind, named after it.
bool WritePortraits(const std::string& main);
// The abilities' particles and the frozen foes' ice under "Textures\FX".
bool WriteFxTextures(const std::string& main);
// The CorrupKiv's landing ring, glow, trail and gas under "Textures\FX".
bool WriteCorruptTextures(const std::string& main);
// The menus' pictures under "Textures\Menu": the pointing cursor, the button plate and the
// game's name for the title.
bool WriteMenuArt(const std::string& main);
// The head-up display's pictures at the default [HUD] paths, the goal picture, and the level
// dots under "Textures\Stages".
bool WriteProgressArt(const std::string& main);
// The pictures of the profile screens, the level select's cursor and the title card under
// "Textures\Menu".
bool WriteScreenArt(const std::string& main);
// The demo levels' own pictures: the signs under "Textures\Signs", the levels' goal pictures
// under "Textures\Goals" and the wall pictures no package has under "Textures\Demo".
bool WriteLevelArt(const std::string& main);
// The bosses' effect pictures under "Textures\FX" and their halls' goal pictures.
bool WriteBossArt(const std::string& main);
// The tutorial's signs of the keys under "Textures\Signs" and its goal picture under
// "Textures\Goals".
bool WriteTutorialArt(const std::string& main);
// The stages' maps of the level select, "Textures\Stages\stage<n>.tga", one per stage, and the
// hub's portal signs showing them, "Textures\Signs\portal<n>.tga".
bool WriteStageArt(const std::string& main);
