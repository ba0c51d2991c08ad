/*
 * Checks image decoding, measuring, rescaling, mip chains and saving against small pictures made
 * in memory. The shared 3 x 2 grid kRGBA is turned into file bytes, either by the stb writers,
 * whose output _Append gathers, or by hand-built headers, and Texel gives the packed value
 * expected back. Other builders make files whose declared size and actual data can be set apart,
 * so that refusals can be tested beside whole files that must pass. Two tests go through real
 * files in a temporary directory; the rest work on memory alone.
 */
#include "support/testing.h"
#include "sys/d3dx/d3dximage.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <stb_image_write.h>
#include <string>

typedef std::vector<unsigned char> Bytes;

// Callback for the stb writers. A writer may deliver its output in several pieces, so data is
// added to the end of the Bytes passed as ctx.
static void _Append(void* ctx, void* data, int size)
{
    Bytes* b = (Bytes*)ctx;
    b->insert(b->end(), (unsigned char*)data, (unsigned char*)data + size);
}

// A 3 x 2 picture with distinct texels and alpha, as R, G, B, A bytes.
static const unsigned char kRGBA[3 * 2 * 4] = {
    255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 40, 200, 100, 50, 255, 1, 2, 3, 4,
};

// Expected pixel i of the grid, packed as 0xAARRGGBB. Texel 1 is 0x8000FF00 with alpha and
// 0xFF00FF00 without, since formats that carry no alpha must decode as opaque. The cast comes
// before the shift because 255 << 24 does not fit a signed int.
static uint32_t Texel(int i, bool alpha)
{
    const unsigned char* p = kRGBA + 4 * i;
    return (uint32_t)(alpha ? p[3] : 255) << 24 | p[0] << 16 | p[1] << 8 | p[2];
}

// An uncompressed true-colour TGA of kRGBA, bottom-up unless topDown.
static Bytes Tga(int bpp, bool topDown)
{
    // The 18-byte header: type 2 is uncompressed true colour, and width 3 and height 2 are
    // little-endian. In the last byte the low bits count alpha bits and 0x20 marks the top row as
    // stored first.
    Bytes b = {0,
               0,
               2,
               0,
               0,
               0,
               0,
               0,
               0,
               0,
               0,
               0,
               3,
               0,
               2,
               0,
               (unsigned char)bpp,
               (unsigned char)((bpp == 32 ? 8 : 0) | (topDown ? 0x20 : 0))};
    for (int row = 0; row < 2; row++)
    {
        // Without the top-down flag the first stored row is the bottom one, so row 0 takes its
        // texels from y = 1.
        int y = topDown ? row : 1 - row;
        for (int x = 0; x < 3; x++)
        {
            const unsigned char* p = kRGBA + 4 * (y * 3 + x);
            // TGA stores blue, green, red and then alpha, the reverse of the colour order in
            // kRGBA.
            b.insert(b.end(), {p[2], p[1], p[0]});
            if (bpp == 32) b.push_back(p[3]);
        }
    }
    return b;
}

// Encodes the grid with 3 or 4 channels; for 3, the alpha bytes are dropped first. An unknown kind
// gives an empty result.
static Bytes Encoded(const char* kind, int comp)
{
    unsigned char rgb[3 * 2 * 3];
    for (int i = 0; i < 6; i++)
        for (int c = 0; c < 3; c++) rgb[i * 3 + c] = kRGBA[i * 4 + c];
    const void* data = comp == 4 ? (const void*)kRGBA : (const void*)rgb;
    Bytes b;
    std::string k(kind);
    if (k == "png") stbi_write_png_to_func(_Append, &b, 3, 2, comp, data, 3 * comp);
    if (k == "bmp") stbi_write_bmp_to_func(_Append, &b, 3, 2, comp, data);
    if (k == "tga") stbi_write_tga_to_func(_Append, &b, 3, 2, comp, data); // run-length coded
    return b;
}

TEST(D9XImage, DecodesEveryLosslessKindTopDownWithItsAlpha)
{
    // alpha states whether the file carries alpha. It sets both the hasAlpha expected and whether
    // the texels keep their own alpha or come back as 255.
    struct Case
    {
        const char* name;
        Bytes bytes;
        bool alpha;
    } cases[] = {
        {"png rgba", Encoded("png", 4), true},       {"png rgb", Encoded("png", 3), false},
        {"bmp rgb", Encoded("bmp", 3), false},       {"tga rle rgba", Encoded("tga", 4), true},
        {"tga 24 bottom-up", Tga(24, false), false}, {"tga 32 bottom-up", Tga(32, false), true},
        {"tga 32 top-down", Tga(32, true), true},
    };
    for (const Case& k : cases)
    {
        D9XImage img;
        ASSERT_EQ(D9XImageDecode(k.bytes.data(), k.bytes.size(), &img), 1) << k.name;
        EXPECT_EQ(img.width, 3) << k.name;
        EXPECT_EQ(img.height, 2) << k.name;
        EXPECT_EQ(img.hasAlpha, k.alpha) << k.name;
        for (int i = 0; i < 6; i++)
            EXPECT_EQ(img.pixels[i], Texel(i, k.alpha)) << k.name << " texel " << i;
    }
}

TEST(D9XImage, DecodesJpegAsOpaqueBgra)
{
    // Flat colour blocks survive JPEG closely enough to check the channel order.
    const int w = 16, h = 16;
    unsigned char rgb[w * h * 3];
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
        {
            unsigned char* p = rgb + (y * w + x) * 3;
            // The colour changes at x = 8, on the edge of JPEG's 8 x 8 blocks, so no block holds
            // both colours and the loss stays small.
            p[0] = x < 8 ? 250 : 10; // red on the left
            p[1] = 20;
            p[2] = x < 8 ? 10 : 240; // blue on the right
        }
    Bytes b;
    ASSERT_TRUE(stbi_write_jpg_to_func(_Append, &b, w, h, 3, rgb, 95));
    D9XImage img;
    ASSERT_EQ(D9XImageDecode(b.data(), b.size(), &img), 1);
    EXPECT_EQ(img.width, w);
    EXPECT_FALSE(img.hasAlpha);
    // JPEG is lossy, so each colour may be off by up to 11, but alpha must be exactly 255. Swapped
    // red and blue would miss by more than 200.
    auto near = [](uint32_t px, int r, int g, int bl)
    {
        return px >> 24 == 255 && abs((int)((px >> 16) & 255) - r) < 12 &&
               abs((int)((px >> 8) & 255) - g) < 12 && abs((int)(px & 255) - bl) < 12;
    };
    EXPECT_TRUE(near(img.pixels[2 * w + 2], 250, 20, 10)) << std::hex << img.pixels[2 * w + 2];
    EXPECT_TRUE(near(img.pixels[2 * w + 13], 10, 20, 240)) << std::hex << img.pixels[2 * w + 13];
}

TEST(D9XImage, RefusesDataThatIsNoImageOrTooLarge)
{
    Bytes png = Encoded("png", 4);
    Bytes truncated(png.begin(), png.begin() + png.size() / 2);
    Bytes hugeTga = Tga(24, false);
    // Bytes 12 and 13 hold the width, low byte first: 0xEA60 is 60000. The data behind the header
    // is still that of six texels.
    hugeTga[12] = 0x60, hugeTga[13] = 0xEA; // 60000 wide
    // A JPEG whose frame header claims 60000 x 60000 and no data follows.
    Bytes hugeJpeg = {0xFF, 0xD8, 0xFF, 0xC0, 0,    11, 8,    0xEA, 0x60,
                      0xEA, 0x60, 1,    1,    0x11, 0,  0xFF, 0xD9};
    Bytes garbage(300, 0x5A);
    struct Case
    {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"three bytes", {1, 2, 3}},
        {"garbage", garbage},
        {"truncated png", truncated},
        {"huge tga", hugeTga},
        {"huge jpeg", hugeJpeg},
        {"jpeg magic only", {0xFF, 0xD8, 0xFF, 0xE0, 0, 0}},
    };
    for (const Case& k : cases)
    {
        D9XImage img;
        // The empty case may pass a null pointer, since data() of an empty vector can be null. It
        // must be refused like the others.
        EXPECT_EQ(D9XImageDecode(k.bytes.data(), k.bytes.size(), &img), 0) << k.name;
    }
}

// A BMP with the largest common header (124 bytes), 24 bits a texel, rows of grey from the
// bottom up, holding only the first `rows` of its h rows.
static Bytes Bmp(int w, int h, int rows)
{
    // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes 16, a
    // width of 3 needs 9 and takes 12.
    int rowBytes = (w * 3 + 3) / 4 * 4;
    Bytes b(138, 0);
    auto le32 = [&](size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; i++) b[at + i] = (unsigned char)(v >> (8 * i));
    };
    b[0] = 'B', b[1] = 'M';
    // The header declares all h rows whatever `rows` is. That gap between declared and real size
    // is what the refusal cases need.
    le32(2, 138 + (uint32_t)(rowBytes * h));
    // Pixels start at 138, after the 14-byte file header and the 124-byte information header.
    le32(10, 138);
    le32(14, 124);
    le32(18, (uint32_t)w);
    le32(22, (uint32_t)h);
    b[26] = 1;  // planes
    b[28] = 24; // bits a texel, no compression
    b.resize(138 + (size_t)rowBytes * rows, 0x80);
    return b;
}

// A true-colour TGA header of w x h, 32 bits a texel, followed by `texels` texels.
static Bytes TgaHeader(int w, int h, int texels)
{
    Bytes b = {0,
               0,
               2,
               0,
               0,
               0,
               0,
               0,
               0,
               0,
               0,
               0,
               (unsigned char)w,
               (unsigned char)(w >> 8),
               (unsigned char)h,
               (unsigned char)(h >> 8),
               32,
               8};
    // The new bytes follow the 18 header bytes, which keep their values. With texels = 0 the file
    // is a header alone.
    b.resize(18 + (size_t)texels * 4, 0x40);
    return b;
}

// A JPEG cut `scanBytes` into its scan, or whole when scanBytes is negative.
static Bytes Jpeg(int scanBytes)
{
    const int w = 64, h = 64;
    std::vector<unsigned char> rgb(w * h * 3);
    // Strongly varying pixels make for a long scan. If the scan were shorter than scanBytes, the
    // resize below would pad it with zeros and not cut it.
    for (size_t i = 0; i < rgb.size(); i++) rgb[i] = (unsigned char)(i * 2654435761u >> 13);
    Bytes b;
    stbi_write_jpg_to_func(_Append, &b, w, h, 3, rgb.data(), 90);
    if (scanBytes < 0) return b;
    for (size_t i = 2; i + 3 < b.size(); i++)
        if (b[i] == 0xFF && b[i + 1] == 0xDA)
        {
            // The marker is followed by a big-endian length that counts its own two bytes, so the
            // compressed data starts that far past the marker. A length of 12 puts it at i + 14.
            size_t scan = i + 2 + (b[i + 2] << 8 | b[i + 3]);
            b.resize(scan + (size_t)scanBytes);
            return b;
        }
    return {};
}

TEST(D9XImage, FilesThatCannotHoldTheirDeclaredPixelsAreRefused)
{
    // The BMP has rows of 9 colour bytes and 3 of padding. Cutting 3 bytes from its end therefore
    // loses no colour and must still decode, while cutting 4 loses part of a texel.
    Bytes rleTga = Encoded("tga", 4), bmp = Encoded("bmp", 3), plainTga = Tga(24, false);
    Bytes damagedJpeg = Jpeg(-1);
    // Jpeg(40).size() is the offset 40 bytes into the scan of the same picture, so the two extra
    // bytes land inside the compressed data.
    damagedJpeg.insert(damagedJpeg.begin() + (long)Jpeg(40).size(), {0xFF, 0xD3});
    struct Case
    {
        const char* name;
        Bytes bytes;
        // The expected return value, 1 or 0. It also decides the other checks: a refusal must give
        // a reason and leave no pixels, and a success must do the opposite.
        int decodes;
    } cases[] = {
        {"tga header of 8192 x 8192 alone", TgaHeader(8192, 8192, 0), 0},
        {"tga of 4 x 4 with 15 texels", TgaHeader(4, 4, 15), 0},
        {"tga of 4 x 4 whole", TgaHeader(4, 4, 16), 1},
        {"tga one byte short", Bytes(plainTga.begin(), plainTga.end() - 1), 0},
        {"run-length tga cut in its last packet", Bytes(rleTga.begin(), rleTga.end() - 1), 0},
        {"bmp header of 4096 x 4096 alone (138 bytes)", Bmp(4096, 4096, 0), 0},
        {"bmp of 5 x 4 with 3 rows", Bmp(5, 4, 3), 0},
        {"bmp of 5 x 4 whole", Bmp(5, 4, 4), 1},
        {"bmp without its last row's padding", Bytes(bmp.begin(), bmp.end() - 3), 1},
        {"bmp one byte into its last row", Bytes(bmp.begin(), bmp.end() - 4), 0},
        {"jpeg whose scan stops after 16 bytes", Jpeg(16), 0},
        {"jpeg with a stray marker in its scan", damagedJpeg, 0},
        {"jpeg whole", Jpeg(-1), 1},
    };
    for (const Case& k : cases)
    {
        D9XImage img;
        const char* why = nullptr;
        EXPECT_EQ(D9XImageDecode(k.bytes.data(), k.bytes.size(), &img, &why), k.decodes) << k.name;
        EXPECT_EQ(why != nullptr, k.decodes == 0) << k.name;
        EXPECT_EQ(img.pixels.empty(), k.decodes == 0) << k.name;
    }
}

// The decoder of a thread is left as good as new by a file it could not read: a level whose
// first JPEG is cut short in its header still has the rest of its JPEGs.
TEST(D9XImage, AJpegThatCannotBeReadLeavesTheNextOneReadable)
{
    Bytes whole = Jpeg(-1), damaged = whole;
    Bytes header(whole.begin(), whole.begin() + 200);
    damaged.insert(damaged.begin() + (long)Jpeg(40).size(), {0xFF, 0xD3});
    // One file ends before its scan, the other breaks off in the middle of it, so the decoder is
    // interrupted at two different stages. After both, measuring and decoding the whole file must
    // work, even into the same img.
    for (const Bytes* bad : {&header, &damaged})
    {
        D9XImage img;
        int w = 0, h = 0;
        EXPECT_EQ(D9XImageDecode(bad->data(), bad->size(), &img), 0);
        EXPECT_EQ(D9XImageMeasure(whole.data(), whole.size(), &w, &h), 1);
        EXPECT_EQ(w, 64);
        EXPECT_EQ(D9XImageDecode(whole.data(), whole.size(), &img), 1);
        EXPECT_EQ(img.width, 64);
    }
}

// A PNG header of more pixels than the decoder allows is refused for its size.
TEST(D9XImage, APngOfMorePixelsThanAllowedIsRefusedForItsSize)
{
    Bytes png = Encoded("png", 3);
    // Bytes 16 to 23 of a PNG are its width and height, high byte first. Each becomes 00 00 FF FF,
    // or 65535, which makes more than four thousand million pixels.
    for (int i = 16; i < 24; i++) png[i] = (unsigned char)(i % 4 < 2 ? 0 : 0xFF);
    png.resize(300 < png.size() ? 300 : png.size());
    int w = 0, h = 0;
    const char* why = nullptr;
    EXPECT_EQ(D9XImageMeasure(png.data(), png.size(), &w, &h, &why), 0);
    EXPECT_EQ(D9XImageRefusedForSize(why), 1) << why;
    const char* text = "not an image";
    // Also refused, but for its content, so the reason given must not count as one of size.
    EXPECT_EQ(D9XImageMeasure(text, strlen(text), &w, &h, &why), 0);
    EXPECT_EQ(D9XImageRefusedForSize(why), 0) << why;
}

TEST(D9XImage, ACompressedFileMayDeclareOnlySoManyPixelsForItsSize)
{
    // A PNG's header with its sides changed: the decoder would believe it up to its pixels.
    Bytes png = Encoded("png", 3);
    // Writes the same side into the width at 16 and the height at 20, high byte first. The
    // header's checksum is left as it was, so the accepted case also needs measuring to work
    // without checking it.
    auto sides = [&](uint32_t side)
    {
        Bytes b = png;
        for (int i = 0; i < 4; i++) b[16 + i] = b[20 + i] = (unsigned char)(side >> (24 - 8 * i));
        return b;
    };
    int w = 0, h = 0;
    // Both have the same number of bytes, but 4096 x 4096 declares 256 times the pixels of 256 x
    // 256. The limit must fall between them.
    Bytes small = sides(256), large = sides(4096);
    EXPECT_EQ(D9XImageMeasure(small.data(), small.size(), &w, &h), 1);
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 256);
    const char* why = nullptr;
    EXPECT_EQ(D9XImageMeasure(large.data(), large.size(), &w, &h, &why), 0);
    EXPECT_NE(why, nullptr);
    // A real picture of that size is no nearer the bound than flat colour.
    Bytes flat;
    std::vector<unsigned char> grey(2048 * 2048 * 3, 0x80);
    ASSERT_TRUE(stbi_write_jpg_to_func(_Append, &flat, 2048, 2048, 3, grey.data(), 90));
    EXPECT_EQ(D9XImageMeasure(flat.data(), flat.size(), &w, &h), 1);
    EXPECT_EQ(w, 2048);
}

TEST(D9XImage, LoadsFilesWithTheGamePathRules)
{
    TempDir dir(true);
    Bytes tga = Tga(32, false);
    ASSERT_TRUE(WriteFile("Main/Textures/Misc/Loading.TGA", std::string(tga.begin(), tga.end())));
    D9XImage img;
    // The file was written with mixed case and forward slashes; this path has lower case and
    // backslashes and must still find it.
    EXPECT_EQ(D9XImageLoadFile("main\\textures\\misc\\loading.tga", &img), 1);
    // Texel 4 is in the second row, so a picture loaded upside down would fail here.
    EXPECT_EQ(img.pixels[4], Texel(4, true));
    EXPECT_EQ(D9XImageLoadFile("Main\\Textures\\Misc\\missing.tga", &img), 0);
    WriteFile("empty.tga", "");
    EXPECT_EQ(D9XImageLoadFile("empty.tga", &img), 0);
}

TEST(D9XImage, PowersOfTwoAndChainLengths)
{
    struct Case
    {
        // Zero and negative sizes give 1, and exact powers stay as they are.
        int n, pow2;
    } pows[] = {{-5, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 4}, {255, 256}, {256, 256}, {257, 512}};
    for (const Case& k : pows) EXPECT_EQ(D9XImageNextPow2(k.n), k.pow2) << k.n;
    struct Mip
    {
        // The longer side sets the count, halving with rounding down: 800, 400, 200, 100, 50, 25,
        // 12, 6, 3, 1 makes 10 levels.
        int w, h, n;
    } mips[] = {{1, 1, 1}, {2, 2, 2}, {256, 256, 9}, {256, 64, 9}, {1, 8, 4}, {800, 600, 10}};
    for (const Mip& k : mips) EXPECT_EQ(D9XImageMipCount(k.w, k.h), k.n) << k.w << "x" << k.h;
}

static D9XImage Solid(int w, int h, uint32_t px)
{
    D9XImage img;
    img.width = w, img.height = h;
    img.pixels.assign((size_t)w * h, px);
    return img;
}

TEST(D9XImage, ChainsRescaleOnceAndHalveDownToOneTexel)
{
    struct Case
    {
        // levels = 0 asks for the full chain down to 1 x 1. Another value is an upper limit, so 99
        // on a 4 x 4 picture still gives three levels. A side that has reached 1 stays there while
        // the other goes on halving.
        int w, h, toW, toH, levels;
        std::vector<std::pair<int, int>> sizes;
    } cases[] = {
        {3, 5, 4, 8, 0, {{4, 8}, {2, 4}, {1, 2}, {1, 1}}},
        {640,
         480,
         1024,
         512,
         0,
         {{1024, 512},
          {512, 256},
          {256, 128},
          {128, 64},
          {64, 32},
          {32, 16},
          {16, 8},
          {8, 4},
          {4, 2},
          {2, 1},
          {1, 1}}},
        {8, 8, 4, 4, 0, {{4, 4}, {2, 2}, {1, 1}}},
        {16, 2, 16, 2, 2, {{16, 2}, {8, 1}}},
        {4, 4, 4, 4, 1, {{4, 4}}},
        {4, 4, 4, 4, 99, {{4, 4}, {2, 2}, {1, 1}}},
    };
    for (const Case& k : cases)
    {
        std::vector<D9XImage> chain;
        // The four channels have different values, so mixing them up or drifting by rounding would
        // show at some level.
        ASSERT_EQ(D9XImageBuildChain(Solid(k.w, k.h, 0x80336699), k.toW, k.toH, k.levels, &chain),
                  1);
        ASSERT_EQ(chain.size(), k.sizes.size()) << k.w << "x" << k.h;
        for (size_t i = 0; i < chain.size(); i++)
        {
            EXPECT_EQ(chain[i].width, k.sizes[i].first) << k.w << "x" << k.h << " level " << i;
            EXPECT_EQ(chain[i].height, k.sizes[i].second) << k.w << "x" << k.h << " level " << i;
            ASSERT_EQ(chain[i].pixels.size(), (size_t)chain[i].width * chain[i].height);
            for (uint32_t px : chain[i].pixels)
                ASSERT_EQ(px, 0x80336699u) << "a flat image stays flat at level " << i;
        }
    }
    std::vector<D9XImage> chain;
    // A source without pixels and a target side of zero are both refused.
    EXPECT_EQ(D9XImageBuildChain(D9XImage(), 4, 4, 0, &chain), 0);
    EXPECT_EQ(D9XImageBuildChain(Solid(2, 2, 0), 0, 4, 0, &chain), 0);
}

TEST(D9XImage, HalvingAveragesEachChannel)
{
    D9XImage src;
    src.width = 2, src.height = 2;
    // Each channel is 255 in one texel and 0 in the other three. The mean, 63.75, must round to 64
    // (0x40); cutting it off would give 0x3F.
    src.pixels = {0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF};
    D9XImage half;
    D9XImageHalve(src, &half);
    ASSERT_EQ(half.pixels.size(), 1u);
    EXPECT_EQ(half.pixels[0], 0x40404040u); // 255 / 4 rounded in every channel
    // A one-texel-wide column averages pairs down its length.
    src.width = 1, src.height = 4;
    // With nothing beside it to average, the width stays 1. The second pair gives (0x10 + 0x30) /
    // 2 = 0x20 in its top channel.
    src.pixels = {0x00000000, 0x02020202, 0x10203040, 0x30405060};
    D9XImageHalve(src, &half);
    ASSERT_EQ(half.height, 2);
    EXPECT_EQ(half.pixels[0], 0x01010101u);
    EXPECT_EQ(half.pixels[1], 0x20304050u);
}

TEST(D9XImage, RescalingRampsBetweenTexelsAndClampsAtTheEdges)
{
    D9XImage src;
    src.width = 2, src.height = 1;
    src.pixels = {0xFF000000, 0xFFFFFFFF};
    D9XImage big;
    ASSERT_EQ(D9XImageResize(src, 4, 1, &big), 1);
    // Texel centres map to -0.25, 0.25, 0.75 and 1.25 in the source. The outer two clamp to the
    // end texels, and the inner two blend to 63.75 and 191.25.
    int want[4] = {0, 64, 191, 255};
    for (int i = 0; i < 4; i++)
    {
        EXPECT_NEAR((int)(big.pixels[i] & 0xFF), want[i], 3) << i;
        EXPECT_EQ(big.pixels[i] >> 24, 0xFFu) << "alpha is filtered on its own";
    }
}

TEST(D9XImage, SavedFilesLoadBack)
{
    TempDir dir;
    D9XImage img;
    img.width = 3, img.height = 2, img.hasAlpha = true;
    for (int i = 0; i < 6; i++) img.pixels.push_back(Texel(i, true));
    struct Case
    {
        int kind;
        const char* name;
        // Whether the pixels must come back unchanged, alpha included. For BMP and JPEG just the
        // size is compared.
        bool exact;
    } cases[] = {{D9XIFF_PNG, "a.png", true},
                 {D9XIFF_TGA, "a.tga", true},
                 {D9XIFF_BMP, "a.bmp", false},
                 {D9XIFF_JPG, "a.jpg", false}};
    for (const Case& k : cases)
    {
        ASSERT_EQ(D9XImageSaveFile((dir / k.name).c_str(), img, k.kind), 1) << k.name;
        D9XImage back;
        ASSERT_EQ(D9XImageLoadFile((dir / k.name).c_str(), &back), 1) << k.name;
        EXPECT_EQ(back.width, 3);
        EXPECT_EQ(back.height, 2);
        if (k.exact)
        {
            EXPECT_EQ(back.pixels, img.pixels) << k.name;
        }
    }
    // A kind that is not supported must return 0.
    EXPECT_EQ(D9XImageSaveFile((dir / "a.xyz").c_str(), img, 99), 0);
}
