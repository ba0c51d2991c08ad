// The map objects' base: the update rule, what touching one does, the brush
// model hidden on deletion and the scripts run to their end in one frame; the
// keys every map object reads, on a compiled room with brush models; the
// placement a block gives, the same as the common keys give; and the report of
// each block whose object is not made yet.
#include "../entities_loaders_testing.h"
#include "entities_mapobject_testing.h"
#include "game/entities/mapobjects/mapobject.h"
#include "game/entity/projectile.h"
#include "platform/core/errorlog.h"

#include <algorithm>
#include <set>

namespace
{

// A map object of any subtype that notes its messages, and whether the other entity was
// still alive when its own reaction to a touch ran.
class NotingObject : public MapObject
{
public:
    explicit NotingObject(int subtype) : MapObject(subtype) {}
    // MapObject's own OnMessage is not called from here, so what the tests observe comes from
    // Update and OnCollide themselves and not from a handler of the base class.
    int OnMessage(int msg, intptr_t a, intptr_t) override
    {
        messages.push_back(msg);
        // For MSG_COLLIDE the first argument holds the other entity's pointer, so the cast is made
        // for that message alone. The flag is sampled at this moment because OnCollide may set
        // EF_DEAD on the other entity once this returns.
        if (msg == MSG_COLLIDE) otherAliveThen = !(((Entity*)a)->flags & EF_DEAD);
        return 1;
    }
    std::vector<int> messages;
    // Starts false, so a touch that sends no MSG_COLLIDE fails the check just as one that kills
    // the other entity too early does.
    bool otherAliveThen = false;
};

// Riders are held as object IDs and not as pointers, so the search compares IDs.
bool HasRider(const Entity& carrier, const Entity& rider)
{
    for (const ObjectID& r : carrier.riders)
        if (ObjectIDEqual(r, rider.id)) return true;
    return false;
}

} // namespace

TEST_F(MapObjectTest, AnInactiveObjectIsNotUpdatedButStillReactsToTouches)
{
    NotingObject o(MAPOBJECT_BUTTON);
    EXPECT_EQ(ENTITY_OBJECT, o.type);
    EXPECT_TRUE(o.flags & EF_SHADOW);
    o.Update();
    // Comparing the whole list proves that one update sends exactly one message, not merely that
    // MSG_UPDATE is among them.
    EXPECT_EQ(std::vector<int>{MSG_UPDATE}, o.messages);
    o.flags |= EF_INACTIVE;
    o.messages.clear();
    // The return value stays 1 for an inactive object; only the message is left out.
    EXPECT_EQ(1, o.Update());
    EXPECT_TRUE(o.messages.empty());
    Entity creature(ENTITY_KIVKIV, 0);
    HitRecord hit = {};
    o.OnCollide(&creature, &hit);
    // The list was emptied above and the skipped update added nothing, so the touch accounts for
    // the single entry while EF_INACTIVE is still set.
    EXPECT_EQ(std::vector<int>{MSG_COLLIDE}, o.messages);
}

TEST_F(MapObjectTest, ShotsAreAbsorbedAfterTheObjectsOwnReactionAndPlatformsTakeRiders)
{
    // Each row is one touch of the object by another entity. The last three columns say whether
    // the other entity is marked dead, whether it becomes a rider of the object, and whether the
    // object becomes a rider of it.
    struct Case
    {
        const char* what;
        int objectSubtype;
        int otherType, otherSubtype;
        uint32_t otherFlags;
        bool otherDies, objectCarries, otherCarries;
    } cases[] = {
        {"a shot on a button", MAPOBJECT_BUTTON, ENTITY_PROJECTILE, PROJECTILE_SHOT, 0, true, false,
         false},
        {"a shot on a sign", MAPOBJECT_SIGN, ENTITY_PROJECTILE, PROJECTILE_SHOT, 0, true, false,
         false},
        {"a push box passes", MAPOBJECT_BLOCK, ENTITY_PROJECTILE, PROJECTILE_PUSHBOX, EF_PASS,
         false, false, false},
        {"a creature on a platform", MAPOBJECT_PLATFORM, ENTITY_KIVKIV, 0, 0, false, true, false},
        {"an enemy on a platform", MAPOBJECT_PLATFORM, ENTITY_ENEMY, 0, 0, false, true, false},
        {"a block on a platform", MAPOBJECT_PLATFORM, ENTITY_OBJECT, MAPOBJECT_BLOCK, 0, false,
         true, false},
        {"a platform under a block", MAPOBJECT_BLOCK, ENTITY_OBJECT, MAPOBJECT_PLATFORM, 0, false,
         false, true},
        {"a creature on a button", MAPOBJECT_BUTTON, ENTITY_KIVKIV, 0, 0, false, false, false},
        {"a lever on a platform", MAPOBJECT_PLATFORM, ENTITY_OBJECT, MAPOBJECT_LEVER, 0, false,
         false, false},
        {"an item on a platform", MAPOBJECT_PLATFORM, ENTITY_ITEM, 0, 0, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Entity owner(ENTITY_KIVKIV, 0);
        NotingObject o(c.objectSubtype);
        // Shots and push boxes are built as real Projectiles, owned by the creature above, while a
        // plain Entity with the right type and subtype is enough for the others. They live on the
        // heap and are deleted at the end of the pass.
        Entity* other = c.otherType == ENTITY_PROJECTILE ? new Projectile(c.otherSubtype, owner.id)
                                                         : new Entity(c.otherType, c.otherSubtype);
        // Added to the flags the constructor set, not put in their place. Only the push box row
        // uses this, for EF_PASS.
        other->flags |= c.otherFlags;
        HitRecord hit = {};
        o.OnCollide(other, &hit);
        EXPECT_TRUE(o.otherAliveThen) << "the object's own reaction comes first";
        // Being absorbed means getting EF_DEAD, not being deleted, so the pointer can still be
        // read here.
        EXPECT_EQ(c.otherDies, (other->flags & EF_DEAD) != 0);
        EXPECT_EQ(c.objectCarries, HasRider(o, *other));
        // Riding is checked in both directions because the platform may be either party. With a
        // block as the object and a platform as the other, the block's ID has to turn up in the
        // other's riders.
        EXPECT_EQ(c.otherCarries, HasRider(*other, o));
        delete other;
    }
}

TEST_F(MapObjectTest, DeletingABrushModelObjectHidesOnlyItsOwnBrushModel)
{
    CompiledLevel room(MapFixtureBrushModels());
    ASSERT_NE(nullptr, room.level);
    // Deleting an object passes no level along, so the world has to know the room before the
    // objects go.
    world->level = room.level;
    // A point falling through the middle of each brush model.
    auto hits = [&](int model)
    {
        vec3 lo, hi;
        QBSPModelGetMin(room.level, model, &lo);
        QBSPModelGetMax(room.level, model, &hi);
        // The trace starts 10 units above the model's top and ends 10 below its bottom, at the
        // middle of its x and z bounds, so it crosses the full height.
        vec3 top = {(lo.x + hi.x) / 2, hi.y + 10, (lo.z + hi.z) / 2};
        vec3 bottom = {top.x, lo.y - 10, top.z};
        HitRecord h;
        return QBSPTraceModel(room.level, model, nullptr, nullptr, &top, &bottom, &h, 1.0f) == 1;
    };
    // Both models must be hit before anything is deleted; otherwise a miss later on would prove
    // nothing.
    ASSERT_TRUE(hits(1));
    ASSERT_TRUE(hits(2));
    MapObject* lift = new MapObject(MAPOBJECT_PLATFORM);
    lift->box.brushModel = 1;
    // This object is given no brush model. Deleting it must leave model 1 as it was, which the
    // next check confirms before the lift goes.
    MapObject* byOrigin = new MapObject(MAPOBJECT_DOODAD);
    delete byOrigin;
    EXPECT_TRUE(hits(1));
    delete lift;
    EXPECT_FALSE(hits(1));
    EXPECT_TRUE(hits(2));
    // The room is destroyed when the test body ends, before the fixture's TearDown runs, so the
    // world must not keep pointing at it.
    world->level = nullptr;
}

TEST_F(MapObjectTest, ASwitchScriptRunsToItsEndInOneCallWithTheObjectAsItsOwner)
{
    // The on section counts 1, then 10 in each of five passes with i from 0 to 4, then 100. The
    // off section counts 1000, a sum that cannot be mistaken for part of the other.
    std::string scene =
        Scene(SceneSection("on", "count ( 1 )\nint i\nWhile ( i < 5 ) {\ninc_i ( i )\n"
                                 "count ( 10 )\n}\ncount ( 100 )\n") +
              SceneSection("off", "count ( 1000 )\n"));
    MapObject o(MAPOBJECT_BUTTON);
    EXPECT_EQ(1, o.SetSwitchScript(true, scene.c_str(), "on"));
    EXPECT_EQ(1, o.SetSwitchScript(false, scene.c_str(), "off"));
    ASSERT_NE(nullptr, o.onScript);
    EXPECT_TRUE(o.RunSwitchScript(true));
    // 1 + 5 * 10 + 100 = 151, all reached within the single call and without a frame in between.
    EXPECT_EQ(151, ScriptCountTotal);
    ASSERT_FALSE(ScriptCountOwners.empty());
    // The count command notes the owner at each run, so the first entry shows whom the script ran
    // for: a map object, identified by its ID.
    EXPECT_EQ(SCRIPTOWNER_MAPOBJECT, ScriptCountOwners[0].kind);
    EXPECT_TRUE(ObjectIDEqual(o.id, ScriptCountOwners[0].object));
    // Run again it starts from the top: locals keep their values, so the loop is done at once.
    EXPECT_TRUE(o.RunSwitchScript(true));
    // The second run adds only 1 + 100 = 101, because i is still 5 and the loop body is skipped.
    EXPECT_EQ(151 + 101, ScriptCountTotal);
    EXPECT_TRUE(o.RunSwitchScript(false));
    EXPECT_EQ(151 + 101 + 1000, ScriptCountTotal);
    o.ClearSwitchScript(false);
    EXPECT_EQ(nullptr, o.offScript);
    // With its script cleared, a side has nothing to run and the call says so by returning false.
    EXPECT_FALSE(o.RunSwitchScript(false));
    EXPECT_TRUE(Log().empty());
}

TEST_F(MapObjectTest, AScriptThatWouldNeverEndStopsAtTheCapWithOneLogLine)
{
    // The hold command returns 0 each time it is run, so the held script stays on that line and
    // its second count is not reached. The endless one has a loop condition that stays true.
    std::string scene = Scene(SceneSection("held", "count ( 1 )\nhold ( 0 )\ncount ( 1 )\n") +
                              SceneSection("endless", "While ( 1 ) {\ncount ( 1 )\n}\n"));
    struct Case
    {
        const char* label;
        // -1 means the exact number is not checked, since it depends on how many steps the cap
        // leaves to the loop.
        int counted; // after one run
    } cases[] = {{"held", 1}, {"endless", -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // The log and the total are shared by both rows, so each starts from empty; otherwise the
        // second would also see the first one's line and count.
        ErrorLogClear();
        ScriptCountTotal = 0;
        MapObject o(MAPOBJECT_LEVER);
        o.SetSwitchScript(true, scene.c_str(), c.label);
        // A script cut off at the cap still counts as having run: the result is true, and only the
        // log tells the difference.
        EXPECT_TRUE(o.RunSwitchScript(true));
        if (c.counted >= 0)
        {
            EXPECT_EQ(c.counted, ScriptCountTotal);
        }
        EXPECT_GT(ScriptCountTotal, 0);
        // One pass of the endless loop adds 1 to the total, so the total measures the passes made
        // and has to stay within the cap.
        EXPECT_LE(ScriptCountTotal, MAPOBJECT_SCRIPT_STEP_CAP);
        // The whole log is compared, so a line repeated for each step or pass would fail here as
        // well.
        EXPECT_EQ(std::vector<std::string>{std::string("Object Script Step Cap: ") + c.label},
                  Log());
    }
}

TEST_F(MapObjectTest, ALabelMissingFromTheSceneIsLoggedOnceAtLoad)
{
    // The cut section has its begin mark but no end mark. It has to be treated like a label that
    // is not there at all.
    std::string scene = Scene(SceneSection("here", "count ( 1 )\n") + "[cut_begin]\ncount ( 1 )\n");
    MapObject o(MAPOBJECT_BUTTON);
    o.SetSwitchScript(true, scene.c_str(), "elsewhere");
    o.SetSwitchScript(false, scene.c_str(), "cut");
    EXPECT_EQ(nullptr, o.onScript);
    EXPECT_EQ(nullptr, o.offScript);
    EXPECT_EQ((std::vector<std::string>{"Object Script Not Found: elsewhere",
                                        "Object Script Not Found: cut"}),
              Log());
    // Running a side whose label was not found returns false and adds no further line to the log.
    EXPECT_FALSE(o.RunSwitchScript(true));
    EXPECT_FALSE(o.RunSwitchScript(false));
    // No label, no script and nothing to report; a later label replaces the script held.
    o.SetSwitchScript(true, scene.c_str(), "");
    o.SetSwitchScript(true, scene.c_str(), "here");
    o.SetSwitchScript(true, scene.c_str(), "here");
    // Still the two lines from before: neither the empty label nor the label that was found adds
    // one.
    EXPECT_EQ(2u, Log().size());
    EXPECT_TRUE(o.RunSwitchScript(true));
    // The label was set twice, yet the script counts once, so the second setting replaced the
    // first and did not add to it.
    EXPECT_EQ(1, ScriptCountTotal);
}

namespace
{

// Gives these tests a suite of their own on the plain world fixture; they need none of the script
// commands that MapObjectTest registers.
class CommonKeysTest : public WorldTest
{
};

} // namespace

TEST_F(CommonKeysTest, CommonKeysOnAMapObject)
{
    CompiledLevel room(MapFixtureBrushModels());
    ASSERT_NE(nullptr, room.level);
    world->level = room.level;
    vec3 lift;
    // The expected position of an object with model *1 is that model's offset. The row using it
    // also gives an origin of 500 500 500, which must be ignored.
    QBSPModelGetOffset(room.level, 1, &lift);
    const float pi = 3.14159265f;
    struct Case
    {
        std::string keys;
        // Map coordinates x y z become x, z, -y, so origin "10 20 30" is expected at (10, 30,
        // -20). Angle 0 faces +x and angle 90 faces -z, which is also the direction without an
        // angle key.
        vec3 position, direction;
        int brushModel;
        uint32_t flags;
        const char* said = nullptr; // the end of the one line logged; null: none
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
        {MapKey("model", "*9") + MapKey("origin", "500 500 500"),
         {0, 0, 0},
         {0, 0, -1},
         -1,
         0,
         "model names no brush model of the level: *9"},
        // Not "*N" of a brush model: the level's author hears of it.
        {MapKey("model", "*0"), {0, 0, 0}, {0, 0, -1}, -1, 0, "no brush model of the level: *0"},
        {MapKey("model", "*lift"),
         {0, 0, 0},
         {0, 0, -1},
         -1,
         0,
         "does not read as a number: *lift"},
        {MapKey("model", "lift") + MapKey("origin", "1 1 1"),
         {1, 1, -1},
         {0, 0, -1},
         -1,
         0,
         "model names no brush model of the level: lift"},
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
        ErrorLogClear();
        // The result is 1 in each row, also where a value is rejected: a bad key costs its value,
        // not the object.
        EXPECT_EQ(1, WorldEntityLoadCommon(world, room.level, &def, &e));
        // The model key's line, when it is not a brush model's (other keys may say theirs).
        std::string said;
        for (int i = 0; i < ErrorLogCount(); ++i)
            if (strstr(ErrorLogMessage(i), ": model ")) said += ErrorLogMessage(i);
        if (c.said)
        {
            const std::string end = c.said;
            // Compares only the end of the message, as its start names the block. The std::min
            // keeps the start index from wrapping below zero when the message is shorter than
            // expected; an empty one then gives a plain mismatch instead of an exception.
            EXPECT_EQ(end, said.substr(said.size() - std::min(said.size(), end.size()))) << said;
        }
        else
            EXPECT_EQ("", said);
        EXPECT_NEAR(c.position.x, e.position.x, 1e-4);
        EXPECT_NEAR(c.position.y, e.position.y, 1e-4);
        EXPECT_NEAR(c.position.z, e.position.z, 1e-4);
        // A tolerance is needed because cosf(pi / 2) in float is a tiny number and not exactly 0.
        EXPECT_NEAR(c.direction.x, e.direction.x, 1e-4);
        EXPECT_NEAR(c.direction.z, e.direction.z, 1e-4);
        EXPECT_EQ(c.brushModel, e.box.brushModel);
        EXPECT_EQ(c.flags, e.flags);
        // Home has to follow the final position, including the one taken from a brush model's
        // offset.
        EXPECT_EQ(e.position.x, e.home.x);
        EXPECT_EQ(e.position.y, e.home.y);
        // No row may end up with a model, not even the one whose modelFile path climbs out of the
        // folder.
        EXPECT_EQ(nullptr, e.GetModel());
    }
    world->level = nullptr;
}

TEST_F(CommonKeysTest, ABrushModelObjectTakesTheModelsBoundsAroundItsPosition)
{
    CompiledLevel room(MapFixtureBrushModels());
    world->level = room.level;
    EntityDef def;
    // StageReq holds two numbers in one key: "2,3" is read as stage 2 and level 3.
    EntityKeyParse(&def, (MapKey("model", "*1") + MapKey("ID", "lift") + MapKey("StageReq", "2,3") +
                          MapKey("CollectionReq", "gem"))
                             .c_str());
    Entity e(ENTITY_OBJECT, 0);
    WorldEntityLoadCommon(world, room.level, &def, &e);
    vec3 lo, hi;
    QBSPModelGetMin(room.level, 1, &lo);
    QBSPModelGetMax(room.level, 1, &hi);
    EXPECT_EQ("lift", e.name);
    EXPECT_EQ(2, e.stageReq);
    EXPECT_EQ(3, e.levelReq);
    EXPECT_EQ("gem", e.collectionReq);
    // The box is relative to the position, so position plus box corner must give back the model's
    // bounds in the level.
    EXPECT_FLOAT_EQ(lo.x, e.position.x + e.box.min[0]);
    EXPECT_FLOAT_EQ(hi.y, e.position.y + e.box.max[1]);
    EXPECT_FLOAT_EQ(hi.z, e.position.z + e.box.max[2]);
    // A negative lower bound shows that the position lies above the model's bottom and that the
    // box was not left in level coordinates.
    EXPECT_LT(e.box.min[1], 0);
    world->level = nullptr;
}

TEST_F(CommonKeysTest, ObjectsWithoutIDGetNamesOfTheirOwn)
{
    EntityDef def;
    // An ID key with an empty value has to count as no ID.
    EntityKeyParse(&def, MapKey("ID", "").c_str());
    Entity a(ENTITY_OBJECT, 0), b(ENTITY_OBJECT, 0);
    WorldEntityLoadCommon(world, nullptr, &def, &a);
    WorldEntityLoadCommon(world, nullptr, &def, &b);
    // rfind with start 0 can match only at the beginning, so this tests for the prefix. What
    // follows the prefix must differ between the two objects.
    EXPECT_EQ(0u, a.name.rfind("obj_", 0));
    EXPECT_NE(a.name, b.name);
}

TEST_F(LoadersTest, EveryBlockMakesItsObjectAndOnlyMissingFilesScriptsAndUntakenValuesAreReported)
{
    std::map<std::string, int> failed;
    // Multisets keep duplicates, so a line reported twice fails the comparisons below instead of
    // vanishing.
    std::multiset<std::string> scriptsMissing, untaken, noKind;
    int noFile = 0;
    for (const std::string& line : Log())
    {
        const std::string prefix = "WorldEntityLoadAll Error Loading: ";
        const std::string missing = "Object Script Not Found: ";
        if (line.find(missing) == 0)
        {
            scriptsMissing.insert(line.substr(missing.size()));
            continue;
        }
        const std::string unknown = "WorldEntityLoadEnemy Unknown Type: ";
        if (line.find(unknown) == 0)
        {
            noKind.insert(line.substr(unknown.size()));
            continue;
        }
        // Lines about a value that was not taken are recognised by the block's description and
        // kept whole, since block, key and value all matter in the comparison.
        if (line.find(": (no ID") != std::string::npos)
        {
            untaken.insert(line);
            continue;
        }
        // The enemies' classes are there, their definition files are not in this folder.
        if (line == "Creature::Load: Data File Not Found")
        {
            ++noFile;
            continue;
        }
        // Whatever none of the branches above took must be a block's loading error. Any other line
        // stops the test here, so a new kind of message cannot pass unnoticed.
        ASSERT_EQ(0u, line.find(prefix)) << line;
        failed[line.substr(prefix.size())]++;
    }
    // Every class is there: no block fails. Items of no kind, eggs, items without file and
    // collection items found before make nothing by rights and are not reported; an enemy of
    // no kind is said, for a goal that watches it waits for it in vain.
    const std::map<std::string, int> none = {};
    EXPECT_EQ(none, failed);
    EXPECT_EQ(3, noFile) << "the ZudodAzid and the two FungaSpies";
    EXPECT_EQ((std::multiset<std::string>{"\"Dragon\" (ID nobody)", "no Type (ID untyped)"}),
              noKind);
    // The map has no scene file: every script label its objects name is reported, once.
    const std::multiset<std::string> labels = {"lever_on", "lever_off", "btn_on", "btn_off",
                                               "trig1"};
    EXPECT_EQ(labels, scriptsMissing);
    // Each value the level's author wrote and the loaders could not take, once; the files the
    // blocks name are not in this folder.
    const std::multiset<std::string> told = {
        "Enemy: (no ID, origin 1 2): scanAngle does not read as a number: wide",
        "Enemy: (no ID, origin 1 2): scanLength does not read as a number: 1e99",
        "Enemy: (no ID, origin 1 2): origin does not read as a number: 1 2",
        "Enemy: (no ID, origin 1 2): angle does not read as a number: north",
        "Block: (no ID): debrisModel names no file: Models\\debris.ms3d",
        "Block: (no ID): debrisModel leaves the data folder: ..\\debris.ms3d",
        "Button: (no ID, origin 8 0 0): bPushable does not read as a number: yes",
        "Platform: (no ID): spdDelay does not read as a number: fast",
        "Turret: (no ID): ProjModel names no file: Models\\shot.ms3d",
        "Turret: (no ID): TextureFX names no file: Textures\\trail.tga",
        "Turret: (no ID): bActive does not read as a number: off",
        "Turret: (no ID): clrFX does not read as a number: 10",
        "Geyser: (no ID): TextureFX names no file: Textures\\steam.tga",
        "Geyser: (no ID): upSpd does not read as a number: 1e300",
        "Goal: (no ID): type names no goal type: home",
        "Teleport: (no ID): TextureFX names no file: Textures\\ring.tga",
        "Sign: (no ID): image names no file: Textures\\missing.tga",
        "Sign: (no ID): color does not read as a number: 1 2",
        "OuchField: (no ID): TextureFX names no file: Textures\\gas.tga",
        "Lightning: (no ID): FXTexture names no file: Textures\\bolt.tga",
    };
    EXPECT_EQ(told, untaken);
    // A path makes no log line when it loads, so its presence is checked by looking it up by name.
    EXPECT_NE(nullptr, IDPoolGet<WaypointPath>(world->FindWaypointPath("route")));
}

TEST_F(LoadersTest, ThePlacementIsTheOneTheCommonKeysGive)
{
    // Two blocks of each class are read both ways: once straight into a placement, once through
    // the common keys into a probe entity.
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
                // Exact equality is intended: both ways have to arrive at the same numbers, not
                // merely at close ones.
                EXPECT_EQ(probe->box.min[i], at.boxMin[i]);
                EXPECT_EQ(probe->box.max[i], at.boxMax[i]);
            }
            delete probe;
        }
    MapObjectPlacement brush;
    WorldEntityReadPlacement(world->level, Def("Lever", 0), &brush);
    // The loop above would also pass if both ways found no brush model, so the first lever is
    // pinned to a real one. Index 1 is the vertical axis.
    EXPECT_GT(brush.brushModel, 0);
    EXPECT_NEAR(32, brush.boxMax[1] - brush.boxMin[1], 1e-3) << "the lever's brush is 32 high";
}
