// Real levels that no one here made: every OpenArena map loads, traces through
// them agree with clipping every brush, and cut or damaged copies never crash.
#include "gfx/level/qbsp/qbsp_fixtures.h"
#include "support/openarena.h"

#include <random>

namespace
{

int s_blockCount;
int s_blocksWithoutClass;
int _CountBlocks(const char* block, QBSP*, void*)
{
    s_blockCount++;
    if (!strstr(block, "\"classname\"")) s_blocksWithoutClass++;
    return 0;
}

std::string MapPath(const char* name)
{
    std::string folder = OpenArenaMapFolder();
    return folder.empty() ? folder : folder + "/" + name;
}

// Random moves from inside the open leaves of a level.
void TraceFromOpenLeaves(QBSP* level, int count, unsigned seed)
{
    std::vector<int> open;
    for (int i = 0; i < level->leafCount; i++)
        if (level->leaves[i].cluster >= 0 && level->leaves[i].leafBrushCount == 0)
            open.push_back(i);
    ASSERT_FALSE(open.empty());
    OracleBrushes brushes = WorldBrushes(level);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(0, 1);
    const vec3 mins = {-15, -24, -15}, maxs = {15, 32, 15};
    for (int i = 0; i < count; i++)
    {
        const QBSPLeaf& l = level->leaves[open[rng() % open.size()]];
        vec3 s = {l.mins[0] + u(rng) * (l.maxs[0] - l.mins[0]),
                  l.mins[1] + u(rng) * (l.maxs[1] - l.mins[1]),
                  l.mins[2] + u(rng) * (l.maxs[2] - l.mins[2])};
        float reach = i % 2 ? 64 : 600;
        vec3 e = {s.x + (u(rng) - 0.5f) * reach, s.y + (u(rng) - 0.5f) * reach,
                  s.z + (u(rng) - 0.5f) * reach};
        if (i % 5 == 0) e.y = s.y;
        bool box = i % 3 != 0;
        HitRecord h;
        QBSPTrace(level, box ? &mins : nullptr, box ? &maxs : nullptr, &s, &e, &h, 1.0f);
        ExpectTraceMatchesOracle(h, brushes, s, e, box ? &mins : nullptr, box ? &maxs : nullptr,
                                 box ? "box" : "point");
        if (testing::Test::HasFailure()) return;
    }
}

// Uses a loaded level as the game would for a moment.
void Exercise(QBSP* level)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-3000, 3000);
    const vec3 mins = {-15, -24, -15}, maxs = {15, 32, 15};
    for (int i = 0; i < 40; i++)
    {
        vec3 s = {u(rng), u(rng), u(rng)}, e = {u(rng), u(rng), u(rng)};
        HitRecord h;
        QBSPTrace(level, i % 2 ? &mins : nullptr, i % 2 ? &maxs : nullptr, &s, &e, &h, 1.0f);
        QBSPFindLeaf(level, &s);
        QBSPGetTexture(level, h.surface);
        int m = i % (QBSPModelCount(level) + 1);
        QBSPModelMove(level, m, &s, true);
        QBSPTraceModel(level, m, &mins, &maxs, &s, &e, &h, 1.0f);
    }
    QBSPUseVertexColors(level, true);
    QBSPUseVertexColors(level, false);
}

// The end of the last lump the loader reads: a file cut before it cannot load.
size_t LastReadByte(const BspBytes& b)
{
    size_t end = 0;
    for (int i = 0; i < BSP_LUMP_COUNT; i++)
    {
        if (i == BSP_LUMP_EFFECTS || i == BSP_LUMP_LIGHTGRID) continue;
        BSPFileLump l = b.Lump(i);
        if (l.length > 0) end = std::max(end, (size_t)l.offset + l.length);
    }
    return end;
}

BspBytes ReadBsp(const std::string& path)
{
    BspBytes b;
    std::string s = ReadFile(path);
    b.bytes.assign(s.begin(), s.end());
    return b;
}

} // namespace

TEST(QBSPRealMaps, EveryOpenArenaMapLoadsWithItsTextures)
{
    std::vector<std::string> maps = OpenArenaMaps();
    std::string textures = OpenArenaTextureFolder();
    ASSERT_EQ(50u, maps.size()) << OpenArenaMissing();
    ASSERT_FALSE(textures.empty()) << OpenArenaMissing();
    LevelDevice device;
    int found = 0, slots = 0;
    for (const std::string& path : maps)
    {
        SCOPED_TRACE(path);
        FakeTextures fake;
        s_blockCount = s_blocksWithoutClass = 0;
        QBSP* level = QBSPLoad(path.c_str(), textures.c_str(), _CountBlocks, nullptr);
        ASSERT_NE(nullptr, level);
        EXPECT_GT(level->faceCount, 100);
        EXPECT_GT(level->brushCount, 10);
        EXPECT_GT(s_blockCount, 5);
        EXPECT_EQ(0, s_blocksWithoutClass);
        EXPECT_EQ(level->lightmapCount, (int)FakeTextures::lightmaps.size());
        // Surfaces with an image under the texture folder (the others name shader scripts).
        EXPECT_GT(FakeTextures::created.size(), 0u);
        found += (int)FakeTextures::created.size();
        slots += level->textureCount;
        QBSPDestroy(&level);
        EXPECT_EQ((int)(FakeTextures::created.size() + FakeTextures::lightmaps.size()),
                  FakeTextures::released);
    }
    printf("texture slots with an image: %d of %d\n", found, slots);
    EXPECT_GT(found * 2, slots);
}

TEST(QBSPRealMaps, TracesMatchClippingEveryBrush)
{
    LevelDevice device;
    for (const char* name :
         {"oa_dm1.bsp", "oa_ctf2.bsp", "ctf_inyard.bsp", "islandctf.bsp", "delta.bsp"})
    {
        SCOPED_TRACE(name);
        std::string path = MapPath(name);
        ASSERT_FALSE(path.empty()) << OpenArenaMissing();
        QBSP* level = QBSPLoad(path.c_str(), nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, level);
        TraceFromOpenLeaves(level, 500, 11);
        QBSPDestroy(&level);
    }
}

TEST(QBSPRealMaps, CutCopiesFailCleanly)
{
    LevelDevice device;
    for (const char* name : {"oa_ctf2.bsp", "oa_dm1.bsp"})
    {
        std::string path = MapPath(name);
        ASSERT_FALSE(path.empty()) << OpenArenaMissing();
        BspBytes whole = ReadBsp(path);
        size_t last = LastReadByte(whole);
        std::vector<size_t> cuts;
        for (int i = 0; i < 60; i++) cuts.push_back(whole.bytes.size() * i / 60);
        for (int i = 0; i < BSP_LUMP_COUNT; i++)
        {
            BSPFileLump l = whole.Lump(i);
            for (int d : {-1, 1}) cuts.push_back((size_t)std::max(0, l.offset + l.length + d));
        }
        TempDir dir;
        for (size_t cut : cuts)
        {
            if (cut >= whole.bytes.size()) continue;
            BspBytes b = whole;
            b.bytes.resize(cut);
            QBSP* level = QBSPLoad(b.Save(dir).c_str(), nullptr, _CountBlocks, nullptr);
            if (cut < last)
            {
                EXPECT_EQ(nullptr, level) << name << " cut at " << cut;
            }
            if (level) Exercise(level);
            QBSPDestroy(&level);
        }
    }
}

TEST(QBSPRealMaps, DamagedCopiesFailOrLoadSafely)
{
    std::string path = MapPath("oa_ctf2.bsp");
    ASSERT_FALSE(path.empty()) << OpenArenaMissing();
    BspBytes whole = ReadBsp(path);
    std::mt19937 rng(46);
    LevelDevice device;
    TempDir dir;
    int loaded = 0, refused = 0;
    for (int copy = 0; copy < 120; copy++)
    {
        BspBytes b = whole;
        int changes = 1 + (int)(rng() % 12);
        for (int k = 0; k < changes; k++)
        {
            size_t at = rng() % (b.bytes.size() - 4);
            if (copy % 2)
            {
                b.bytes[at] ^= (uint8_t)(1 + rng() % 255); // flipped bits
            }
            else
            {
                // A whole 32-bit field on a record boundary set to a telling value.
                at &= ~(size_t)3;
                static const int32_t values[] = {-1,    -2,     0x7FFFFFFF, (int32_t)0x80000000,
                                                 65536, 100000, 1};
                int32_t v = values[rng() % 7];
                memcpy(&b.bytes[at], &v, 4);
            }
        }
        QBSP* level = QBSPLoad(b.Save(dir).c_str(), nullptr, _CountBlocks, nullptr);
        if (level)
        {
            loaded++;
            Exercise(level);
        }
        else
            refused++;
        QBSPDestroy(&level);
    }
    EXPECT_GT(refused, 10);
    EXPECT_GT(loaded, 10);
}

TEST(QBSPRealMaps, LevelsLoadTheirImagesAndLightmapsIntoTextures)
{
    std::string textures = OpenArenaTextureFolder();
    ASSERT_FALSE(textures.empty()) << OpenArenaMissing();
    LevelDevice device;
    for (const char* name : {"oa_dm1.bsp", "oa_ctf2.bsp"})
    {
        SCOPED_TRACE(name);
        std::string path = MapPath(name);
        BspBytes file = ReadBsp(path);
        QBSP* level = QBSPLoad(path.c_str(), textures.c_str(), nullptr, nullptr);
        ASSERT_NE(nullptr, level);
        EXPECT_EQ(file.Count(BSP_LUMP_LIGHTMAPS, BSP_LIGHTMAP_BYTES), level->lightmapCount);
        int withImage = 0;
        for (int i = 0; i < level->textureCount; i++)
            withImage += level->textures[i].texture != nullptr;
        EXPECT_GT(withImage * 2, level->textureCount);
        QBSPDestroy(&level);
    }
}
