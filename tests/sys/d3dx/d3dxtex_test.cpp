#include "support/openarena.h"
#include "support/record_device.h"
#include "support/testing.h"
#include "sys/d3dx/d3dx.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

static D9XImage Picture(int w, int h, bool alpha)
{
    D9XImage img;
    img.width = w, img.height = h, img.hasAlpha = alpha;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            img.pixels.push_back((alpha ? 0x80000000u : 0xFF000000u) | (uint32_t)(x * 40) << 16 |
                                 (uint32_t)(y * 40) << 8 | 0x33);
    return img;
}

static uint32_t Texel(D9Texture* tex, uint32_t level, int x, int y)
{
    D9LockedRect lr;
    EXPECT_EQ(tex->LockRect(level, &lr, nullptr, D9LOCK_READONLY), D9_OK);
    uint32_t v = *(uint32_t*)((uint8_t*)lr.pBits + y * lr.Pitch + x * 4);
    tex->UnlockRect(level);
    return v;
}

TEST(D9XTexture, FilesRoundUpToPowersOfTwoWithAFullChain)
{
    TempDir dir(true);
    RecordDevice rd;
    std::filesystem::create_directories("Main/Textures");
    struct Case
    {
        const char* file;
        int kind, w, h;
        bool alpha;
        uint32_t texW, texH, levels, format;
    } cases[] = {
        {"Main/Textures/a.tga", D9XIFF_TGA, 4, 4, true, 4, 4, 3, D9FMT_A8R8G8B8},
        {"Main/Textures/b.png", D9XIFF_PNG, 3, 5, true, 4, 8, 4, D9FMT_A8R8G8B8},
        {"Main/Textures/c.jpg", D9XIFF_JPG, 600, 100, false, 1024, 128, 11, D9FMT_X8R8G8B8},
    };
    for (const Case& k : cases)
    {
        ASSERT_EQ(D9XImageSaveFile(k.file, Picture(k.w, k.h, k.alpha), k.kind), 1);
        std::string dataPath = std::string("MAIN\\textures\\") + (strrchr(k.file, '/') + 1);
        D9Texture* tex = nullptr;
        ASSERT_EQ(D9XCreateTextureFromFileA(rd.dev, dataPath.c_str(), &tex), D9_OK) << k.file;
        D9SurfaceDesc desc;
        tex->GetLevelDesc(0, &desc);
        EXPECT_EQ(desc.Width, k.texW) << k.file;
        EXPECT_EQ(desc.Height, k.texH) << k.file;
        EXPECT_EQ(desc.Format, k.format) << k.file;
        EXPECT_EQ(desc.Pool, (uint32_t)D9POOL_MANAGED);
        EXPECT_EQ(tex->GetLevelCount(), k.levels) << k.file;
        tex->Release();
    }
}

TEST(D9XTexture, APowerOfTwoFileKeepsItsTexelsAndLevelsAverageThem)
{
    TempDir dir(true);
    RecordDevice rd;
    D9XImage img = Picture(4, 4, true);
    D9XImageSaveFile("a.tga", img, D9XIFF_TGA);
    D9Texture* tex = nullptr;
    ASSERT_EQ(D9XCreateTextureFromFileA(rd.dev, "a.tga", &tex), D9_OK);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++)
            EXPECT_EQ(Texel(tex, 0, x, y), img.pixels[y * 4 + x]) << x << "," << y;
    // Level 1 texel (1, 0) averages texels (2..3, 0..1): x 80 and 120, y 0 and 40.
    EXPECT_EQ(Texel(tex, 1, 1, 0), 0x80640000u | 20 << 8 | 0x33);
    tex->Release();
}

TEST(D9XTexture, TheExtendedLoaderKeepsFileSizesAndKeysOutAColour)
{
    TempDir dir(true);
    RecordDevice rd;
    D9XImage img = Picture(3, 5, false);
    D9XImageSaveFile("k.png", img, D9XIFF_PNG);
    D9Texture* tex = nullptr;
    D9XImageInfo info;
    D9Color key = img.pixels[1 * 3 + 2]; // texel (2, 1)
    ASSERT_EQ(D9XCreateTextureFromFileExA(rd.dev, "k.png", D9X_FROM_FILE, D9X_FROM_FILE,
                                          D9X_FROM_FILE, 0, D9FMT_UNKNOWN, D9POOL_DEFAULT,
                                          D9X_DEFAULT, D9X_DEFAULT, key, &info, nullptr, &tex),
              D9_OK);
    D9SurfaceDesc desc;
    tex->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 3u);
    EXPECT_EQ(desc.Height, 5u);
    EXPECT_EQ(desc.Format, (uint32_t)D9FMT_A8R8G8B8); // the key needs alpha
    EXPECT_EQ(desc.Pool, (uint32_t)D9POOL_DEFAULT);
    EXPECT_EQ(tex->GetLevelCount(), 1u);
    EXPECT_EQ(Texel(tex, 0, 2, 1), 0u);
    EXPECT_EQ(Texel(tex, 0, 1, 1), img.pixels[1 * 3 + 1]);
    EXPECT_EQ(info.Width, 3u);
    EXPECT_EQ(info.Height, 5u);
    EXPECT_EQ(info.Format, (uint32_t)D9FMT_X8R8G8B8);
    EXPECT_EQ(info.ImageFileFormat, (uint32_t)D9XIFF_PNG);
    tex->Release();
}

TEST(D9XTexture, SidesAreLimitedToTheDevicesLargestTexture)
{
    TempDir dir(true);
    RecordDevice rd;
    D9DebugSetMaxTextureSize(64);
    D9XImageSaveFile("big.jpg", Picture(100, 20, false), D9XIFF_JPG);
    D9Texture* tex = nullptr;
    ASSERT_EQ(D9XCreateTextureFromFileA(rd.dev, "big.jpg", &tex), D9_OK);
    D9SurfaceDesc desc;
    tex->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 64u);
    EXPECT_EQ(desc.Height, 32u);
    tex->Release();
    ASSERT_EQ(
        D9XCreateTexture(rd.dev, D9X_DEFAULT, 1000, 0, 0, D9FMT_A8R8G8B8, D9POOL_MANAGED, &tex),
        D9_OK);
    tex->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 64u);
    EXPECT_EQ(desc.Height, 64u);
    EXPECT_EQ(tex->GetLevelCount(), 7u);
    tex->Release();
}

TEST(D9XTexture, MissingAndBrokenFilesFail)
{
    TempDir dir(true);
    RecordDevice rd;
    WriteFile("broken.tga", "this is not an image at all");
    D9Texture* tex = (D9Texture*)&rd; // must be cleared
    EXPECT_EQ(D9XCreateTextureFromFileA(rd.dev, "Main\\nope.jpg", &tex), D9ERR_NOTFOUND);
    EXPECT_EQ(tex, nullptr);
    EXPECT_EQ(D9XCreateTextureFromFileA(rd.dev, "broken.tga", &tex), D9XERR_INVALIDDATA);
    EXPECT_EQ(tex, nullptr);
}

// Every level's texels of a file texture, with the load's result: what a load leaves behind.
struct Loaded
{
    D9Result hr = D9_OK;
    uint32_t format = 0;
    std::vector<std::vector<uint8_t>> levels;
    bool operator==(const Loaded&) const = default;
};

static Loaded LoadLevels(D9Device* dev, const char* path)
{
    Loaded out;
    D9Texture* tex = nullptr;
    out.hr = D9XCreateTextureFromFileA(dev, path, &tex);
    if (!tex) return out;
    for (uint32_t level = 0; level < tex->GetLevelCount(); level++)
    {
        D9SurfaceDesc desc;
        D9LockedRect lr;
        EXPECT_EQ(tex->GetLevelDesc(level, &desc), D9_OK);
        out.format = desc.Format;
        EXPECT_EQ(tex->LockRect(level, &lr, nullptr, D9LOCK_READONLY), D9_OK);
        std::vector<uint8_t> texels;
        for (uint32_t y = 0; y < desc.Height; y++)
        {
            const uint8_t* row = (const uint8_t*)lr.pBits + (size_t)y * lr.Pitch;
            texels.insert(texels.end(), row, row + desc.Width * 4);
        }
        tex->UnlockRect(level);
        out.levels.push_back(texels);
    }
    tex->Release();
    return out;
}

// Images of every kind a level uses, odd sizes among them, with a broken, an empty and a missing
// file; more files than worker threads so that several decode at once.
static std::vector<std::string> WritePrefetchImages()
{
    std::vector<std::string> paths;
    struct Image
    {
        const char* path;
        int w, h, kind;
        bool alpha;
    } images[] = {
        {"a.jpg", 100, 37, D9XIFF_JPG, false},  {"b.jpg", 64, 64, D9XIFF_JPG, false},
        {"c.tga", 33, 65, D9XIFF_TGA, true},    {"d.tga", 16, 8, D9XIFF_TGA, false},
        {"e.png", 1, 300, D9XIFF_PNG, true},    {"f.bmp", 7, 7, D9XIFF_BMP, false},
        {"g.jpg", 257, 129, D9XIFF_JPG, false}, {"h.png", 128, 2, D9XIFF_PNG, false},
    };
    for (const Image& i : images)
    {
        D9XImage img = Picture(i.w, i.h, i.alpha);
        for (size_t k = 0; k < img.pixels.size(); k++)
            img.pixels[k] ^= (uint32_t)(k * 2654435761u) & 0x00FFFFFF;
        EXPECT_TRUE(D9XImageSaveFile(i.path, img, i.kind)) << i.path;
        paths.push_back(i.path);
    }
    WriteFile("broken.jpg", "\xFF\xD8\xFF\xE0 not really a JPEG");
    WriteFile("empty.tga", "");
    paths.insert(paths.end(), {"broken.jpg", "empty.tga", "missing.jpg"});
    return paths;
}

TEST(D9XTexture, PrefetchedFilesLoadExactlyAsPlainOnes)
{
    TempDir dir(true);
    RecordDevice rd;
    std::vector<std::string> paths = WritePrefetchImages();
    std::vector<const char*> names;
    std::vector<Loaded> plain;
    for (const std::string& p : paths)
    {
        names.push_back(p.c_str());
        plain.push_back(LoadLevels(rd.dev, p.c_str()));
    }
    EXPECT_EQ(plain[0].levels.size(), 8u); // 128 x 64
    EXPECT_EQ(plain[paths.size() - 3].hr, D9XERR_INVALIDDATA);
    EXPECT_EQ(plain[paths.size() - 2].hr, D9XERR_INVALIDDATA);
    EXPECT_EQ(plain[paths.size() - 1].hr, D9ERR_NOTFOUND);

    D9XTexturePrefetch(rd.dev, names.data(), (int)names.size());
    // The prefetched result is what the load takes: the file changing on disk afterwards does
    // not show until the prefetch is forgotten.
    D9XImageSaveFile("b.jpg", Picture(4, 4, false), D9XIFF_JPG);
    for (size_t i = 0; i < paths.size(); i++)
        EXPECT_TRUE(LoadLevels(rd.dev, names[i]) == plain[i]) << paths[i];
    D9XTexturePrefetchClear();
    EXPECT_EQ(LoadLevels(rd.dev, "b.jpg").levels.size(), 3u);
}

TEST(D9XTexture, APrefetchThatNoLongerFitsIsBuiltAgain)
{
    TempDir dir(true);
    RecordDevice rd;
    std::vector<std::string> paths = WritePrefetchImages();
    std::vector<const char*> names;
    for (const std::string& p : paths) names.push_back(p.c_str());
    Loaded plain = LoadLevels(rd.dev, "g.jpg");
    // d.tga keyed on its first texel: that texel becomes transparent black.
    auto keyedFirstTexel = [&]()
    {
        D9Texture* tex = nullptr;
        EXPECT_EQ(D9XCreateTextureFromFileExA(rd.dev, "d.tga", D9X_DEFAULT, D9X_DEFAULT,
                                              D9X_DEFAULT, 0, D9FMT_UNKNOWN, D9POOL_MANAGED, 0, 0,
                                              0xFF000033u, nullptr, nullptr, &tex),
                  D9_OK);
        uint32_t texel = tex ? Texel(tex, 0, 0, 0) : 1;
        if (tex) tex->Release();
        return texel;
    };
    EXPECT_EQ(keyedFirstTexel(), 0u);

    // Chains prefetched for a smaller device, then loaded on a larger one.
    D9DebugSetMaxTextureSize(64);
    D9XTexturePrefetch(rd.dev, names.data(), (int)names.size());
    D9DebugSetMaxTextureSize(0);
    EXPECT_TRUE(LoadLevels(rd.dev, "g.jpg") == plain);
    EXPECT_EQ(plain.levels[0].size(), 512u * 256 * 4);
    // A colour-keyed load decodes the file itself.
    EXPECT_EQ(keyedFirstTexel(), 0u);
    D9XTexturePrefetchClear();
}

static std::vector<std::string> s_notes;
static void CollectNote(const char* text)
{
    s_notes.push_back(text);
}

// Files that declare far more pixels than they hold: made like a missing file is (no texture),
// with a note naming the file, whether or not they were prefetched.
TEST(D9XTexture, FilesThatPromiseMoreThanTheyHoldFailWithANote)
{
    TempDir dir(true);
    RecordDevice rd;
    // An 18-byte TGA header of 8192 x 8192, a 138-byte BMP of 4096 x 4096 and a JPEG whose scan
    // stops 16 bytes in.
    std::string tga("\0\0\2\0\0\0\0\0\0\0\0\0\0\x20\0\x20\x20\x08", 18);
    std::string bmp(138, '\0');
    const unsigned char bmpHeader[] = {'B', 'M', 138, 0, 0,  0, 0, 0, 0,  0, 138, 0, 0, 0,  124,
                                       0,   0,   0,   0, 16, 0, 0, 0, 16, 0, 0,   1, 0, 24, 0};
    memcpy(&bmp[0], bmpHeader, sizeof bmpHeader);
    D9XImage noisy = Picture(64, 64, false);
    for (size_t k = 0; k < noisy.pixels.size(); k++) noisy.pixels[k] ^= (uint32_t)(k * 2654435761u);
    ASSERT_TRUE(D9XImageSaveFile("whole.jpg", noisy, D9XIFF_JPG));
    std::string jpeg = ReadFile("whole.jpg");
    size_t sos = jpeg.find("\xFF\xDA");
    ASSERT_NE(sos, std::string::npos);
    jpeg.resize(sos + 2 + ((unsigned char)jpeg[sos + 2] << 8 | (unsigned char)jpeg[sos + 3]) + 16);
    WriteFile("big.tga", tga);
    WriteFile("big.bmp", bmp);
    WriteFile("cut.jpg", jpeg);
    const char* bad[] = {"big.tga", "big.bmp", "cut.jpg"};
    D9SetLogHook(CollectNote);
    for (int prefetched = 0; prefetched < 2; prefetched++)
    {
        SCOPED_TRACE(prefetched ? "prefetched" : "plain");
        if (prefetched) D9XTexturePrefetch(rd.dev, bad, 3);
        for (const char* path : bad)
        {
            s_notes.clear();
            D9Texture* tex = (D9Texture*)&rd;
            EXPECT_EQ(D9XCreateTextureFromFileA(rd.dev, path, &tex), D9XERR_INVALIDDATA) << path;
            EXPECT_EQ(tex, nullptr);
            ASSERT_EQ(s_notes.size(), 1u) << path;
            EXPECT_NE(s_notes[0].find(path), std::string::npos) << s_notes[0];
        }
        D9XTexturePrefetchClear();
    }
    // A missing file is not a note: the game names files that may not be there.
    s_notes.clear();
    D9Texture* tex = nullptr;
    EXPECT_EQ(D9XCreateTextureFromFileA(rd.dev, "missing.jpg", &tex), D9ERR_NOTFOUND);
    EXPECT_TRUE(s_notes.empty());
    ASSERT_EQ(D9XCreateTextureFromFileA(rd.dev, "whole.jpg", &tex), D9_OK);
    EXPECT_TRUE(s_notes.empty());
    tex->Release();
    D9SetLogHook(nullptr);
}

// A prefetch holds no more than its budget; the files beyond it are decoded when their textures
// are made, and every texture comes out as a plain load's.
TEST(D9XTexture, APrefetchKeepsToItsBudgetAndTheRestDecodeInTurn)
{
    TempDir dir(true);
    RecordDevice rd;
    std::vector<std::string> paths = WritePrefetchImages();
    std::vector<const char*> names;
    std::vector<Loaded> plain;
    for (const std::string& p : paths)
    {
        names.push_back(p.c_str());
        plain.push_back(LoadLevels(rd.dev, p.c_str()));
    }
    // g.jpg (257 x 129) costs far more than the small ones: with a budget for the small
    // ones, the small ones are held and g.jpg is decoded when it is made.
    D9XTexturePrefetchBudget(256 * 1024);
    D9XTexturePrefetch(rd.dev, names.data(), (int)names.size());
    D9XImageSaveFile("g.jpg", Picture(4, 4, false), D9XIFF_JPG);
    D9XImageSaveFile("d.tga", Picture(4, 4, false), D9XIFF_TGA);
    EXPECT_EQ(LoadLevels(rd.dev, "g.jpg").levels.size(), 3u);
    EXPECT_TRUE(LoadLevels(rd.dev, "d.tga") == plain[3]);
    for (size_t i = 0; i < paths.size(); i++)
    {
        if (paths[i] == "g.jpg" || paths[i] == "d.tga") continue;
        EXPECT_TRUE(LoadLevels(rd.dev, names[i]) == plain[i]) << paths[i];
    }
    D9XTexturePrefetchClear();
    D9XTexturePrefetchBudget(0);
}

// Real level art that no one here made (progressive and odd-sized JPEGs, run-length TGAs with
// and without alpha): prefetched, partly beyond the budget, or loaded one by one, every level
// of every texture comes out the same.
TEST(D9XTexture, RealLevelImagesLoadTheSamePrefetchedOrPlain)
{
    std::string folder = OpenArenaTextureFolder();
    ASSERT_FALSE(folder.empty()) << OpenArenaMissing();
    std::vector<std::string> all;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder + "/textures"))
    {
        std::string ext = e.path().extension().string();
        if (e.is_regular_file() && (ext == ".jpg" || ext == ".tga")) all.push_back(e.path());
    }
    std::sort(all.begin(), all.end());
    ASSERT_GT(all.size(), 1000u);
    std::vector<std::string> paths;
    for (size_t i = 0; i < all.size(); i += 25) paths.push_back(all[i]);
    RecordDevice rd;
    std::vector<const char*> names;
    std::vector<Loaded> plain;
    for (const std::string& p : paths)
    {
        names.push_back(p.c_str());
        plain.push_back(LoadLevels(rd.dev, p.c_str()));
        EXPECT_EQ(plain.back().hr, D9_OK) << p;
    }
    for (size_t budget : {(size_t)0, (size_t)8 << 20})
    {
        D9XTexturePrefetchBudget(budget);
        D9XTexturePrefetch(rd.dev, names.data(), (int)names.size());
        for (size_t i = 0; i < paths.size(); i++)
            EXPECT_TRUE(LoadLevels(rd.dev, names[i]) == plain[i]) << paths[i] << " " << budget;
        D9XTexturePrefetchClear();
    }
    D9XTexturePrefetchBudget(0);
}

// A run-length TGA of w x h whose left half is black and right half white: a small file that
// declares many pixels, as a shared level's picture may.
static std::string HalvesTga(int w, int h)
{
    std::string t(18, '\0');
    t[2] = 10; // run-length true colour
    t[12] = (char)(w & 0xFF), t[13] = (char)(w >> 8);
    t[14] = (char)(h & 0xFF), t[15] = (char)(h >> 8);
    t[16] = 24;
    t[17] = 0x20; // rows top-down
    std::string row;
    for (int x = 0; x < w;)
    {
        int run = std::min(128, (x < w / 2 ? w / 2 : w) - x);
        row += (char)(0x80 | (run - 1));
        row += std::string(3, x < w / 2 ? '\0' : '\xFF');
        x += run;
    }
    for (int y = 0; y < h; y++) t += row;
    return t;
}

// The device takes textures of 4096 x 4096 at most, as Direct3D 9 hardware does; a larger
// image is fitted to that as it is decoded, the picture whole (each half where it was), and
// a JPEG is decoded at a smaller scale rather than whole.
TEST(D9XTexture, ImagesLargerThanTheDevicesLargestTextureAreFittedToIt)
{
    TempDir dir(true);
    RecordDevice rd;
    D9Caps caps;
    ASSERT_EQ(rd.dev->GetDeviceCaps(&caps), D9_OK);
    EXPECT_EQ(caps.MaxTextureWidth, 4096u);
    EXPECT_EQ(caps.MaxTextureHeight, 4096u);
    struct Case
    {
        const char* file;
        int w, h;
        uint32_t texW, texH, levels;
    } cases[] = {
        {"huge.tga", 8192, 8192, 4096, 4096, 13},
        {"wide.tga", 8192, 1024, 4096, 1024, 13},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.file);
        ASSERT_TRUE(WriteFile(k.file, HalvesTga(k.w, k.h)));
        D9Texture* tex = nullptr;
        D9XImageInfo info;
        ASSERT_EQ(D9XCreateTextureFromFileExA(rd.dev, k.file, D9X_DEFAULT, D9X_DEFAULT, D9X_DEFAULT,
                                              0, D9FMT_UNKNOWN, D9POOL_MANAGED, D9X_DEFAULT,
                                              D9X_DEFAULT, 0, &info, nullptr, &tex),
                  D9_OK);
        EXPECT_EQ(info.Width, (uint32_t)k.w); // the file's own size is reported
        D9SurfaceDesc desc;
        tex->GetLevelDesc(0, &desc);
        EXPECT_EQ(desc.Width, k.texW);
        EXPECT_EQ(desc.Height, k.texH);
        EXPECT_EQ(tex->GetLevelCount(), k.levels);
        EXPECT_EQ(Texel(tex, 0, k.texW / 4, k.texH / 2), 0xFF000000u);
        EXPECT_EQ(Texel(tex, 0, k.texW * 3 / 4, k.texH / 2), 0xFFFFFFFFu);
        tex->Release();
    }

    // A JPEG on a device of 64 x 64: decoded at half its size, never whole.
    D9DebugSetMaxTextureSize(64);
    D9XImage halves;
    halves.width = halves.height = 128;
    for (int y = 0; y < 128; y++)
        for (int x = 0; x < 128; x++) halves.pixels.push_back(x < 64 ? 0xFF000000u : 0xFFFFFFFFu);
    ASSERT_EQ(D9XImageSaveFile("halves.jpg", halves, D9XIFF_JPG), 1);
    D9XImage img;
    ASSERT_EQ(D9XImageLoadFile("halves.jpg", &img, nullptr, 64), 1);
    EXPECT_EQ(img.width, 64);
    EXPECT_EQ(img.height, 64);
    EXPECT_EQ(img.fileWidth, 128);
    D9Texture* tex = nullptr;
    ASSERT_EQ(D9XCreateTextureFromFileA(rd.dev, "halves.jpg", &tex), D9_OK);
    D9SurfaceDesc desc;
    tex->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 64u);
    EXPECT_EQ(desc.Height, 64u);
    EXPECT_LT(Texel(tex, 0, 8, 32) & 0xFF, 0x10u);
    EXPECT_GT(Texel(tex, 0, 56, 32) & 0xFF, 0xF0u);
    tex->Release();
    D9DebugSetMaxTextureSize(0);
}

// A real 16 x 16 file of the kind whose header is changed to declare side x side, cut to
// `keep` bytes (a JPEG: that many bytes into its scan; 0: whole): a shared level's picture
// that promises far more than it is.
static std::string Declaring(int kind, int side, size_t keep)
{
    const char* names[] = {"s.bmp", "s.jpg", "s.tga", "s.png"};
    EXPECT_TRUE(D9XImageSaveFile(names[kind], Picture(16, 16, false), kind));
    std::string b = ReadFile(names[kind]);
    auto be16 = [&](size_t at) { b[at] = (char)(side >> 8), b[at + 1] = (char)side; };
    auto le16 = [&](size_t at) { b[at] = (char)side, b[at + 1] = (char)(side >> 8); };
    switch (kind)
    {
        case D9XIFF_PNG: // IHDR's width and height, big-endian 32 bits
            be16(18), be16(22);
            break;
        case D9XIFF_JPG: // the frame header's height and width
        {
            size_t sof = b.find("\xFF\xC0");
            EXPECT_NE(sof, std::string::npos);
            be16(sof + 5), be16(sof + 7);
            break;
        }
        case D9XIFF_TGA: le16(12), le16(14); break;
        case D9XIFF_BMP: le16(18), le16(22); break;
    }
    if (kind == D9XIFF_JPG && keep)
    {
        size_t sos = b.find("\xFF\xDA");
        EXPECT_NE(sos, std::string::npos);
        keep += sos + 2 + ((unsigned char)b[sos + 2] << 8 | (unsigned char)b[sos + 3]);
    }
    if (keep && keep < b.size()) b.resize(keep);
    return b;
}

// A grey PNG of w x h that holds all its pixels in a few hundred bytes.
static std::string FlatPng(int w, int h)
{
    D9XImage img;
    img.width = w, img.height = h;
    img.pixels.assign((size_t)w * h, 0xFF808080u);
    EXPECT_TRUE(D9XImageSaveFile("flat.png", img, D9XIFF_PNG));
    return ReadFile("flat.png");
}

// A level's images are weighed from their headers: a file that declares more than a level's
// image may have, or more than it holds, is refused before it is decoded, told once however
// often the level names it, and reported as refused for its size; real pictures load as ever.
TEST(D9XTexture, ALevelRefusesImagesThatDeclareTooMuchFromTheirHeaders)
{
    TempDir dir(true);
    RecordDevice rd;
    struct Case
    {
        const char* file;
        std::string bytes;
        bool loads;      // in a level
        bool loadsAlone; // outside one, fitted to the device as before
    } cases[] = {
        {"png8192.png", Declaring(D9XIFF_PNG, 8192, 300), false, false},
        {"png65535.png", Declaring(D9XIFF_PNG, 65535, 300), false, false},
        {"jpg8192.jpg", Declaring(D9XIFF_JPG, 8192, 16), false, false},
        {"jpg65535.jpg", Declaring(D9XIFF_JPG, 65535, 16), false, false},
        {"tga8192.tga", Declaring(D9XIFF_TGA, 8192, 300), false, false},
        {"tga65535.tga", Declaring(D9XIFF_TGA, 65535, 300), false, false},
        {"bmp8192.bmp", Declaring(D9XIFF_BMP, 8192, 300), false, false},
        {"bmp65535.bmp", Declaring(D9XIFF_BMP, 65535, 300), false, false},
        // Holds every pixel, but is wider than any level image may be.
        {"wide.png", FlatPng(4100, 16), false, true},
        {"real.png", Declaring(D9XIFF_PNG, 16, 0), true, true},
        {"real.jpg", Declaring(D9XIFF_JPG, 16, 0), true, true},
        {"real.tga", Declaring(D9XIFF_TGA, 16, 0), true, true},
        {"real.bmp", Declaring(D9XIFF_BMP, 16, 0), true, true},
    };
    std::vector<const char*> names;
    for (const Case& k : cases)
    {
        ASSERT_TRUE(WriteFile(k.file, k.bytes));
        names.push_back(k.file);
        int w = 0, h = 0;
        // Refused from its header alone: the decoder never sees it.
        if (!k.loadsAlone)
        {
            EXPECT_EQ(D9XImageMeasure(k.bytes.data(), k.bytes.size(), &w, &h), 0) << k.file;
        }
    }
    D9SetLogHook(CollectNote);
    for (int prefetched = 0; prefetched < 2; prefetched++)
    {
        SCOPED_TRACE(prefetched ? "prefetched" : "made one by one");
        D9XTexturePrefetch(rd.dev, names.data(), prefetched ? (int)names.size() : 0);
        for (const Case& k : cases)
        {
            for (int time = 0; time < 2; time++)
            {
                s_notes.clear();
                D9Texture* tex = nullptr;
                D9Result hr = D9XCreateTextureFromFileA(rd.dev, k.file, &tex);
                const char* note = nullptr;
                int forSize = D9XTextureRefusal(&note);
                if (k.loads)
                {
                    EXPECT_EQ(hr, D9_OK) << k.file;
                    EXPECT_TRUE(s_notes.empty()) << k.file;
                    if (tex) tex->Release();
                    continue;
                }
                EXPECT_EQ(hr, D9XERR_INVALIDDATA) << k.file;
                EXPECT_EQ(tex, nullptr) << k.file;
                EXPECT_EQ(forSize, 1) << k.file;
                // Told the first time only.
                ASSERT_EQ(s_notes.size(), time == 0 ? 1u : 0u) << k.file;
                EXPECT_EQ(note != nullptr, time == 0) << k.file;
                if (time == 0)
                {
                    EXPECT_NE(s_notes[0].find(k.file), std::string::npos) << s_notes[0];
                }
            }
        }
        D9XTexturePrefetchClear();
    }
    // Once the level is loaded, the files are what they were.
    for (const Case& k : cases)
    {
        D9Texture* tex = nullptr;
        EXPECT_EQ(D9XCreateTextureFromFileA(rd.dev, k.file, &tex) == D9_OK, k.loadsAlone) << k.file;
        if (tex) tex->Release();
    }
    // A file that is no image is refused, but not for its size.
    WriteFile("text.jpg", "this is not an image at all");
    D9XTexturePrefetch(rd.dev, nullptr, 0);
    D9Texture* tex = nullptr;
    EXPECT_EQ(D9XCreateTextureFromFileA(rd.dev, "text.jpg", &tex), D9XERR_INVALIDDATA);
    EXPECT_EQ(D9XTextureRefusal(nullptr), 0);
    D9XTexturePrefetchClear();
    D9SetLogHook(nullptr);
}

// A level's images take no more than its budget of decoded pixels: in the order the level makes
// them, each that still fits is taken, each that no longer does is refused and told once; the
// same whether prefetched, beyond the prefetch's own budget or made one by one.
TEST(D9XTexture, ALevelsImagesKeepToItsBudgetOfPixels)
{
    TempDir dir(true);
    RecordDevice rd;
    struct Image
    {
        const char* file;
        int side, kind;
        bool loads;
    } images[] = {
        {"a.jpg", 64, D9XIFF_JPG, true},  // 4096 of the 10240 pixels
        {"b.png", 64, D9XIFF_PNG, true},  // 8192
        {"c.jpg", 64, D9XIFF_JPG, false}, // would make 12288
        {"d.tga", 32, D9XIFF_TGA, true},  // 9216: a smaller one still fits
        {"e.bmp", 32, D9XIFF_BMP, true},  // 10240: the whole budget
        {"f.png", 2, D9XIFF_PNG, false},  // nothing is left
    };
    std::vector<const char*> names;
    for (const Image& i : images)
    {
        ASSERT_TRUE(D9XImageSaveFile(i.file, Picture(i.side, i.side, false), i.kind));
        names.push_back(i.file);
    }
    D9XTextureLevelBudget(10240);
    D9SetLogHook(CollectNote);
    for (size_t memory : {(size_t)0, (size_t)1, (size_t)0xFFFFFFFF})
    {
        for (int prefetched = 0; prefetched < 2; prefetched++)
        {
            SCOPED_TRACE(std::string(prefetched ? "prefetched" : "one by one") + " memory " +
                         std::to_string(memory));
            D9XTexturePrefetchBudget(memory == 0xFFFFFFFF ? 0 : memory);
            D9XTexturePrefetch(rd.dev, names.data(), prefetched ? (int)names.size() : 0);
            s_notes.clear();
            // A refused file is asked for twice, as a level whose slots share it does.
            for (const Image& i : images)
                for (int time = 0; time < (i.loads ? 1 : 2); time++)
                {
                    D9Texture* tex = nullptr;
                    D9Result hr = D9XCreateTextureFromFileA(rd.dev, i.file, &tex);
                    EXPECT_EQ(hr, i.loads ? D9_OK : D9XERR_INVALIDDATA) << i.file;
                    if (!i.loads)
                    {
                        EXPECT_EQ(D9XTextureRefusal(nullptr), 1) << i.file;
                    }
                    if (tex) tex->Release();
                }
            ASSERT_EQ(s_notes.size(), 2u);
            EXPECT_NE(s_notes[0].find("c.jpg"), std::string::npos) << s_notes[0];
            EXPECT_NE(s_notes[1].find("f.png"), std::string::npos) << s_notes[1];
            D9XTexturePrefetchClear();
        }
    }
    // After the level, and in the next one, each loads again.
    D9XTexturePrefetch(rd.dev, names.data() + 2, 1);
    D9Texture* tex = nullptr;
    EXPECT_EQ(D9XCreateTextureFromFileA(rd.dev, "c.jpg", &tex), D9_OK);
    if (tex) tex->Release();
    D9XTexturePrefetchClear();
    D9XTexturePrefetchBudget(0);
    D9XTextureLevelBudget(0);
    D9SetLogHook(nullptr);
}
