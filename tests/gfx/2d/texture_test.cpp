/*
 * Checks the life of textures: loading through a cache keyed by path, counting holders, surviving
 * a device reset and being freed. File textures are found again by name and reloaded from disk
 * after a reset, so the tests change or remove files between calls to see when the disk is read.
 * Custom and radial textures have no file behind them and are checked through their locked pixels.
 */
#include "gfx/2d/texture.h"
#include "gfx2d_fixture.h"
#include "platform/core/errorlog.h"
#include "support/testing.h"
#include "sys/d3dx/d3dx.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>

struct TextureTest : Gfx2DTest
{
    TempDir dir{true};
    // Writes a w x h TGA of one colour, px being alpha, red, green, blue from the top byte down.
    // The assert inside ends only this helper, so a test goes on after a failed write and fails at
    // its own checks.
    void Image(const char* path, int w, int h, uint32_t px = 0xFF336699)
    {
        std::filesystem::path folder = std::filesystem::path(path).parent_path();
        // A bare file name has an empty parent path, which is no folder to create.
        if (!folder.empty()) std::filesystem::create_directories(folder);
        D9XImage img;
        img.width = w, img.height = h, img.hasAlpha = true;
        img.pixels.assign((size_t)w * h, px);
        ASSERT_EQ(D9XImageSaveFile(path, img, D9XIFF_TGA), 1);
    }
};

TEST_F(TextureTest, OnePathInAnyCaseIsOneTextureUntilItsLastRelease)
{
    Image("Main/Textures/Wall.tga", 16, 16);
    Texture* a = TextureCreate(0, "Main\\Textures\\Wall.tga", false, 0);
    Texture* b = TextureCreate(0, "main\\TEXTURES\\wall.TGA", true, 0xFF000000);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    // The first holder is not counted: one create gives 0, the second 1. A release at 0 is the one
    // that frees the record.
    EXPECT_EQ(a->extraRefs, 1);
    EXPECT_FALSE(a->useColorKey) << "a second create does not change the first's key";
    EXPECT_EQ(_TextureFind("MAIN\\textures\\WALL.tga"), a);
    TextureRelease(&b);
    EXPECT_EQ(_TextureFind("Main\\Textures\\Wall.tga"), a) << "the first release only counts down";
    EXPECT_EQ(a->extraRefs, 0);
    TextureRelease(&a);
    EXPECT_EQ(_TextureFind("Main\\Textures\\Wall.tga"), nullptr);
    EXPECT_EQ(TextureAddRef(nullptr), nullptr);
    Texture* none = nullptr;
    TextureRelease(&none);
    TextureRelease(nullptr);
}

TEST_F(TextureTest, AMissingFileGivesNullAndIsTriedAgainLater)
{
    // A failed load leaves no record behind, so the same name succeeds further down once the file
    // exists.
    EXPECT_EQ(TextureCreate(0, "Main\\Textures\\later.tga", false, 0), nullptr);
    EXPECT_EQ(_TextureFind("Main\\Textures\\later.tga"), nullptr);
    WriteFile("Main/Textures/broken.tga", "not an image");
    EXPECT_EQ(TextureCreate(0, "Main\\Textures\\broken.tga", false, 0), nullptr);
    Image("Main/Textures/later.tga", 4, 4);
    Texture* t = TextureCreate(0, "Main\\Textures\\later.tga", false, 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->name, "Main\\Textures\\later.tga");
    EXPECT_TRUE(t->fileBacked);
}

TEST_F(TextureTest, AFileThatCannotHoldItsDeclaredPixelsGivesNullLikeAMissingOne)
{
    // The header of a TGA of 8192 x 8192 and nothing after it.
    WriteFile("Main/Textures/huge.tga",
              std::string("\0\0\2\0\0\0\0\0\0\0\0\0\0\x20\0\x20\x20\x08", 18));
    // The length is passed with the header text above because it starts with a zero byte, at which
    // a plain C string would end.
    const char* names[] = {"Main\\Textures\\huge.tga"};
    TexturePrefetch(names, 1);
    // The refusal is the same between prefetch and its end as after it, and neither is remembered
    // once a good file takes the name.
    EXPECT_EQ(TextureCreate(0, names[0], false, 0), nullptr);
    TexturePrefetchEnd();
    EXPECT_EQ(TextureCreate(0, names[0], false, 0), nullptr);
    EXPECT_EQ(_TextureFind(names[0]), nullptr);
    Image("Main/Textures/huge.tga", 8, 8);
    Texture* t = TextureCreate(0, names[0], false, 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(TextureGetWidth(t), 8u);
    TextureRelease(&t);
}

// A refused file is written to the error log, naming it and saying why: once while a level's
// images load however often the level names it, each time outside; a missing one is not.
TEST_F(TextureTest, ARefusedFileIsLoggedOnceALevelAndToldApartFromOneThatIsNoImage)
{
    ErrorLogClear();
    WriteFile("Main/Textures/huge.tga",
              std::string("\0\0\2\0\0\0\0\0\0\0\0\0\0\x20\0\x20\x20\x08", 18));
    WriteFile("Main/Textures/text.tga", "not an image");
    const char* names[] = {"Main\\Textures\\huge.tga", "Main\\Textures\\text.tga",
                           "Main\\Textures\\missing.tga"};
    TexturePrefetch(names, 3);
    // Two rounds over three names make six failed creates but only two log entries: the second
    // round adds none, and the missing file never does. TextureRefusedForSize separates a file too
    // short for its declared size from one that is no image, and ignores case like the cache.
    for (int time = 0; time < 2; time++)
    {
        EXPECT_EQ(TextureCreate(0, names[0], false, 0), nullptr);
        EXPECT_TRUE(TextureRefusedForSize(names[0]));
        EXPECT_TRUE(TextureRefusedForSize("main\\textures\\HUGE.tga"));
        EXPECT_EQ(TextureCreate(0, names[1], false, 0), nullptr);
        EXPECT_FALSE(TextureRefusedForSize(names[1]));
        EXPECT_EQ(TextureCreate(0, names[2], false, 0), nullptr);
        EXPECT_FALSE(TextureRefusedForSize(names[2]));
    }
    TexturePrefetchEnd();
    ASSERT_EQ(ErrorLogCount(), 2);
    EXPECT_STREQ(ErrorLogContext(0), "TextureCreate");
    EXPECT_NE(std::string(ErrorLogMessage(0)).find(names[0]), std::string::npos);
    EXPECT_NE(std::string(ErrorLogMessage(0)).find("holds"), std::string::npos)
        << ErrorLogMessage(0);
    EXPECT_NE(std::string(ErrorLogMessage(1)).find(names[1]), std::string::npos);
    // With the prefetch ended, the same failure is logged again, making the third entry.
    EXPECT_EQ(TextureCreate(0, names[0], false, 0), nullptr);
    EXPECT_EQ(ErrorLogCount(), 3);
    ErrorLogClear();
}

TEST_F(TextureTest, FileTexturesHavePowerOfTwoSizes)
{
    struct Case
    {
        // Each side is rounded up by itself to the next power of two: 100 becomes 128, 50 becomes
        // 64, and 1 and 256 stay as they are.
        int w, h;
        uint32_t tw, th;
    } cases[] = {{100, 50, 128, 64}, {256, 256, 256, 256}, {640, 480, 1024, 512}, {1, 3, 1, 4}};
    for (const Case& k : cases)
    {
        std::string path = "img" + std::to_string(k.w) + "x" + std::to_string(k.h) + ".tga";
        Image(path.c_str(), k.w, k.h);
        Texture* t = TextureCreate(0, path.c_str(), false, 0);
        ASSERT_NE(t, nullptr) << path;
        EXPECT_EQ(TextureGetWidth(t), k.tw) << path;
        EXPECT_EQ(TextureGetHeight(t), k.th) << path;
        TextureRelease(&t);
    }
}

TEST_F(TextureTest, AResetReloadsFileTexturesAndLeavesCustomOnesAlone)
{
    Image("a.tga", 8, 8, 0xFF112233);
    Image("keyed.tga", 8, 8, 0xFF445566);
    Texture* file = TextureCreate(0, "a.tga", false, 0);
    // Direct3D 9 refuses to reset a device while default pool resources exist, so this texture has
    // to be let go before the reset and loaded again after it. Managed textures come through a
    // reset by themselves.
    Texture* keyed = TextureCreate(0, "keyed.tga", true, 0xFF445566); // in the default pool
    Texture* custom = TextureCreateCustom(0, "lightmap", 4, 4, 1, 0, GFXFMT_A8R8G8B8);
    ASSERT_TRUE(file && keyed && custom);
    int pitch;
    uint8_t* bits;
    // The custom texture gets a mark that no file could bring back, so finding it after the reset
    // proves the pixels were kept.
    ASSERT_EQ(TextureLock(custom, 0, nullptr, 0, &pitch, &bits), 1);
    ((uint32_t*)bits)[5] = 0xCAFEF00D;
    TextureUnlock(custom, 0);
    D9Texture* before = custom->texture;

    TextureInvalidateAll();
    EXPECT_EQ(file->texture, nullptr);
    EXPECT_EQ(keyed->texture, nullptr);
    // Between invalidate and restore the record lives on without a device texture, and a lock
    // reports failure instead of giving a pointer.
    EXPECT_EQ(TextureLock(file, 0, nullptr, 0, &pitch, &bits), 0);
    TextureRestoreAll();
    // And the whole way, through a lost device: the keyed texture is in the default pool.
    LoseAndReset();
    EXPECT_FALSE(GFXCheckDevice());
    ASSERT_NE(file->texture, nullptr);
    ASSERT_NE(keyed->texture, nullptr);
    EXPECT_EQ(TextureLock(file, 0, nullptr, D9LOCK_READONLY, &pitch, &bits), 1);
    EXPECT_EQ(((uint32_t*)bits)[0], 0xFF112233u);
    TextureUnlock(file, 0);
    // The file's one colour equals the key, so every texel turns to 0, transparent black. A reload
    // that forgot the key would show 0xFF445566.
    EXPECT_EQ(TextureLock(keyed, 0, nullptr, D9LOCK_READONLY, &pitch, &bits), 1);
    EXPECT_EQ(((uint32_t*)bits)[0], 0u) << "the key applies again";
    TextureUnlock(keyed, 0);
    EXPECT_EQ(custom->texture, before);
    EXPECT_EQ(TextureLock(custom, 0, nullptr, D9LOCK_READONLY, &pitch, &bits), 1);
    EXPECT_EQ(((uint32_t*)bits)[5], 0xCAFEF00Du);
    TextureUnlock(custom, 0);
    TextureRelease(&custom);
}

TEST_F(TextureTest, AFileGoneByTheResetLeavesATextureThatDrawsNothing)
{
    Image("gone.tga", 8, 8);
    Texture* t = TextureCreate(0, "gone.tga", false, 0);
    ASSERT_NE(t, nullptr);
    TextureInvalidateAll();
    std::filesystem::remove("gone.tga");
    TextureRestoreAll();
    EXPECT_EQ(t->texture, nullptr);
    // The size belongs to the record and outlives the device texture. The blits below still return
    // 1, so callers need no special case for a lost file.
    EXPECT_EQ(TextureGetWidth(t), 8u);
    GFXBeginSprite();
    EXPECT_EQ(TextureBlt(t, 0, 0, nullptr, nullptr, 0), 1);
    EXPECT_EQ(TextureBltStretch(t, 0, 0, 10, 10, nullptr, nullptr, 1), 1);
    GFXEndSprite();
    EXPECT_TRUE(Draws().empty());
}

TEST_F(TextureTest, RadialDiscsAreOpaqueInsideATenthAndClearAtTheEdge)
{
    Texture* t = TextureCreateRadial("shadow", 10, 20, 30, 0, 64);
    ASSERT_NE(t, nullptr);
    // 64, 32, 16, 8, 4, 2 and 1 make seven levels.
    EXPECT_EQ(t->texture->GetLevelCount(), 7u) << "a full chain, level 0 filled";
    int pitch;
    uint8_t* bits;
    ASSERT_EQ(TextureLock(t, 0, nullptr, D9LOCK_READONLY, &pitch, &bits), 1);
    // Rows are pitch bytes apart, which may be more than the width times four.
    auto at = [&](int x, int y) { return ((uint32_t*)(bits + y * pitch))[x]; };
    struct Case
    {
        // Alpha falls evenly from 255 at a tenth of the radius, 3.2, to 0 at the radius, 32. At
        // (28, 32) the distance is 4: 255 * (1 - 0.8 / 28.8) = 247.9, rounded to 248. At (16, 32)
        // it is 141.7, giving 142. The corner lies beyond the radius and stays at 0.
        int x, y, alpha;
    } cases[] = {{32, 32, 255}, {32, 0, 0}, {0, 32, 0},   {28, 32, 248},
                 {35, 32, 255}, {0, 0, 0},  {16, 32, 142}};
    for (const Case& k : cases)
    {
        EXPECT_EQ((int)(at(k.x, k.y) >> 24), k.alpha) << k.x << "," << k.y;
        // The colour is the same in clear texels, so only alpha shapes the disc.
        EXPECT_EQ(at(k.x, k.y) & 0xFFFFFF, 0x0A141Eu);
    }
    TextureUnlock(t, 0);
    EXPECT_EQ(_TextureFind("shadow"), nullptr) << "not in the cache";
    TextureRelease(&t);
}

TEST_F(TextureTest, CustomTexturesTakeTheSixFormatCodes)
{
    Texture* t = TextureCreateCustom(7, "tile", 256, 256, 3, 0, GFXFMT_A8R8G8B8);
    ASSERT_NE(t, nullptr);
    D9SurfaceDesc desc;
    t->texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, (uint32_t)D9FMT_A8R8G8B8);
    EXPECT_EQ(desc.Pool, (uint32_t)D9POOL_MANAGED);
    EXPECT_EQ(t->texture->GetLevelCount(), 3u);
    EXPECT_EQ(t->user, 7);
    EXPECT_FALSE(t->fileBacked);
    TextureRelease(&t);
    // The codes run from 0 to 5; these are the nearest values on either side.
    EXPECT_EQ(TextureCreateCustom(0, "x", 4, 4, 1, 0, 6), nullptr);
    EXPECT_EQ(TextureCreateCustom(0, "x", 4, 4, 1, 0, -1), nullptr);
}

TEST_F(TextureTest, ShutdownFreesEveryCachedTextureWhateverItsCount)
{
    Image("a.tga", 4, 4);
    Texture* t = TextureCreate(0, "a.tga", false, 0);
    TextureAddRef(t);
    TextureAddRef(t);
    // Three holders remain at this point, and the record goes all the same. From here t points to
    // freed memory and must not be used or released.
    TextureDestroyAll();
    EXPECT_EQ(_TextureFind("a.tga"), nullptr);
    // Loading again makes a new record, which the graphics shutdown frees.
    Texture* again = TextureCreate(0, "a.tga", false, 0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->extraRefs, 0);
}
