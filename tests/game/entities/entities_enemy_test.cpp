// The Enemy blocks of a compiled level read into their settings: the kind by
// name, the FungaSpy's own keys, names, places, facings and paths.
#include "entities_loaders_testing.h"
#include "game/entities/enemy.h"

// Each case is one Enemy block of EveryObject, found by its place among the blocks of that
// classname, so a new Enemy block put between the others shifts every n after it.
TEST_F(LoadersTest, Enemies)
{
    ObjectID route = world->FindWaypointPath("route");
    // The map writes scanAngle as 90 degrees and the setting holds radians, so block 0 must read
    // as pi/2, about 1.5708.
    const float north = (float)M_PI / 2;
    struct Case
    {
        int n;
        int type;
        const char* name;
        // Map axes are turned: origin "1 2 3" reads as (1, 3, -2), the map's z becoming y and its
        // y becoming -z. A missing origin, or one of two numbers, leaves zeros; a missing or
        // garbled angle leaves (0, 0, -1).
        vec3 position, direction;
        bool hasPath;
        int mode;
        // These tell a key that was read from one missing or refused. In block 2 "wide" and "1e99"
        // leave angle and length false with value 0, while "250ms" still counts and gives a delay
        // of 250.
        bool angle, length, delay, speed;
        float scanAngle, scanLength;
        double scanDelay;
        float scanSpeed;
    } cases[] = {
        {0,
         3,
         "spy",
         {1, 3, -2},
         {1, 0, 0},
         true,
         WAYPOINT_BACKTRACE,
         true,
         true,
         true,
         true,
         north,
         300,
         1500,
         2.5f},
        // Scan keys are for the FungaSpy only; a path of another letter case is no path.
        {1, 0, "", {0, 0, 0}, {0, 0, -1}, false, 0, false, false, false, false, 0, 0, 0, 0},
        {2, 3, "", {0, 0, 0}, {0, 0, -1}, true, 0, false, false, true, false, 0, 0, 250, 0},
        {3, -1, "", {0, 0, 0}, {0, 0, -1}, false, 0, false, false, false, false, 0, 0, 0, 0},
        {4, -1, "", {0, 0, 0}, {0, 0, -1}, false, 0, false, false, false, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.n);
        EnemySettings s;
        WorldEntityReadEnemy(world, Def("Enemy", c.n), &s);
        EXPECT_EQ(c.type, s.type);
        EXPECT_EQ(c.name, s.name);
        ExpectVec(c.position, s.position);
        ExpectVec(c.direction, s.direction);
        EXPECT_EQ(c.hasPath, ObjectIDEqual(s.path, route));
        // The line above would also hold for some other wrong path; this one demands that a path
        // not found is exactly the null id.
        EXPECT_EQ(c.hasPath, !ObjectIDEqual(s.path, NULL_OBJECTID));
        EXPECT_EQ(c.mode, s.pathMode);
        EXPECT_EQ(c.angle, s.spy.hasScanAngle);
        EXPECT_EQ(c.length, s.spy.hasScanLength);
        EXPECT_EQ(c.delay, s.spy.hasScanDelay);
        EXPECT_EQ(c.speed, s.spy.hasScanSpeed);
        EXPECT_NEAR(c.scanAngle, s.spy.scanAngle, 1e-4);
        EXPECT_EQ(c.scanLength, s.spy.scanLength);
        EXPECT_EQ(c.scanDelay, s.spy.scanDelay);
        EXPECT_EQ(c.scanSpeed, s.spy.scanSpeed);
    }
    EnemySettings spy;
    WorldEntityReadEnemy(world, Def("Enemy", 0), &spy);
    EXPECT_EQ("fungaspy", spy.typeName) << "the definition file is named as the map writes it";
}
