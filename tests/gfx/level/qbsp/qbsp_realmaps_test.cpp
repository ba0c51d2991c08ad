// Real levels that no one here made: every OpenArena map loads, traces through
// them agree with clipping every brush, and cut or damaged copies never crash.
#include "gfx/level/qbsp/qbsp_fixtures.h"
#include "support/openarena.h"

#include <random>

namespace
{

// Loads real OpenArena maps and holds the level code to an independent answer: a trace must end as
// clipping against a plain list of the level's world brushes does. Random moves start in open
// leaves, inside solid brushes and outside the level's box, while other tests drop and walk a
// player's box over named brushes whose extents are worked out from their planes. The last tests
// load cut and damaged copies and use whatever still loads. Tests that need the maps or images
// fail with a message when the folders are not found. A level is loaded after a LevelDevice is
// made and is destroyed before the test ends.
int s_blockCount;
// Counted by the callback without its user pointer, so a test that checks these two counters must
// zero them before each load.
int s_blocksWithoutClass;
// The quotes are part of the search, so a longer key such as "classname2" does not count as a
// class.
int _CountBlocks(const char* block, QBSP*, void*)
{
    s_blockCount++;
    if (!strstr(block, "\"classname\"")) s_blocksWithoutClass++;
    return 0;
}

// Gives an empty string when there is no map folder, which callers test before loading. It does
// not look whether the named map itself exists.
std::string MapPath(const char* name)
{
    std::string folder = OpenArenaMapFolder();
    return folder.empty() ? folder : folder + "/" + name;
}

// Random moves from inside the open leaves of a level.
void TraceFromOpenLeaves(QBSP* level, int count, unsigned seed)
{
    // A leaf's stored box can reach beyond the leaf itself, so a start picked in it may still lie
    // in something solid. That does no harm, because the oracle has to agree about such a start
    // too.
    std::vector<int> open;
    for (int i = 0; i < level->leafCount; i++)
        if (level->leaves[i].cluster >= 0 && level->leaves[i].leafBrushCount == 0)
            open.push_back(i);
    // A fatal assertion returns from this helper only, so the caller still goes on to destroy the
    // level. It also keeps the modulo below from dividing by zero.
    ASSERT_FALSE(open.empty());
    OracleBrushes brushes = WorldBrushes(level);
    // A fixed seed repeats the same moves on each run of a build, so a failure can be reproduced.
    // Adding or removing a draw from rng changes the moves after it.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(0, 1);
    const vec3 mins = {-15, -24, -15}, maxs = {15, 32, 15};
    for (int i = 0; i < count; i++)
    {
        const QBSPLeaf& l = level->leaves[open[rng() % open.size()]];
        vec3 s = {l.mins[0] + u(rng) * (l.maxs[0] - l.mins[0]),
                  l.mins[1] + u(rng) * (l.maxs[1] - l.mins[1]),
                  l.mins[2] + u(rng) * (l.maxs[2] - l.mins[2])};
        // The offset per axis is at most half the reach: odd moves stay within 32 units of the
        // start on each axis, even ones go up to 300, which crosses many leaves.
        float reach = i % 2 ? 64 : 600;
        vec3 e = {s.x + (u(rng) - 0.5f) * reach, s.y + (u(rng) - 0.5f) * reach,
                  s.z + (u(rng) - 0.5f) * reach};
        // Each fifth move is exactly level, so its direction has a zero y part and runs parallel
        // to floors and ceilings.
        if (i % 5 == 0) e.y = s.y;
        // Two moves in three carry the box and the third is a bare point. As 2, 3 and 5 share no
        // factor, reach, level moves and box or point come in all combinations.
        bool box = i % 3 != 0;
        HitRecord h;
        QBSPTrace(level, box ? &mins : nullptr, box ? &maxs : nullptr, &s, &e, &h, 1.0f);
        ExpectTraceMatchesOracle(h, brushes, s, e, box ? &mins : nullptr, box ? &maxs : nullptr,
                                 box ? "box" : "point");
        // Stops at the first mismatch, so one broken rule does not print hundreds of failures.
        if (testing::Test::HasFailure()) return;
    }
}

// The box of brush b from its planes along the axes (the level's own brush box is
// empty for a brush the traces pass over).
void BrushBounds(const QBSP* level, int b, float lo[3], float hi[3])
{
    for (int k = 0; k < 3; k++)
    {
        // A side with no plane along its axis keeps this huge value, which Bounded then
        // recognises.
        lo[k] = -1e30f;
        hi[k] = 1e30f;
    }
    const BSPFileBrush& brush = level->brushes[b];
    for (int s = 0; s < brush.sideCount; s++)
    {
        const QBSPPlane& p = level->planes[level->brushSides[brush.firstSide + s].plane];
        const float* n = &p.normal.x;
        for (int k = 0; k < 3; k++)
        {
            // Takes only planes whose other two normal parts are zero. For k = 1 these are n[2]
            // and n[0], so a sloped side never narrows the box, and the box of a bevelled brush
            // can be larger than the brush.
            if (n[(k + 1) % 3] != 0 || n[(k + 2) % 3] != 0) continue;
            if (n[k] == 1) hi[k] = std::min(hi[k], p.dist);
            // A plane facing down the axis holds -x <= dist, which is x >= -dist. A normal of -1
            // on y with dist -24 therefore gives a lower bound of 24. Taking the larger lower
            // bound and the smaller upper one keeps the tightest pair.
            if (n[k] == -1) lo[k] = std::max(lo[k], -p.dist);
        }
    }
}

// True when all six sides were found. The limit of 1e29 lies well below the 1e30 that BrushBounds
// starts from, so no exact float comparison is needed.
bool Bounded(const float lo[3], const float hi[3])
{
    for (int k = 0; k < 3; k++)
        if (lo[k] < -1e29f || hi[k] > 1e29f) return false;
    return true;
}

// Random moves from inside solid brushes (deep in walls and just inside their faces)
// and from outside the level's box into it.
void TraceFromSolidAndOutside(QBSP* level, int count, unsigned seed)
{
    OracleBrushes brushes = WorldBrushes(level);
    std::vector<int> solid;
    // The number b indexes both the oracle's list and level->brushes, so the two must keep the
    // same order.
    for (int b = 0; b < (int)brushes.size(); b++)
    {
        float lo[3], hi[3];
        BrushBounds(level, b, lo, hi);
        // Brushes that traces pass over are left out, since starting in one is not starting in a
        // wall. Unbounded ones have no finite box to pick a point from.
        if (!brushes[b].passes && Bounded(lo, hi)) solid.push_back(b);
    }
    ASSERT_FALSE(solid.empty());
    // Model 0 is the world itself, and its box is what counts as the level's box here.
    const QBSPBrushModel& world = level->models[0];
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(0, 1);
    const vec3 mins = {-15, -24, -15}, maxs = {15, 32, 15};
    for (int i = 0; i < count; i++)
    {
        vec3 s;
        if (i % 4 == 3)
        {
            // Outside the level's box, on one of its sides.
            int axis = (int)(rng() % 3);
            // All three axes are first placed inside the box, then one is pushed 10 to 110 units
            // past a side, so the start faces that side instead of hanging off a corner.
            for (int k = 0; k < 3; k++)
                (&s.x)[k] = world.mins[k] + u(rng) * (world.maxs[k] - world.mins[k]);
            (&s.x)[axis] = u(rng) < 0.5f ? world.mins[axis] - 10 - 100 * u(rng)
                                         : world.maxs[axis] + 10 + 100 * u(rng);
        }
        else
        {
            float lo[3], hi[3];
            BrushBounds(level, solid[rng() % solid.size()], lo, hi);
            // The point is uniform over the brush's box, so for a sloped brush it may fall just
            // outside the brush. The oracle decides what is right in either case.
            for (int k = 0; k < 3; k++) (&s.x)[k] = lo[k] + u(rng) * (hi[k] - lo[k]);
        }
        float reach = i % 2 ? 48 : 600;
        vec3 e = {s.x + (u(rng) - 0.5f) * reach, s.y + (u(rng) - 0.5f) * reach,
                  s.z + (u(rng) - 0.5f) * reach};
        // Replaces the random end for outside starts, which could otherwise miss the level. With a
        // box from -1000 to 1000 and a start at 1100, the end is 1100 - 0.3 * 1100 = 770, inside
        // the box on that axis.
        if (i % 4 == 3)
            for (int k = 0; k < 3; k++) // toward the level's middle
                (&e.x)[k] = (&s.x)[k] + ((world.mins[k] + world.maxs[k]) / 2 - (&s.x)[k]) * 0.3f;
        // Comes after the end has been chosen for both kinds of start, so that moves from outside
        // are levelled too.
        if (i % 5 == 0) e.y = s.y;
        bool box = i % 3 != 0;
        HitRecord h;
        QBSPTrace(level, box ? &mins : nullptr, box ? &maxs : nullptr, &s, &e, &h, 1.0f);
        ExpectTraceMatchesOracle(h, brushes, s, e, box ? &mins : nullptr, box ? &maxs : nullptr,
                                 box ? "box from a wall or outside"
                                     : "point from a wall or outside");
        // Also true when an earlier helper in the same test has failed, in which case this loop
        // ends after one move.
        if (testing::Test::HasFailure()) return;
    }
}

// A player's box dropped straight down from s: where its feet come to rest.
struct Drop
{
    bool rests = false; // false: it starts inside something, or nothing stops it
    float feet = 0;
    HitRecord hit;
};
const vec3 kPlayerMins = {-15, -24, -15}, kPlayerMaxs = {15, 32, 15};
// Traces twice: first on the spot, to reject a start inside something solid, then down by depth.
// When rests is true, hit holds the second trace, so its fraction is a share of depth. For s.y =
// 64, depth 100 and a fraction of 0.2396875 the box's origin stops at 40.03125 and the feet, 24
// lower, at 16.03125.
Drop DropPlayer(QBSP* level, vec3 s, float depth)
{
    Drop d;
    QBSPTrace(level, &kPlayerMins, &kPlayerMaxs, &s, &s, &d.hit, 1.0f);
    if (d.hit.startSolid) return d;
    vec3 e = {s.x, s.y - depth, s.z};
    QBSPTrace(level, &kPlayerMins, &kPlayerMaxs, &s, &e, &d.hit, 1.0f);
    // A full fraction means that nothing was met within depth, so there is no place where the feet
    // rest.
    if (d.hit.fraction >= 1.0f || d.hit.startSolid) return d;
    d.rests = true;
    d.feet = s.y - d.hit.fraction * depth + kPlayerMins.y;
    return d;
}

// The world brushes whose texture's name ends in the given text.
std::vector<int> BrushesNamed(const QBSP* level, const BspBytes& file, const char* ending)
{
    std::vector<int> out;
    size_t n = strlen(ending);
    // Covers the world's brushes only, counted from brush 0, so the numbers returned index
    // level->brushes directly. Brushes of moving models are not wanted here.
    for (int b = 0; b < level->models[0].brushCount; b++)
    {
        // The name is read from the file's own texture lump. A brush's texture number serves both
        // that lump and level->textures.
        std::string name =
            file.Get<BSPFileTexture>(BSP_LUMP_TEXTURES, level->brushes[b].texture).name;
        // The size test must come first: for a name shorter than the ending, the unsigned
        // name.size() - n would wrap round and compare would throw.
        if (name.size() >= n && name.compare(name.size() - n, n, ending) == 0) out.push_back(b);
    }
    return out;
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
        // Asked after misses too, with whatever surface the trace left in the record.
        QBSPGetTexture(level, h.surface);
        // The + 1 lets m reach the model count itself as well as the numbers below it, and keeps
        // the modulo valid when the count is 0. With a count of 4, m runs 0, 1, 2, 3, 4 and starts
        // again.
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
        // The loader does without these two lumps, so a file that lost only them may still load
        // and must not raise the limit.
        if (i == BSP_LUMP_EFFECTS || i == BSP_LUMP_LIGHTGRID) continue;
        BSPFileLump l = b.Lump(i);
        // An empty lump holds nothing to lose, so its offset is ignored. The cast comes before the
        // sum, which is then done in size_t and not in int.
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
        // Made anew for each map, because the lists compared below are static and must hold this
        // map's textures alone.
        FakeTextures fake;
        s_blockCount = s_blocksWithoutClass = 0;
        QBSP* level = QBSPLoad(path.c_str(), textures.c_str(), _CountBlocks, nullptr);
        ASSERT_NE(nullptr, level);
        EXPECT_GT(level->faceCount, 100);
        EXPECT_GT(level->brushCount, 10);
        // Without this, the check for blocks lacking a class would also pass if the callback had
        // never been called.
        EXPECT_GT(s_blockCount, 5);
        EXPECT_EQ(0, s_blocksWithoutClass);
        EXPECT_EQ(level->lightmapCount, (int)FakeTextures::lightmaps.size());
        // Surfaces with an image under the texture folder (the others name shader scripts).
        EXPECT_GT(FakeTextures::created.size(), 0u);
        found += (int)FakeTextures::created.size();
        slots += level->textureCount;
        QBSPDestroy(&level);
        // Read after the level is gone: a texture left behind makes the released count too small,
        // one released twice makes it too large.
        EXPECT_EQ((int)(FakeTextures::created.size() + FakeTextures::lightmaps.size()),
                  FakeTextures::released);
    }
    printf("texture slots with an image: %d of %d\n", found, slots);
    // More than half, taken over all maps together, so a single map that mostly names shader
    // scripts does not fail the test.
    EXPECT_GT(found * 2, slots);
}

// One map a test, so that the maps are traced side by side.
class QBSPRealMapTraces : public ::testing::TestWithParam<const char*>
{
};

TEST_P(QBSPRealMapTraces, TracesMatchClippingEveryBrush)
{
    // Brushes that are neither solid nor player clip (water, fog, hint, nodrop) are
    // passed over; a move starting inside a wall or outside the level is clipped as
    // any other.
    LevelDevice device;
    std::string path = MapPath(GetParam());
    ASSERT_FALSE(path.empty()) << OpenArenaMissing();
    // Loaded without a texture folder or an entity callback, since traces need only the brushes
    // and the tree.
    QBSP* level = QBSPLoad(path.c_str(), nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, level);
    TraceFromOpenLeaves(level, 500, 11);
    TraceFromSolidAndOutside(level, 400, 12);
    QBSPDestroy(&level);
}

INSTANTIATE_TEST_SUITE_P(OpenArena, QBSPRealMapTraces,
                         ::testing::Values("oa_dm1.bsp", "oa_ctf2.bsp", "ctf_inyard.bsp",
                                           "islandctf.bsp", "delta.bsp", "czest1dm.bsp",
                                           "hydronex.bsp"));

TEST(QBSPRealMaps, OnOaCtf2APlayerRestsOnTheLowestFloorNotOnTheNodropSlab)
{
    std::string path = MapPath("oa_ctf2.bsp");
    ASSERT_FALSE(path.empty()) << OpenArenaMissing();
    LevelDevice device;
    QBSP* level = QBSPLoad(path.c_str(), nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, level);
    // A nodrop slab 8 units thick lies across the whole map, 8 above its lowest floor.
    std::vector<int> nodrop = BrushesNamed(level, ReadBsp(path), "common/nodrop");
    // Must be fatal, as nodrop[0] is used next. The floor and slab heights below also hold only
    // for this one brush.
    ASSERT_EQ(1u, nodrop.size());
    float lo[3], hi[3];
    BrushBounds(level, nodrop[0], lo, hi);
    EXPECT_FLOAT_EQ(24, lo[1]);
    EXPECT_FLOAT_EQ(32, hi[1]);
    const QBSPBrushModel& world = level->models[0];
    // Players dropped from just above the slab all over the map.
    int rests = 0, onFloor = 0, onSlab = 0;
    for (float x = world.mins[0] + 40; x < world.maxs[0]; x += 96)
        for (float z = world.mins[2] + 40; z < world.maxs[2]; z += 96)
        {
            // The feet start 8 above the slab's top: y = 32 + 8 + 24 = 64 puts them at 40. The
            // slab lies in the way of the fall, and the floor at 16 is well within the 100 units.
            Drop d = DropPlayer(level, {x, hi[1] + 8 - kPlayerMins.y, z}, 100);
            if (!d.rests) continue;
            rests++;
            // A trace stops 1/32 of a unit short of what it hits, so feet on the floor at 16 read
            // 16.03125.
            onFloor += std::fabs(d.feet - (16 + 1.0f / 32)) < 0.01f;
            // Counts feet anywhere in the slab's thickness, from 23.9 to 32.1, not just on its
            // top.
            onSlab += d.feet > lo[1] - 0.1f && d.feet < hi[1] + 0.1f;
        }
    printf("oa_ctf2: %d of %d players dropped rest on the floor at 16, %d on the slab\n", onFloor,
           rests, onSlab);
    EXPECT_GT(rests, 300);
    EXPECT_EQ(0, onSlab);
    // More than nine in ten must reach the lowest floor; the rest may land on things that stand
    // above it.
    EXPECT_GT(onFloor * 10, rests * 9);
    QBSPDestroy(&level);
}

TEST(QBSPRealMaps, OnHydronexAPlayerSinksIntoTheWater)
{
    std::string path = MapPath("hydronex.bsp");
    ASSERT_FALSE(path.empty()) << OpenArenaMissing();
    LevelDevice device;
    QBSP* level = QBSPLoad(path.c_str(), nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, level);
    std::vector<int> water = BrushesNamed(level, ReadBsp(path), "liquids/hydrowater");
    ASSERT_EQ(1u, water.size());
    // Ties the name to the behaviour: the brush must really carry the water contents flag, or the
    // drops below would show nothing about water.
    EXPECT_EQ(BSP_CONTENTS_WATER,
              level->textures[level->brushes[water[0]].texture].contents & BSP_CONTENTS_WATER);
    float lo[3], hi[3];
    BrushBounds(level, water[0], lo, hi);
    const float surface = hi[1];
    EXPECT_FLOAT_EQ(-64, surface);
    // Players dropped from just above the water all over the pool.
    int rests = 0, sunk = 0, onSurface = 0;
    for (float x = lo[0] + 24; x < hi[0]; x += 64)
        for (float z = lo[2] + 24; z < hi[2]; z += 64)
        {
            Drop d = DropPlayer(level, {x, surface + 8 - kPlayerMins.y, z}, 600);
            if (!d.rests) continue;
            rests++;
            onSurface += std::fabs(d.feet - surface) < 0.1f;
            // A rest at least 100 below the surface counts as sunk. It also leaves room for the
            // upward move below: that lifts the box's top to the feet + 1 + 40 + 56 = feet + 97,
            // still 3 units under the surface.
            if (d.feet < surface - 100)
            {
                sunk++;
                // Under water, nothing around the player is solid.
                vec3 at = {x, d.feet - kPlayerMins.y + 1, z}, up = {x, at.y + 40, z};
                HitRecord h;
                QBSPTrace(level, &kPlayerMins, &kPlayerMaxs, &at, &up, &h, 1.0f);
                EXPECT_EQ(0, h.startSolid);
                EXPECT_EQ(1.0f, h.fraction);
            }
        }
    printf("hydronex: %d of %d players dropped into the pool sink to its floor\n", sunk, rests);
    EXPECT_GT(rests, 200);
    EXPECT_EQ(0, onSurface);
    // Over eight in ten, as some drops may end on ledges or other solid things in the pool.
    EXPECT_GT(sunk * 10, rests * 8);
    QBSPDestroy(&level);
}

TEST(QBSPRealMaps, OnCtfInyardAPlayerWalksThroughHintBrushes)
{
    std::string path = MapPath("ctf_inyard.bsp");
    ASSERT_FALSE(path.empty()) << OpenArenaMissing();
    LevelDevice device;
    QBSP* level = QBSPLoad(path.c_str(), nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, level);
    std::vector<int> hints = BrushesNamed(level, ReadBsp(path), "common/hint");
    ASSERT_EQ(8u, hints.size());
    OracleBrushes brushes = WorldBrushes(level);
    int drops = 0, fellThrough = 0, walks = 0, through = 0;
    for (int b : hints)
    {
        // The oracle must pass over hints too, otherwise the comparisons below would expect
        // players to stop at them.
        EXPECT_TRUE(brushes[b].passes);
        float lo[3], hi[3];
        BrushBounds(level, b, lo, hi);
        for (float x = lo[0] + 12; x < hi[0]; x += 112)
            for (float z = lo[2] + 12; z < hi[2]; z += 112)
            {
                // Dropped onto the hint from just above it: no invisible ledge, the
                // player falls through to whatever stands below.
                vec3 top = {x, hi[1] + 4 - kPlayerMins.y, z}, below = {x, top.y - 400, z};
                Drop d = DropPlayer(level, top, 400);
                if (d.rests)
                {
                    drops++;
                    ExpectTraceMatchesOracle(d.hit, brushes, top, below, &kPlayerMins, &kPlayerMaxs,
                                             "drop");
                    double S[3] = {top.x, top.y, top.z}, E[3] = {below.x, below.y, below.z};
                    double mn[3] = {kPlayerMins.x, kPlayerMins.y, kPlayerMins.z};
                    double mx[3] = {kPlayerMaxs.x, kPlayerMaxs.y, kPlayerMaxs.z};
                    // Clips the same fall against this hint alone, as if it were solid. If that
                    // would have stopped the player earlier than the real hit, the player went
                    // through it. The margin of 1e-4 is 0.04 units over a fall of 400, enough to
                    // absorb rounding.
                    OracleHit alone = OracleClip(brushes[b].planes, S, E, mn, mx);
                    fellThrough += alone.hit && alone.fraction < d.hit.fraction - 1e-4;
                }
                // Standing inside the hint, walking on in the four directions.
                for (float y = lo[1] + 8 - kPlayerMins.y; y < hi[1]; y += 96)
                {
                    vec3 s = {x, y, z};
                    HitRecord h;
                    QBSPTrace(level, &kPlayerMins, &kPlayerMaxs, &s, &s, &h, 1.0f);
                    // Real walls may share the hint's space. A start inside one says nothing about
                    // walking, so it is not counted.
                    if (h.startSolid) continue;
                    for (int dir = 0; dir < 4; dir++)
                    {
                        // Directions 0 and 1 go 96 units along +x and -x, 2 and 3 along +z and -z.
                        vec3 e = s;
                        (dir < 2 ? e.x : e.z) += dir % 2 ? -96 : 96;
                        QBSPTrace(level, &kPlayerMins, &kPlayerMaxs, &s, &e, &h, 1.0f);
                        ExpectTraceMatchesOracle(h, brushes, s, e, &kPlayerMins, &kPlayerMaxs,
                                                 "walk");
                        walks++;
                        through += h.fraction == 1.0f;
                    }
                }
            }
    }
    printf("ctf_inyard: %d walks from inside hint brushes, %d unhindered; of %d players "
           "dropped onto them, %d fell through\n",
           walks, through, drops, fellThrough);
    EXPECT_GT(walks, 500);
    // Only more than half need to be unhindered, because real walls can stand within 96 units.
    // Those that are stopped have already been compared with the oracle.
    EXPECT_GT(through * 2, walks);
    EXPECT_GT(drops, 100);
    EXPECT_GT(fellThrough * 2, drops);
    QBSPDestroy(&level);
}

TEST(QBSPRealMaps, StartingInsideAThickWallIsSolid)
{
    LevelDevice device;
    // ctf_inyard's roof slab (map z 1408 to 1664) sits in leaves whose stored boxes are
    // 1408 to 1416: a player's box deep inside it starts, and stays, solid.
    {
        std::string path = MapPath("ctf_inyard.bsp");
        ASSERT_FALSE(path.empty()) << OpenArenaMissing();
        QBSP* level = QBSPLoad(path.c_str(), nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, level);
        // The y axis is up here, so the map's z becomes y, and 1536 is midway between 1408 and
        // 1664. The second point is a short move that stays within the slab's height.
        const vec3 in = {-192, 1536, 0}, on = {-180, 1530, 10};
        const QBSPLeaf& leaf = level->leaves[QBSPFindLeaf(level, &in)];
        // Makes sure that the map still shows the case: the start at 1536 is far above the top of
        // its leaf's stored box. Without that the traces below would prove less.
        EXPECT_LT(leaf.maxs[1], 1420);
        for (const vec3& end : {in, on})
        {
            HitRecord h;
            QBSPTrace(level, &kPlayerMins, &kPlayerMaxs, &in, &end, &h, 1.0f);
            EXPECT_EQ(1, h.startSolid);
            EXPECT_EQ(1, h.allSolid);
            EXPECT_EQ(0.0f, h.fraction);
        }
        QBSPDestroy(&level);
    }
    // At the middle of every wall of the maps that holds a point (or a player's box)
    // with room to move, a move that stays inside starts solid and stays so, also
    // where the leaf's stored box does not hold the wall.
    int points = 0, boxes = 0, pointsOutsideLeafBox = 0, boxesOutsideLeafBox = 0;
    for (const char* name :
         {"ctf_inyard.bsp", "oa_dm1.bsp", "oa_ctf2.bsp", "czest1dm.bsp", "hydronex.bsp"})
    {
        SCOPED_TRACE(name);
        std::string path = MapPath(name);
        ASSERT_FALSE(path.empty()) << OpenArenaMissing();
        QBSP* level = QBSPLoad(path.c_str(), nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, level);
        OracleBrushes brushes = WorldBrushes(level);
        for (int b = 0; b < (int)brushes.size(); b++)
        {
            float lo[3], hi[3];
            BrushBounds(level, b, lo, hi);
            if (brushes[b].passes || !Bounded(lo, hi)) continue;
            vec3 c = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
            // How far inside every side the point, and the player's box, lie.
            double pointDepth = 1e30, boxDepth = 1e30;
            for (const auto& p : brushes[b].planes)
            {
                // The distance from the centre to this plane, positive inside. The least over all
                // planes is how far the point can move in any direction and stay in the brush.
                double d = p[3] - (p[0] * c.x + p[1] * c.y + p[2] * c.z);
                pointDepth = std::min(pointDepth, d);
                // Takes off the box's larger reach on each axis: 15, 32 and 15. For a horizontal
                // side 50 units away this leaves 50 - 32 = 18. It uses 32 for downward sides too,
                // where 24 would do, so the depth is never overstated.
                for (int k = 0; k < 3; k++)
                    d -= std::fabs(p[k]) * std::max(-(&kPlayerMins.x)[k], (&kPlayerMaxs.x)[k]);
                boxDepth = std::min(boxDepth, d);
            }
            // The length is the square root of 9 + 4 + 9, about 4.7. With the minimum depth of 5
            // asked below, the whole move stays inside the brush.
            const vec3 move = {c.x + 3, c.y - 2, c.z + 3}; // under 5 units away
            const QBSPLeaf& leaf = level->leaves[QBSPFindLeaf(level, &c)];
            bool inLeafBox = true;
            for (int k = 0; k < 3; k++)
                inLeafBox &= (&c.x)[k] >= leaf.mins[k] - 1 && (&c.x)[k] <= leaf.maxs[k] + 1;
            for (bool box : {false, true})
            {
                if ((box ? boxDepth : pointDepth) < 5) continue;
                (box ? boxes : points)++;
                if (!inLeafBox) (box ? boxesOutsideLeafBox : pointsOutsideLeafBox)++;
                for (const vec3& end : {c, move})
                {
                    HitRecord h;
                    QBSPTrace(level, box ? &kPlayerMins : nullptr, box ? &kPlayerMaxs : nullptr, &c,
                              &end, &h, 1.0f);
                    EXPECT_EQ(1, h.startSolid) << "brush " << b << (box ? " box" : " point");
                    EXPECT_EQ(1, h.allSolid) << "brush " << b << (box ? " box" : " point");
                    EXPECT_EQ(0.0f, h.fraction) << "brush " << b << (box ? " box" : " point");
                }
            }
            // Leaves the brush loop with break and not the test with return, so that the level is
            // still destroyed.
            if (testing::Test::HasFailure()) break;
        }
        QBSPDestroy(&level);
    }
    printf("inside walls: %d points (%d outside their leaf's stored box), %d player boxes (%d)\n",
           points, pointsOutsideLeafBox, boxes, boxesOutsideLeafBox);
    // These four minimums keep the test from passing on nothing: enough walls must have been deep
    // enough, and some centres must have lain outside their leaf's box.
    EXPECT_GT(points, 1000);
    EXPECT_GT(boxes, 100);
    EXPECT_GT(pointsOutsideLeafBox, 10);
    EXPECT_GT(boxesOutsideLeafBox, 0);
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
        // Evenly spaced lengths, the first of them 0, an empty file.
        for (int i = 0; i < 60; i++) cuts.push_back(whole.bytes.size() * i / 60);
        for (int i = 0; i < BSP_LUMP_COUNT; i++)
        {
            BSPFileLump l = whole.Lump(i);
            // One byte short of each lump's end and one byte past it, where an error of one in a
            // bounds check would show. The max keeps an empty lump at offset 0 from giving -1,
            // which would become a huge size.
            for (int d : {-1, 1}) cuts.push_back((size_t)std::max(0, l.offset + l.length + d));
        }
        TempDir dir;
        for (size_t cut : cuts)
        {
            // Such a length would not shorten the file; resize would leave it whole or pad it with
            // zeros.
            if (cut >= whole.bytes.size()) continue;
            BspBytes b = whole;
            b.bytes.resize(cut);
            QBSP* level = QBSPLoad(b.Save(dir).c_str(), nullptr, _CountBlocks, nullptr);
            // A cut at or beyond this point loses no byte the loader needs, so either outcome is
            // accepted and a level that loads is put to use.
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
            // Leaving out the last 4 bytes keeps the 4-byte write below inside the file.
            size_t at = rng() % (b.bytes.size() - 4);
            if (copy % 2)
            {
                // The mask is 1 to 255, never 0, so each such change really alters the byte.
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
        // Neither outcome is wrong for a single copy. What is tested is that loading, using and
        // destroying it comes through without a crash.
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
    // Both kinds must occur often enough, or the damage would be exercising only the refusals or
    // only the levels that load.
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
        // The expected number comes from the file's own lightmap lump, not from anything the
        // loader worked out.
        EXPECT_EQ(file.Count(BSP_LUMP_LIGHTMAPS, BSP_LIGHTMAP_BYTES), level->lightmapCount);
        int withImage = 0;
        for (int i = 0; i < level->textureCount; i++)
            withImage += level->textures[i].texture != nullptr;
        // Asked of each map by itself, and of the pointers in the level's texture slots rather
        // than of a count of textures created.
        EXPECT_GT(withImage * 2, level->textureCount);
        QBSPDestroy(&level);
    }
}
