// The Enemy, Item and map-object blocks of a compiled level read into their
// settings: every classname with its keys, record by record, with targets and
// paths found and not found, defaults of missing keys and garbled numbers;
// and the report of each block whose object is not made yet.
#include "game/entity/waypoint.h"
#include "game/world/mapobjectdef.h"
#include "game/world/world_local.h"
#include "platform/core/ini.h"
#include "world_testing.h"

#include <cmath>
#include <cstring>
#include <map>

namespace
{

// Puts the classname in front of the keys. Brushes, when given, make the object one with a brush
// model; without them its place comes from an origin key or stays at the default.
std::string Block(const char* classname, const std::string& keys, const std::string& brushes = "")
{
    return MapEntityText(MapKey("classname", classname) + keys, brushes);
}

// Every classname of the Enemy, Item and map-object loaders, each in the forms its keys take:
// all keys given, keys missing, targets and paths not found, numbers garbled. The room's own
// blocks and two targets and a path come first.
std::string EveryObject()
{
    // The order of the blocks matters: Def picks a block by its number within its classname, so a
    // block put in between shifts the case numbers of the tests below, and a further block can
    // change the counts expected of the log and of the collection.
    std::string b;
    // A map's z points up. In the level x stays, y is the map's z and z is the negated map y,
    // which is how 10 20 30 becomes the position noted here.
    b += TargetBlock("up", "10 20 30");   // (10, 30, -20)
    b += TargetBlock("dest", "100 0 50"); // (100, 50, 0)
    // Two waypoints of one ID, numbered 0 and 1, make up the path that the blocks below name as
    // route.
    b += MapEntityText(MapKey("classname", "Waypoint") + MapKey("ID", "route") +
                       MapKey("Index", "0") + MapKey("origin", "0 0 0"));
    b += MapEntityText(MapKey("classname", "Waypoint") + MapKey("ID", "route") +
                       MapKey("Index", "1") + MapKey("origin", "64 0 0"));

    // All keys are given. The type is written in small letters on purpose: it must still be
    // recognised, while the name of the type keeps this spelling.
    b += Block("Enemy", MapKey("Type", "fungaspy") + MapKey("scanAngle", "90") +
                            MapKey("scanLength", "300") + MapKey("scanDelay", "1500") +
                            MapKey("scanSpd", "2.5") + MapKey("ID", "spy") +
                            MapKey("origin", "1 2 3") + MapKey("angle", "0") +
                            MapKey("waypointID", "route") + MapKey("WPMode", "backtrace"));
    // A known type that does not take scan keys, with a path name that differs from route in its
    // capital letter. As no path is found, the mode beside it has no effect either.
    b += Block("Enemy", MapKey("Type", "ZudodAzid") + MapKey("scanAngle", "90") +
                            MapKey("scanLength", "300") + MapKey("ID", "") +
                            MapKey("waypointID", "Route") + MapKey("WPMode", "repeat"));
    // Each number fails in its own way: wide has no digits, 1e99 is too large for a float, and
    // 250ms still gives 250 because text after a number is ignored. An origin of two numbers and
    // an angle in words leave the defaults.
    b += Block("Enemy", MapKey("Type", "FungaSpy") + MapKey("scanAngle", "wide") +
                            MapKey("scanLength", "1e99") + MapKey("scanDelay", "250ms") +
                            MapKey("origin", "1 2") + MapKey("angle", "north") +
                            MapKey("waypointID", "route"));
    // An unknown type and, below, a missing one both read as type -1, so neither block makes an
    // enemy.
    b += Block("Enemy", MapKey("Type", "Dragon") + MapKey("ID", "nobody"));
    b += Block("Enemy", MapKey("ID", "untyped"));

    b += Block("Item", MapKey("ID", "resource") + MapKey("type", "love_small") +
                           MapKey("origin", "0 0 10"));
    // The profile written in SetUp marks artifact1 as found and says nothing of artifact2, so of
    // these two collection items just the second is still to be made.
    b += Block("Item", MapKey("ID", "collection") + MapKey("type", "artifact1"));
    // The ID in capitals must be taken for the same kind as the one above, or the level's
    // collection would count one item instead of two.
    b += Block("Item", MapKey("ID", "COLLECTION") + MapKey("type", "artifact2"));
    b += Block("Item", MapKey("ID", "egg") + MapKey("type", "egg1"));
    b += Block("Item", MapKey("ID", "resource"));
    b += Block("Item", MapKey("ID", "gem") + MapKey("type", "gem1"));

    b += Block("Block", MapKey("debrisModel", "Models\\debris.ms3d") + MapKey("bPushable", "1"));
    // A path that climbs out with two dots gives no model at all, which leaves the setting empty
    // as if the key were missing.
    b += Block("Block", MapKey("debrisModel", "..\\debris.ms3d") + MapKey("bPushable", "0"));
    b += Block("Block", "");

    // Has a brush and no origin, so its rest position comes from the brush model; the next lever
    // is placed by origin and names a target that does not exist.
    b += Block("Lever",
               MapKey("target", "up") + MapKey("bOnce", "1") + MapKey("OnScript", "lever_on") +
                   MapKey("OffScript", "lever_off"),
               MapBrushBox(100, 100, 0, 116, 116, 32, "test/lever"));
    b += Block("Lever", MapKey("origin", "5 6 7") + MapKey("target", "nowhere"));
    b += Block("Lever", MapKey("bOnce", "0"), MapBrushBox(140, 100, 0, 156, 116, 32, "test/lever"));

    b += Block("Button", MapKey("bPushable", "1") + MapKey("bOnce", "0") + MapKey("target", "up") +
                             MapKey("OnScript", "btn_on") + MapKey("OffScript", "btn_off") +
                             MapKey("origin", "1 1 1"));
    // The word yes is not a number, so the flag reads as false just like a missing key.
    b += Block("Button", MapKey("origin", "8 0 0") + MapKey("bPushable", "yes"));

    b += Block("Platform", MapKey("waypointID", "route") + MapKey("bBackward", "1") +
                               MapKey("mode", "backtrace") + MapKey("spdDelay", "50") +
                               MapKey("bDoor", "1"));
    // The path does not exist, so bBackward and mode must be passed over although both are given,
    // and fast leaves the speed at 0.
    b += Block("Platform", MapKey("waypointID", "nowhere") + MapKey("bBackward", "1") +
                               MapKey("mode", "repeat") + MapKey("spdDelay", "fast"));

    // The colour runs over both ends of a byte: 300 is held at 255 and -5 at 0, while 128 passes
    // unchanged.
    b += Block("Turret", MapKey("bActive", "0") + MapKey("ProjModel", "Models\\shot.ms3d") +
                             MapKey("TextureFX", "Textures\\trail.tga") +
                             MapKey("clrFX", "300,-5,128") + MapKey("spd", "200") +
                             MapKey("delay", "1000"));
    // One number sets just the first component and leaves the others at 255. The word off does not
    // switch the turret off, since it does not read as 0.
    b += Block("Turret", MapKey("clrFX", "10") + MapKey("bActive", "off"));

    b += Block("Geyser", MapKey("onDelay", "2000") + MapKey("offDelay", "1000") +
                             MapKey("upSpd", "300") + MapKey("TextureFX", "Textures\\steam.tga") +
                             MapKey("clrFX", "1,2,3"));
    b += Block("Geyser", MapKey("onDelay", "2000") + MapKey("upSpd", "1e300"));

    b += Block("Teleport", MapKey("target", "dest") + MapKey("TextureFX", "Textures\\ring.tga") +
                               MapKey("clrFX", "10,20,30"));
    // No target and a target that is not found are different cases: this teleport leads to the
    // level's zero point, the next one does not teleport.
    b += Block("Teleport", "");
    b += Block("Teleport", MapKey("target", "nowhere"));

    b += Block("Steak", MapKey("ID", "post"));

    // A sign's colour has four components parted by spaces, unlike the three parted by commas in
    // the clrFX keys.
    b += Block("Sign", MapKey("image", "Textures\\sign.tga") + MapKey("color", "10 20 30 40"));
    b += Block("Sign", "");
    b += Block("Sign", MapKey("image", "Textures\\missing.tga") + MapKey("color", "1 2"));

    b += Block("Trigger",
               MapKey("bOnce", "1") + MapKey("bAllowMultiple", "1") + MapKey("script", "trig1"));
    // Any number other than 1 must not allow multiple runs, so 2 tells a comparison with 1 from a
    // test for nonzero.
    b += Block("Trigger", MapKey("bAllowMultiple", "2"));

    // The type in capitals must still be recognised. The goal after it has a type that is not
    // known and no ID, which brings out the defaults of both.
    b += Block("Goal", MapKey("type", "RESCUE") + MapKey("ID", "baby_1"));
    b += Block("Goal", MapKey("type", "home"));
    b += Block("Goal", MapKey("type", "destroy") + MapKey("ID", "enemy_boss"));

    b +=
        Block("OuchField", MapKey("hitamt", "1") + MapKey("bGas", "0") +
                               MapKey("TextureFX", "Textures\\gas.tga") + MapKey("clrFX", "1,2,3"));
    b +=
        Block("OuchField", MapKey("hitamt", "3") + MapKey("bGas", "1") +
                               MapKey("TextureFX", "Textures\\gas.tga") + MapKey("clrFX", "1,2,3"));
    // The value 2 lies between the meanings of the two fields above: the field counts as gas, yet
    // its texture and colour are not read. The missing hitamt gives 0.
    b += Block("OuchField", MapKey("bGas", "2") + MapKey("TextureFX", "Textures\\gas.tga") +
                                MapKey("clrFX", "1,2,3"));

    b += Block("Lightning",
               MapKey("deactivateDelay", "3000") + MapKey("FXTexture", "Textures\\bolt.tga") +
                   MapKey("FXColor", "200,220,255") + MapKey("FXScale", "8") +
                   MapKey("FXMaxParticle", "10") + MapKey("FXMaxPoint", "5") +
                   MapKey("FXDelayON", "500") + MapKey("FXDelayMove", "200"),
               MapBrushBox(200, 300, 0, 264, 316, 128, "test/bolt"));
    // Without a brush the bolt has no extent, and the negative count must become 0 before it is
    // stored unsigned.
    b += Block("Lightning", MapKey("origin", "1 2 3") + MapKey("FXMaxPoint", "-3"));

    b += Block("Doodad", MapKey("waypointID", "route") + MapKey("bActive", "0") +
                             MapKey("bBackward", "1") + MapKey("mode", "repeat") +
                             MapKey("spdDelay", "40"));
    // Names no path, so bActive is not read, while the speed does not depend on a path and still
    // is.
    b += Block("Doodad", MapKey("bActive", "0") + MapKey("spdDelay", "12.5"));
    return MapFixtureRoom("", b);
}

// Called by QBSPLoad with the text of an entity block. It parses the text into a definition and
// appends a copy to the vector that came in through the user pointer, which keeps the blocks in
// map order.
int CollectBlock(const char* block, QBSP*, void* user)
{
    EntityDef def;
    EntityKeyParse(&def, block);
    static_cast<std::vector<EntityDef>*>(user)->push_back(def);
    return 1;
}

// One map with all the blocks is loaded for each test, and its blocks are kept as parsed
// definitions. A test can so hand a single block to its reader and compare the settings, without
// any object being made.
class LoadersTest : public WorldTest
{
protected:
    void SetUp() override
    {
        // Comes first because the steps below use the directory and the world of the base fixture.
        WorldTest::SetUp();
        // The sides are deliberately no powers of two, so that the size of the picture and the
        // size of its texture differ.
        ASSERT_TRUE(WriteFile(dir / "Main/Textures/sign.tga", TgaPicture(200, 101, 0x808080, 24)));
        ASSERT_TRUE(WriteFile(dir / "Main/profile.ini", "[collection]\nartifact1=1\n"));
        // The profile has to be open before the map is loaded, because collectionsFound is counted
        // during the load from what the profile marks.
        world->profile = IniOpen("Main/profile.ini");
        path = Map("all.bsp", EveryObject());
        ASSERT_TRUE(world->MapLoad(path.c_str()));
        // The blocks as the level holds them, brush-model keys included.
        QBSP* again = QBSPLoad(path.c_str(), nullptr, CollectBlock, &blocks);
        // Without this second load there would be no blocks to look up, and each test would fail
        // for the wrong reason.
        ASSERT_NE(nullptr, again);
        // This copy served just to collect the blocks. Placements are read against world->level,
        // which comes from the same file, so the brush models named in the blocks fit it.
        QBSPDestroy(&again);
    }
    // The n-th block of the classname, in map order.
    const EntityDef* Def(const char* classname, int n)
    {
        for (const EntityDef& def : blocks)
        {
            const char* c = EntityKeyGet(&def, "classname");
            // The count goes down on a match of the classname alone, as the last operand is not
            // reached otherwise. For Lever and 1 the first lever takes n from 1 to 0 and the
            // second is returned.
            if (c && strcmp(c, classname) == 0 && n-- == 0) return &def;
        }
        // A wrong number is noted as a failure, and an empty definition is returned so that the
        // caller can go on without a null pointer.
        ADD_FAILURE() << classname << " " << n;
        // Static, because its address is returned and must stay valid after the call.
        static const EntityDef none;
        return &none;
    }
    // The readers of levers and buttons take the rest position as an argument instead of working
    // it out, so the tests fetch it here first.
    vec3 Rest(const char* classname, int n)
    {
        MapObjectPlacement at;
        WorldEntityReadPlacement(world->level, Def(classname, n), &at);
        return at.position;
    }

    std::string path;
    // Def returns pointers into this vector, so nothing may be added to it once SetUp is done.
    std::vector<EntityDef> blocks;
};

// The small tolerance is for directions worked out from angles, where a component meant to be 0
// can come out as a tiny fraction.
void ExpectVec(const vec3& expected, const vec3& v)
{
    EXPECT_NEAR(expected.x, v.x, 1e-5);
    EXPECT_NEAR(expected.y, v.y, 1e-5);
    EXPECT_NEAR(expected.z, v.z, 1e-5);
}

// Compares as many components as the list holds. A list of three leaves a fourth component
// unchecked, and the array must have at least as many as the list.
void ExpectColor(std::vector<int> expected, const uint8_t* c)
{
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(expected[i], c[i]) << "component " << i;
}

} // namespace

// The log is taken as SetUp left it. A line is cut down to the classname behind the prefix and
// counted, so the comparison catches both a missing report and one too many.
TEST_F(LoadersTest, EveryBlockThatWouldMakeAnObjectIsReportedUntilItsClassIsThere)
{
    std::map<std::string, int> failed;
    for (const std::string& line : Log())
    {
        const std::string prefix = "WorldEntityLoadAll Error Loading: ";
        // A line of any other form stops the test, since cutting off the prefix would make a
        // meaningless name of it.
        ASSERT_EQ(0u, line.find(prefix)) << line;
        failed[line.substr(prefix.size())]++;
    }
    // Enemies and items of no kind, eggs, items without file and collection items found before
    // make nothing by rights and are not reported.
    const std::map<std::string, int> expected = {
        {"Enemy", 3},    {"Item", 2},      {"Block", 3},     {"Lever", 3},
        {"Button", 2},   {"Platform", 2},  {"Turret", 2},    {"Geyser", 2},
        {"Teleport", 3}, {"Steak", 1},     {"Sign", 3},      {"Trigger", 2},
        {"Goal", 3},     {"OuchField", 3}, {"Lightning", 2}, {"Doodad", 2}};
    EXPECT_EQ(expected, failed);
    // Waypoints are not among the classes still waiting, so their path must exist after the load.
    EXPECT_NE(nullptr, IDPoolGet<WaypointPath>(world->FindWaypointPath("route")));
}

TEST_F(LoadersTest, CollectionItemsAreCountedAndTheOnesFoundBeforeCountAsFound)
{
    // The two are artifact1 and artifact2. The item found before is counted here as well, although
    // it is not made again.
    EXPECT_EQ(2, world->collectionsInLevel);
    EXPECT_EQ(1, world->collectionsFound);
}

TEST_F(LoadersTest, Enemies)
{
    ObjectID route = world->FindWaypointPath("route");
    // The map gives the scan angle in degrees and the settings hold radians: 90 becomes half of
    // pi.
    const float north = (float)M_PI / 2;
    struct Case
    {
        int n;
        // Expected are 3 for FungaSpy in any letter case, 0 for ZudodAzid and -1 for a type that
        // is unknown or missing.
        int type;
        const char* name;
        vec3 position, direction;
        bool hasPath;
        int mode;
        // These tell whether a scan key was read at all, so that a value of 0 from the map can be
        // told from a key that is missing or garbled.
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
        // Fresh settings for each case, so that values of the enemy before cannot stand in for
        // ones that were not read.
        EnemySettings s;
        WorldEntityReadEnemy(world, Def("Enemy", c.n), &s);
        EXPECT_EQ(c.type, s.type);
        EXPECT_EQ(c.name, s.name);
        ExpectVec(c.position, s.position);
        ExpectVec(c.direction, s.direction);
        EXPECT_EQ(c.hasPath, ObjectIDEqual(s.path, route));
        // Without a path the ID must be exactly the null one. The check above alone would also
        // accept the ID of something else.
        EXPECT_EQ(c.hasPath, !ObjectIDEqual(s.path, NULL_OBJECTID));
        EXPECT_EQ(c.mode, s.pathMode);
        EXPECT_EQ(c.angle, s.hasScanAngle);
        EXPECT_EQ(c.length, s.hasScanLength);
        EXPECT_EQ(c.delay, s.hasScanDelay);
        EXPECT_EQ(c.speed, s.hasScanSpeed);
        // Compared with a tolerance because of the conversion from degrees; the other scan values
        // are stored as read and must match exactly.
        EXPECT_NEAR(c.scanAngle, s.scanAngle, 1e-4);
        EXPECT_EQ(c.scanLength, s.scanLength);
        EXPECT_EQ(c.scanDelay, s.scanDelay);
        EXPECT_EQ(c.scanSpeed, s.scanSpeed);
    }
    EnemySettings spy;
    WorldEntityReadEnemy(world, Def("Enemy", 0), &spy);
    EXPECT_EQ("fungaspy", spy.typeName) << "the definition file is named as the map writes it";
}

TEST_F(LoadersTest, Items)
{
    struct Case
    {
        int n;
        // Kinds are 0 for a resource, 1 for an egg, 2 for a collection item and -1 for an ID that
        // is none of these. A kind of -1 still has its file read, as the gem shows.
        int kind;
        const char* file;
        // The height is enough to see that the origin was read and turned: map z 10 becomes y 10.
        float y;
        bool collected;
    } cases[] = {
        {0, 0, "love_small", 10, false},
        {1, 2, "artifact1", 0, true},
        {2, 2, "artifact2", 0, false},
        {3, 1, "egg1", 0, false},
        {4, 0, "", 0, false},
        {5, -1, "gem1", 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.n);
        ItemSettings s;
        WorldEntityReadItem(world, Def("Item", c.n), &s);
        EXPECT_EQ(c.kind, s.kind);
        EXPECT_EQ(c.file, s.file);
        EXPECT_EQ(c.y, s.position.y);
        EXPECT_EQ(c.collected, s.collected);
    }
    // Without a profile nothing counts as found.
    IniClose(&world->profile);
    // The same item counted as collected in the loop above, so the answer below depends on the
    // missing profile alone.
    world->profile = nullptr;
    ItemSettings s;
    WorldEntityReadItem(world, Def("Item", 1), &s);
    EXPECT_FALSE(s.collected);
}

TEST_F(LoadersTest, BlocksLeversAndButtons)
{
    struct BlockCase
    {
        int n;
        // Paths in the map are relative to the game's directory, so the setting has Main in front
        // of what the key says.
        const char* debris;
        bool pushable;
    } blocksCases[] = {{0, "Main\\Models\\debris.ms3d", true}, {1, "", false}, {2, "", false}};
    for (const BlockCase& c : blocksCases)
    {
        SCOPED_TRACE(c.n);
        BlockSettings s;
        WorldEntityReadBlock(world, Def("Block", c.n), &s);
        EXPECT_EQ(c.debris, s.debrisModel);
        EXPECT_EQ(c.pushable, s.pushable);
    }

    // The target up, already in level coordinates.
    const vec3 up = {10, 30, -20};
    // Scripts are looked up in the scene file beside the map, which has the map's path with the
    // ending scn in place of bsp.
    const std::string scene = "Main\\Maps\\all.scn";
    struct SwitchCase
    {
        const char* classname;
        int n;
        bool pushable, once;
        vec3 switched; // (nan, ...): the rest position
        const char *on, *off;
    } switches[] = {
        {"Lever", 0, false, true, up, "lever_on", "lever_off"},
        {"Lever", 1, false, false, {NAN, 0, 0}, "", ""},
        {"Lever", 2, false, false, {NAN, 0, 0}, "", ""},
        {"Button", 0, true, false, up, "btn_on", "btn_off"},
        {"Button", 1, false, false, {NAN, 0, 0}, "", ""},
    };
    for (const SwitchCase& c : switches)
    {
        SCOPED_TRACE(std::string(c.classname) + " " + std::to_string(c.n));
        // Handed to the reader as the switched position to fall back on when the target is missing
        // or not found; such a switch stays where it is.
        vec3 rest = Rest(c.classname, c.n);
        // Not-a-number serves as the mark because no real position has it. It must be asked for
        // with isnan, as it is unequal even to itself.
        vec3 expected = std::isnan(c.switched.x) ? rest : c.switched;
        // The two classes have settings of their own type. A lever has no pushable setting, so
        // that column of the table counts for buttons only.
        if (strcmp(c.classname, "Lever") == 0)
        {
            LeverSettings s;
            WorldEntityReadLever(world, Def("Lever", c.n), rest, &s);
            EXPECT_EQ(c.once, s.once);
            ExpectVec(expected, s.switched);
            EXPECT_EQ(scene, s.sceneFile);
            EXPECT_EQ(c.on, s.onScript);
            EXPECT_EQ(c.off, s.offScript);
        }
        else
        {
            ButtonSettings s;
            WorldEntityReadButton(world, Def("Button", c.n), rest, &s);
            EXPECT_EQ(c.pushable, s.pushable);
            EXPECT_EQ(c.once, s.once);
            ExpectVec(expected, s.switched);
            EXPECT_EQ(scene, s.sceneFile);
            EXPECT_EQ(c.on, s.onScript);
            EXPECT_EQ(c.off, s.offScript);
        }
    }
    // The rest positions themselves: a lever by origin, one of a brush model.
    ExpectVec({5, 7, -6}, Rest("Lever", 1));
    // Checked apart, because the loop compares a missing target with this same function and would
    // not notice if the rest position itself were wrong.
    ExpectVec({8, 0, 0}, Rest("Button", 1));
}

// The placement is read without an entity and must agree with what the common loader gives a real
// one. Otherwise switches and bolts would be set up for another place than the one their object
// stands at.
TEST_F(LoadersTest, ThePlacementIsTheOneTheCommonKeysGive)
{
    // In both classes block 0 has a brush and block 1 an origin, so the two ways of placing are
    // covered twice.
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
            EXPECT_EQ(probe->box.brushModel, at.brushModel);
            for (int i = 0; i < 3; ++i)
            {
                EXPECT_EQ(probe->box.min[i], at.boxMin[i]);
                EXPECT_EQ(probe->box.max[i], at.boxMax[i]);
            }
            // The probe belongs to the test and is freed before the next block is read.
            delete probe;
        }
    MapObjectPlacement brush;
    WorldEntityReadPlacement(world->level, Def("Lever", 0), &brush);
    // Model 0 of a compiled level is the world itself, so a lever's own brush must have a higher
    // number.
    EXPECT_GT(brush.brushModel, 0);
    // The height is component 1, since the map's z becomes y.
    EXPECT_NEAR(32, brush.boxMax[1] - brush.boxMin[1], 1e-3) << "the lever's brush is 32 high";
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
    // The settings still held the first platform's path, direction and door, so these lines also
    // show that a reader starts again from the defaults.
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
    // The settings are reused here too: the inactive flag was true a moment ago and must be false
    // again.
    WorldEntityReadDoodad(world, Def("Doodad", 1), &d);
    EXPECT_TRUE(ObjectIDEqual(d.path, NULL_OBJECTID));
    EXPECT_FALSE(d.inactive) << "read only with a path";
    EXPECT_EQ(12.5f, d.speed);
}

TEST_F(LoadersTest, TurretsGeysersAndTeleports)
{
    TurretSettings t;
    WorldEntityReadTurret(world, Def("Turret", 0), &t);
    EXPECT_TRUE(t.inactive);
    EXPECT_EQ("Main\\Models\\shot.ms3d", t.shotModel);
    EXPECT_EQ("Main\\Textures\\trail.tga", t.trailTexture);
    ExpectColor({255, 0, 128}, t.trailColor);
    EXPECT_EQ(200, t.shotSpeed);
    EXPECT_EQ(1000, t.delay);
    WorldEntityReadTurret(world, Def("Turret", 1), &t);
    // Also checks the reset, because the turret before left the flag true and filled both paths.
    EXPECT_FALSE(t.inactive);
    EXPECT_EQ("", t.shotModel);
    EXPECT_EQ("", t.trailTexture);
    ExpectColor({10, 255, 255}, t.trailColor);
    EXPECT_EQ(0, t.shotSpeed);
    EXPECT_EQ(0, t.delay) << "a turret without delay fires at 0 ms";

    GeyserSettings g;
    WorldEntityReadGeyser(world, Def("Geyser", 0), &g);
    EXPECT_EQ(2000, g.onDelay);
    EXPECT_EQ(1000, g.offDelay);
    EXPECT_EQ(300, g.upSpeed);
    EXPECT_EQ("Main\\Textures\\steam.tga", g.texture);
    ExpectColor({1, 2, 3}, g.color);
    WorldEntityReadGeyser(world, Def("Geyser", 1), &g);
    EXPECT_EQ(2000, g.onDelay);
    EXPECT_EQ(0, g.offDelay);
    EXPECT_EQ(0, g.upSpeed) << "1e300 is beyond a float";
    EXPECT_EQ("", g.texture);
    ExpectColor({255, 255, 255}, g.color);
    // Taken from fresh settings, since both geysers in the map give the key. A negative value is
    // apart from 0, which would be a real delay.
    EXPECT_LT(GeyserSettings().onDelay, 0) << "without onDelay it is on for good";

    struct Case
    {
        int n;
        // False just for a target that was named and not found. With no target key the teleport
        // works and its destination stays at zero.
        bool teleports;
        vec3 destination;
        const char* texture;
        std::vector<int> color;
    } teleports[] = {
        {0, true, {100, 50, 0}, "Main\\Textures\\ring.tga", {10, 20, 30}},
        {1, true, {0, 0, 0}, "", {255, 255, 255}},
        {2, false, {0, 0, 0}, "", {255, 255, 255}},
    };
    for (const Case& c : teleports)
    {
        SCOPED_TRACE(c.n);
        TeleportSettings s;
        WorldEntityReadTeleport(world, Def("Teleport", c.n), &s);
        EXPECT_EQ(c.teleports, s.teleports);
        ExpectVec(c.destination, s.destination);
        EXPECT_EQ(c.texture, s.texture);
        ExpectColor(c.color, s.color);
    }
}

// Half the size is taken from the middle of the screen and the full size added again, so an odd
// size is not lost. For 200 x 101 the left is 320 - 100 = 220 and the top 240 - 50 = 190; the
// right is 420 and the bottom 291.
TEST(SignPlacement, ThePictureIsCentredAtItsOwnSizeOnA640By480Screen)
{
    struct Case
    {
        int w, h;
        float l, t, r, b; // in pixels of 640 x 480
    } cases[] = {
        {200, 101, 220, 190, 420, 291}, // the halves are whole pixels: 101 / 2 is 50
        {256, 128, 192, 176, 448, 304},  {640, 480, 0, 0, 640, 480}, {1, 1, 320, 240, 321, 241},
        {1024, 16, -192, 232, 832, 248}, // wider than the screen: it overhangs both sides
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        SignSettings s;
        _SignPlacement(c.w, c.h, &s);
        // The placement is stored as fractions of the screen, so pixels are divided by 640 across
        // and by 480 down.
        EXPECT_FLOAT_EQ(c.l / 640, s.left);
        EXPECT_FLOAT_EQ(c.t / 480, s.top);
        EXPECT_FLOAT_EQ(c.r / 640, s.right);
        EXPECT_FLOAT_EQ(c.b / 480, s.bottom);
    }
}

// Each side is rounded up to a power of two when the texture is made: 200 to 256 and 101 to 128.
// The sign then spans 320 - 128 = 192 to 448 and 240 - 64 = 176 to 304.
TEST_F(LoadersTest, SignsArePlacedAtTheirPicturesSize)
{
    // The picture of 200 x 101 pixels is a texture of 256 x 128, the size its placement takes.
    struct Case
    {
        int n;
        const char* image;
        // A picture that cannot be loaded keeps its path in the settings but has no image, and
        // without an image there is no size to place, so all four edges stay 0.
        bool hasImage;
        // Missing components stay at 255, the fourth included.
        std::vector<int> color;
        float l, t, r, b;
    } cases[] = {
        {0, "Main\\Textures\\sign.tga", true, {10, 20, 30, 40}, 192, 176, 448, 304},
        {1, "", false, {255, 255, 255, 255}, 0, 0, 0, 0},
        {2, "Main\\Textures\\missing.tga", false, {1, 2, 255, 255}, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.n);
        SignSettings s;
        WorldEntityReadSign(world, Def("Sign", c.n), &s);
        EXPECT_EQ(c.image, s.image);
        EXPECT_EQ(c.hasImage, s.hasImage);
        ExpectColor(c.color, s.color);
        EXPECT_FLOAT_EQ(c.l / 640, s.left);
        EXPECT_FLOAT_EQ(c.t / 480, s.top);
        EXPECT_FLOAT_EQ(c.r / 640, s.right);
        EXPECT_FLOAT_EQ(c.b / 480, s.bottom);
    }
}

TEST_F(LoadersTest, TriggersGoalsAndSteaks)
{
    TriggerSettings t;
    WorldEntityReadTrigger(world, Def("Trigger", 0), &t);
    EXPECT_TRUE(t.once);
    EXPECT_TRUE(t.allowMultiple);
    EXPECT_EQ("trig1", t.script);
    EXPECT_EQ("Main\\Maps\\all.scn", t.sceneFile);
    // Read over the first trigger's settings, so both flags and the script have to go back to
    // their defaults.
    WorldEntityReadTrigger(world, Def("Trigger", 1), &t);
    EXPECT_FALSE(t.once);
    EXPECT_FALSE(t.allowMultiple) << "only exactly 1 allows multiple runs";
    EXPECT_EQ("", t.script);

    struct Case
    {
        int n;
        // Expected are 1 for rescue, 3 for destroy and -1 for a type that is not known.
        int type;
        // The name is goal_ followed by the ID. Without an ID the target is none and the name is
        // goal alone.
        const char *target, *name;
    } goals[] = {
        {0, 1, "baby_1", "goal_baby_1"},
        {1, -1, "none", "goal"},
        {2, 3, "enemy_boss", "goal_enemy_boss"},
    };
    for (const Case& c : goals)
    {
        SCOPED_TRACE(c.n);
        GoalSettings s;
        WorldEntityReadGoal(world, Def("Goal", c.n), &s);
        EXPECT_EQ(c.type, s.type);
        EXPECT_EQ(c.target, s.target);
        EXPECT_EQ(c.name, s.name);
    }
    SteakSettings steak;
    WorldEntityReadSteak(world, Def("Steak", 0), &steak);
}

TEST_F(LoadersTest, OuchFieldsShowTheirGasOnlyForBGasOne)
{
    struct Case
    {
        int n;
        // A missing amount reads as 0, as in the third field.
        int hit;
        bool gas;
        const char* texture;
        std::vector<int> color;
    } cases[] = {
        {0, 1, false, "", {255, 255, 255}},
        {1, 3, true, "Main\\Textures\\gas.tga", {1, 2, 3}},
        {2, 0, true, "", {255, 255, 255}}, // hurts as gas, shows nothing
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.n);
        OuchFieldSettings s;
        WorldEntityReadOuchField(world, Def("OuchField", c.n), &s);
        EXPECT_EQ(c.hit, s.hitAmount);
        EXPECT_EQ(c.gas, s.gas);
        EXPECT_EQ(c.texture, s.texture);
        ExpectColor(c.color, s.color);
    }
}

TEST_F(LoadersTest, LightningBoltsAreBoundedByTheirBox)
{
    MapObjectPlacement at;
    WorldEntityReadPlacement(world->level, Def("Lightning", 0), &at);
    LightningSettings s;
    // The placement must be read first: the reader gets the box from it and does not look at the
    // brush itself.
    WorldEntityReadLightning(world, Def("Lightning", 0), at, &s);
    EXPECT_EQ(3000, s.deactivateDelay);
    EXPECT_EQ("Main\\Textures\\bolt.tga", s.texture);
    ExpectColor({200, 220, 255}, s.color);
    EXPECT_EQ(8, s.size);
    EXPECT_EQ(10, s.particleCount);
    EXPECT_EQ(5u, s.pointCount);
    EXPECT_EQ(500, s.fadeTime);
    EXPECT_EQ(200, s.moveTime);
    // The brush spans map x 200..264, y 300..316, z 0..128: in the level x 200..264, y 0..128,
    // z -316..-300.
    const float lo[3] = {200, 0, -316}, hi[3] = {264, 128, -300};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(lo[i], s.boxMin[i], 1e-3) << i;
        EXPECT_NEAR(hi[i], s.boxMax[i], 1e-3) << i;
    }

    WorldEntityReadPlacement(world->level, Def("Lightning", 1), &at);
    WorldEntityReadLightning(world, Def("Lightning", 1), at, &s);
    EXPECT_EQ(0, s.deactivateDelay) << "a missing delay is 0 ms";
    EXPECT_EQ(0u, s.pointCount) << "a negative count is none, not four thousand million";
    ExpectColor({255, 255, 255}, s.color);
    // A bolt placed by origin has a box without extent that lies at its position. Map 1 2 3 is (1,
    // 3, -2) in the level, hence the height of 3 below.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s.boxMin[i], s.boxMax[i]);
    EXPECT_EQ(3, s.boxMin[1]);
}

TEST(EntityKeyReaders, NumbersAreReadAsFormattedReadingWouldButChecked)
{
    struct Case
    {
        const char* value;
        bool isInt;
        int i;
        bool isFloat;
        float f;
        bool isDouble;
        double d;
    } cases[] = {
        {"12", true, 12, true, 12, true, 12},
        {"  -5", true, -5, true, -5, true, -5},
        {"12abc", true, 12, true, 12, true, 12},
        {"+7", true, 7, true, 7, true, 7},
        {"1.75", true, 1, true, 1.75f, true, 1.75},
        {"-0.25e1", true, 0, true, -2.5f, true, -2.5},
        {"abc", false, 0, false, 0, false, 0},
        {"", false, 0, false, 0, false, 0},
        {"-", false, 0, false, 0, false, 0},
        {"+-3", false, 0, false, 0, false, 0},
        {"99999999999", false, 0, true, 99999999999.0f, true, 99999999999.0},
        {"1e99", true, 1, false, 0, true, 1e99},
        {"1e999", true, 1, false, 0, false, 0},
        {"nan", false, 0, false, 0, false, 0},
        {"inf", false, 0, false, 0, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        EntityDef def;
        EntityKeyAdd(&def, "n", c.value);
        // The variables start at 0, so the 0 expected of a failed read means that the variable was
        // left alone.
        int i = 0;
        float f = 0;
        double d = 0;
        // Asked for with a capital N although the key was added as n: the letter case of key names
        // does not matter.
        EXPECT_EQ(c.isInt, _EntityKeyInt(&def, "N", &i));
        EXPECT_EQ(c.i, i);
        EXPECT_EQ(c.isFloat, _EntityKeyFloat(&def, "n", &f));
        EXPECT_EQ(c.f, f);
        EXPECT_EQ(c.isDouble, _EntityKeyDouble(&def, "n", &d));
        EXPECT_EQ(c.d, d);
    }
    EntityDef empty;
    // A value other than 0 shows that a missing key leaves the caller's default in place.
    int untouched = 42;
    EXPECT_FALSE(_EntityKeyInt(&empty, "n", &untouched));
    EXPECT_EQ(42, untouched);
    // A flag has no separate answer for a missing key; it is simply false.
    EXPECT_FALSE(_EntityKeyFlag(&empty, "n"));
}

TEST(EntityKeyReaders, ColoursClampAndKeepWhatDoesNotRead)
{
    struct Case
    {
        const char* value;
        // With a comma three components are read, with a space four, where any run of spaces or
        // tabs parts the numbers.
        char sep;
        std::vector<int> expected; // from 9, 9, 9, 9
    } cases[] = {
        {"300,-5,128", ',', {255, 0, 128, 9}},
        {"1,2,3", ',', {1, 2, 3, 9}},
        {"1 ,2,3", ',', {1, 9, 9, 9}}, // the comma follows its number at once
        {"1, 2, 3", ',', {1, 2, 3, 9}},
        {"99999999999,0,0", ',', {255, 0, 0, 9}},
        {"a,b,c", ',', {9, 9, 9, 9}},
        {"4,5", ',', {4, 5, 9, 9}},
        {"10 20 30 40", ' ', {10, 20, 30, 40}},
        {"10  20\t30 999", ' ', {10, 20, 30, 255}},
        {"1 2", ' ', {1, 2, 9, 9}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        EntityDef def;
        EntityKeyAdd(&def, "c", c.value);
        // The 9 marks what was not written. In the comma cases the fourth component must keep it,
        // and after the first piece that does not read all later ones must too.
        uint8_t color[4] = {9, 9, 9, 9};
        _EntityKeyColor(&def, "c", c.sep, c.sep == ' ' ? 4 : 3, color);
        ExpectColor(c.expected, color);
    }
}

TEST(EntityKeyReaders, PositionsAndFacings)
{
    struct Case
    {
        const char* origin;
        const char* angle;
        // A position is taken whole or not at all: 1 2 has two good numbers, yet the vector keeps
        // its 7s.
        bool placed;
        vec3 position;
        // The angle is in degrees and starts at the map's x axis. At 90 it points along the map's
        // y, which is -z in the level.
        bool faced;
        vec3 facing;
    } cases[] = {
        {"10 20 30", "0", true, {10, 30, -20}, true, {1, 0, 0}},
        {"1 2", "90", false, {7, 7, 7}, true, {0, 0, -1}},
        {"1 x 3", "north", false, {7, 7, 7}, false, {7, 7, 7}},
        {"-1.5 0 2e1", "180", true, {-1.5f, 20, 0}, true, {-1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.origin);
        EntityDef def;
        EntityKeyAdd(&def, "origin", c.origin);
        EntityKeyAdd(&def, "angle", c.angle);
        // Starting both at 7 shows that a failed read writes nothing, not even zeros.
        vec3 p = {7, 7, 7}, f = {7, 7, 7};
        EXPECT_EQ(c.placed, _EntityKeyPosition(&def, &p));
        ExpectVec(c.position, p);
        EXPECT_EQ(c.faced, _EntityKeyFacing(&def, &f));
        ExpectVec(c.facing, f);
    }
}
