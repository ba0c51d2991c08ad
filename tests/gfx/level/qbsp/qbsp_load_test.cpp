// Loading levels: what the record holds, the entity blocks, colours, texture
// slots, lightmaps, brush models, and maps that must not load.
#include "gfx/level/qbsp/qbsp_fixtures.h"
#include "platform/core/errorlog.h"
#include "sys/d3dx/d3dxtex.h"

#include <functional>

namespace
{

// Compiles fixture maps to bytes, edits single lumps or records, loads the result with QBSPLoad
// and compares the level with the file it came from. ExpectConverted holds the axis rule behind
// those comparisons: the file's (x, y, z) becomes the game's (x, z, -y), so (1, 2, 3) turns into
// (1, 3, -2). Entity tests pass _Collect as the callback; it fills shared variables that must be
// cleared before a load whose blocks are compared. Texture hooks are chosen before the load, and a
// device must exist or no level loads.
void ExpectConverted(const float file[3], const float game[3])
{
    EXPECT_FLOAT_EQ(file[0], game[0]);
    EXPECT_FLOAT_EQ(file[2], game[1]);
    EXPECT_FLOAT_EQ(-file[1], game[2]);
}

// Filled by _Collect and shared by the tests, so blocks of an earlier load stay here until
// cleared.
std::vector<std::string> s_blocks;
QBSP* s_levelSeen;
void* s_userSeen;
// Stores its own copy of the text, so the blocks can be compared after the load has returned.
// Answering 0 lets the load go on to the next block.
int _Collect(const char* block, QBSP* level, void* user)
{
    s_blocks.push_back(block);
    s_levelSeen = level;
    s_userSeen = user;
    return 0;
}

// Looks for an exact name among the file's texture records and gives the first match, or -1 if
// there is none. The same number indexes level->textures, because the loader keeps the file's slot
// order.
int SlotOf(const BspBytes& b, const char* name)
{
    for (int i = 0; i < b.Count(BSP_LUMP_TEXTURES, sizeof(BSPFileTexture)); i++)
        if (strcmp(b.Get<BSPFileTexture>(BSP_LUMP_TEXTURES, i).name, name) == 0) return i;
    return -1;
}

} // namespace

TEST(QBSPLoad, RoomHoldsTheFileInTheGameAxes)
{
    BspBytes b = BspBytes::Compile(MapFixtureRoom());
    LoadedLevel L(b);
    QBSP* level = L.level;
    ASSERT_NE(nullptr, level);
    // The file's counts are lump length divided by record size, so a record dropped or added in
    // loading shows here.
    EXPECT_EQ(b.Count(BSP_LUMP_FACES, sizeof(BSPFileFace)), level->faceCount);
    EXPECT_EQ(b.Count(BSP_LUMP_VERTICES, sizeof(BSPFileVertex)), level->vertexCount);
    EXPECT_EQ(b.Count(BSP_LUMP_MESHINDICES, 4), level->indexCount);
    EXPECT_EQ(b.Count(BSP_LUMP_NODES, sizeof(BSPFileNode)), level->nodeCount);
    EXPECT_EQ(b.Count(BSP_LUMP_LEAVES, sizeof(BSPFileLeaf)), level->leafCount);
    EXPECT_EQ(b.Count(BSP_LUMP_PLANES, sizeof(BSPFilePlane)), level->planeCount);
    EXPECT_EQ(6, level->brushCount);
    EXPECT_EQ(1, level->modelCount);
    // One bit per face in 32-bit words. The + 1 covers the remainder: 31 faces take 1 word, 33
    // take 2, and 32 take 2 with one to spare.
    EXPECT_EQ(level->faceCount / 32 + 1, level->faceDrawnWords);
    EXPECT_EQ(level->brushCount / 32 + 1, level->brushTestedWords);
    EXPECT_GT(level->clusterCount, 0);

    // Read from the vertex buffer itself, so the check covers what is drawn.
    std::vector<QBSPVertex> vertices = LevelVertices(level);
    for (int i = 0; i < level->vertexCount; i++)
    {
        BSPFileVertex fv = b.Get<BSPFileVertex>(BSP_LUMP_VERTICES, i);
        const QBSPVertex& v = vertices[i];
        ExpectConverted(fv.position, v.pos);
        ExpectConverted(fv.normal, v.normal);
        EXPECT_EQ(fv.texCoord[0], v.tex[0][0]);
        EXPECT_EQ(fv.lightmapCoord[1], v.tex[1][1]);
        EXPECT_EQ(0, v.tex[2][0]);
        // While lightmaps are shown the colour is plain white and only the file's alpha survives:
        // alpha 77 gives 0x4DFFFFFF.
        EXPECT_EQ(((uint32_t)fv.color[3] << 24) | 0xFFFFFFu, v.diffuse); // lightmaps shown
    }
    for (int i = 0; i < level->planeCount; i++)
    {
        BSPFilePlane fp = b.Get<BSPFilePlane>(BSP_LUMP_PLANES, i);
        ExpectConverted(fp.normal, &level->planes[i].normal.x);
        // The axis change is a rotation about the origin, which leaves n . p as it was, so the
        // distance is carried over unchanged.
        EXPECT_EQ(fp.dist, level->planes[i].dist);
    }
    for (int i = 0; i < level->faceCount; i++)
        ExpectConverted(b.Get<BSPFileFace>(BSP_LUMP_FACES, i).normal, level->faces[i].normal);
    for (int i = 0; i < level->leafCount; i++)
    {
        BSPFileLeaf fl = b.Get<BSPFileLeaf>(BSP_LUMP_LEAVES, i);
        const QBSPLeaf& l = level->leaves[i];
        // A map box turns into a box sorted again per axis: map y becomes -z.
        EXPECT_EQ((float)fl.mins[0], l.mins[0]);
        EXPECT_EQ((float)fl.mins[2], l.mins[1]);
        // Negating y swaps the ends of its range: map y from -16 to 528 becomes z from -528 to 16,
        // so the smallest z comes from the largest y.
        EXPECT_EQ((float)-fl.maxs[1], l.mins[2]);
        EXPECT_EQ((float)-fl.mins[1], l.maxs[2]);
        for (int k = 0; k < 3; k++) EXPECT_EQ((l.mins[k] + l.maxs[k]) / 2, l.centre[k]);
    }
    EXPECT_EQ(1, level->world[0]);
    EXPECT_EQ(0, level->world[1]);
    EXPECT_EQ(1, level->world[15]);
    EXPECT_EQ(0u, level->flags & QBSP_VERTEXCOLORS);
}

TEST(QBSPLoad, EntityBlocksReachTheCallbackInOrder)
{
    // Each lump is given with its closing zero bytes. A brace inside quotes does not end a block,
    // and line ends and extra zeros between or after blocks are passed over. A block that is never
    // closed or has nothing in it refuses the whole level, while a lump holding just the
    // terminator loads with no blocks.
    struct Case
    {
        std::string lump;
        bool loads;
        // The text between the braces, without them but with its own line ends.
        std::vector<std::string> blocks;
    } cases[] = {
        {std::string("{\n\"a\" \"1\"\n}\n{\n\"b\" \"2\"\n}\n") + '\0',
         true,
         {"\n\"a\" \"1\"\n", "\n\"b\" \"2\"\n"}},
        {std::string("{\r\n\"a\" \"1\"\r\n}\r\n{\r\n\"b\" \"2\"\r\n}\r\n") + '\0',
         true,
         {"\r\n\"a\" \"1\"\r\n", "\r\n\"b\" \"2\"\r\n"}},
        {std::string("{x}\n\n\n{y}\n") + '\0' + '\0' + '\0', true, {"x", "y"}},
        {std::string("{\"message\" \"a}b\"}\n") + '\0', true, {"\"message\" \"a}b\""}},
        {std::string("{\"a\" \"1\"\n") + '\0', false, {}},
        {std::string("{}\n") + '\0', false, {}},
        {std::string(1, '\0'), true, {}},
    };
    LevelDevice device;
    for (const Case& c : cases)
    {
        BspBytes b = BspBytes::Compile(MapFixtureRoom(), false);
        // The new text goes to the end of the file and only this lump's entry is repointed, so the
        // offsets of the other lumps stay valid.
        b.Replace(BSP_LUMP_ENTITIES, c.lump);
        TempDir dir;
        // Cleared for each case, or the blocks of the case before would be counted again.
        s_blocks.clear();
        int user = 0;
        QBSP* level = QBSPLoad(b.Save(dir).c_str(), nullptr, _Collect, &user);
        EXPECT_EQ(c.loads, level != nullptr) << c.lump;
        if (level)
        {
            EXPECT_EQ(c.blocks, s_blocks) << c.lump;
            if (!s_blocks.empty())
            {
                EXPECT_EQ(level, s_levelSeen);
                // The user pointer must arrive as it was given; the address of a local makes it
                // recognisable.
                EXPECT_EQ(&user, s_userSeen);
            }
        }
        // Also reached with a null level, in the cases that refuse to load.
        QBSPDestroy(&level);
    }
    // The compiler's own text: the worldspawn, the light and the creature, in file order.
    BspBytes b = BspBytes::Compile(MapFixtureRoom(), false);
    TempDir dir;
    s_blocks.clear();
    QBSP* level = QBSPLoad(b.Save(dir).c_str(), nullptr, _Collect, nullptr);
    ASSERT_NE(nullptr, level);
    ASSERT_EQ(3u, s_blocks.size());
    EXPECT_EQ("\n\"classname\" \"worldspawn\"\n\"_ambient\" \"16\"\n", s_blocks[0]);
    EXPECT_EQ("\n\"classname\" \"KivKiv\"\n\"origin\" \"64 64 32\"\n", s_blocks[2]);
    QBSPDestroy(&level);
}

TEST(QBSPLoad, ColoursAreScaledKeepingTheirHue)
{
    // The three channels are multiplied, and if the largest passes 255 all are brought down by the
    // same ratio. (200, 100, 50) times 4 is (800, 400, 200); scaled by 255/800 and cut to whole
    // numbers that is (255, 127, 63). Clamping each channel alone would give (255, 255, 200) and
    // change the hue.
    struct Case
    {
        uint8_t in[3];
        // Vertex colours are loaded with 4 and lightmap texels with 3.
        float factor;
        uint8_t out[3];
    } cases[] = {
        {{30, 20, 10}, 4, {120, 80, 40}},   {{200, 100, 50}, 4, {255, 127, 63}},
        {{0, 0, 0}, 3, {0, 0, 0}},          {{255, 255, 255}, 3, {255, 255, 255}},
        {{85, 85, 85}, 3, {255, 255, 255}}, {{10, 0, 200}, 3, {12, 0, 255}},
        {{60, 60, 60}, 4, {240, 240, 240}},
    };
    for (const Case& c : cases)
    {
        // The call writes its result over its arguments, so it works on copies and the case stays
        // intact for the messages.
        uint8_t r = c.in[0], g = c.in[1], bl = c.in[2];
        _QBSPScaleColor(&r, &g, &bl, c.factor);
        EXPECT_EQ(c.out[0], r) << (int)c.in[0] << " " << (int)c.in[1] << " " << (int)c.in[2];
        EXPECT_EQ(c.out[1], g) << (int)c.in[0] << " " << (int)c.in[1] << " " << (int)c.in[2];
        EXPECT_EQ(c.out[2], bl) << (int)c.in[0] << " " << (int)c.in[1] << " " << (int)c.in[2];
    }

    // Through loading: vertex colours x 4, alpha kept; switched on, off, on and off again.
    BspBytes b = BspBytes::Compile(MapFixtureRoom(), false);
    BSPFileVertex v = b.Get<BSPFileVertex>(BSP_LUMP_VERTICES, 0);
    // 77 is 0x4D, the alpha expected in the checks below; it must not be multiplied with the
    // colour.
    uint8_t colour[4] = {30, 20, 10, 77};
    memcpy(v.color, colour, 4);
    b.Put(BSP_LUMP_VERTICES, 0, v);
    LoadedLevel L(b);
    ASSERT_NE(nullptr, L.level);
    // The level keeps the scaled colours in r, g, b, a byte order: 120, 80, 40 and the untouched
    // 77.
    EXPECT_EQ(0, memcmp(L.level->vertexColors, "\x78\x50\x28\x4D", 4));
    QBSPUseVertexColors(L.level, true);
    // The vertex buffer takes the same colour as one value with alpha on top, then red, green and
    // blue.
    EXPECT_EQ(0x4D785028u, LevelVertices(L.level)[0].diffuse);
    EXPECT_EQ(QBSP_VERTEXCOLORS, L.level->flags & QBSP_VERTEXCOLORS);
    QBSPUseVertexColors(L.level, false);
    // Switching off writes white back but leaves the vertex its own alpha.
    EXPECT_EQ(0x4DFFFFFFu, LevelVertices(L.level)[0].diffuse);
    EXPECT_EQ(0xFFFFFFFFu, LevelVertices(L.level)[1].diffuse);
    EXPECT_EQ(0u, L.level->flags & QBSP_VERTEXCOLORS);
}

TEST(QBSPLoad, TextureSlotsFindJpgThenTgaAndSkipInvisible)
{
    // The six sides of the room each name another texture.
    std::string world = MapBrushBox(-16, -16, -16, 528, 528, 0, "test/both") +
                        MapBrushBox(-16, -16, 256, 528, 528, 272, "test/tgaonly") +
                        MapBrushBox(-16, -16, 0, 0, 528, 256, "test/missing") +
                        MapBrushBox(512, -16, 0, 528, 528, 256, "invisible") +
                        MapBrushBox(0, -16, 0, 512, 0, 256, "test/invisible") +
                        MapBrushBox(0, 512, 0, 512, 528, 256, "../outside");
    BspBytes b = BspBytes::Compile(
        MapEntityText(MapKey("classname", "worldspawn"), world) +
            MapEntityText(MapKey("classname", "KivKiv") + MapKey("origin", "64 64 32")),
        false);
    TempDir dir;
    // The fake hook records the path and never opens the file, so any content will do. One name
    // has both kinds of image, to show which is taken first.
    for (const char* f : {"Main/test/both.jpg", "Main/test/both.tga", "Main/test/tgaonly.tga",
                          "Main/invisible.jpg", "outside.jpg"})
        WriteFile(dir / f, "not decoded here");
    // The hooks must be in place before the load asks for textures, and stay until the level has
    // handed them back.
    FakeTextures fake;
    LevelDevice device;
    std::string folder = dir / "Main";
    QBSP* level = QBSPLoad(b.Save(dir).c_str(), folder.c_str(), nullptr, nullptr);
    ASSERT_NE(nullptr, level);
    // Six slots but two requests: the missing, invisible and outside names never reach the hook.
    ASSERT_EQ(2u, FakeTextures::created.size());
    EXPECT_EQ(folder + "\\test/both.jpg", FakeTextures::created[0]);
    EXPECT_EQ(folder + "\\test/tgaonly.tga", FakeTextures::created[1]);

    // An image on disk is not enough: the slot named invisible has one, yet it gets no texture and
    // is marked as not drawn.
    struct Expect
    {
        const char* name;
        bool texture;
        uint32_t flags;
        int contents;
    } expect[] = {
        // The content flags are the file's whatever becomes of the image.
        {"test/both", true, 0, BSP_CONTENTS_SOLID},
        {"test/tgaonly", true, 0, BSP_CONTENTS_SOLID},
        {"test/missing", false, 0, BSP_CONTENTS_SOLID},
        {"invisible", false, QBSP_SLOT_NODRAW, BSP_CONTENTS_SOLID},
        {"test/invisible", false, 0, BSP_CONTENTS_SOLID}, // no file: drawn without a texture
        {"../outside", false, 0, BSP_CONTENTS_SOLID},     // never looked for outside the folder
    };
    for (const Expect& e : expect)
    {
        int slot = SlotOf(b, e.name);
        // The slot indexes level->textures below, so -1 has to end the test here.
        ASSERT_GE(slot, 0) << e.name;
        EXPECT_EQ(e.texture, QBSPGetTexture(level, slot) != nullptr) << e.name;
        EXPECT_EQ(e.flags, level->textures[slot].flags) << e.name;
        EXPECT_EQ(e.contents, level->textures[slot].contents) << e.name;
    }
    // Slots just outside either end of the range answer null.
    EXPECT_EQ(nullptr, QBSPGetTexture(level, -1));
    EXPECT_EQ(nullptr, QBSPGetTexture(level, level->textureCount));
    QBSPDestroy(&level);
    // Two textures plus however many lightmaps were made: every one must be released exactly once.
    EXPECT_EQ(2 + (int)FakeTextures::lightmaps.size(), FakeTextures::released);
}

// A file that is found but gives no texture marks its slot as not drawn. A file that is not there
// at all leaves the flags at 0, and the faces are drawn bare.
TEST(QBSPLoad, ATextureThatWillNotLoadIsNotDrawn)
{
    BspBytes b = BspBytes::Compile(MapFixtureRoom(), false);
    TempDir dir;
    WriteFile(dir / "Main/test/wall.jpg", "x");
    QBSPSetTextureHooks(nullptr); // the default: no texture is made
    LevelDevice device;
    std::string folder = dir / "Main";
    QBSP* level = QBSPLoad(b.Save(dir).c_str(), folder.c_str(), nullptr, nullptr);
    ASSERT_NE(nullptr, level);
    int slot = SlotOf(b, "test/wall");
    EXPECT_EQ(QBSP_SLOT_NODRAW, level->textures[slot].flags & QBSP_SLOT_NODRAW);
    EXPECT_EQ(0u, level->textures[SlotOf(b, "test/floor")].flags); // missing file: drawn bare
    QBSPDestroy(&level);
}

// A shared level's picture refused for what it declares (more pixels than its file holds, or
// beyond what the level's images may take in all) is drawn as a missing one is, and logged once.
TEST(QBSPLoad, AnImageRefusedForItsSizeIsDrawnAsAMissingOne)
{
    BspBytes b = BspBytes::Compile(MapFixtureRoom(), false);
    TempDir dir;
    // A TGA header that declares 8192 x 8192 over 64 bytes of pixels.
    std::string bomb = TgaPicture(4, 4, 0xFF808080u, 32, true);
    // A TGA header keeps the width in bytes 12 and 13 and the height in 14 and 15, low byte first,
    // so 0x2000 gives 8192 for both.
    bomb[12] = bomb[14] = 0, bomb[13] = bomb[15] = 0x20;
    QBSPSetTextureHooks(nullptr);
    LevelDevice device;
    std::string folder = dir / "Main";
    struct Case
    {
        const char* name;
        std::string ceiling;
        // The second case allows 16 * 16 + 512 = 768 pixels. The 16 x 16 floor takes 256, and the
        // 32 x 32 ceiling needs 1024, too many even if it is made first.
        uint64_t budget; // the level's pixels (0: as the game has it)
    } cases[] = {
        {"declares more than it holds", bomb, 0},
        // The floor's 256 pixels fit, whichever the level makes first; the ceiling's 1024 never.
        {"beyond the level's budget", TgaPicture(32, 32, 0xFF808080u), 16 * 16 + 512},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        WriteFile(dir / "Main/test/floor.tga", TgaPicture(16, 16, 0xFF336699u));
        WriteFile(dir / "Main/test/ceiling.tga", k.ceiling);
        // Set before the load, which draws on it for its images.
        D9XTextureLevelBudget(k.budget);
        // Emptied for each case so that the single entry expected below belongs to this load.
        ErrorLogClear();
        QBSP* level = QBSPLoad(b.Save(dir).c_str(), folder.c_str(), nullptr, nullptr);
        ASSERT_NE(nullptr, level);
        int floor = SlotOf(b, "test/floor"), ceiling = SlotOf(b, "test/ceiling");
        EXPECT_NE(nullptr, QBSPGetTexture(level, floor));
        EXPECT_EQ(nullptr, QBSPGetTexture(level, ceiling));
        EXPECT_EQ(0u, level->textures[ceiling].flags); // drawn bare, as a missing file is
        // One entry for the refused picture. The wall's image does not exist here either, and a
        // missing file adds no entry.
        ASSERT_EQ(1, ErrorLogCount());
        EXPECT_NE(std::string(ErrorLogMessage(0)).find("test/ceiling.tga"), std::string::npos)
            << ErrorLogMessage(0);
        QBSPDestroy(&level);
    }
    // The budget and the log outlast this test, so both are put back for the tests that follow.
    D9XTextureLevelBudget(0);
    ErrorLogClear();
}

TEST(QBSPLoad, ContentFlagsAreKeptWithoutAnImage)
{
    // The floor's slot made water (as real maps name a liquid's shader, with no image).
    BspBytes b = BspBytes::Compile(MapFixtureRoom(), false);
    int floor = SlotOf(b, "test/floor");
    BSPFileTexture t = b.Get<BSPFileTexture>(BSP_LUMP_TEXTURES, floor);
    // The high bit beside the water flag must come back too: the content word is kept whole.
    t.contentFlags = 0x20000000 | BSP_CONTENTS_WATER;
    // The file's own nodraw flag does not reach the slot's flags, which are expected to be 0
    // below.
    t.surfaceFlags = BSP_SURF_NODRAW;
    b.Put(BSP_LUMP_TEXTURES, floor, t);
    LoadedLevel L(b);
    ASSERT_NE(nullptr, L.level);
    EXPECT_EQ(0x20000000 | BSP_CONTENTS_WATER, L.level->textures[floor].contents);
    EXPECT_EQ(0u, L.level->textures[floor].flags); // no image: drawn bare, as before
    // Changing one slot leaves its neighbours alone.
    EXPECT_EQ(BSP_CONTENTS_SOLID, L.level->textures[SlotOf(b, "test/wall")].contents);
    // The floor brush (brush 0) is passed over by the world traces: its box is empty.
    for (int k = 0; k < 3; k++)
        EXPECT_GT(L.level->brushBoxes[0].mins[k], L.level->brushBoxes[0].maxs[k]) << k;
    // The next brush still has a real box, its minimum at or below its maximum on each axis.
    for (int k = 0; k < 3; k++)
        EXPECT_LE(L.level->brushBoxes[1].mins[k], L.level->brushBoxes[1].maxs[k]) << k;
}

TEST(QBSPLoad, LightmapsAreScaledOpaqueTexelsAndAFailureKeepsTheFirstOnes)
{
    BspBytes b = BspBytes::Compile(MapFixtureRoom());
    // The three pages built below assume that the fixture fills exactly one.
    ASSERT_EQ(1, b.Count(BSP_LUMP_LIGHTMAPS, BSP_LIGHTMAP_BYTES));
    BSPFileLump lm = b.Lump(BSP_LUMP_LIGHTMAPS);
    std::string page(b.bytes.begin() + lm.offset, b.bytes.begin() + lm.offset + lm.length);
    // The last page runs every channel through every value, dim and bright mixed.
    std::string varied(page.size(), 0);
    // Red repeats every 256 texels, green steps by 7, which being odd reaches all 256 values, and
    // blue rises by one every 64 texels. Texel 100 gets 100, 700 & 255 = 188 and 1.
    for (int k = 0; k < 128 * 128; k++)
    {
        varied[k * 3] = (char)(k & 255);
        varied[k * 3 + 1] = (char)((k * 7) & 255);
        varied[k * 3 + 2] = (char)((k >> 6) & 255);
    }
    b.Replace(BSP_LUMP_LIGHTMAPS, page + page + varied);
    {
        // Declared before the level, so it is destroyed after it and the level's textures are
        // released while these hooks are still set.
        FakeTextures fake;
        LoadedLevel L(b);
        ASSERT_NE(nullptr, L.level);
        EXPECT_EQ(3, L.level->lightmapCount);
        ASSERT_EQ(3u, FakeTextures::lightmaps.size());
        for (int k = 0; k < 128 * 128; k++)
        {
            // Page 1 is a copy of page 0, so the first and the last are enough.
            for (int m : {0, 2})
            {
                const std::string& src = m == 0 ? page : varied;
                // Stored as char, which may be signed; reading into uint8_t brings back values
                // from 0 to 255.
                uint8_t r = src[k * 3], g = src[k * 3 + 1], bl = src[k * 3 + 2];
                _QBSPScaleColor(&r, &g, &bl, 3.0f);
                // The alpha is forced to 255. An assert stops at the first wrong texel instead of
                // reporting thousands.
                ASSERT_EQ(0xFF000000u | (r << 16) | (g << 8) | bl, FakeTextures::lightmaps[m][k])
                    << m << " " << k;
            }
        }
    }
    {
        FakeTextures fake;
        // Has to follow the constructor, which resets it. Page 0 is made and page 1 is refused.
        FakeTextures::failLightmapFrom = 1;
        LoadedLevel L(b);
        ASSERT_NE(nullptr, L.level);
        // A refused page does not refuse the level; the pages made before it are kept and counted.
        EXPECT_EQ(1, L.level->lightmapCount);
    }
}

TEST(QBSPLoad, NoVisibilityAndNoLightmapsStillLoad)
{
    BspBytes b = BspBytes::Compile(MapFixtureRoom());
    // A lump of length 0 counts as absent, not as damaged.
    b.SetLump(BSP_LUMP_VISIBILITY, 0, 0);
    b.SetLump(BSP_LUMP_LIGHTMAPS, 0, 0);
    FakeTextures fake;
    LoadedLevel L(b);
    ASSERT_NE(nullptr, L.level);
    EXPECT_EQ(nullptr, L.level->vis);
    // The leaves still carry the cluster numbers the compiler gave them, and the load has to
    // accept them although no clusters are counted.
    EXPECT_EQ(0, L.level->clusterCount);
    EXPECT_EQ(0, L.level->lightmapCount);
    EXPECT_TRUE(FakeTextures::lightmaps.empty());
}

TEST(QBSPLoad, BrushModelIsCentredOnItsMiddle)
{
    // Map x 10..30, y 100..140, z 50..60: the game's x 10..30, y 50..60, z -140..-100.
    BspBytes b = BspBytes::Compile(
        MapFixtureRoom("", MapEntityText(MapKey("classname", "Platform"),
                                         MapBrushBox(10, 100, 50, 30, 140, 60, "test/lift"))),
        false);
    LoadedLevel L(b);
    QBSP* level = L.level;
    ASSERT_NE(nullptr, level);
    ASSERT_EQ(2, level->modelCount);
    const QBSPBrushModel& m = level->models[1];
    // The position is the middle of the box: (10 + 30) / 2 = 20, (50 + 60) / 2 = 55 and (-140 -
    // 100) / 2 = -120.
    EXPECT_FLOAT_EQ(20, m.position.x);
    EXPECT_FLOAT_EQ(55, m.position.y);
    EXPECT_FLOAT_EQ(-120, m.position.z);
    // The bounds are relative to that middle, so each is half the size of the box along its axis.
    const float mins[3] = {-10, -5, -20}, maxs[3] = {10, 5, 20};
    for (int k = 0; k < 3; k++)
    {
        EXPECT_FLOAT_EQ(mins[k], m.mins[k]);
        EXPECT_FLOAT_EQ(maxs[k], m.maxs[k]);
    }
    // The largest of the half sizes 10, 5 and 20.
    EXPECT_FLOAT_EQ(20, m.halfSize);
    // Elements 12 to 14 of the matrix hold the translation, which must agree with the position.
    EXPECT_FLOAT_EQ(20, m.matrix[12]);
    EXPECT_FLOAT_EQ(-120, m.matrix[14]);
    ASSERT_EQ(6, m.faceCount);
    std::vector<QBSPVertex> vertices = LevelVertices(level);
    for (int f = m.firstFace; f < m.firstFace + m.faceCount; f++)
    {
        const BSPFileFace& face = level->faces[f];
        for (int v = face.firstVertex; v < face.firstVertex + face.vertexCount; v++)
        {
            BSPFileVertex fv = b.Get<BSPFileVertex>(BSP_LUMP_VERTICES, v);
            // Model vertices are stored relative to the middle, and the matrix puts them back in
            // place. The file's corner (30, 140, 60) becomes (10, 5, -20).
            EXPECT_FLOAT_EQ(fv.position[0] - 20, vertices[v].pos[0]);
            EXPECT_FLOAT_EQ(fv.position[2] - 55, vertices[v].pos[1]);
            EXPECT_FLOAT_EQ(-fv.position[1] + 120, vertices[v].pos[2]);
        }
    }
    // The world's own faces stay where they are.
    EXPECT_FLOAT_EQ(b.Get<BSPFileVertex>(BSP_LUMP_VERTICES, 0).position[0], vertices[0].pos[0]);
    // Planes relative to the centre, grown by 1/0.995, and placed where the model stands.
    ASSERT_EQ(1, m.brushCount);
    const BSPFileBrush brush = level->brushes[m.firstBrush];
    for (int s = 0; s < brush.sideCount; s++)
    {
        const QBSPPlane& p = level->planes[level->brushSides[brush.firstSide + s].plane];
        // The centre's distance along the plane's normal, needed to shift the plane to the model's
        // own origin.
        float np = p.normal.x * 20 + p.normal.y * 55 + p.normal.z * -120;
        // Brush copies hold the distance with its sign turned, n . p + dist = 0. For the side at x
        // = 30, np is 20, so the local distance is (20 - 30) / 0.995, about -10.05, and the world
        // one about -30.05.
        EXPECT_FLOAT_EQ((np - p.dist) / 0.995f, m.brushes[0].localPlanes[s].dist);
        EXPECT_NEAR(m.brushes[0].localPlanes[s].dist - np, m.brushes[0].worldPlanes[s].dist, 1e-4);
    }
}

TEST(QBSPLoad, BrushModelsMoveHideAndTellTheirBounds)
{
    LoadedLevel L(BspBytes::Compile(MapFixtureBrushModels(), false));
    QBSP* level = L.level;
    ASSERT_NE(nullptr, level);
    ASSERT_EQ(3, QBSPModelCount(level));
    vec3 start, v{0, 10, 0}, out;
    QBSPModelGetOffset(level, 1, &start);
    // With true the vector is added to the position, so two calls raise the platform by 20.
    QBSPModelMove(level, 1, &v, true);
    QBSPModelMove(level, 1, &v, true);
    QBSPModelGetOffset(level, 1, &out);
    EXPECT_FLOAT_EQ(start.y + 20, out.y);
    EXPECT_FLOAT_EQ(start.x, out.x);
    QBSPModelGetMin(level, 1, &out);
    EXPECT_FLOAT_EQ(start.y + 20 - 8, out.y); // the platform is 16 high
    QBSPModelGetMax(level, 1, &out);
    EXPECT_FLOAT_EQ(start.y + 20 + 8, out.y);
    const QBSPBrushCopy& c = level->models[1].brushes[0];
    const vec3& pos = level->models[1].position;
    for (int s = 0; s < c.sideCount; s++)
    {
        const QBSPPlane& lp = c.localPlanes[s];
        // Moving must rebuild the world planes from the local ones, or traces would still hit the
        // model at its old place.
        EXPECT_FLOAT_EQ(lp.dist - (lp.normal.x * pos.x + lp.normal.y * pos.y + lp.normal.z * pos.z),
                        c.worldPlanes[s].dist);
    }
    vec3 to{1, 2, 3};
    // With false the vector is the new position itself, not a step.
    QBSPModelMove(level, 1, &to, false);
    QBSPModelGetOffset(level, 1, &out);
    EXPECT_EQ(3.0f, out.z);
    EXPECT_EQ(3.0f, level->models[1].matrix[14]);

    QBSPModelShow(level, 2, false);
    EXPECT_EQ(QBSP_MODEL_HIDDEN, level->models[2].flags);
    QBSPModelShow(level, 2, true);
    EXPECT_EQ(0u, level->models[2].flags);
    // Model numbers that are not brush models change nothing.
    for (int bad : {0, -1, 3})
    {
        QBSPModelMove(level, bad, &v, true);
        QBSPModelShow(level, bad, false);
    }
    EXPECT_EQ(0u, level->models[0].flags);
    QBSPModelGetOffset(level, 7, &out);
    // The last good answer left 1 in out.x, so 0 proves that a bad number still writes a result.
    EXPECT_EQ(0.0f, out.x);
}

TEST(QBSPLoad, BadMapsFailToLoad)
{
    using Edit = std::function<void(BspBytes&)>;
    // Takes face 0 out of the file, lets the case change it and writes it back, leaving its other
    // fields valid.
    auto face = [](BspBytes& b, std::function<void(BSPFileFace&)> change)
    {
        BSPFileFace f = b.Get<BSPFileFace>(BSP_LUMP_FACES, 0);
        change(f);
        b.Put(BSP_LUMP_FACES, 0, f);
    };
    // A child of 0 or more is a node number and a negative one is leaf -(n + 1). Pointing a child
    // at its own node or at one above it makes a loop that a walk down the tree would never leave.
    auto node = [](BspBytes& b, int n, std::function<void(BSPFileNode&)> change)
    {
        BSPFileNode f = b.Get<BSPFileNode>(BSP_LUMP_NODES, n);
        change(f);
        b.Put(BSP_LUMP_NODES, n, f);
    };
    struct Case
    {
        const char* what;
        // Breaks one rule in a private copy of a good level.
        Edit edit;
    } cases[] = {
        {"shorter than its header", [](BspBytes& b) { b.bytes.resize(100); }},
        {"a lump past the end",
         [](BspBytes& b)
         {
             BSPFileLump l = b.Lump(BSP_LUMP_FACES);
             // The offset stays good, but a length as large as the whole file runs past its end.
             b.SetLump(BSP_LUMP_FACES, l.offset, (int32_t)b.bytes.size());
         }},
        {"a negative lump length", [](BspBytes& b) { b.SetLump(BSP_LUMP_PLANES, 200, -16); }},
        {"a negative lump offset", [](BspBytes& b) { b.SetLump(BSP_LUMP_LEAVES, -48, 48); }},
        {"face vertices past the end",
         [&](BspBytes& b)
         {
             int n = b.Count(BSP_LUMP_VERTICES, sizeof(BSPFileVertex));
             // The first vertex is still a valid one; it is the end of the range that falls
             // outside.
             face(b, [n](BSPFileFace& f) { f.firstVertex = n - 1; });
         }},
        {"negative face vertex count",
         [&](BspBytes& b) { face(b, [](BSPFileFace& f) { f.vertexCount = -4; }); }},
        {"face mesh indices past the end",
         [&](BspBytes& b)
         {
             int n = b.Count(BSP_LUMP_MESHINDICES, 4);
             // Two indices remain from here, fewer than one triangle needs.
             face(b, [n](BSPFileFace& f) { f.firstMeshIndex = n - 2; });
         }},
        {"a mesh index past its face",
         [](BspBytes& b) { b.Put<int32_t>(BSP_LUMP_MESHINDICES, 1, 4); }},
        {"a negative mesh index", [](BspBytes& b) { b.Put<int32_t>(BSP_LUMP_MESHINDICES, 0, -1); }},
        {"face texture past the slots",
         [&](BspBytes& b)
         {
             int n = b.Count(BSP_LUMP_TEXTURES, sizeof(BSPFileTexture));
             // The count itself is the first slot that does not exist, the smallest step out of
             // range.
             face(b, [n](BSPFileFace& f) { f.texture = n; });
         }},
        {"billboard without its vertex",
         [&](BspBytes& b)
         {
             int n = b.Count(BSP_LUMP_VERTICES, sizeof(BSPFileVertex));
             face(b,
                  [n](BSPFileFace& f)
                  {
                      f.type = BSP_FACE_BILLBOARD;
                      // A billboard stands at its first vertex, so that one must exist even though
                      // it draws no mesh.
                      f.firstVertex = n;
                  });
         }},
        {"node plane past the planes",
         [&](BspBytes& b)
         {
             int n = b.Count(BSP_LUMP_PLANES, sizeof(BSPFilePlane));
             node(b, 0, [n](BSPFileNode& f) { f.plane = n; });
         }},
        {"node child pointing back up the tree",
         [&](BspBytes& b) { node(b, 1, [](BSPFileNode& f) { f.children[1] = 0; }); }},
        {"node child that is itself",
         [&](BspBytes& b) { node(b, 0, [](BSPFileNode& f) { f.children[0] = 0; }); }},
        {"node leaf past the leaves",
         [&](BspBytes& b)
         {
             int n = b.Count(BSP_LUMP_LEAVES, sizeof(BSPFileLeaf));
             // Leaf n is one past the last; leaf 0 would be -1.
             node(b, 0, [n](BSPFileNode& f) { f.children[0] = -(n + 1); });
         }},
        {"no nodes",
         [](BspBytes& b) { b.SetLump(BSP_LUMP_NODES, b.Lump(BSP_LUMP_NODES).offset, 0); }},
        {"a tree too deep to walk",
         [](BspBytes& b)
         {
             std::string chain;
             // Each node leads to the next and its other child is leaf 0, so every link is valid
             // by itself and the depth of 2000 is what must be refused.
             for (int i = 0; i < 2000; i++)
             {
                 BSPFileNode n{};
                 n.children[0] = i + 1 < 2000 ? i + 1 : -1;
                 n.children[1] = -1;
                 chain.append((const char*)&n, sizeof n);
             }
             b.Replace(BSP_LUMP_NODES, chain);
         }},
        {"leaf faces past the end",
         [](BspBytes& b)
         {
             BSPFileLeaf l = b.Get<BSPFileLeaf>(BSP_LUMP_LEAVES, 0);
             // Starts one past the last entry, so even a count of 1 is too many.
             l.firstLeafFace = b.Count(BSP_LUMP_LEAFFACES, 4);
             l.leafFaceCount = 1;
             b.Put(BSP_LUMP_LEAVES, 0, l);
         }},
        {"leaf face past the faces", [](BspBytes& b)
         { b.Put<int32_t>(BSP_LUMP_LEAFFACES, 0, b.Count(BSP_LUMP_FACES, sizeof(BSPFileFace))); }},
        {"leaf brush past the brushes",
         [](BspBytes& b) {
             b.Put<int32_t>(BSP_LUMP_LEAFBRUSHES, 0,
                            b.Count(BSP_LUMP_BRUSHES, sizeof(BSPFileBrush)));
         }},
        {"leaf cluster past the visibility",
         [](BspBytes& b)
         {
             BSPFileLeaf l = b.Get<BSPFileLeaf>(BSP_LUMP_LEAVES, 0);
             l.cluster = 100000;
             b.Put(BSP_LUMP_LEAVES, 0, l);
         }},
        {"visibility larger than its lump",
         [](BspBytes& b) { b.Put<int32_t>(BSP_LUMP_VISIBILITY, 0, 1000); }},
        {"visibility rows too short for the clusters",
         [](BspBytes& b) { b.Put<int32_t>(BSP_LUMP_VISIBILITY, 1, 0); }},
        {"brush sides past the end",
         [](BspBytes& b)
         {
             BSPFileBrush br = b.Get<BSPFileBrush>(BSP_LUMP_BRUSHES, 0);
             // All the sides there are, but starting from 1, so the range ends just one past the
             // last.
             br.sideCount = b.Count(BSP_LUMP_BRUSHSIDES, sizeof(BSPFileBrushSide));
             br.firstSide = 1;
             b.Put(BSP_LUMP_BRUSHES, 0, br);
         }},
        {"brush side plane past the planes",
         [](BspBytes& b) {
             b.Put<BSPFileBrushSide>(BSP_LUMP_BRUSHSIDES, 3, {-1, 0});
         }},
        {"brush side texture past the slots",
         [](BspBytes& b) {
             // Plane 0 exists, which leaves the texture number as the one fault in the record.
             b.Put<BSPFileBrushSide>(BSP_LUMP_BRUSHSIDES, 3, {0, 99});
         }},
        // The traces read what a brush is made of from its own texture slot.
        {"brush texture past the slots",
         [](BspBytes& b)
         {
             BSPFileBrush br = b.Get<BSPFileBrush>(BSP_LUMP_BRUSHES, 2);
             br.texture = b.Count(BSP_LUMP_TEXTURES, sizeof(BSPFileTexture));
             b.Put(BSP_LUMP_BRUSHES, 2, br);
         }},
        {"negative brush texture",
         [](BspBytes& b)
         {
             BSPFileBrush br = b.Get<BSPFileBrush>(BSP_LUMP_BRUSHES, 0);
             br.texture = -1;
             b.Put(BSP_LUMP_BRUSHES, 0, br);
         }},
        {"model faces past the end",
         [](BspBytes& b)
         {
             BSPFileModel m = b.Get<BSPFileModel>(BSP_LUMP_MODELS, 1);
             m.faceCount += 1000;
             b.Put(BSP_LUMP_MODELS, 1, m);
         }},
        {"model brushes past the end",
         [](BspBytes& b)
         {
             BSPFileModel m = b.Get<BSPFileModel>(BSP_LUMP_MODELS, 2);
             // The brush count is left alone; a start below 0 is enough to refuse the model.
             m.firstBrush = -1;
             b.Put(BSP_LUMP_MODELS, 2, m);
         }},
        {"an entity block that never ends",
         [](BspBytes& b) { b.Replace(BSP_LUMP_ENTITIES, "{\"a\" \"b\"\n"); }},
    };
    // Compiled once, with lighting, so that lightmaps are made too and their release can be
    // counted.
    BspBytes good = BspBytes::Compile(MapFixtureBrushModels());
    LevelDevice device;
    for (const Case& c : cases)
    {
        // A fresh copy for each case, or the damage would pile up.
        BspBytes b = good;
        c.edit(b);
        // Starts the counts of made and released textures again from zero.
        FakeTextures fake;
        TempDir dir;
        QBSP* level = QBSPLoad(b.Save(dir).c_str(), nullptr, _Collect, nullptr);
        EXPECT_EQ(nullptr, level) << c.what;
        QBSPDestroy(&level);
        // What was made before the failure is released again.
        EXPECT_EQ((int)(FakeTextures::created.size() + FakeTextures::lightmaps.size()),
                  FakeTextures::released)
            << c.what;
    }
    EXPECT_EQ(nullptr, QBSPLoad("no/such/level.bsp", nullptr, nullptr, nullptr));
    TempDir dir;
    // The unedited bytes do load, so the refusals above come from the edits.
    QBSP* unchanged = QBSPLoad(good.Save(dir).c_str(), nullptr, nullptr, nullptr);
    EXPECT_NE(nullptr, unchanged);
    QBSPDestroy(&unchanged);
    // Without a device to hold its vertices no level loads.
    GFXShutdown();
    EXPECT_EQ(nullptr, QBSPLoad(good.Save(dir).c_str(), nullptr, nullptr, nullptr));
}
