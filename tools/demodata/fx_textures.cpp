// Pictures the creatures' abilities draw with: soft particles for the frost beam, the
// fireball's trail and its charge, and the ice that covers a frozen foe.
#include "demodata.h"

#include <cmath>
#include <filesystem>

// Computes the ability pictures pixel by pixel and saves them under one folder. DemoParticle turns
// a colour and a falloff exponent into a round sprite, so most of the pictures differ only in
// those two arguments, while Ice builds its tile from sine waves. WriteFxTextures creates the
// folder first, then draws and writes each picture in turn.
DemoImage DemoParticle(uint32_t rgb, float hardness)
{
    DemoImage img;
    img.width = img.height = 32;
    img.pixels.resize(32 * 32);
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++)
        {
            float dx = (x + 0.5f - 16) / 16, dy = (y + 0.5f - 16) / 16;
            float d = std::sqrt(dx * dx + dy * dy);
            // A larger exponent shrinks the bright core: halfway out, 0.4 leaves an alpha of about
            // 0.76 and 2.5 about 0.18. Testing d first keeps pow from a negative base in the
            // corners.
            float a = d >= 1 ? 0.0f : std::pow(1 - d, hardness);
            // Whiter towards the middle.
            float w = a * a;
            auto ch = [&](int shift)
            {
                // Moves the channel toward 1 by w, so the rim keeps the given colour.
                float c = ((rgb >> shift) & 0xFF) / 255.0f;
                return (uint32_t)std::lround((c + (1 - c) * w) * 255);
            };
            img.pixels[y * 32 + x] =
                (uint32_t)std::lround(a * 255) << 24 | ch(16) << 16 | ch(8) << 8 | ch(0);
        }
    return img;
}

namespace
{
// Pale blue ice with a few cracks and a sheen, tiling.
DemoImage Ice()
{
    DemoImage img;
    img.width = img.height = 64;
    img.pixels.resize(64 * 64);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++)
        {
            // Both angles make one full turn across the picture, and the waves below use whole
            // multiples of them, so opposite edges meet without a seam.
            float u = x / 64.0f * 2 * 3.14159265f, v = y / 64.0f * 2 * 3.14159265f;
            float sheen = 0.5f + 0.25f * std::sin(u + 2 * v) + 0.15f * std::sin(3 * u - v);
            // A crack runs where a wave crosses zero; the inner sine or cosine bends the line.
            float crack = std::fabs(std::sin(2 * u + std::sin(v) * 1.5f)) < 0.05f ||
                                  std::fabs(std::sin(3 * v + std::cos(u))) < 0.04f
                              ? 1.0f
                              : 0.0f;
            float r = 0.70f + 0.2f * sheen + 0.1f * crack, g = 0.88f + 0.1f * sheen, b = 1.0f;
            auto byte = [](float c) { return (uint32_t)std::lround(std::fmin(1.0f, c) * 255); };
            // The alpha is 224 of 255 everywhere, so what lies beneath can show through faintly
            // when blended.
            img.pixels[y * 64 + x] = 0xE0000000u | byte(r) << 16 | byte(g) << 8 | byte(b);
        }
    return img;
}
} // namespace

bool WriteFxTextures(const std::string& main)
{
    std::filesystem::path dir = std::filesystem::path(main) / "Textures" / "FX";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // The chain stops at the first failed write, leaving the later pictures unwritten.
    return WriteTga((dir / "frost.tga").string(), DemoParticle(0xA8E4FF, 0.4f)) &&
           WriteTga((dir / "fire_trail.tga").string(), DemoParticle(0xFF8A20, 1.2f)) &&
           WriteTga((dir / "spark.tga").string(), DemoParticle(0xFFD060, 2.5f)) &&
           WriteTga((dir / "spit_trail.tga").string(), DemoParticle(0x8CFF5A, 1.4f)) &&
           WriteTga((dir / "gas.tga").string(), DemoParticle(0xB8E050, 0.8f)) &&
           WriteTga((dir / "spore.tga").string(), DemoParticle(0xE0B070, 1.0f)) &&
           WriteTga((dir / "frozen.tga").string(), Ice());
}
