// Platforms and Doodads: arriving, waiting and turning back along their paths,
// standing still without a path or a speed, the door, the hidden doodad; and
// their blocks of a compiled level read into their settings: paths found and
// not, direction and mode read only with a path.
#include "../entities_loaders_testing.h"
#include "../entities_testing.h"
#include "entities_mapobject_testing.h"
#include "game/entities/creatures/kivkiv.h"
#include "game/entities/mapobjects/movers.h"

namespace
{

class MoversTest : public MapObjectTest
{
protected:
    void SetUp() override
    {
        MapObjectTest::SetUp();
        // Along x: (0, 0, 0), then (100, 0, 0) where a follower waits half a second.
        PathPoint("line", 0, "0 0 0");
        PathPoint("line", 1, "100 0 0", 500);
    }
    // Frames of 10 ms until the entity stands at x (within a hair); the frames run, or -1.
    int FramesUntilAt(Entity* e, float x, QBSP* level = nullptr, int limit = 1000)
    {
        for (int n = 1; n <= limit; ++n)
        {
            Frame(10, level);
            if (fabsf(e->position.x - x) < 1e-3f) return n;
        }
        return -1;
    }
};

} // namespace

TEST_F(MoversTest, APlatformArrivesAfterDistanceOverSpeedWaitsThereAndTurnsBack)
{
    Platform* p = Load<Platform>(WorldEntityLoadPlatform,
                                 MapKey("ID", "lift") + MapKey("waypointID", "line") +
                                     MapKey("mode", "backtrace") + MapKey("spdDelay", "100"));
    ASSERT_NE(nullptr, p);
    EXPECT_STREQ("platform", p->GetSubTypeName());
    EXPECT_TRUE(p->flags & EF_NOMAPCOLLIDE);
    // 100 units at 100 units a second: a second of 10 ms frames, give or take the frames in
    // which the follower takes its next point.
    int n = FramesUntilAt(p, 100);
    EXPECT_GE(n, 100);
    EXPECT_LE(n, 103);
    // The point's half second, then back toward the start.
    int waited = 0;
    while (p->position.x > 99.999f && waited < 200)
    {
        Frame();
        ++waited;
    }
    EXPECT_GE(waited, 50);
    EXPECT_LE(waited, 53);
    n = FramesUntilAt(p, 0);
    EXPECT_GE(n, 99);
    EXPECT_LE(n, 103);
    EXPECT_NEAR(0, p->position.y, 1e-4);
    EXPECT_NEAR(-1, p->direction.x, 1e-4) << "it faces its way";
}

TEST_F(MoversTest, APlatformWithoutAPathOrSpeedStandsStill)
{
    struct Case
    {
        const char* what;
        std::string keys;
    } cases[] = {
        {"no path", MapKey("origin", "50 0 0") + MapKey("spdDelay", "100")},
        {"a path that is not there",
         MapKey("origin", "50 0 0") + MapKey("waypointID", "nowhere") + MapKey("spdDelay", "100")},
        {"speed 0", MapKey("origin", "50 0 0") + MapKey("waypointID", "line")},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string id = "still" + std::to_string(n++);
        Platform* p = Load<Platform>(WorldEntityLoadPlatform, MapKey("ID", id) + c.keys);
        ASSERT_NE(nullptr, p);
        // A creature standing on it is a rider, and nothing changes while it does not move.
        Entity rider(ENTITY_KIVKIV, KIVKIV_TUG);
        for (int i = 0; i < 50; ++i)
        {
            HitRecord hit = {};
            p->OnCollide(&rider, &hit);
            Frame();
        }
        EXPECT_NEAR(50, p->position.x, 1e-5);
        EXPECT_NEAR(0, rider.position.x, 1e-5);
        p->flags |= EF_DEAD;
    }
}

TEST_F(MoversTest, ADoorOpensOnlyForAKeyKeyKiv)
{
    Platform* door = Load<Platform>(WorldEntityLoadPlatform,
                                    MapKey("ID", "door") + MapKey("waypointID", "line") +
                                        MapKey("spdDelay", "100") + MapKey("bDoor", "1") +
                                        MapKey("bActive", "0"));
    ASSERT_NE(nullptr, door);
    EXPECT_TRUE(door->flags & EF_DOOR);
    HitRecord hit = {};
    for (int kind = 0; kind < KIVKIV_TYPE_COUNT; ++kind)
    {
        if (kind == KIVKIV_KEYKEY) continue;
        Entity other(ENTITY_KIVKIV, kind);
        door->OnCollide(&other, &hit);
    }
    Entity enemy(ENTITY_ENEMY, KIVKIV_KEYKEY);
    door->OnCollide(&enemy, &hit);
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_TRUE(door->flags & EF_INACTIVE);
    EXPECT_EQ(0, door->position.x);
    Entity key(ENTITY_KIVKIV, KIVKIV_KEYKEY);
    door->OnCollide(&key, &hit);
    EXPECT_FALSE(door->flags & EF_INACTIVE);
    EXPECT_GT(FramesUntilAt(door, 100), 0) << "it follows its path then";
    // A platform that is no door is not opened by a KeyKeyKiv.
    Platform* gate =
        Load<Platform>(WorldEntityLoadPlatform, MapKey("ID", "gate") + MapKey("bActive", "0"));
    gate->OnCollide(&key, &hit);
    EXPECT_TRUE(gate->flags & EF_INACTIVE);
}

TEST_F(MoversTest, EnablingAPlatformActivatesItAndEnablingADoodadOnlyShowsIt)
{
    Platform* p = Load<Platform>(WorldEntityLoadPlatform, MapKey("ID", "lift"));
    p->OnMessage(MSG_ENABLE, 0, 0);
    EXPECT_TRUE(p->flags & EF_INACTIVE);
    p->OnMessage(MSG_ENABLE, 2, 0);
    EXPECT_FALSE(p->flags & EF_INACTIVE);
    EXPECT_EQ(0, p->OnMessage(MSG_GRAVITY, 0, 0));
}

TEST_F(MoversTest, AHiddenDoodadKeepsFollowingItsPathThroughEverything)
{
    CompiledLevel room(MapFixtureBrushModels());
    ASSERT_NE(nullptr, room.level);
    world->level = room.level;
    // The room's second brush model as a doodad circling the line.
    Doodad* d =
        Load<Doodad>(WorldEntityLoadDoodad,
                     MapKey("ID", "bird") + MapKey("model", "*2") + MapKey("waypointID", "line") +
                         MapKey("mode", "repeat") + MapKey("spdDelay", "200"),
                     room.level);
    ASSERT_NE(nullptr, d);
    EXPECT_STREQ("doodad", d->GetSubTypeName());
    EXPECT_EQ(2, d->box.brushModel);
    EXPECT_TRUE(ObjectIDEqual(d->id, EntityFindMover("bird"))) << "a mover";
    EXPECT_EQ(0, d->OnMessage(MSG_GRAVITY, 0, 0));
    auto shown = [&]
    {
        vec3 lo, hi;
        QBSPModelGetMin(room.level, 2, &lo);
        QBSPModelGetMax(room.level, 2, &hi);
        vec3 top = {(lo.x + hi.x) / 2, hi.y + 10, (lo.z + hi.z) / 2};
        vec3 bottom = {top.x, lo.y - 10, top.z};
        HitRecord h;
        return QBSPTraceModel(room.level, 2, nullptr, nullptr, &top, &bottom, &h, 1.0f) == 1;
    };
    d->OnMessage(MSG_ENABLE, 0, 0);
    EXPECT_FALSE(shown());
    EXPECT_FALSE(d->flags & EF_INACTIVE);
    // Half a second at 200 units a second reaches the far point, then it wraps around to the
    // start, with the room's walls and a creature in its way all the time.
    Entity creature(ENTITY_KIVKIV, 0);
    creature.SetPosition({50, 0, 0});
    EXPECT_GT(FramesUntilAt(d, 100, room.level), 0);
    EXPECT_GT(FramesUntilAt(d, 0, room.level), 0);
    d->OnMessage(MSG_ENABLE, 1, 0);
    EXPECT_TRUE(shown());
    world->level = nullptr;
}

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

// The room with a lift (*1, 128 square, 16 high, on the floor) that rises 100 units along "up"
// and a Kiv-Kiv standing on it. A brush object stands at the centre of its bounds.
static std::string LiftRoom()
{
    std::string b;
    b += MapEntityText(MapKey("classname", "Waypoint") + MapKey("ID", "up") + MapKey("Index", "0") +
                       MapKey("origin", "256 256 8"));
    b += MapEntityText(MapKey("classname", "Waypoint") + MapKey("ID", "up") + MapKey("Index", "1") +
                       MapKey("origin", "256 256 108"));
    b += MapEntityText(MapKey("classname", "Platform") + MapKey("ID", "lift") +
                           MapKey("model", "*1") + MapKey("waypointID", "up") +
                           MapKey("spdDelay", "50"),
                       MapBrushBox(192, 192, 0, 320, 320, 16, "test/lift"));
    b += MapEntityText(MapKey("classname", "KivKiv") + MapKey("ID", "KivKivTug") +
                       MapKey("origin", "256 256 40"));
    return MapEntityText(MapKey("classname", "worldspawn"),
                         MapRoomBrushes(0, 0, 0, 512, 512, 256)) +
           b;
}

TEST_F(CreatureTest, ALiftCarriesACreatureUpWithoutStutterOrJam)
{
    EntitySetDownSpeed(300);
    ASSERT_TRUE(world->MapLoad(Map("lift.bsp", LiftRoom()).c_str()));
    Platform* lift = IDPoolGet<Platform>(EntityFind("lift"));
    Creature* kiv = IDPoolGet<Creature>(EntityFind("KivKivTug"));
    ASSERT_NE(nullptr, lift);
    ASSERT_NE(nullptr, kiv);
    EXPECT_EQ(1, lift->box.brushModel);
    ExpectVec({256, 8, -256}, lift->position);
    // The creature falls onto the lift and stands there while the lift waits for nothing.
    auto gap = [&] { return (kiv->position.y + kiv->box.min[1]) - (lift->position.y + 8); };
    for (int i = 0; i < 30 && gap() > 0.1f; ++i) Frame();
    ASSERT_LT(fabsf(gap()), 0.1f) << "standing on the lift";
    // Up 100 units at 50 a second: two seconds of 10 ms frames, with the creature on it.
    int frames = 0;
    float lowest = kiv->position.y, worstGap = 0;
    while (lift->position.y < 108 - 1e-3f && frames < 400)
    {
        const float before = kiv->position.y;
        Frame();
        ++frames;
        EXPECT_GE(kiv->position.y, before - 1e-3f) << "frame " << frames << ": no stutter down";
        worstGap = std::max(worstGap, fabsf(gap()));
        lowest = std::min(lowest, kiv->position.y);
    }
    EXPECT_NEAR(108, lift->position.y, 1e-3) << "no jam";
    EXPECT_GE(frames, 199);
    EXPECT_LE(frames, 206);
    EXPECT_LT(worstGap, 1.0f) << "the creature keeps to the lift";
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_LT(fabsf(gap()), 0.1f) << "standing on the lift at the top";
    EntitySetDownSpeed(0);
}
