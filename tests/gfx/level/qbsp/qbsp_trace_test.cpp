// Traces through compiled levels: measured cases in rooms, steps and ramps, the
// brush models, the slab test, and random traces against clipping every brush.
#include "gfx/level/qbsp/qbsp_fixtures.h"

#include <random>

namespace
{

const vec3 kMins = {-16, -24, -16}, kMaxs = {16, 32, 16}; // a creature's box
const float kMargin = 1.0f / 32;

int SlotOf(const QBSP* level, const BspBytes& b, const char* name)
{
    (void)level;
    for (int i = 0; i < b.Count(BSP_LUMP_TEXTURES, sizeof(BSPFileTexture)); i++)
        if (strcmp(b.Get<BSPFileTexture>(BSP_LUMP_TEXTURES, i).name, name) == 0) return i;
    return -1;
}

HitRecord Trace(QBSP* level, vec3 s, vec3 e, bool box, float maxFraction = 1.0f)
{
    HitRecord h;
    memset(&h, 0x55, sizeof h); // whatever was there before
    QBSPTrace(level, box ? &kMins : nullptr, box ? &kMaxs : nullptr, &s, &e, &h, maxFraction);
    return h;
}

void ExpectNormal(vec3 n, const HitRecord& h)
{
    EXPECT_NEAR(n.x, h.normal.x, 1e-5);
    EXPECT_NEAR(n.y, h.normal.y, 1e-5);
    EXPECT_NEAR(n.z, h.normal.z, 1e-5);
}

// Random segments from inside the box lo..hi (game axes), a mix of points and boxes.
// Many ends lie within a hair of whole units, where the brushes of these levels
// have their faces, so that moves ending within the margin of a face come up often.
void RandomTraces(QBSP* level, vec3 lo, vec3 hi, int count, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(0, 1);
    auto snap = [&](float v) { return u(rng) < 0.3f ? std::round(v) + (u(rng) - 0.5f) * 0.1f : v; };
    auto brushes = WorldBrushes(level);
    for (int i = 0; i < count; i++)
    {
        vec3 s = {snap(lo.x + u(rng) * (hi.x - lo.x)), snap(lo.y + u(rng) * (hi.y - lo.y)),
                  snap(lo.z + u(rng) * (hi.z - lo.z))};
        float reach = i % 3 == 0 ? 40 : 400;
        vec3 e = {snap(s.x + (u(rng) - 0.5f) * reach), snap(s.y + (u(rng) - 0.5f) * reach),
                  snap(s.z + (u(rng) - 0.5f) * reach)};
        if (i % 7 == 0) e.y = s.y; // level moves, as creatures walk
        if (i % 11 == 0) e.x = s.x;
        bool box = i % 2 == 0;
        vec3 mins = {-4 - 20 * u(rng), -4 - 30 * u(rng), -4 - 20 * u(rng)};
        vec3 maxs = {4 + 20 * u(rng), 4 + 30 * u(rng), 4 + 20 * u(rng)};
        HitRecord h;
        QBSPTrace(level, box ? &mins : nullptr, box ? &maxs : nullptr, &s, &e, &h, 1.0f);
        ExpectTraceMatchesOracle(h, brushes, s, e, box ? &mins : nullptr, box ? &maxs : nullptr,
                                 box ? "box" : "point");
        if (testing::Test::HasFailure()) return;
    }
}

} // namespace

TEST(QBSPTrace, EmptySpaceGivesTheMaximumAndAClearedRecord)
{
    LoadedLevel L(BspBytes::Compile(MapFixtureRoom(), false));
    ASSERT_NE(nullptr, L.level);
    for (float maxFraction : {1.0f, 0.5f})
    {
        HitRecord h = Trace(L.level, {100, 100, -100}, {200, 150, -200}, true, maxFraction);
        EXPECT_EQ(maxFraction, h.fraction);
        EXPECT_EQ(-1, h.surface);
        EXPECT_EQ(-1, h.brush);
        EXPECT_EQ(0, h.allSolid);
        EXPECT_EQ(0, h.startSolid);
        EXPECT_EQ(0, h.spare);
        EXPECT_EQ(0.0f, h.distance);
        ExpectNormal({0, 0, 0}, h);
    }
}

TEST(QBSPTrace, StraightIntoEachSurfaceStopsAMarginShort)
{
    BspBytes b = BspBytes::Compile(MapFixtureRoom(), false);
    LoadedLevel L(b);
    ASSERT_NE(nullptr, L.level);
    // The room inside: x 0..512, y 0..256 (up), z -512..0. Brushes: floor, ceiling, then walls
    // at x < 0, x > 512, z > 0, z < -512.
    struct Case
    {
        vec3 end;
        bool box;
        float contact; // distance travelled before touching
        vec3 normal;
        float dist;
        int brush;
        const char* texture;
    } cases[] = {
        {{600, 100, -256}, true, 240, {-1, 0, 0}, -512, 3, "test/wall"},
        {{-100, 100, -256}, true, 240, {1, 0, 0}, 0, 2, "test/wall"},
        {{256, -100, -256}, true, 76, {0, 1, 0}, 0, 0, "test/floor"},
        {{256, 400, -256}, true, 124, {0, -1, 0}, -256, 1, "test/ceiling"},
        {{256, 100, 100}, true, 240, {0, 0, -1}, 0, 4, "test/wall"},
        {{256, 100, -600}, true, 240, {0, 0, 1}, -512, 5, "test/wall"},
        {{600, 100, -256}, false, 256, {-1, 0, 0}, -512, 3, "test/wall"},
        {{256, -100, -256}, false, 100, {0, 1, 0}, 0, 0, "test/floor"},
    };
    vec3 s = {256, 100, -256};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.end.x << " " << c.end.y << " " << c.end.z);
        HitRecord h = Trace(L.level, s, c.end, c.box);
        float length =
            std::sqrt((c.end.x - s.x) * (c.end.x - s.x) + (c.end.y - s.y) * (c.end.y - s.y) +
                      (c.end.z - s.z) * (c.end.z - s.z));
        EXPECT_NEAR((c.contact - kMargin) / length, h.fraction, 1e-6);
        ExpectNormal(c.normal, h);
        EXPECT_FLOAT_EQ(c.dist, h.distance);
        EXPECT_EQ(c.brush, h.brush);
        EXPECT_EQ(SlotOf(L.level, b, c.texture), h.surface);
        EXPECT_EQ(0, h.startSolid);
        EXPECT_EQ(0, h.spare);
    }
}

TEST(QBSPTrace, AMoveEndingWithinTheMarginStopsAtTheMargin)
{
    LoadedLevel L(BspBytes::Compile(MapFixtureRoom(), false));
    ASSERT_NE(nullptr, L.level);
    // Toward the x = 512 wall, ending half a margin short of touching it.
    for (bool box : {true, false})
    {
        float contact = box ? 496 : 512;
        vec3 s = {256, 100, -256}, e = {contact - kMargin / 2, 100, -256};
        HitRecord h = Trace(L.level, s, e, box);
        EXPECT_NEAR((contact - kMargin - 256) / (e.x - 256), h.fraction, 1e-6) << box;
        ExpectNormal({-1, 0, 0}, h);
    }
}

TEST(QBSPTrace, MovingAlongASurfaceDoesNotTouchIt)
{
    LoadedLevel L(BspBytes::Compile(MapFixtureRoom(), false));
    ASSERT_NE(nullptr, L.level);
    // Resting a margin above the floor, and closer than the margin, then sliding.
    for (float gap : {kMargin, kMargin / 2})
    {
        HitRecord h = Trace(L.level, {100, 24 + gap, -100}, {400, 24 + gap, -300}, true);
        EXPECT_EQ(1.0f, h.fraction) << gap;
        // Beside the x = 512 wall, sliding along it.
        h = Trace(L.level, {496 - gap, 100, -100}, {496 - gap, 150, -400}, true);
        EXPECT_EQ(1.0f, h.fraction) << gap;
    }
}

TEST(QBSPTrace, ABoxRestingOnASurfaceReportsThatSurface)
{
    LoadedLevel L(BspBytes::Compile(MapFixtureRoom(), false));
    ASSERT_NE(nullptr, L.level);
    struct Case
    {
        vec3 towards; // a push into the surface from where the first move stopped
        vec3 normal;
    } cases[] = {
        {{0, -300, 0}, {0, 1, 0}}, {{0, 300, 0}, {0, -1, 0}}, {{300, 0, 0}, {-1, 0, 0}},
        {{-300, 0, 0}, {1, 0, 0}}, {{0, 0, 300}, {0, 0, -1}}, {{0, 0, -300}, {0, 0, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.towards.x << " " << c.towards.y << " " << c.towards.z);
        vec3 s = {256, 100, -256};
        vec3 e = {s.x + c.towards.x, s.y + c.towards.y, s.z + c.towards.z};
        HitRecord h = Trace(L.level, s, e, true);
        ASSERT_LT(h.fraction, 1.0f);
        vec3 rest = {s.x + c.towards.x * h.fraction, s.y + c.towards.y * h.fraction,
                     s.z + c.towards.z * h.fraction};
        // Pushing on from rest (also straight, and closer than the margin) meets the same surface.
        for (float closer : {0.0f, kMargin / 2})
        {
            vec3 r = {rest.x + c.normal.x * -closer, rest.y + c.normal.y * -closer,
                      rest.z + c.normal.z * -closer};
            vec3 push = {r.x + c.towards.x / 100, r.y + c.towards.y / 100, r.z + c.towards.z / 100};
            HitRecord again = Trace(L.level, r, push, true);
            EXPECT_EQ(0.0f, again.fraction);
            ExpectNormal(c.normal, again);
            EXPECT_EQ(0, again.startSolid);
        }
    }
}

TEST(QBSPTrace, StartingInsideABrushIsReported)
{
    LoadedLevel L(BspBytes::Compile(MapFixtureRoom(), false));
    ASSERT_NE(nullptr, L.level);
    // The box's feet in the floor, moving up and out.
    HitRecord h = Trace(L.level, {256, 10, -256}, {256, 60, -256}, true);
    EXPECT_EQ(1, h.startSolid);
    EXPECT_EQ(0, h.allSolid);
    EXPECT_EQ(1.0f, h.fraction);
    // A point moving inside the floor.
    h = Trace(L.level, {256, -8, -256}, {300, -4, -300}, false);
    EXPECT_EQ(1, h.startSolid);
    EXPECT_EQ(1, h.allSolid);
    EXPECT_EQ(0.0f, h.fraction);
    EXPECT_EQ(0, h.brush);
}

TEST(QBSPTrace, StepsBlockLowBoxesAndLetHigherOnesPass)
{
    LoadedLevel L(BspBytes::Compile(MapFixtureStep(), false));
    ASSERT_NE(nullptr, L.level);
    // The step fills x 256..512, y 0..24. A box on the floor walks into its side.
    HitRecord h = Trace(L.level, {100, 24 + kMargin, -256}, {300, 24 + kMargin, -256}, true);
    EXPECT_NEAR((140 - kMargin) / 200, h.fraction, 1e-6);
    ExpectNormal({-1, 0, 0}, h);
    EXPECT_EQ(6, h.brush);
    // Just above its top (within the margin) the box passes over, up to the far wall.
    h = Trace(L.level, {100, 48 + kMargin / 2, -256}, {600, 48 + kMargin / 2, -256}, true);
    EXPECT_NEAR((396 - kMargin) / 500, h.fraction, 1e-6);
    EXPECT_EQ(3, h.brush);
    // Falling onto the step stands on its top.
    h = Trace(L.level, {400, 100, -256}, {400, 0, -256}, true);
    EXPECT_NEAR((52 - kMargin) / 100, h.fraction, 1e-6);
    ExpectNormal({0, 1, 0}, h);
}

TEST(QBSPTrace, RampsReportTheirSlopeAndTheirBoxEdgesAreExact)
{
    BspBytes b = BspBytes::Compile(MapFixtureSlope(), false);
    LoadedLevel L(b);
    ASSERT_NE(nullptr, L.level);
    // The ramp rises along x from 128 to 384 up to y = 128, across z -384..-128.
    const vec3 slope = {-0.4472136f, 0.8944272f, 0};
    HitRecord h = Trace(L.level, {256, 200, -256}, {256, 0, -256}, false);
    float d1 = slope.x * 256 + slope.y * 200 - slope.x * 128; // above the slope
    EXPECT_NEAR((d1 - kMargin) / (slope.y * 200), h.fraction, 1e-5);
    ExpectNormal(slope, h);
    EXPECT_EQ(SlotOf(L.level, b, "test/slope"), h.surface);
    // A box walking into the ramp's foot meets the slope with its lower corner.
    h = Trace(L.level, {0, 24 + 1, -256}, {300, 24 + 1, -256}, true);
    ExpectNormal(slope, h);
    // Falling just past the ramp's upright back: down to the floor.
    h = Trace(L.level, {401, 200, -256}, {401, 0, -256}, true);
    EXPECT_NEAR((176 - kMargin) / 200, h.fraction, 1e-6);
    ExpectNormal({0, 1, 0}, h);
    // Moving just over the ridge from behind: the ridge is not a wall.
    h = Trace(L.level, {500, 153, -256}, {300, 153, -256}, true);
    EXPECT_GT(h.fraction, 0.99f);
}

TEST(QBSPTrace, BrushModelsAreHitWhereTheyStand)
{
    BspBytes b = BspBytes::Compile(MapFixtureBrushModels(), false);
    LoadedLevel L(b);
    QBSP* level = L.level;
    ASSERT_NE(nullptr, level);
    // The platform: x 192..320, y 64..80, z -320..-192, grown by 1/0.995 about its middle.
    float bottom = 72 - 8 / 0.995f;
    vec3 s = {256, 0, -256}, e = {256, 60, -256};
    HitRecord h;
    EXPECT_EQ(1, QBSPTraceModel(level, 1, &kMins, &kMaxs, &s, &e, &h, 1.0f));
    EXPECT_NEAR((bottom - 32 - kMargin) / 60, h.fraction, 1e-5);
    ExpectNormal({0, -1, 0}, h);
    EXPECT_NEAR(-bottom, h.distance, 1e-4);
    EXPECT_EQ(-1, h.brush);
    EXPECT_EQ(SlotOf(level, b, "test/lift"), h.surface);
    // The world traces never meet it.
    QBSPTrace(level, &kMins, &kMaxs, &s, &e, &h, 1.0f);
    EXPECT_EQ(1.0f, h.fraction);

    vec3 up = {0, 10, 0};
    QBSPModelMove(level, 1, &up, true);
    QBSPModelMove(level, 1, &up, true);
    EXPECT_EQ(1, QBSPTraceModel(level, 1, &kMins, &kMaxs, &s, &e, &h, 1.0f));
    EXPECT_NEAR((bottom + 20 - 32 - kMargin) / 60, h.fraction, 1e-5);

    QBSPModelShow(level, 1, false);
    EXPECT_EQ(0, QBSPTraceModel(level, 1, &kMins, &kMaxs, &s, &e, &h, 0.75f));
    EXPECT_EQ(0.75f, h.fraction);
    QBSPModelShow(level, 1, true);
    for (int bad : {0, -1, 3})
        EXPECT_EQ(0, QBSPTraceModel(level, bad, nullptr, nullptr, &s, &e, &h, 1.0f));
    // Beside it: no hit.
    vec3 s2 = {100, 0, -100}, e2 = {100, 100, -100};
    EXPECT_EQ(0, QBSPTraceModel(level, 1, &kMins, &kMaxs, &s2, &e2, &h, 1.0f));
}

TEST(QBSPTrace, RayBoxIntersectFindsTheFaceEntered)
{
    const vec3 lo = {0, 0, 0}, hi = {10, 10, 10};
    struct Case
    {
        vec3 s, d;
        bool hit;
        float t;
        vec3 normal;
    } cases[] = {
        {{5, 5, 5}, {1, 0, 0}, true, 0, {-1, 0, 0}}, // starting inside
        {{-10, 5, 5}, {20, 0, 0}, true, 0.5f, {-1, 0, 0}},
        {{20, 5, 5}, {-20, 0, 0}, true, 0.5f, {1, 0, 0}},
        {{5, -10, 5}, {0, 20, 0}, true, 0.5f, {0, -1, 0}},
        {{5, 20, 5}, {0, -20, 0}, true, 0.5f, {0, 1, 0}},
        {{5, 5, -10}, {0, 0, 20}, true, 0.5f, {0, 0, -1}},
        {{5, 5, 20}, {0, 0, -20}, true, 0.5f, {0, 0, 1}},
        {{-5, 5, 20}, {20, 0, 0}, false, 0, {}},              // parallel, outside on z
        {{-30, 5, 5}, {20, 0, 0}, false, 0, {}},              // ends before the box
        {{20, 5, 5}, {10, 0, 0}, false, 0, {}},               // moving away
        {{10, 5, 5}, {1, 0, 0}, false, 0, {}},                // leaving at once from the face
        {{-10, -10, 5}, {40, 20, 0}, true, 0.5f, {0, -1, 0}}, // x first at 0.25, then y at 0.5
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.s.x << " " << c.s.y << " " << c.s.z);
        float t = -7;
        vec3 n = {9, 9, 9};
        EXPECT_EQ(c.hit ? 1 : 0, RayBoxIntersect(&c.s, &c.d, &lo, &hi, &t, &n));
        if (!c.hit) continue;
        EXPECT_FLOAT_EQ(c.t, t);
        ExpectNormal(c.normal, HitRecord{0, 0, 0, 0, n, 0, 0, 0});
        EXPECT_EQ(1, RayBoxIntersect(&c.s, &c.d, &lo, &hi, &t, nullptr));
    }
}

TEST(QBSPTrace, RandomTracesMatchClippingEveryBrush)
{
    // A room full of boxes and ramps, some overlapping.
    std::mt19937 rng(8);
    std::uniform_int_distribution<int> pos(0, 900), size(16, 200);
    std::string extra;
    for (int i = 0; i < 40; i++)
    {
        int x = pos(rng), y = pos(rng), z = pos(rng) / 2, w = size(rng), d = size(rng),
            h = size(rng) / 2 + 8;
        extra += i % 3 == 0 ? MapBrushWedge(x, y, z, x + w, y + d, z + h)
                            : MapBrushBox(x, y, z, x + w, y + d, z + h);
    }
    std::string map = MapEntityText(MapKey("classname", "worldspawn"),
                                    MapRoomBrushes(0, 0, 0, 1024, 1024, 512) + extra) +
                      MapEntityText(MapKey("classname", "KivKiv") + MapKey("origin", "8 8 8"));
    LoadedLevel L(BspBytes::Compile(map, false));
    ASSERT_NE(nullptr, L.level);
    RandomTraces(L.level, {-20, -20, -1044}, {1044, 532, 20}, 3000, 1);

    for (const std::string& fixture :
         {MapFixtureStep(), MapFixtureSlope(), MapFixtureBrushModels()})
    {
        LoadedLevel F(BspBytes::Compile(fixture, false));
        ASSERT_NE(nullptr, F.level);
        RandomTraces(F.level, {-20, -20, -532}, {532, 276, 20}, 150, 2);
    }
}

TEST(QBSPTrace, RandomTracesMatchClippingEveryBrushOfAModel)
{
    LoadedLevel L(BspBytes::Compile(MapFixtureBrushModels(), false));
    QBSP* level = L.level;
    ASSERT_NE(nullptr, level);
    vec3 to = {300, 40, -300};
    QBSPModelMove(level, 2, &to, false);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(0, 1);
    for (int m = 1; m <= 2; m++)
    {
        OracleBrushes brushes = ModelBrushes(level, m);
        vec3 c;
        QBSPModelGetOffset(level, m, &c);
        for (int i = 0; i < 300; i++)
        {
            vec3 s = {c.x + (u(rng) - 0.5f) * 300, c.y + (u(rng) - 0.5f) * 200,
                      c.z + (u(rng) - 0.5f) * 300};
            vec3 e = {c.x + (u(rng) - 0.5f) * 300, c.y + (u(rng) - 0.5f) * 200,
                      c.z + (u(rng) - 0.5f) * 300};
            bool box = i % 2 == 0;
            HitRecord h;
            int hit = QBSPTraceModel(level, m, box ? &kMins : nullptr, box ? &kMaxs : nullptr, &s,
                                     &e, &h, 1.0f);
            EXPECT_EQ(hit != 0, h.fraction < 1.0f);
            ExpectTraceMatchesOracle(h, brushes, s, e, box ? &kMins : nullptr,
                                     box ? &kMaxs : nullptr, box ? "model box" : "model point");
            if (testing::Test::HasFailure()) return;
        }
    }
}

TEST(QBSPTrace, BrushesThatAreNotSolidLetTheWorldTracesPass)
{
    // Across the room (map x), standing on the floor: water, a hint, fog, a trigger,
    // skip and nodrawnonsolid brushes, then a clip brush.
    std::string extra = MapBrushBox(0, 0, 0, 128, 512, 64, "liquids/water") +
                        MapBrushBox(160, 0, 0, 176, 512, 256, "common/hint") +
                        MapBrushBox(192, 0, 0, 256, 512, 128, "fog") +
                        MapBrushBox(272, 0, 0, 288, 512, 256, "common/trigger") +
                        MapBrushBox(304, 0, 0, 320, 512, 256, "common/skip") +
                        MapBrushBox(336, 0, 0, 352, 512, 46, "common/nodrawnonsolid") +
                        MapBrushBox(400, 0, 0, 416, 512, 256, "common/clip");
    BspBytes b = BspBytes::Compile(MapFixtureRoom(extra), false);
    LoadedLevel L(b);
    QBSP* level = L.level;
    ASSERT_NE(nullptr, level);
    // Falling into the water: the box sinks to the floor below it.
    HitRecord h = Trace(level, {64, 200, -256}, {64, -100, -256}, true);
    EXPECT_NEAR((200 - 24 - kMargin) / 300, h.fraction, 1e-6);
    ExpectNormal({0, 1, 0}, h);
    EXPECT_EQ(0, h.brush);
    EXPECT_EQ(SlotOf(level, b, "test/floor"), h.surface);
    // Falling onto the low nodrawnonsolid brush: no ledge 46 up, the floor.
    h = Trace(level, {344, 200, -256}, {344, -100, -256}, false);
    EXPECT_NEAR((200 - kMargin) / 300, h.fraction, 1e-6);
    // Walking through the hint, the fog, the trigger, the skip: up to the clip brush.
    for (bool box : {true, false})
    {
        SCOPED_TRACE(box);
        h = Trace(level, {64, 40, -256}, {500, 40, -256}, box);
        float contact = (box ? 400 - 16 : 400) - 64;
        EXPECT_NEAR((contact - kMargin) / 436, h.fraction, 1e-6);
        ExpectNormal({-1, 0, 0}, h);
        EXPECT_EQ(SlotOf(level, b, "common/clip"), h.surface);
        EXPECT_EQ(0, h.startSolid);
    }
    // Inside the water or the fog nothing is solid; inside the clip brush it is.
    h = Trace(level, {64, 30, -256}, {80, 36, -300}, true);
    EXPECT_EQ(1.0f, h.fraction);
    EXPECT_EQ(0, h.startSolid);
    EXPECT_EQ(0, h.allSolid);
    h = Trace(level, {224, 60, -256}, {224, 60, -200}, false);
    EXPECT_EQ(1.0f, h.fraction);
    EXPECT_EQ(0, h.startSolid);
    h = Trace(level, {408, 60, -256}, {408, 70, -200}, false);
    EXPECT_EQ(1, h.startSolid);
    EXPECT_EQ(1, h.allSolid);
    EXPECT_EQ(0.0f, h.fraction);

    RandomTraces(level, {-20, -20, -532}, {532, 276, 20}, 600, 4);
}

TEST(QBSPTrace, ABrushIsWhatItsOwnTextureSlotSays)
{
    // The step, and a thin hint brush away from it (so that a slot of no contents exists).
    BspBytes b =
        BspBytes::Compile(MapFixtureRoom(MapBrushBox(256, 0, 0, 512, 512, 24, "test/step") +
                                         MapBrushBox(64, 64, 0, 80, 448, 100, "common/hint")),
                          false);
    int step = SlotOf(nullptr, b, "test/step"), hint = SlotOf(nullptr, b, "common/hint");
    ASSERT_GE(step, 0);
    ASSERT_GE(hint, 0);
    const int stepBrush = 6, hintBrush = 7;
    ASSERT_EQ(step, b.Get<BSPFileBrush>(BSP_LUMP_BRUSHES, stepBrush).texture);
    ASSERT_EQ(hint, b.Get<BSPFileBrush>(BSP_LUMP_BRUSHES, hintBrush).texture);
    const vec3 fall0 = {400, 100, -256}, fall1 = {400, 0, -256};
    const float onStep = (52 - kMargin) / 100, onFloor = (76 - kMargin) / 100;
    auto fallsTo = [&](const BspBytes& bytes)
    {
        LoadedLevel L(bytes);
        EXPECT_NE(nullptr, L.level);
        return L.level ? Trace(L.level, fall0, fall1, true).fraction : -1.0f;
    };
    EXPECT_NEAR(onStep, fallsTo(b), 1e-6);
    // The step slot's content flags decide: the solid and player-clip bits stop a box.
    struct Case
    {
        int32_t contents;
        bool stops;
    } cases[] = {
        {BSP_CONTENTS_SOLID, true},
        {BSP_CONTENTS_PLAYERCLIP, true},
        {0x20000000 | BSP_CONTENTS_SOLID, true},
        {0, false},
        {BSP_CONTENTS_WATER, false},
        {BSP_CONTENTS_LAVA | BSP_CONTENTS_FOG, false},
        {0x20000000, false},           // translucent, as real maps' nodraw
        {(int32_t)0xA0000000u, false}, // nodrop
        {BSP_CONTENTS_TRIGGER, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << c.contents);
        BspBytes e = b;
        BSPFileTexture t = e.Get<BSPFileTexture>(BSP_LUMP_TEXTURES, step);
        t.contentFlags = c.contents;
        e.Put(BSP_LUMP_TEXTURES, step, t);
        EXPECT_NEAR(c.stops ? onStep : onFloor, fallsTo(e), 1e-6);
    }
    // The brush's own slot, not its sides': the step's record naming the hint's slot
    // passes although every side is still the step's, and the hint's record naming the
    // step's slot stops although every side is the hint's.
    BspBytes e = b;
    BSPFileBrush br = e.Get<BSPFileBrush>(BSP_LUMP_BRUSHES, stepBrush);
    br.texture = hint;
    e.Put(BSP_LUMP_BRUSHES, stepBrush, br);
    EXPECT_NEAR(onFloor, fallsTo(e), 1e-6);
    e = b;
    br = e.Get<BSPFileBrush>(BSP_LUMP_BRUSHES, hintBrush);
    br.texture = step;
    e.Put(BSP_LUMP_BRUSHES, hintBrush, br);
    {
        LoadedLevel L(e);
        ASSERT_NE(nullptr, L.level);
        HitRecord h = Trace(L.level, {20, 40, -256}, {200, 40, -256}, false);
        EXPECT_NEAR((44 - kMargin) / 180, h.fraction, 1e-6);
        EXPECT_EQ(hintBrush, h.brush);
        EXPECT_EQ(hint, h.surface); // the side hit still names its own texture
    }
    {
        LoadedLevel L(b);
        ASSERT_NE(nullptr, L.level);
        EXPECT_EQ(1.0f, Trace(L.level, {20, 40, -256}, {200, 40, -256}, false).fraction);
    }
}

TEST(QBSPTrace, BrushModelsAreHitWhateverTheyAreMadeOf)
{
    // A trigger volume and a water platform as brush models: the model traces find them.
    std::string map = MapFixtureRoom(
        "", MapEntityText(MapKey("classname", "Trigger"),
                          MapBrushBox(192, 192, 0, 320, 320, 128, "common/trigger")) +
                MapEntityText(MapKey("classname", "Platform"),
                              MapBrushBox(400, 400, 64, 480, 480, 80, "liquids/water")));
    LoadedLevel L(BspBytes::Compile(map, false));
    QBSP* level = L.level;
    ASSERT_NE(nullptr, level);
    ASSERT_EQ(3, QBSPModelCount(level));
    for (int m = 1; m <= 2; m++)
    {
        SCOPED_TRACE(m);
        vec3 c;
        QBSPModelGetOffset(level, m, &c);
        vec3 s = {c.x, c.y + 150, c.z}, e = {c.x, c.y - 150, c.z};
        HitRecord h;
        EXPECT_EQ(1, QBSPTraceModel(level, m, &kMins, &kMaxs, &s, &e, &h, 1.0f));
        ExpectNormal({0, 1, 0}, h);
        // Starting inside, as a map object tests its overlap.
        EXPECT_EQ(1, QBSPTraceModel(level, m, &kMins, &kMaxs, &c, &c, &h, 1.0f));
        EXPECT_EQ(1, h.startSolid);
    }
}
