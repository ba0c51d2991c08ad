// The keys every map object reads, on a compiled room with brush models; the
// placement a block gives before its class is there, the same as the common
// keys give; and the report of each block whose object is not made yet.
#include "entities_loaders_testing.h"
#include "game/entities/mapobject.h"

namespace
{

// Gives the common-key tests a suite of their own on WorldTest and adds nothing to it. Each of
// them turns key text into an EntityDef, has WorldEntityLoadCommon fill an Entity from it and
// compares the fields. The LoadersTest cases after them check the log and the placements of a
// level already loaded.
class CommonKeysTest : public WorldTest
{
};

} // namespace

TEST_F(CommonKeysTest, CommonKeysOnAMapObject)
{
    CompiledLevel room(MapFixtureBrushModels());
    ASSERT_NE(nullptr, room.level);
    // Lent to the world for this test only: room goes out of scope before TearDown runs, so the
    // pointer is cleared again at the end.
    world->level = room.level;
    vec3 lift;
    QBSPModelGetOffset(room.level, 1, &lift);
    const float pi = 3.14159265f;
    struct Case
    {
        std::string keys;
        // In level axes: map (x, y, z) becomes (x, z, -y), so origin "10 20 30" is expected at
        // (10, 30, -20). An angle a turns into (cos a, 0, -sin a): 90 gives (0, 0, -1), which is
        // also the direction without an angle, and 0 gives (1, 0, 0).
        vec3 position, direction;
        int brushModel;
        uint32_t flags;
    } cases[] = {
        {MapKey("origin", "10 20 30"), {10, 30, -20}, {0, 0, -1}, -1, 0},
        {MapKey("angle", "90"), {0, 0, 0}, {cosf(pi / 2), 0, -1}, -1, 0},
        {MapKey("angle", "0") + MapKey("bActive", "1"), {0, 0, 0}, {1, 0, 0}, -1, 0},
        {MapKey("bActive", "0"), {0, 0, 0}, {0, 0, -1}, -1, EF_INACTIVE},
        // Numbers that are not finite read as missing: the defaults stay.
        {MapKey("origin", "nan 1 2") + MapKey("angle", "nan"), {0, 0, 0}, {0, 0, -1}, -1, 0},
        {MapKey("origin", "1 inf 2") + MapKey("angle", "1e999"), {0, 0, 0}, {0, 0, -1}, -1, 0},
        {MapKey("model", "*1") + MapKey("origin", "500 500 500"), lift, {0, 0, -1}, 1, 0},
        // Beyond the level's brush models: no brush model, and origin is not read either.
        {MapKey("model", "*9") + MapKey("origin", "500 500 500"), {0, 0, 0}, {0, 0, -1}, -1, 0},
        {MapKey("modelFile", "..\\..\\etc\\passwd") + MapKey("origin", "1 1 1"),
         {1, 1, -1},
         {0, 0, -1},
         -1,
         0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.keys);
        EntityDef def;
        EntityKeyParse(&def, c.keys.c_str());
        Entity e(ENTITY_OBJECT, 0);
        // Keys that cannot be used do not fail the load: the call returns 1 for each row and the
        // defaults stay.
        EXPECT_EQ(1, WorldEntityLoadCommon(world, room.level, &def, &e));
        EXPECT_NEAR(c.position.x, e.position.x, 1e-4);
        EXPECT_NEAR(c.position.y, e.position.y, 1e-4);
        EXPECT_NEAR(c.position.z, e.position.z, 1e-4);
        EXPECT_NEAR(c.direction.x, e.direction.x, 1e-4);
        EXPECT_NEAR(c.direction.z, e.direction.z, 1e-4);
        EXPECT_EQ(c.brushModel, e.box.brushModel);
        EXPECT_EQ(c.flags, e.flags);
        // Compared without tolerance, since home has to be the very position just loaded.
        EXPECT_EQ(e.position.x, e.home.x);
        EXPECT_EQ(e.position.y, e.home.y);
        // No row ends with a model, not even the one with a modelFile key, whose origin is still
        // read.
        EXPECT_EQ(nullptr, e.GetModel());
    }
    world->level = nullptr;
}

TEST_F(CommonKeysTest, ABrushModelObjectTakesTheModelsBoundsAroundItsPosition)
{
    CompiledLevel room(MapFixtureBrushModels());
    world->level = room.level;
    EntityDef def;
    EntityKeyParse(&def, (MapKey("model", "*1") + MapKey("ID", "lift") + MapKey("StageReq", "2,3") +
                          MapKey("CollectionReq", "gem"))
                             .c_str());
    Entity e(ENTITY_OBJECT, 0);
    WorldEntityLoadCommon(world, room.level, &def, &e);
    vec3 lo, hi;
    QBSPModelGetMin(room.level, 1, &lo);
    QBSPModelGetMax(room.level, 1, &hi);
    EXPECT_EQ("lift", e.name);
    // "2,3" is split at the comma: 2 is the stage and 3 the level.
    EXPECT_EQ(2, e.stageReq);
    EXPECT_EQ(3, e.levelReq);
    EXPECT_EQ("gem", e.collectionReq);
    // The box is kept relative to the position, so adding the two must give back the level model's
    // own bounds.
    EXPECT_FLOAT_EQ(lo.x, e.position.x + e.box.min[0]);
    EXPECT_FLOAT_EQ(hi.y, e.position.y + e.box.max[1]);
    EXPECT_FLOAT_EQ(hi.z, e.position.z + e.box.max[2]);
    EXPECT_LT(e.box.min[1], 0);
    world->level = nullptr;
}

TEST_F(CommonKeysTest, ObjectsWithoutIDGetNamesOfTheirOwn)
{
    EntityDef def;
    EntityKeyParse(&def, MapKey("ID", "").c_str());
    Entity a(ENTITY_OBJECT, 0), b(ENTITY_OBJECT, 0);
    // Neither a level nor an ID is needed here: an empty ID counts as none, and the same
    // definition read twice must give two names.
    WorldEntityLoadCommon(world, nullptr, &def, &a);
    WorldEntityLoadCommon(world, nullptr, &def, &b);
    // rfind from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(0u, a.name.rfind("obj_", 0));
    EXPECT_NE(a.name, b.name);
}

TEST_F(LoadersTest, EveryBlockThatWouldMakeAnObjectIsReportedUntilItsClassIsThere)
{
    std::map<std::string, int> failed;
    int noFile = 0;
    for (const std::string& line : Log())
    {
        const std::string prefix = "WorldEntityLoadAll Error Loading: ";
        // The enemies' classes are there, their definition files are not in this folder.
        if (line == "Creature::Load: Data File Not Found")
        {
            ++noFile;
            continue;
        }
        // A log line of another kind stops the test here, so the counts below account for the
        // whole log.
        ASSERT_EQ(0u, line.find(prefix)) << line;
        failed[line.substr(prefix.size())]++;
    }
    // Enemies and items of no kind, eggs, items without file and collection items found before
    // make nothing by rights and are not reported; the items are made.
    const std::map<std::string, int> expected = {
        {"Block", 3},  {"Lever", 3},     {"Button", 2},    {"Platform", 2}, {"Turret", 2},
        {"Geyser", 2}, {"Teleport", 3},  {"Steak", 1},     {"Sign", 3},     {"Trigger", 2},
        {"Goal", 3},   {"OuchField", 3}, {"Lightning", 2}, {"Doodad", 2}};
    // The maps are compared whole: a class missing, a class too many or a wrong count fails alike.
    // The expected counts add up to 33 lines.
    EXPECT_EQ(expected, failed);
    EXPECT_EQ(3, noFile) << "the ZudodAzid and the two FungaSpies";
    EXPECT_NE(nullptr, IDPoolGet<WaypointPath>(world->FindWaypointPath("route")));
}

TEST_F(LoadersTest, ThePlacementIsTheOneTheCommonKeysGive)
{
    for (const char* classname : {"Lever", "Lightning"})
        for (int n = 0; n < 2; ++n)
        {
            SCOPED_TRACE(std::string(classname) + " " + std::to_string(n));
            const EntityDef* def = Def(classname, n);
            MapObjectPlacement at;
            WorldEntityReadPlacement(world->level, def, &at);
            Entity* probe = new Entity(ENTITY_OBJECT, 0);
            WorldEntityLoadCommon(world, world->level, def, probe);
            ExpectVec(probe->position, at.position);
            // Brush model and box are compared without tolerance: both readers must come to the
            // same numbers, not just close ones.
            EXPECT_EQ(probe->box.brushModel, at.brushModel);
            for (int i = 0; i < 3; ++i)
            {
                EXPECT_EQ(probe->box.min[i], at.boxMin[i]);
                EXPECT_EQ(probe->box.max[i], at.boxMax[i]);
            }
            delete probe;
        }
    MapObjectPlacement brush;
    WorldEntityReadPlacement(world->level, Def("Lever", 0), &brush);
    EXPECT_GT(brush.brushModel, 0);
    EXPECT_NEAR(32, brush.boxMax[1] - brush.boxMin[1], 1e-3) << "the lever's brush is 32 high";
}
