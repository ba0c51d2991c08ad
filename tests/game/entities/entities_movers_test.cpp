// The Platform and Doodad blocks of a compiled level read into their
// settings: paths found and not, direction and mode read only with a path.
#include "entities_loaders_testing.h"
#include "game/entities/movers.h"

TEST_F(LoadersTest, PlatformsAndDoodads)
{
    ObjectID route = world->FindWaypointPath("route");
    PlatformSettings p;
    WorldEntityReadPlatform(world, Def("Platform", 0), &p);
    EXPECT_TRUE(ObjectIDEqual(p.path, route));
    EXPECT_TRUE(p.backward);
    EXPECT_EQ(WAYPOINT_BACKTRACE, p.pathMode);
    EXPECT_EQ(50, p.speed);
    EXPECT_TRUE(p.door);
    // Direction and mode are read only with a path; a garbled speed is none.
    WorldEntityReadPlatform(world, Def("Platform", 1), &p);
    EXPECT_TRUE(ObjectIDEqual(p.path, NULL_OBJECTID));
    EXPECT_FALSE(p.backward);
    EXPECT_EQ(WAYPOINT_STOPATEND, p.pathMode);
    EXPECT_EQ(0, p.speed);
    EXPECT_FALSE(p.door);

    DoodadSettings d;
    WorldEntityReadDoodad(world, Def("Doodad", 0), &d);
    EXPECT_TRUE(ObjectIDEqual(d.path, route));
    EXPECT_TRUE(d.inactive);
    EXPECT_TRUE(d.backward);
    EXPECT_EQ(WAYPOINT_REPEAT, d.pathMode);
    EXPECT_EQ(40, d.speed);
    WorldEntityReadDoodad(world, Def("Doodad", 1), &d);
    EXPECT_TRUE(ObjectIDEqual(d.path, NULL_OBJECTID));
    EXPECT_FALSE(d.inactive) << "read only with a path";
    EXPECT_EQ(12.5f, d.speed);
}
