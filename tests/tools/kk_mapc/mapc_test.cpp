// The level compiler: what its BSP files hold for small levels.
#include "gfx/level/qbsp/qbsp_file.h"
#include "mapc.h"
#include "support/mapfixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{

// The records of a compiled file, read straight from its bytes.
struct Bsp
{
    // The whole file image as the compiler made it; Lump() cuts the records out of it.
    std::vector<uint8_t> bytes;
    // Messages of the compile, printed when it fails and searched by the tests on warnings.
    std::string log;

    // Finds lump i through the file header and returns a copy of it as records of type T. The
    // count is the byte length divided by the record size. Copying with memcpy avoids any demand
    // on how the records are aligned in the byte buffer.
    template <class T> std::vector<T> Lump(int i) const
    {
        BSPFileHeader h;
        memcpy(&h, bytes.data(), sizeof h);
        std::vector<T> out(h.lumps[i].length / sizeof(T));
        // An empty lump has nothing to copy, so its offset is not used.
        if (!out.empty())
            memcpy(out.data(), bytes.data() + h.lumps[i].offset, out.size() * sizeof(T));
        return out;
    }
    // Keeps every byte of the lump, the closing NUL included, which one test checks.
    std::string Entities() const
    {
        auto raw = Lump<char>(BSP_LUMP_ENTITIES);
        return std::string(raw.begin(), raw.end());
    }
    // The leaf holding a point, walking the tree as the game does.
    BSPFileLeaf LeafAt(double x, double y, double z) const
    {
        // Copies three lumps on each call, which is slow but keeps the walk independent of any
        // state.
        auto nodes = Lump<BSPFileNode>(BSP_LUMP_NODES);
        auto planes = Lump<BSPFilePlane>(BSP_LUMP_PLANES);
        auto leaves = Lump<BSPFileLeaf>(BSP_LUMP_LEAVES);
        // Node 0 is the root, so the file must have at least one node, even for an empty world.
        int n = 0;
        while (n >= 0)
        {
            const BSPFilePlane& p = planes[nodes[n].plane];
            // Signed distance from the plane: positive in front, negative behind.
            double d = p.normal[0] * x + p.normal[1] * y + p.normal[2] * z - p.dist;
            // Child 0 is the front side and also takes points exactly on the plane.
            n = nodes[n].children[d >= 0 ? 0 : 1];
        }
        // Negative numbers name leaves, shifted by one so that leaf 0 differs from node 0: -1 is
        // leaf 0, -2 is leaf 1.
        return leaves[-(n + 1)];
    }
};

// Compiles text that must succeed. A failure is recorded with the log and the test goes on with
// whatever bytes there are; maps that must be refused call MapCompile directly.
Bsp Compile(const std::string& map, bool lighting = true)
{
    Bsp b;
    MapCompileOptions o;
    o.lighting = lighting;
    EXPECT_EQ(1, MapCompile(map, o, &b.bytes, &b.log)) << b.log;
    return b;
}

// Corner i of a face. Vertices of all faces share one lump, so the index counts from the face's
// first vertex.
BSPFileVertex Vertex(const Bsp& b, const BSPFileFace& f, int i)
{
    return b.Lump<BSPFileVertex>(BSP_LUMP_VERTICES)[f.firstVertex + i];
}

} // namespace

// The room is six boxes with 36 sides in all, and only the six that face inward may remain. Count,
// direction, winding and extent of each are then checked.
TEST(MapCompile, RoomKeepsOnlyTheInsideFacesWoundForTheGame)
{
    Bsp b = Compile(MapFixtureRoom());
    auto faces = b.Lump<BSPFileFace>(BSP_LUMP_FACES);
    auto models = b.Lump<BSPFileModel>(BSP_LUMP_MODELS);
    ASSERT_EQ(1u, models.size());
    ASSERT_EQ(6, models[0].faceCount);
    ASSERT_EQ(6u, faces.size());
    for (const BSPFileFace& f : faces)
    {
        ASSERT_EQ(BSP_FACE_POLYGON, f.type);
        ASSERT_EQ(4, f.vertexCount);
        // Two triangles for a face of four corners: (4 - 2) x 3 indices.
        ASSERT_EQ(6, f.meshIndexCount);
        // The normal points into the room: from the face's plane toward the middle.
        BSPFileVertex v0 = Vertex(b, f, 0);
        // Distance from the face's plane to the room's middle, (256, 256, 128): 256 for a wall and
        // 128 for floor or ceiling. A normal pointing outward would make it negative.
        double toMiddle = (256 - v0.position[0]) * f.normal[0] +
                          (256 - v0.position[1]) * f.normal[1] +
                          (128 - v0.position[2]) * f.normal[2];
        EXPECT_GT(toMiddle, 100);
        // Clockwise seen from the front (the game culls the other winding).
        BSPFileVertex v1 = Vertex(b, f, 1), v2 = Vertex(b, f, 2);
        // Two edges from corner 0; their cross product points toward the side from which the
        // corners run anticlockwise.
        double a[3], c[3];
        for (int k = 0; k < 3; k++)
        {
            a[k] = v1.position[k] - v0.position[k];
            c[k] = v2.position[k] - v0.position[k];
        }
        double cross[3] = {a[1] * c[2] - a[2] * c[1], a[2] * c[0] - a[0] * c[2],
                           a[0] * c[1] - a[1] * c[0]};
        // Negative means clockwise from the front. On a floor with corners (0,0), (0,1), (1,1) and
        // normal +z, the cross product's z is 0 x 1 - 1 x 1 = -1.
        EXPECT_LT(cross[0] * f.normal[0] + cross[1] * f.normal[1] + cross[2] * f.normal[2], 0);
        // Every corner lies on the room's inside (the walls reach 16 beyond it).
        for (int i = 0; i < 4; i++)
        {
            BSPFileVertex v = Vertex(b, f, i);
            for (int k = 0; k < 3; k++)
            {
                EXPECT_GE(v.position[k], -16);
                // Height is the shorter axis: 256 + 16 against 512 + 16.
                EXPECT_LE(v.position[k], k == 2 ? 272 : 528);
            }
        }
    }
}

TEST(MapCompile, StandardTextureProjectionOnTheFloor)
{
    // A 64 x 64 texture with no shift, turn or scale: s = x / 64, t = -y / 64 on a floor.
    Bsp b = Compile(MapFixtureRoom());
    for (const BSPFileFace& f : b.Lump<BSPFileFace>(BSP_LUMP_FACES))
    {
        // Only the floor faces straight up. Its normal is axial, so an exact comparison works.
        if (f.normal[2] != 1) continue;
        for (int i = 0; i < f.vertexCount; i++)
        {
            BSPFileVertex v = Vertex(b, f, i);
            // The values are not wrapped to 0..1: a corner at x = 512 has s = 8, so the texture
            // repeats eight times.
            EXPECT_FLOAT_EQ(v.position[0] / 64, v.texCoord[0]);
            EXPECT_FLOAT_EQ(-v.position[1] / 64, v.texCoord[1]);
        }
        // One floor face is enough; the failure below is reached only when the loop found none.
        return;
    }
    FAIL() << "no floor face";
}

// Compares two ways of asking what is at a point: walking the tree, and testing it against every
// brush. They must agree over a grid through the room and its walls.
TEST(MapCompile, TreeLeavesMatchTheSolids)
{
    Bsp b = Compile(MapFixtureStep());
    auto leafBrushes = b.Lump<int32_t>(BSP_LUMP_LEAFBRUSHES);
    auto brushes = b.Lump<BSPFileBrush>(BSP_LUMP_BRUSHES);
    auto sides = b.Lump<BSPFileBrushSide>(BSP_LUMP_BRUSHSIDES);
    auto planes = b.Lump<BSPFilePlane>(BSP_LUMP_PLANES);
    // Is the point inside brush i (behind every side)?
    auto inside = [&](int i, double x, double y, double z)
    {
        // The sides' planes face outward, so one plane with the point in front of it settles that
        // the point is outside.
        for (int s = 0; s < brushes[i].sideCount; s++)
        {
            const BSPFilePlane& p = planes[sides[brushes[i].firstSide + s].plane];
            if (p.normal[0] * x + p.normal[1] * y + p.normal[2] * z - p.dist > 0) return false;
        }
        return true;
    };
    int solid = 0, open = 0;
    // Starting at -10.25 with whole steps keeps each sample off planes at whole coordinates, where
    // inside and outside would be a matter of rounding. The three steps give 24 x 19 x 17 = 7752
    // points.
    for (double x = -10.25; x < 530; x += 23)
        for (double y = -10.25; y < 530; y += 29)
            for (double z = -10.25; z < 270; z += 17)
            {
                BSPFileLeaf leaf = b.LeafAt(x, y, z);
                // Index of a brush that contains the point, or -1 in open space. Where brushes
                // overlap, the last one counts.
                int holder = -1;
                for (int i = 0; i < (int)brushes.size(); i++)
                    if (inside(i, x, y, z)) holder = i;
                if (holder >= 0)
                {
                    solid++;
                    bool listed = false;
                    // The leaf does not hold brush numbers itself: it names a run in the leaf
                    // brush lump, and that run holds them.
                    for (int k = 0; k < leaf.leafBrushCount; k++)
                        if (leafBrushes[leaf.firstLeafBrush + k] == holder) listed = true;
                    EXPECT_TRUE(listed) << x << " " << y << " " << z;
                    // Solid leaves belong to no cluster, which is written as -1.
                    EXPECT_EQ(-1, leaf.cluster);
                }
                else
                {
                    open++;
                    EXPECT_EQ(0, leaf.leafBrushCount) << x << " " << y << " " << z;
                    EXPECT_GE(leaf.cluster, 0) << x << " " << y << " " << z;
                }
            }
    // Both kinds must turn up in numbers, or the checks in the loop could pass without testing
    // anything.
    EXPECT_GT(solid, 100);
    EXPECT_GT(open, 1000);
}

// Model 0 is the world; each entity with brushes gets the next number and is tied to it by a
// "model" key of "*1", "*2" and so on.
TEST(MapCompile, BrushModelsBecomeNumberedModelsWithTheirOwnFaces)
{
    Bsp b = Compile(MapFixtureBrushModels());
    auto models = b.Lump<BSPFileModel>(BSP_LUMP_MODELS);
    ASSERT_EQ(3u, models.size());
    EXPECT_EQ(1, models[1].brushCount);
    // A single box standing free keeps all of its six sides.
    EXPECT_EQ(6, models[1].faceCount);
    EXPECT_FLOAT_EQ(192, models[1].mins[0]);
    EXPECT_FLOAT_EQ(80, models[1].maxs[2]);
    // The door's two brushes touch: the faces between them are not made.
    EXPECT_EQ(2, models[2].brushCount);
    // Two boxes have 12 sides; the touching pair goes, which leaves 10.
    EXPECT_EQ(10, models[2].faceCount);
    // Brushes are stored model after model, the world's first, so model 1 starts right where they
    // end.
    EXPECT_EQ(models[0].brushCount, models[1].firstBrush);
    // Faces follow the same order: model 2 starts where model 1 stops.
    EXPECT_EQ(models[1].firstFace + models[1].faceCount, models[2].firstFace);
    // The world leaves never list a brush model's brushes.
    for (int32_t lb : b.Lump<int32_t>(BSP_LUMP_LEAFBRUSHES)) EXPECT_LT(lb, models[0].brushCount);

    std::string ents = b.Entities();
    ASSERT_FALSE(ents.empty());
    // The lump is closed by a NUL, which is also what follows the last block in the loop below.
    EXPECT_EQ('\0', ents.back());
    EXPECT_NE(std::string::npos,
              ents.find("{\n\"classname\" \"Platform\"\n\"ID\" \"lift\"\n\"model\" \"*1\"\n}\n"));
    EXPECT_NE(std::string::npos, ents.find("\"ID\" \"door\"\n\"model\" \"*2\"\n}\n"));
    // Each block closes with a brace and one line feed, and the next opens at once.
    for (size_t i = ents.find('}'); i != std::string::npos; i = ents.find('}', i + 1))
    {
        // Fatal, so the next line looks two characters on only when a line feed really follows the
        // brace.
        ASSERT_EQ('\n', ents[i + 1]);
        EXPECT_TRUE(ents[i + 2] == '{' || ents[i + 2] == '\0');
    }
}

// A wedge needs more planes than it has faces: the six sides of its bounding box come first, in a
// fixed order, and its slope comes after them.
TEST(MapCompile, SlopedBrushGetsAxialAndEdgeBevels)
{
    Bsp b = Compile(MapFixtureSlope());
    auto brushes = b.Lump<BSPFileBrush>(BSP_LUMP_BRUSHES);
    auto sides = b.Lump<BSPFileBrushSide>(BSP_LUMP_BRUSHSIDES);
    auto planes = b.Lump<BSPFilePlane>(BSP_LUMP_PLANES);
    // Relies on the fixture writing the wedge as its last brush.
    const BSPFileBrush& wedge = brushes.back();
    // Six axial sides and the slope make seven; edge bevels can only add to that.
    ASSERT_GE(wedge.sideCount, 7);
    static const float axial[6][3] = {{-1, 0, 0}, {1, 0, 0},  {0, -1, 0},
                                      {0, 1, 0},  {0, 0, -1}, {0, 0, 1}};
    // Distances run along the outward normal, so the low sides have their sign turned: x from 128
    // to 384 gives -128 for -x and 384 for +x. Heights run from 0 to 128.
    static const float dists[6] = {-128, 384, -128, 384, 0, 128};
    for (int i = 0; i < 6; i++)
    {
        const BSPFilePlane& p = planes[sides[wedge.firstSide + i].plane];
        for (int k = 0; k < 3; k++) EXPECT_EQ(axial[i][k], p.normal[k]) << "side " << i;
        EXPECT_FLOAT_EQ(dists[i], p.dist) << "side " << i;
    }
    bool slope = false;
    // The slope has no fixed place after the axial sides, so all the rest are searched. Its normal
    // is (-1, 0, 2) / sqrt(5), a rise of 128 over a length of 256.
    for (int i = 6; i < wedge.sideCount; i++)
    {
        const BSPFilePlane& p = planes[sides[wedge.firstSide + i].plane];
        if (std::fabs(p.normal[0] + 0.4472136f) < 1e-5f &&
            std::fabs(p.normal[2] - 0.8944272f) < 1e-5f)
            slope = true;
    }
    EXPECT_TRUE(slope);
}

TEST(MapCompile, LightFallsOffAndWallsCastShadows)
{
    // A wall splits the room in two halves along x = 256, with the light in the near half.
    std::string map = MapEntityText(MapKey("classname", "worldspawn"),
                                    MapRoomBrushes(0, 0, 0, 512, 512, 256) +
                                        MapBrushBox(256, 0, 0, 272, 512, 256)) +
                      MapEntityText(MapKey("classname", "Light") + MapKey("origin", "128 256 128") +
                                    MapKey("light", "400") + MapKey("_color", "1 0.5 0")) +
                      MapEntityText(MapKey("classname", "KivKiv") + MapKey("origin", "64 64 32"));
    Bsp b = Compile(map);
    auto faces = b.Lump<BSPFileFace>(BSP_LUMP_FACES);
    auto lm = b.Lump<uint8_t>(BSP_LUMP_LIGHTMAPS);
    // Fatal, because the sampling below indexes straight into this lump.
    ASSERT_FALSE(lm.empty());
    // Sample the floor's vertex colours: near the light (x < 256) lit, the far side dark.
    int lit = 0, dark = 0;
    // The floor is one face running under the dividing wall, so both halves can be sampled from
    // the same lightmap.
    for (const BSPFileFace& f : faces)
    {
        if (f.normal[2] != 1) continue;
        for (int i = 0; i < f.vertexCount; i++)
        {
            BSPFileVertex v = Vertex(b, f, i);
            if (v.position[0] < 256)
            {
                // Orange light: red twice green, no blue.
                EXPECT_GT(v.color[0], 10);
                // The light's colour is 1, 0.5, 0; the margin of 2 allows for rounding to whole
                // bytes.
                EXPECT_NEAR(v.color[0], 2 * v.color[1], 2);
                EXPECT_EQ(0, v.color[2]);
                lit++;
            }
            else
            {
                // The wall hides the light altogether here, so the value is exactly zero and not
                // merely low.
                EXPECT_EQ(0, v.color[0]);
                dark++;
            }
        }
        // The floor's lightmap is brightest below the light (x = 128, y = 256).
        auto luxel = [&](double x, double y)
        {
            // Turns a world position back into a lightmap column: the distance from the lightmap's
            // origin divided by the world length of one luxel.
            int i = (int)std::lround((x - f.lightmapOrigin[0]) / f.lightmapVecs[0][0]);
            int j = (int)std::lround((y - f.lightmapOrigin[1]) / f.lightmapVecs[1][1]);
            // Rows are 128 luxels of 3 bytes, and the first byte is red. With start (2, 1), column
            // 3 and row 0 this reads byte (1 x 128 + 2 + 3) x 3 = 399.
            return lm[((size_t)(f.lightmapStart[1] + j) * 128 + f.lightmapStart[0] + i) * 3];
        };
        // Near the light against a corner of the same half: shows the falloff with distance.
        EXPECT_GT(luxel(128, 256), luxel(16, 16) + 10);
        // The lit corner against the shadowed half: shows the shadow.
        EXPECT_GT(luxel(16, 16), luxel(400, 256));
    }
    // Guards against a pass in which no floor corner was looked at on one of the sides.
    EXPECT_GT(lit, 0);
    EXPECT_GT(dark, 0);
}

// Without the lighting stage nothing may look shaded: the lightmap bytes hold just two values, and
// each vertex has full red.
TEST(MapCompile, FullBrightWithoutLighting)
{
    Bsp b = Compile(MapFixtureRoom(), false);
    for (uint8_t v : b.Lump<uint8_t>(BSP_LUMP_LIGHTMAPS)) ASSERT_TRUE(v == 85 || v == 0);
    for (const BSPFileVertex& v : b.Lump<BSPFileVertex>(BSP_LUMP_VERTICES))
        EXPECT_EQ(255, v.color[0]);
}

// Two closed rooms far apart must land in clusters that cannot see each other, while two points of
// one room can.
TEST(MapCompile, SealedRoomsDoNotSeeEachOther)
{
    std::string map = MapEntityText(MapKey("classname", "worldspawn"),
                                    MapRoomBrushes(0, 0, 0, 256, 256, 128) +
                                        MapRoomBrushes(1024, 0, 0, 1280, 256, 128)) +
                      MapEntityText(MapKey("classname", "KivKiv") + MapKey("origin", "64 64 32")) +
                      MapEntityText(MapKey("classname", "KivKiv") + MapKey("origin", "1100 64 32"));
    Bsp b = Compile(map);
    auto vis = b.Lump<uint8_t>(BSP_LUMP_VISIBILITY);
    // The lump opens with two 32-bit numbers, 8 bytes, which are read next.
    ASSERT_GE(vis.size(), 8u);
    int32_t head[2];
    memcpy(head, vis.data(), 8);
    // One row of bits per cluster, head[1] bytes long, after the 8-byte head. With 4-byte rows,
    // asking whether cluster 2 sees cluster 11 reads byte 8 + 2 x 4 + 1 = 17, bit 3.
    auto sees = [&](int a, int c) { return (vis[8 + a * head[1] + c / 8] >> (c & 7)) & 1; };
    int a = b.LeafAt(128, 128, 64).cluster, a2 = b.LeafAt(20, 230, 100).cluster;
    int c = b.LeafAt(1152, 128, 64).cluster;
    // A cluster of -1 would make the lookup read from before the rows, so these checks are fatal.
    ASSERT_GE(a, 0);
    ASSERT_GE(c, 0);
    EXPECT_TRUE(sees(a, a));
    EXPECT_TRUE(sees(a, a2));
    EXPECT_FALSE(sees(a, c));
    // Asked both ways, since each direction is a bit of its own.
    EXPECT_FALSE(sees(c, a));
    // The void between the rooms is no cluster and holds no face.
    EXPECT_EQ(-1, b.LeafAt(640, 128, 64).cluster);
    EXPECT_EQ(0, b.LeafAt(640, 128, 64).leafFaceCount);
}

TEST(MapCompile, LeakIsReportedAndTheOutsideKept)
{
    // The room without its ceiling.
    std::string map = MapEntityText(MapKey("classname", "worldspawn"),
                                    MapBrushBox(-16, -16, -16, 528, 528, 0) +
                                        MapBrushBox(-16, -16, 0, 0, 528, 256) +
                                        MapBrushBox(512, -16, 0, 528, 528, 256) +
                                        MapBrushBox(0, -16, 0, 512, 0, 256) +
                                        MapBrushBox(0, 512, 0, 512, 528, 256)) +
                      MapEntityText(MapKey("classname", "KivKiv") + MapKey("origin", "64 64 32"));
    Bsp b = Compile(map);
    // The leak is only a warning under the default options: Compile() has already checked that the
    // result was 1.
    EXPECT_NE(std::string::npos, b.log.find("open to the void")) << b.log;
    // Five boxes around the open room have five inward sides. More faces than that means the outer
    // sides were not thrown away.
    EXPECT_GT(b.Lump<BSPFileFace>(BSP_LUMP_FACES).size(), 5u);
}

// The demo levels' build compiles with warnings failing: a leak writes nothing and says why,
// while a sealed room compiles as ever.
TEST(MapCompile, AWarningFailsTheCompileWhenWarningsFail)
{
    // Floor and four walls without a ceiling, used for both maps so that the ceiling is their only
    // difference.
    std::string walls = MapBrushBox(-16, -16, -16, 528, 528, 0) +
                        MapBrushBox(-16, -16, 0, 0, 528, 256) +
                        MapBrushBox(512, -16, 0, 528, 528, 256) +
                        MapBrushBox(0, -16, 0, 512, 0, 256) + MapBrushBox(0, 512, 0, 512, 528, 256);
    std::string kiv = MapEntityText(MapKey("classname", "KivKiv") + MapKey("origin", "64 64 32"));
    std::string open = MapEntityText(MapKey("classname", "worldspawn"), walls) + kiv;
    std::string sealed = MapEntityText(MapKey("classname", "worldspawn"),
                                       walls + MapBrushBox(-16, -16, 256, 528, 528, 272)) +
                         kiv;
    MapCompileOptions strict;
    strict.lighting = false;
    strict.warningsFail = true;
    std::vector<uint8_t> bytes;
    std::string log;
    EXPECT_EQ(0, MapCompile(open, strict, &bytes, &log));
    // The refusal comes with no bytes, so a caller cannot take a leaking level for a finished one.
    EXPECT_TRUE(bytes.empty()) << "nothing written";
    EXPECT_NE(std::string::npos, log.find("open to the void")) << log;
    // A second message gives the reason for the failure, after the warning itself.
    EXPECT_NE(std::string::npos, log.find("error: 1 warning, and warnings fail")) << log;
    // Cleared so that the comparison with an empty log below sees the sealed compile alone.
    log.clear();
    EXPECT_EQ(1, MapCompile(sealed, strict, &bytes, &log)) << log;
    EXPECT_EQ("", log);
    EXPECT_FALSE(bytes.empty());
}

// The same 64-unit cube in both map formats. The second spells out the texture axes that the first
// takes from each side's direction, and starts with comment lines the parser must pass over.
TEST(MapCompile, ValveFormatGivesTheSamePlanesAndMapping)
{
    const char* standard = "{\n\"classname\" \"worldspawn\"\n{\n"
                           "( 0 0 0 ) ( 0 1 0 ) ( 0 0 1 ) t 0 0 0 1 1\n"
                           "( 64 0 0 ) ( 64 0 1 ) ( 64 1 0 ) t 0 0 0 1 1\n"
                           "( 0 0 0 ) ( 0 0 1 ) ( 1 0 0 ) t 0 0 0 1 1\n"
                           "( 0 64 0 ) ( 1 64 0 ) ( 0 64 1 ) t 0 0 0 1 1\n"
                           "( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) t 0 0 0 1 1\n"
                           "( 0 0 64 ) ( 0 1 64 ) ( 1 0 64 ) t 0 0 0 1 1\n}\n}\n";
    const char* valve = "// Game: test\n// Format: Valve\n{\n\"classname\" \"worldspawn\"\n{\n"
                        "( 0 0 0 ) ( 0 1 0 ) ( 0 0 1 ) t [ 0 1 0 0 ] [ 0 0 -1 0 ] 0 1 1\n"
                        "( 64 0 0 ) ( 64 0 1 ) ( 64 1 0 ) t [ 0 1 0 0 ] [ 0 0 -1 0 ] 0 1 1\n"
                        "( 0 0 0 ) ( 0 0 1 ) ( 1 0 0 ) t [ 1 0 0 0 ] [ 0 0 -1 0 ] 0 1 1\n"
                        "( 0 64 0 ) ( 1 64 0 ) ( 0 64 1 ) t [ 1 0 0 0 ] [ 0 0 -1 0 ] 0 1 1\n"
                        "( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) t [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1\n"
                        "( 0 0 64 ) ( 0 1 64 ) ( 1 0 64 ) t [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1\n}\n}\n";
    Bsp a = Compile(standard, false), v = Compile(valve, false);
    auto pa = a.Lump<BSPFilePlane>(BSP_LUMP_PLANES), pv = v.Lump<BSPFilePlane>(BSP_LUMP_PLANES);
    ASSERT_EQ(pa.size(), pv.size());
    // Byte for byte, so the order of the planes and their exact numbers must match, not just their
    // geometry.
    EXPECT_EQ(0, memcmp(pa.data(), pv.data(), pa.size() * sizeof(BSPFilePlane)));
    EXPECT_EQ(a.Lump<BSPFileBrushSide>(BSP_LUMP_BRUSHSIDES).size(),
              v.Lump<BSPFileBrushSide>(BSP_LUMP_BRUSHSIDES).size());
}

TEST(MapCompile, BadTextIsRefusedWithItsLine)
{
    struct Case
    {
        const char* text;
        // Part of the log, not all of it.
        const char* message;
    } cases[] = {
        {"{\n\"classname\" \"worldspawn\"\n{\n( 0 0 0 ) ( 0 1 0 ) ( 0 0 1 ) t 0 0 0 1 1\n",
         "line 3: error: unterminated brush"},
        {"{\n\"classname\" \"worldspawn\"\n{\n( 0 0 x ) ( 0 1 0 ) ( 0 0 1 ) t 0 0 0 1 1\n}\n}\n",
         "line 4: error: expected a number, found \"x\""},
        {"{\n\"classname\" \"light\"\n}\n", "error: the first entity must be the worldspawn"},
        {"junk", "line 1: error: expected \"{\""},
        {"{\n\"classname\"\n}\n", "line 2: error: key \"classname\" without a quoted value"},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> out;
        std::string log;
        MapCompileOptions o;
        EXPECT_EQ(0, MapCompile(c.text, o, &out, &log)) << c.text;
        EXPECT_NE(std::string::npos, log.find(c.message)) << log;
    }
}

// Numbers that do not fit the world or the file's 32-bit fields refuse the map at
// their line, before anything is worked out from them.
TEST(MapCompile, NumbersOutsideTheWorldOrTheirFieldsAreRefusedWithTheirLine)
{
    const std::string head = "{\n\"classname\" \"worldspawn\"\n{\n";
    // Has no line feed, so that extra numbers can be added to the same line.
    const std::string side = "( 0 0 0 ) ( 0 1 0 ) ( 0 0 1 ) t 0 0 0 1 1";
    struct Case
    {
        std::string text;
        // Lights are reported at the line where their entity opens, not at the bad key. The limits
        // are tried close by as well as far off: -65537 is one unit outside the world, and
        // 4294967296 is one more than 32 unsigned bits can hold.
        const char* message;
    } cases[] = {
        {head + "( 0 0 1e30 ) ( 0 1 0 ) ( 0 0 1 ) t 0 0 0 1 1\n}\n}\n",
         "line 4: error: coordinate 1e+30 lies outside the world"},
        {head + "( 1e200 0 0 ) ( 1e200 1 0 ) ( 1e200 0 1 ) t 0 0 0 1 1\n}\n}\n",
         "line 4: error: coordinate 1e+200 lies outside the world"},
        {head + "( 0 0 0 ) ( 0 1 0 ) ( 0 0 -65537 ) t 0 0 0 1 1\n}\n}\n",
         "line 4: error: coordinate -65537 lies outside the world"},
        {head + side + " 1e30 0 0\n}\n}\n",
         "line 4: error: content or surface number 1e+30 is not a whole 32-bit number"},
        {head + side + " 0 -1e10 0\n}\n}\n",
         "line 4: error: content or surface number -1e+10 is not a whole 32-bit number"},
        {head + side + "\n" + side + " 0 0 4294967296\n}\n}\n",
         "line 5: error: content or surface number 4.29497e+09 is not a whole 32-bit number"},
        {head + side + " 1.5 0 0\n}\n}\n", "line 4: error: content or surface number 1.5"},
        {head + "}\n}\n{\n\"classname\" \"light\"\n\"origin\" \"nan 0 0\"\n}\n",
         "line 6: error: light origin \"nan 0 0\" lies outside the world"},
        {head + "}\n}\n{\n\"classname\" \"light\"\n\"origin\" \"0 1e30 0\"\n}\n",
         "line 6: error: light origin \"0 1e30 0\" lies outside the world"},
        {head +
             "}\n}\n{\n\"classname\" \"light\"\n\"origin\" \"0 0 0\"\n\"_color\" \"1 nan 1\"\n}\n",
         "line 6: error: light colour \"1 nan 1\" is not a colour"},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> out;
        std::string log;
        MapCompileOptions o;
        EXPECT_EQ(0, MapCompile(c.text, o, &out, &log)) << c.text;
        EXPECT_NE(std::string::npos, log.find(c.message)) << c.text << "\n" << log;
        // Refused maps leave no partial file behind.
        EXPECT_TRUE(out.empty());
    }
}

// The edges of the ranges still compile: a wall at the world's edge, and bit 31 of the
// contents written signed or unsigned.
TEST(MapCompile, NumbersAtTheEdgesOfTheirRangesAreKept)
{
    // The extra box ends at exactly 65536, the last coordinate allowed; one unit more is refused
    // in the test above.
    std::string map = MapEntityText(MapKey("classname", "worldspawn"),
                                    MapRoomBrushes(0, 0, 0, 256, 256, 128) +
                                        MapBrushBox(65000, 0, 0, 65536, 64, 64));
    // Two spellings of the same 32 bits: 2147483649 is 0x80000001, and 2147483649 - 4294967296 =
    // -2147483647.
    for (const char* extras : {" 2147483649 0 0", " -2147483647 0 0"})
    {
        std::string m = map;
        // The first side of the first brush carries the numbers.
        size_t eol = m.find(" 0 0 0 1 1\n");
        ASSERT_NE(std::string::npos, eol);
        // Goes in ahead of the line feed, so the numbers follow the side's mapping on its own
        // line.
        m.insert(eol + strlen(" 0 0 0 1 1"), extras);
        Bsp b = Compile(m, false);
        bool found = false;
        // Any texture record may carry the flags, so all of them are searched rather than one
        // fixed index.
        for (const BSPFileTexture& t : b.Lump<BSPFileTexture>(BSP_LUMP_TEXTURES))
            found = found || t.contentFlags == (int32_t)0x80000001u;
        EXPECT_TRUE(found) << extras;
    }
}

// An unsupported patch costs only itself: the map still compiles, and the room around it is whole.
TEST(MapCompile, PatchesAreSkippedWithAWarning)
{
    std::string map =
        MapEntityText(MapKey("classname", "worldspawn"),
                      MapRoomBrushes(0, 0, 0, 256, 256, 128) +
                          "{\npatchDef2\n{\nt\n( 3 3 0 0 0 )\n(\n( ( 0 0 0 0 0 ) )\n)\n}\n}\n");
    Bsp b = Compile(map);
    EXPECT_NE(std::string::npos, b.log.find("\"patchDef2\" is not supported")) << b.log;
    // The room's six boxes; the patch adds no brush.
    EXPECT_EQ(6u, b.Lump<BSPFileBrush>(BSP_LUMP_BRUSHES).size());
}

// A reader starts at node 0 without asking whether it exists, so even a world with no brush needs
// a node and a leaf for it to lead to.
TEST(MapCompile, EmptyWorldStillHasARootNode)
{
    Bsp b = Compile("{\n\"classname\" \"worldspawn\"\n}\n");
    ASSERT_EQ(1u, b.Lump<BSPFileNode>(BSP_LUMP_NODES).size());
    EXPECT_GE(b.Lump<BSPFileLeaf>(BSP_LUMP_LEAVES).size(), 1u);
    EXPECT_EQ(0u, b.Lump<BSPFileFace>(BSP_LUMP_FACES).size());
}

namespace
{

// The texture record of a compiled file by name.
BSPFileTexture TextureNamed(const Bsp& b, const char* name)
{
    // Compares letter for letter, so the name must be spelled as the map has it. The first match
    // is returned.
    for (const BSPFileTexture& t : b.Lump<BSPFileTexture>(BSP_LUMP_TEXTURES))
        if (strcmp(t.name, name) == 0) return t;
    // Marks the test as failed but returns a zeroed record, so the remaining checks still run.
    ADD_FAILURE() << "no texture " << name;
    return BSPFileTexture{};
}

// Faces of the file whose texture is the named one.
int FacesNamed(const Bsp& b, const char* name)
{
    // Faces name their texture by index, so the names have to be looked up in this lump.
    auto textures = b.Lump<BSPFileTexture>(BSP_LUMP_TEXTURES);
    int n = 0;
    for (const BSPFileFace& f : b.Lump<BSPFileFace>(BSP_LUMP_FACES))
        n += strcmp(textures[f.texture].name, name) == 0;
    return n;
}

} // namespace

// Puts one box per texture name in a single room, then checks the contents and whether faces were
// made. The cases show that letter case and leading folders do not matter, but the whole last part
// does: "waterfall" is not water.
TEST(MapCompile, CommonTexturesGetTheStandardContents)
{
    struct Case
    {
        const char* name;
        int contents;
        // Whether the compiler makes faces for it, which is separate from the contents: caulk is
        // solid without faces, water has faces without being solid.
        bool drawn;
    } cases[] = {
        {"common/clip", BSP_CONTENTS_PLAYERCLIP, false},
        {"common/PlayerClip", BSP_CONTENTS_PLAYERCLIP, false},
        {"weapclip", BSP_CONTENTS_PLAYERCLIP, false},
        {"common/hint", 0, false},
        {"common/skip", 0, false},
        {"common/trigger", BSP_CONTENTS_TRIGGER, false},
        {"common/nodrawnonsolid", 0, false},
        {"liquids/water", BSP_CONTENTS_WATER, true},
        {"liquids/Slime", BSP_CONTENTS_SLIME, true},
        {"lava", BSP_CONTENTS_LAVA, true},
        {"fogs/fog", BSP_CONTENTS_FOG, true},
        {"common/caulk", BSP_CONTENTS_SOLID, false},
        {"common/nodraw", BSP_CONTENTS_SOLID, false},
        {"invisible", BSP_CONTENTS_SOLID, true}, // the level loader leaves it undrawn
        {"test/waterfall", BSP_CONTENTS_SOLID, true},
        {"test/wall", BSP_CONTENTS_SOLID, true},
    };
    std::string extra;
    // Boxes 16 wide set 24 apart leave gaps of 8, so no box hides a neighbour's side. The last of
    // the 16 ends at 392, well inside the room.
    int x = 16;
    for (const Case& c : cases)
    {
        extra += MapBrushBox(x, 200, 0, x + 16, 300, 100, c.name);
        x += 24;
    }
    Bsp b = Compile(MapFixtureRoom(extra), false);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BSPFileTexture t = TextureNamed(b, c.name);
        EXPECT_EQ(c.contents, t.contentFlags);
        // Asks only whether there are any faces, since their number depends on how the compiler
        // cuts them.
        EXPECT_EQ(c.drawn, FacesNamed(b, c.name) > 0);
    }
    // Numbers after a side's mapping still give its contents and flags themselves.
    std::string own = "{\n( 16 16 0 ) ( 16 17 0 ) ( 16 16 1 ) common/clip 0 0 0 1 1 33 0 0\n"
                      "( 48 16 0 ) ( 48 16 1 ) ( 48 17 0 ) common/clip 0 0 0 1 1 33 0 0\n"
                      "( 16 16 0 ) ( 16 16 1 ) ( 17 16 0 ) common/clip 0 0 0 1 1 33 0 0\n"
                      "( 16 48 0 ) ( 17 48 0 ) ( 16 48 1 ) common/clip 0 0 0 1 1 33 0 0\n"
                      "( 16 16 0 ) ( 17 16 0 ) ( 16 17 0 ) common/clip 0 0 0 1 1 33 0 0\n"
                      "( 16 16 32 ) ( 16 17 32 ) ( 17 16 32 ) common/clip 0 0 0 1 1 33 0 0\n}\n";
    Bsp o = Compile(MapFixtureRoom(own), false);
    // The number written in the map wins over what the name "clip" would give.
    EXPECT_EQ(33, TextureNamed(o, "common/clip").contentFlags);
}

// A brush has one texture record of its own even when its sides differ. The odd side is the top
// here, so merely taking the first side's texture would fail.
TEST(MapCompile, ABrushIsMadeOfItsMostSolidSide)
{
    // One brush of skip sides with a caulk top, one of nodrawnonsolid sides with a
    // water top, one of hint sides with a clip top.
    auto brush = [](double x, const char* sides, const char* top)
    {
        std::string s = MapBrushBox(x, 100, 0, x + 64, 200, 64, sides);
        // The last side written by MapBrushBox is the top: give it its own texture.
        size_t at = s.rfind(sides);
        // Searching from the end finds the top's texture name, and only that one is replaced.
        return s.replace(at, strlen(sides), top);
    };
    Bsp b = Compile(MapFixtureRoom(brush(32, "common/skip", "common/caulk") +
                                   brush(128, "common/nodrawnonsolid", "liquids/water") +
                                   brush(224, "common/hint", "common/clip")),
                    false);
    auto brushes = b.Lump<BSPFileBrush>(BSP_LUMP_BRUSHES);
    auto textures = b.Lump<BSPFileTexture>(BSP_LUMP_TEXTURES);
    // Six boxes of the room, then the three made here, so those are numbers 6, 7 and 8.
    ASSERT_EQ(9u, brushes.size());
    EXPECT_STREQ("common/caulk", textures[brushes[6].texture].name);
    EXPECT_STREQ("liquids/water", textures[brushes[7].texture].name);
    EXPECT_STREQ("common/clip", textures[brushes[8].texture].name);
    // A brush of one texture names it.
    EXPECT_STREQ("test/floor", textures[brushes[0].texture].name);
}

// Brushes that are not solid must be listed in their leaves, yet leave those leaves open and the
// faces behind them drawn. First a few chosen points are checked, then a grid over the whole room.
TEST(MapCompile, BrushesThatAreNotSolidNeitherHideFacesNorFillLeaves)
{
    // A pool of water, a clip brush and a hint brush standing on the floor of a sealed
    // room, and a tile on the floor under the water and one under the clip brush.
    std::string extra = MapBrushBox(0, 0, 0, 160, 512, 64, "liquids/water") +
                        MapBrushBox(224, 0, 0, 288, 512, 256, "common/clip") +
                        MapBrushBox(352, 0, 0, 368, 512, 256, "common/hint") +
                        MapBrushBox(32, 32, 0, 96, 96, 8, "test/tile") +
                        MapBrushBox(240, 32, 0, 272, 96, 8, "test/tile2");
    Bsp b = Compile(MapFixtureRoom(extra));
    auto faces = b.Lump<BSPFileFace>(BSP_LUMP_FACES);
    auto textures = b.Lump<BSPFileTexture>(BSP_LUMP_TEXTURES);
    auto leafBrushes = b.Lump<int32_t>(BSP_LUMP_LEAFBRUSHES);
    auto leafFaces = b.Lump<int32_t>(BSP_LUMP_LEAFFACES);
    // The tiles under the water and under the clip brush are drawn: their tops at least.
    for (const char* tile : {"test/tile", "test/tile2"})
    {
        SCOPED_TRACE(tile);
        // Set by a face that looks straight up; the tile's other sides are not required.
        bool top = false;
        for (const BSPFileFace& f : faces)
            top |= strcmp(textures[f.texture].name, tile) == 0 && f.normal[2] == 1;
        EXPECT_TRUE(top);
    }
    // The water's top is drawn; the clip and hint brushes make no face.
    EXPECT_GT(FacesNamed(b, "liquids/water"), 0);
    EXPECT_EQ(0, FacesNamed(b, "common/clip"));
    EXPECT_EQ(0, FacesNamed(b, "common/hint"));
    // Inside each of them: an open leaf of a cluster that lists the brush; under the
    // water, the floor's faces are seen from it.
    struct Inside
    {
        double x, y, z;
        // Numbers follow the order of the map text: 0 to 5 are the room, 6 the water, 7 the clip
        // brush, 8 the hint brush, 9 and 10 the tiles.
        int brush;
    } inside[] = {{80, 256, 32, 6}, {256, 100, 100, 7}, {360, 400, 200, 8}, {80, 20, 60, 6}};
    for (const Inside& p : inside)
    {
        SCOPED_TRACE(testing::Message() << p.x << " " << p.y << " " << p.z);
        BSPFileLeaf leaf = b.LeafAt(p.x, p.y, p.z);
        // An open leaf: a solid one would have cluster -1.
        EXPECT_GE(leaf.cluster, 0);
        bool listed = false;
        for (int k = 0; k < leaf.leafBrushCount; k++)
            listed |= leafBrushes[leaf.firstLeafBrush + k] == p.brush;
        EXPECT_TRUE(listed);
        bool floor = false;
        for (int k = 0; k < leaf.leafFaceCount; k++)
            floor |= strcmp(textures[faces[leafFaces[leaf.firstLeafFace + k]].texture].name,
                            "test/floor") == 0;
        // Only the water points need to see the floor; for the other two brushes the result is not
        // checked.
        if (p.brush == 6)
        {
            EXPECT_TRUE(floor);
        }
    }
    // Every point inside a brush lies in a leaf that lists it; the leaves of the walls and
    // tiles stay solid.
    auto brushes = b.Lump<BSPFileBrush>(BSP_LUMP_BRUSHES);
    auto sides = b.Lump<BSPFileBrushSide>(BSP_LUMP_BRUSHSIDES);
    auto planes = b.Lump<BSPFilePlane>(BSP_LUMP_PLANES);
    auto within = [&](int i, double x, double y, double z)
    {
        for (int s = 0; s < brushes[i].sideCount; s++)
        {
            const BSPFilePlane& p = planes[sides[brushes[i].firstSide + s].plane];
            // Stricter than a plain sign test: the point must lie at least 0.01 behind every side,
            // so a rounding error at a boundary cannot count as inside.
            if (p.normal[0] * x + p.normal[1] * y + p.normal[2] * z - p.dist > -0.01) return false;
        }
        return true;
    };
    int checked = 0;
    // As in the test of the solid leaves, the quarter offset keeps the samples off whole
    // coordinates. The steps give 42 x 18 x 26 = 19656 points.
    for (double x = -10.25; x < 530; x += 13)
        for (double y = -10.25; y < 530; y += 31)
            for (double z = -10.25; z < 270; z += 11)
            {
                BSPFileLeaf leaf = b.LeafAt(x, y, z);
                bool wall = false;
                for (int i = 0; i < (int)brushes.size(); i++)
                {
                    // Goes on after a hit, because brushes overlap here: a point in the first tile
                    // is also in the water, and the leaf must list both.
                    if (!within(i, x, y, z)) continue;
                    bool listed = false;
                    for (int k = 0; k < leaf.leafBrushCount; k++)
                        listed |= leafBrushes[leaf.firstLeafBrush + k] == i;
                    EXPECT_TRUE(listed) << i << " at " << x << " " << y << " " << z;
                    // Everything but water, clip and hint counts as solid. One solid brush is
                    // enough, so the tile makes its leaf solid even under water.
                    wall |= i < 6 || i > 8;
                    checked++;
                }
                // Checked in both directions: solid points must have no cluster, and all others,
                // those in the three open brushes included, must have one.
                EXPECT_EQ(wall, leaf.cluster < 0) << x << " " << y << " " << z;
            }
    // Makes sure the grid really hit the brushes; otherwise the listing check might never have
    // run.
    EXPECT_GT(checked, 1000);
}
