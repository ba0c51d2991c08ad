// Collision boxes: the six planes, the swept plane test, the start-inside test
// and the brush-model trace on a compiled level, with and without the level.
#include "../game_levels.h"
#include "game/entity/collisionbox.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// The gap a plane or brush hit keeps in front of the face it meets. Expected fractions take it off
// the free distance before dividing by the length of the move: 16 free units on a move of 20 give
// (16 - 0.03125) / 20 = 0.7984375.
const float kMargin = 0.03125f;

// Zeroing the whole record matters to the checks: surface, brush and spare start at 0, so an
// expected -1 shows that the sweep wrote the field. A fraction of 1 stands for the full move, and
// a lower one plays the part of a hit found earlier.
HitRecord Fresh(float fraction = 1.0f)
{
    HitRecord h;
    memset(&h, 0, sizeof h);
    h.fraction = fraction;
    return h;
}

// Sets the corners relative to the box's own origin; planes and position are left to the caller.
void Corners(CollisionBox& b, vec3 lo, vec3 hi)
{
    b.min[0] = lo.x, b.min[1] = lo.y, b.min[2] = lo.z;
    b.max[0] = hi.x, b.max[1] = hi.y, b.max[2] = hi.z;
}

} // namespace

TEST(CollisionBox, BuildPlanesMakesTheSixPlanesTwiceAndFreePlanesDropsThem)
{
    CollisionBox b;
    // A new box has no brush model and no planes until BuildPlanes is called. The movers in the
    // later tests count on this, as they set nothing but their corners.
    EXPECT_EQ(-1, b.brushModel);
    EXPECT_EQ(nullptr, b.planes);
    b.BuildPlanes();
    // Rows are a, b, c, d in storage order: facing -z, +z, -x, +x, +y, -y. Only row 0 has a d
    // other than 0, and that 1 comes back as the distance of a hit on this plane in the sweep
    // cases below.
    const float want[6][4] = {{0, 0, -1, 1}, {0, 0, 1, 0}, {-1, 0, 0, 0},
                              {1, 0, 0, 0},  {0, 1, 0, 0}, {0, -1, 0, 0}};
    ASSERT_NE(nullptr, b.planes);
    ASSERT_NE(nullptr, b.worldPlanes);
    // The two sets must be separate storage, so that changing one cannot change the other.
    EXPECT_NE(b.planes.get(), b.worldPlanes.get());
    for (int k = 0; k < 6; k++)
    {
        const D9Plane* both[2] = {&b.planes[k], &b.worldPlanes[k]};
        for (const D9Plane* p : both)
        {
            EXPECT_EQ(want[k][0], p->a + 0.0f) << k; // + 0: -0 and 0 alike
            EXPECT_EQ(want[k][1], p->b + 0.0f) << k;
            EXPECT_EQ(want[k][2], p->c + 0.0f) << k;
            EXPECT_EQ(want[k][3], p->d + 0.0f) << k;
        }
    }
    b.BuildPlanes(); // again: made afresh, nothing leaks
    b.FreePlanes();
    EXPECT_EQ(nullptr, b.planes);
    EXPECT_EQ(nullptr, b.worldPlanes);
}

// A target cube of half size 16 at (0, 0, 0); movers of half size 8 unless said otherwise.
TEST(CollisionBox, SweepTestCases)
{
    // The planes flag picks which of the box's own tests runs: the swept test with planes, or only
    // the check for a start inside without them. The fraction and startSolid columns are read only
    // for a hit, and normal and distance only if normalChecked is set as well, so the zeros
    // elsewhere are fillers.
    struct Case
    {
        const char* what;
        bool planes;
        vec3 moverLo, moverHi;
        vec3 start, disp;
        bool hit;
        float fraction; // when hit
        vec3 normal;    // when checked (normalChecked)
        bool normalChecked;
        // Compared together with the normal. It is 0 except for the +z move, which meets the plane
        // whose d is 1.
        float distance;
        // Set only where a box without planes already holds the mover at the start. Touching a
        // face of a box with planes also gives fraction 0, but leaves this at 0.
        int startSolid;
    } cases[] = {
        {"head on along +x stops the margin short of the face",
         true,
         {-8, -8, -8},
         {8, 8, 8},
         {-40, 0, 0},
         {20, 0, 0},
         true,
         (16 - kMargin) / 20,
         {-1, 0, 0},
         true,
         0,
         0},
        {"head on along -z meets the near z face",
         true,
         {-8, -8, -8},
         {8, 8, 8},
         {0, 0, 40},
         {0, 0, -20},
         true,
         (16 - kMargin) / 20,
         {0, 0, 1},
         true,
         0,
         0},
        {"along +z: the far plane reports its own d",
         true,
         {-8, -8, -8},
         {8, 8, 8},
         {0, 0, -40},
         {0, 0, 20},
         true,
         (16 - kMargin) / 20,
         {0, 0, -1},
         true,
         1,
         0},
        {"down onto the top",
         true,
         {-8, -8, -8},
         {8, 8, 8},
         {5, 50, 3},
         {0, -40, 0},
         true,
         (26 - kMargin) / 40,
         {0, 1, 0},
         true,
         0,
         0},
        {"an uneven mover: its own min face meets the max face",
         true,
         {-2, -2, -2},
         {30, 2, 2},
         {30, 0, 0},
         {-20, 0, 0},
         true,
         (12 - kMargin) / 20,
         {1, 0, 0},
         true,
         0,
         0},
        {"too short to reach",
         true,
         {-8, -8, -8},
         {8, 8, 8},
         {-40, 0, 0},
         {15, 0, 0},
         false,
         0,
         {},
         false,
         0,
         0},
        {"parallel to the top, a hair above it",
         true,
         {-8, -8, -8},
         {8, 8, 8},
         {-40, 24.01f, 0},
         {80, 0, 0},
         false,
         0,
         {},
         false,
         0,
         0},
        {"parallel to the side face, just outside it",
         true,
         {-8, -8, -8},
         {8, 8, 8},
         {-40, 0, 24.5f},
         {80, 0, 0},
         false,
         0,
         {},
         false,
         0,
         0},
        {"touching a face and moving into it",
         true,
         {-8, -8, -8},
         {8, 8, 8},
         {-24, 0, 0},
         {10, 0, 0},
         true,
         0,
         {},
         false,
         0,
         0},
        {"missing the grown box entirely",
         true,
         {-8, -8, -8},
         {8, 8, 8},
         {-40, 100, 0},
         {80, 0, 0},
         false,
         0,
         {},
         false,
         0,
         0},
        {"a point mover: the plane distances, which shut it out",
         true,
         {0, 0, 0},
         {0, 0, 0},
         {-40, 0, 0},
         {80, 0, 0},
         false,
         0,
         {},
         false,
         0,
         0},
        {"a mover of the least extent on the same line is hit",
         true,
         {0, 0, 0},
         {0.001f, 0, 0},
         {-40, 0, 0},
         {80, 0, 0},
         true,
         (40 - 16 - 0.001f - kMargin) / 80,
         {-1, 0, 0},
         true,
         0,
         0},
        {"no planes: starting inside stops at once",
         false,
         {-8, -8, -8},
         {8, 8, 8},
         {3, 2, 1},
         {100, 0, 0},
         true,
         0,
         {0, 0, 0},
         true,
         0,
         1},
        {"no planes: starting inside, not moving",
         false,
         {-8, -8, -8},
         {8, 8, 8},
         {-20, 0, 0},
         {0, 0, 0},
         true,
         0,
         {0, 0, 0},
         true,
         0,
         1},
        {"no planes: passing through within the frame is no hit",
         false,
         {-8, -8, -8},
         {8, 8, 8},
         {-40, 0, 0},
         {80, 0, 0},
         false,
         0,
         {},
         false,
         0,
         0},
        {"no planes: on the grown box's face is not inside",
         false,
         {-8, -8, -8},
         {8, 8, 8},
         {-24, 0, 0},
         {10, 0, 0},
         false,
         0,
         {},
         false,
         0,
         0},
        // Movers whose box is not centred on them (a creature's from its feet up, a model's own
        // bounds): the mover's highest corner meets the target's lowest and its lowest the
        // target's highest.
        {"off-centre: reaching out ahead of it along +x",
         true,
         {0, -2, -2},
         {30, 2, 2},
         {-60, 0, 0},
         {20, 0, 0},
         true,
         (14 - kMargin) / 20,
         {-1, 0, 0},
         true,
         0,
         0},
        {"off-centre: reaching out ahead of it along -x",
         true,
         {-30, -2, -2},
         {0, 2, 2},
         {60, 0, 0},
         {-20, 0, 0},
         true,
         (14 - kMargin) / 20,
         {1, 0, 0},
         true,
         0,
         0},
        {"off-centre: origin at its feet, rising into the box",
         true,
         {-2, 0, -2},
         {2, 24, 2},
         {0, -60, 0},
         {0, 30, 0},
         true,
         (20 - kMargin) / 30,
         {0, -1, 0},
         true,
         0,
         0},
        {"off-centre: origin at its feet, coming down onto the top",
         true,
         {-2, 0, -2},
         {2, 24, 2},
         {0, 40, 0},
         {0, -30, 0},
         true,
         (24 - kMargin) / 30,
         {0, 1, 0},
         true,
         0,
         0},
        {"off-centre: reaching behind it along +z, still short",
         true,
         {-2, -2, -30},
         {2, 2, 0},
         {0, 0, -60},
         {0, 0, 40},
         false,
         0,
         {},
         false,
         0,
         0},
        {"off-centre, no planes: overlapping from below its origin",
         false,
         {0, 0, 0},
         {10, 10, 10},
         {-20, -20, -20},
         {5, 0, 0},
         true,
         0,
         {0, 0, 0},
         true,
         0,
         1},
        {"off-centre, no planes: clear of the box above its origin",
         false,
         {0, 0, 0},
         {10, 10, 10},
         {20, 0, 0},
         {-1, 0, 0},
         false,
         0,
         {},
         false,
         0,
         0},
    };
    CollisionBox target;
    Corners(target, {-16, -16, -16}, {16, 16, 16});
    const vec3 at = {0, 0, 0};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The target is shared by all the rows, so each row builds or frees the planes itself
        // instead of inheriting what the row before it left.
        if (c.planes)
            target.BuildPlanes();
        else
            target.FreePlanes();
        // Given after the planes are made, because BuildPlanes has just replaced them and the
        // plane test works from the position last told to the box.
        target.SetPosition(at);
        CollisionBox mover;
        Corners(mover, c.moverLo, c.moverHi);
        HitRecord h = Fresh();
        // A null level leaves the sweep to the box's own tests.
        bool hit = target.SweepTest(nullptr, at, mover, c.start, c.disp, &h, 1.0f);
        EXPECT_EQ(c.hit, hit);
        if (!c.hit)
        {
            // A miss must leave the fraction as it was. The remaining columns have no meaning for
            // such a row, hence the continue.
            EXPECT_EQ(1.0f, h.fraction);
            continue;
        }
        // The free distance runs between the facing sides, not the centres. The uneven mover
        // starts at 30 with min -2, so its near side is at 28; the target's side is at 16, which
        // leaves 12 units on a move of 20 and a fraction of (12 - 0.03125) / 20 = 0.5984375.
        EXPECT_NEAR(c.fraction, h.fraction, 1e-6);
        EXPECT_EQ(c.startSolid, h.startSolid);
        EXPECT_EQ(-1, h.surface);
        EXPECT_EQ(-1, h.brush);
        // This field tells the two kinds of hit apart: 0 after a plane hit, -1 after a start
        // inside.
        EXPECT_EQ(c.startSolid ? -1 : 0, h.spare);
        // The row that starts touching a face leaves the normal out. It has no free distance, so
        // taking off the margin would go below zero, and the fraction must still come out as 0.
        if (c.normalChecked)
        {
            EXPECT_EQ(c.normal.x, h.normal.x + 0.0f);
            EXPECT_EQ(c.normal.y, h.normal.y + 0.0f);
            EXPECT_EQ(c.normal.z, h.normal.z + 0.0f);
            EXPECT_EQ(c.distance, h.distance + 0.0f);
        }
    }
}

TEST(CollisionBox, ThePlaneTestKeepsANearerHitAndReadsTheBoxPosition)
{
    CollisionBox target, mover;
    Corners(target, {-16, -16, -16}, {16, 16, 16});
    Corners(mover, {-8, -8, -8}, {8, 8, 8});
    target.BuildPlanes();
    // The box stands at x = 100 as it last heard; the plane test measures from there.
    target.SetPosition({100, 0, 0});
    const vec3 at = {100, 0, 0}, start = {40, 0, 0}, disp = {40, 0, 0};
    HitRecord h = Fresh();
    EXPECT_TRUE(target.SweepTest(nullptr, at, mover, start, disp, &h, 1.0f));
    // The target's near side is at 100 - 16 = 84 and the mover's front at 40 + 8 = 48, so 36 units
    // are free and the fraction is 35.96875 / 40 = 0.89921875. Measured from the origin, the mover
    // would start beyond the box and move away from it.
    EXPECT_NEAR((100 - 16 - 8 - 40 - kMargin) / 40, h.fraction, 1e-6);
    // A hit already nearer than this one stays.
    HitRecord nearer = Fresh(0.25f);
    // A marker: a box hit writes -1 here, so a surviving 7 shows that more than the fraction was
    // kept.
    nearer.surface = 7;
    // The result is still true although the record does not change: it says that the move meets
    // the box, not that this hit became the nearest.
    EXPECT_TRUE(target.SweepTest(nullptr, at, mover, start, disp, &nearer, 1.0f));
    EXPECT_EQ(0.25f, nearer.fraction);
    EXPECT_EQ(7, nearer.surface);
}

// On each axis the mover's position must lie strictly between at + target min - mover max and at +
// target max - mover min. For the centred mover on x that is 10 - 16 - 1 = -7 and 10 + 16 + 1 =
// 27, so -6.99 is inside while -7 and 27, where the faces only touch, are not.
TEST(CollisionBox, OverlapIsStrictOnEveryAxis)
{
    CollisionBox target;
    Corners(target, {-16, 0, -4}, {16, 32, 4});
    const vec3 at = {10, 10, 10};
    // A centred mover, and one off its centre: inside for x in (-9, 27), y in (-14, 42) and
    // z in (6, 44), where the two boxes overlap.
    const vec3 centred[2] = {{-1, -2, -3}, {1, 2, 3}}, offCentre[2] = {{-1, 0, -30}, {3, 24, 0}};
    struct
    {
        // Points at a low and a high corner, in that order. The address also lets the failure
        // message say which mover was used.
        const vec3* mover;
        vec3 p;
        bool inside;
    } cases[] = {{centred, {10, 20, 10}, true},       {centred, {-6.99f, 20, 10}, true},
                 {centred, {-7, 20, 10}, false},      {centred, {27, 20, 10}, false},
                 {centred, {10, 8, 10}, false},       {centred, {10, 44, 10}, false},
                 {centred, {10, 43.9f, 10}, true},    {centred, {10, 20, 3}, false},
                 {centred, {10, 20, 16.9f}, true},    {offCentre, {10, 20, 20}, true},
                 {offCentre, {-8.99f, 20, 20}, true}, {offCentre, {-9, 20, 20}, false},
                 {offCentre, {26.99f, 20, 20}, true}, {offCentre, {27, 20, 20}, false},
                 {offCentre, {10, -13.9f, 20}, true}, {offCentre, {10, -14, 20}, false},
                 {offCentre, {10, 41.9f, 20}, true},  {offCentre, {10, 42, 20}, false},
                 {offCentre, {10, 20, 6}, false},     {offCentre, {10, 20, 6.1f}, true},
                 {offCentre, {10, 20, 43.9f}, true},  {offCentre, {10, 20, 44}, false}};
    for (const auto& c : cases)
    {
        CollisionBox mover;
        Corners(mover, c.mover[0], c.mover[1]);
        EXPECT_EQ(c.inside, target.Overlap(at, mover, c.p))
            << (c.mover == centred ? "centred " : "off-centre ") << c.p.x << " " << c.p.y << " "
            << c.p.z;
    }
}

// The lift of the brush-model room: map box (192, 192, 64)-(320, 320, 80), so x 192..320,
// y 64..80 and z -320..-192 here.
TEST(CollisionBox, ABrushModelIsTracedInTheLevelAndFallsBackWithoutIt)
{
    CompiledLevel L(MapFixtureBrushModels());
    ASSERT_NE(nullptr, L.level);
    // The lift is read as model 1, so the count is asserted first: the test stops here rather than
    // ask for the bounds of a model that does not exist.
    ASSERT_GE(QBSPModelCount(L.level), 3);
    vec3 lo, hi;
    QBSPModelGetMin(L.level, 1, &lo);
    QBSPModelGetMax(L.level, 1, &hi);
    EXPECT_NEAR(80, hi.y, 0.01);

    CollisionBox lift, mover;
    // With a level passed in, this index makes the sweep trace the model's brushes instead of the
    // box's corners or planes.
    lift.brushModel = 1;
    Corners(lift, lo, hi);
    Corners(mover, {-8, -8, -8}, {8, 8, 8});
    // The corners copied from the model are already level coordinates, so the box stands at no
    // offset.
    const vec3 at = {0, 0, 0};
    const vec3 start = {256, 120, -256}, down = {0, -60, 0};
    // Brush models stand a hair grown about their centre: the lift's top is a little above 80.
    const float top = 72 + 8 / 0.995f;

    // The order matters: the first pass needs the lift as constructed, without planes, and the
    // planes built in the second pass are still there for the check without the level after the
    // loop.
    for (bool planes : {false, true})
    {
        SCOPED_TRACE(planes ? "with planes" : "without planes");
        if (planes) lift.BuildPlanes();
        // With the level: the model's brushes, whatever planes the box has.
        HitRecord h = Fresh();
        EXPECT_TRUE(lift.SweepTest(L.level, at, mover, start, down, &h, 1.0f));
        // The mover's underside starts at 120 - 8 = 112, so the fraction is about 31.9286 / 60 =
        // 0.53214. The plain box would give 31.96875 / 60 = 0.53281, and the tolerance is tight
        // enough to tell the two paths apart.
        EXPECT_NEAR((112 - top - kMargin) / 60, h.fraction, 1e-5);
        EXPECT_NEAR(1, h.normal.y, 1e-6);
        EXPECT_EQ(-1, h.brush);
        // A move beside the lift does not touch it even though the box corners would.
        HitRecord beside = Fresh();
        EXPECT_FALSE(lift.SweepTest(L.level, at, mover, {256, 120, -150}, down, &beside, 1.0f));
    }

    // Without the level the box's own tests run: the planes stop it at the box's top...
    HitRecord h = Fresh();
    // The traces in the level did not need this, but the plane test measures from the position
    // last set.
    lift.SetPosition(at);
    EXPECT_TRUE(lift.SweepTest(nullptr, at, mover, start, down, &h, 1.0f));
    EXPECT_NEAR((32 - kMargin) / 60, h.fraction, 1e-5);
    EXPECT_EQ(-1, h.surface);
    // ...and with no planes only a start inside counts.
    lift.FreePlanes();
    HitRecord none = Fresh();
    EXPECT_FALSE(lift.SweepTest(nullptr, at, mover, start, down, &none, 1.0f));
    HitRecord inside = Fresh();
    // At y = 72 the mover spans 64 to 80 and lies within the lift on the other axes, so it
    // overlaps from the start and the move ends at fraction 0.
    EXPECT_TRUE(lift.SweepTest(nullptr, at, mover, {256, 72, -256}, down, &inside, 1.0f));
    EXPECT_EQ(0.0f, inside.fraction);
    EXPECT_EQ(1, inside.startSolid);
}
