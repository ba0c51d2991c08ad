// The entity base: the in-motion rule, the box, model and brush model that
// follow the position, riders carried down and up, contacts, the availability
// test against a profile, and the kind-name tables.
#include "../game_levels.h"
#include "entity_testing.h"
#include "game/stage/stage.h"
#include "gfx/scene/instance.h"
#include "gfx/scene/model.h"
#include "platform/core/ini.h"

#include "../../gfx/scene/model_fixtures.h"

namespace
{

// Compares exactly, which suits these tests because their positions and velocities are small whole
// numbers. EXPECT reports every axis that differs instead of stopping at the first.
void ExpectVec(vec3 want, vec3 got)
{
    EXPECT_EQ(want.x, got.x);
    EXPECT_EQ(want.y, got.y);
    EXPECT_EQ(want.z, got.z);
}

// The box keeps its position as an array, the entity as a vec3; this bridges the two.
void ExpectBoxAt(vec3 want, const CollisionBox& b)
{
    EXPECT_EQ(want.x, b.position[0]);
    EXPECT_EQ(want.y, b.position[1]);
    EXPECT_EQ(want.z, b.position[2]);
}

} // namespace

using EntityBase = EntityTest;

// The constructor enters the entity in the handle pool and in EntityList, and the destructor takes
// it out of both. A handle kept past the delete must give null, as other entities hold handles and
// not pointers.
TEST_F(EntityBase, StartsAsTheTableSaysAndLeavesNoHandleBehind)
{
    Entity* e = new Entity(ENTITY_ITEM, 2);
    ObjectID id = e->GetHandle();
    EXPECT_EQ(e, IDPoolGet<Entity>(id));
    EXPECT_EQ(0u, e->flags);
    // -1 marks a box without a brush model, since 0 and up are model numbers.
    EXPECT_EQ(-1, e->box.brushModel);
    EXPECT_EQ(nullptr, e->box.planes);
    ExpectVec({0, 0, -1}, e->direction);
    ExpectVec({0, 0, 0}, e->velocity);
    EXPECT_EQ("none", e->collectionReq);
    // -1 in either half means that no stage is required.
    EXPECT_EQ(-1, e->stageReq);
    EXPECT_EQ(-1, e->levelReq);
    // A fraction of 1 is a move that went its whole way, so a new entity has hit nothing yet.
    EXPECT_EQ(1.0f, e->groundFraction);
    EXPECT_EQ(1.0f, e->hit.fraction);
    EXPECT_TRUE(ObjectIDEqual(NULL_OBJECTID, e->hitEntity));
    EXPECT_FALSE(e->inMotion);
    EXPECT_STREQ("dumbass", e->GetSubTypeName());
    EXPECT_STREQ("item", e->GetTypeName());
    EXPECT_EQ(1u, EntityList.size());
    delete e;
    EXPECT_EQ(nullptr, IDPoolGetObject(&id));
    EXPECT_TRUE(EntityList.empty());
}

// The flag guards the velocity that a move still has to use up. A refused call returns false and
// changes nothing, and setting the position drops the rest of the move and opens the entity to new
// velocities.
TEST_F(EntityBase, VelocityIsRefusedWhileInMotionUntilThePositionIsSet)
{
    TestEntity e("walker");
    EXPECT_TRUE(e.SetVelocity({1, 2, 3}));
    ExpectVec({1, 2, 3}, e.velocity);
    e.inMotion = true; // velocity was left over after a physics pass
    EXPECT_FALSE(e.SetVelocity({9, 9, 9}));
    ExpectVec({1, 2, 3}, e.velocity);
    e.SetPosition({5, 0, 5});
    EXPECT_FALSE(e.inMotion);
    EXPECT_TRUE(e.SetVelocity({0, -1, 0}));
    ExpectVec({0, -1, 0}, e.velocity);
}

TEST_F(EntityBase, WithoutAModelTheBoxFollowsThePosition)
{
    // What the others collide with is the box, so it must be where the entity is.
    TestEntity e("modelless", ENTITY_KIVKIV, 0, {10, 20, 30});
    ExpectBoxAt({10, 20, 30}, e.box);
    e.SetPosition({-4, 2, 8});
    ExpectBoxAt({-4, 2, 8}, e.box);
    ExpectVec({-4, 2, 8}, e.GetPosition());
}

TEST_F(EntityBase, ABrushModelMovesInTheCurrentLevelAndKeepsItsBox)
{
    CompiledLevel L(MapFixtureBrushModels());
    ASSERT_NE(nullptr, L.level);
    Entity lift(ENTITY_OBJECT, 2);
    // Set by hand here; from now on SetPosition and ShowModel act on brush model 1 of the current
    // level.
    lift.box.brushModel = 1;
    vec3 before;
    QBSPModelGetOffset(L.level, 1, &before);

    // A brush model's position is its centre. No level yet: nothing to move.
    const vec3 raised = {before.x, before.y + 40, before.z};
    // The test level exists but is not yet the world's level, so this call must leave the brush
    // model where it is. The same call after UseLevel moves it.
    lift.SetPosition(raised);
    vec3 offset;
    QBSPModelGetOffset(L.level, 1, &offset);
    ExpectVec(before, offset);

    UseLevel(L.level);
    lift.SetPosition(raised);
    QBSPModelGetOffset(L.level, 1, &offset);
    ExpectVec(raised, offset);
    ExpectBoxAt({0, 0, 0}, lift.box); // the brush model is the box
    lift.ShowModel(false);
    HitRecord h;
    // A cube of 16 falling straight down from y 200 to 0 through the lift's place: it meets the
    // model when shown and passes when hidden, so hiding also switches off the collision.
    vec3 mins = {-8, -8, -8}, maxs = {8, 8, 8}, s = {256, 200, -256}, e = {256, 0, -256};
    EXPECT_EQ(0, QBSPTraceModel(L.level, 1, &mins, &maxs, &s, &e, &h, 1.0f)) << "hidden";
    lift.ShowModel(true);
    EXPECT_EQ(1, QBSPTraceModel(L.level, 1, &mins, &maxs, &s, &e, &h, 1.0f));
}

TEST_F(EntityBase, AModelInstanceFollowsTheEntityAndGoesWithIt)
{
    TestGraphics graphics;
    TempDir dir;
    ASSERT_TRUE(WriteFile(dir / "tri.ms3d", Ms3dFixture::Triangle1().Bytes()));
    // Nine states, so that the victory state, number 8, exists in the file.
    std::string states = "numStates=9\n";
    for (int i = 0; i < 9; i++) states += "s=0 e=0 d=100\n";
    ASSERT_TRUE(WriteFile(dir / "tri.anm", states));
    Model* model = ModelLoad(0, (dir / "tri.ms3d").c_str());
    ASSERT_NE(nullptr, model);
    // Counted outside the block, so that the count after it shows whether both entities freed
    // their instances when they went out of scope.
    int before = InstanceCount();
    {
        TestEntity e("shown", ENTITY_KIVKIV);
        e.SetModel(InstanceCreate(0, model, 0, 0, 0, 1, (dir / "tri.anm").c_str()));
        ModelInstance* inst = e.GetModel();
        ASSERT_NE(nullptr, inst);
        // Freeing the old instance before taking the new one would leave the entity with a freed
        // pointer here.
        e.SetModel(inst); // the same one again is kept, not freed
        ASSERT_EQ(inst, e.GetModel());
        e.SetPosition({3, 4, 5});
        EXPECT_EQ(3, inst->position[0]);
        EXPECT_EQ(4, inst->position[1]);
        EXPECT_EQ(5, inst->position[2]);
        ExpectBoxAt({3, 4, 5}, e.box);
        e.SetDirection({1, 0, 0});
        EXPECT_EQ(1, inst->direction[0]);
        e.ShowModel(false);
        EXPECT_TRUE(InstanceIsHidden(inst));
        e.ShowModel(true);
        EXPECT_FALSE(InstanceIsHidden(inst));
        // The player's creatures play their victory state; others do not.
        TestEntity enemy("enemy", ENTITY_ENEMY);
        // The enemy gets the same model and states, so only its kind can explain why it stays in
        // state 0.
        enemy.SetModel(InstanceCreate(0, model, 0, 0, 0, 1, (dir / "tri.anm").c_str()));
        EntityVictoryAnimAll();
        EXPECT_EQ(8, InstanceGetState(inst));
        EXPECT_EQ(0, InstanceGetState(enemy.GetModel()));
        EXPECT_EQ(before + 2, InstanceCount());
    }
    EXPECT_EQ(before, InstanceCount());
    ModelRelease(&model);
}

// A platform moving up adds its x and z but replaces the rider's y: {2, 4, -1} on {1, -1, 1} gives
// {3, 4, 0}. Adding y as well would give 3 and the rider would lag behind the platform. Moving
// down or level, the whole velocity is added, so the rider's own fall is kept.
TEST_F(EntityBase, RidersAreCarriedDownByTheWholeVelocityAndUpAtThePlatformsPace)
{
    struct
    {
        const char* what;
        vec3 platform, rider, want;
    } cases[] = {
        {"down", {0, -3, 0}, {1, -1, 0}, {1, -4, 0}},
        {"up: horizontal added, vertical replaced", {2, 4, -1}, {1, -1, 1}, {3, 4, 0}},
        {"level", {2, 0, 0}, {0, -1, 0}, {2, -1, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TestEntity platform("platform", ENTITY_OBJECT, 0);
        TestEntity rider("rider");
        platform.velocity = c.platform;
        rider.velocity = c.rider;
        // SetVelocity would refuse a rider in motion, so the result shows that carrying does not
        // depend on that flag.
        rider.inMotion = true; // carried whatever its own motion
        platform.AddRider(rider.GetHandle());
        // Added twice, as a rider may be touched more than once in a step. Counted twice, the
        // falling platform would give it a y of -7 instead of -4.
        platform.AddRider(rider.GetHandle());
        EXPECT_EQ(1u, platform.riders.size());
        platform.CarryRiders();
        ExpectVec(c.want, rider.velocity);
        // The list lasts for one carry: riders have to be added again before the next one.
        EXPECT_TRUE(platform.riders.empty());
    }
    // A rider that is gone is passed over.
    TestEntity platform("platform", ENTITY_OBJECT, 0);
    // On the heap, so that it can be deleted while the platform still holds its handle. The handle
    // then finds nothing, and the list must be emptied all the same.
    TestEntity* gone = new TestEntity("gone");
    platform.AddRider(gone->GetHandle());
    delete gone;
    platform.velocity = {0, 1, 0};
    platform.CarryRiders();
    EXPECT_TRUE(platform.riders.empty());
}

// Unlike AddRider, AddContact does not look for an entry already there, so a reader of the list
// may meet the same entity twice.
TEST_F(EntityBase, ContactsKeepDuplicates)
{
    TestEntity a("a"), b("b");
    a.AddContact(b.GetHandle());
    a.AddContact(b.GetHandle());
    EXPECT_EQ(2u, a.contacts.size());
    a.ClearContacts();
    EXPECT_TRUE(a.contacts.empty());
}

TEST_F(EntityBase, AvailabilityAgainstTheProfile)
{
    IniFile profile;
    // Only the value 1 counts as collected. Section and key are both matched with their letter
    // case, which is why "Collection" and "GEM" find nothing.
    IniSetInt(&profile, "collection", "gem", 1);
    IniSetInt(&profile, "collection", "lost", 0);
    IniSetInt(&profile, "collection", "twice", 2);
    IniSetInt(&profile, "Collection", "wrongcase", 1);
    // enables lists the calls that the update made: empty for no call, {0} for switched off and
    // {1} for switched on. An entity without a requirement gets no call at all and stays as it is.
    // If there are requirements, all of them must be met, and without a profile none is.
    struct
    {
        const char* what;
        const char* collection;
        int stage, level;
        bool withProfile;
        std::vector<int> enables;
    } cases[] = {
        {"no requirement", "none", -1, -1, true, {}},
        {"no requirement, no profile", "none", -1, -1, false, {}},
        {"half a stage requirement is none", "none", -1, 5, false, {}},
        {"half a stage requirement, the other half", "none", 2, -1, true, {}},
        {"a collection but no profile", "gem", -1, -1, false, {0}},
        {"a stage but no profile", "none", 1, 2, false, {0}},
        {"found", "gem", -1, -1, true, {1}},
        {"found, any letter case of the name stays its own key", "GEM", -1, -1, true, {0}},
        {"not found", "missing", -1, -1, true, {0}},
        {"marked 0", "lost", -1, -1, true, {0}},
        {"marked other than 1", "twice", -1, -1, true, {0}},
        {"in a section of another case", "wrongcase", -1, -1, true, {0}},
        {"a stage: the level is open", "none", 1, 1, true, {1}},
        {"a stage: the level is done", "none", 1, 0, true, {1}},
        {"a stage: the level is locked", "none", 1, 2, true, {0}},
        {"a stage: no such level", "none", 1, 3, true, {0}},
        {"a stage: no such stage", "none", 2, 0, true, {0}},
        {"found and a stage", "gem", 0, 0, true, {1}},
        {"found but the stage is locked", "gem", 1, 2, true, {0}},
    };
    // Stage 0: level 0 open; stage 1: done, open, locked.
    StageList.resize(2);
    // Stage 0 has one level and stage 1 has three, so stage 2 and level 3 of stage 1 lie just past
    // the ends and test the range checks.
    StageList[0].levels.resize(1);
    StageList[0].levels[0].status = STAGE_OPEN;
    StageList[1].levels.resize(3);
    StageList[1].levels[0].status = STAGE_DONE;
    StageList[1].levels[1].status = STAGE_OPEN;
    StageList[1].levels[2].status = STAGE_LOCKED;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TestEntity e("gated");
        e.SetCollectionReq(c.collection);
        e.SetStageReq(c.stage, c.level);
        e.UpdateAvailability(c.withProfile ? &profile : nullptr);
        EXPECT_EQ(c.enables, e.enables);
    }
    // StageList is global, so it is emptied for the tests that follow.
    StageListFree();
}

// The mover is made second and yet told first, so the order comes from the lists and not from the
// age of the entities. Without a profile both are switched off: the event says "enable" for either
// value.
TEST_F(EntityBase, AvailabilityOfEveryEntityMoversFirst)
{
    TestEntity a("listed"), m("mover", ENTITY_OBJECT, MAPOBJECT_DOODAD);
    a.SetCollectionReq("gem");
    m.SetCollectionReq("gem");
    EntityAvailabilityAllLists(nullptr);
    EXPECT_EQ(std::vector<int>{0}, a.enables);
    EXPECT_EQ(std::vector<int>{0}, m.enables);
    EXPECT_EQ((std::vector<std::string>{"mover:enable", "listed:enable"}), EntityEvents());
}

// An empty or null name turns into "none" and so lifts the requirement. Setting "gem" again in
// between makes sure that the null call has something to replace.
TEST_F(EntityBase, ACollectionNameOfNothingIsNone)
{
    TestEntity e("gated");
    e.SetCollectionReq("gem");
    EXPECT_EQ("gem", e.collectionReq);
    e.SetCollectionReq("");
    EXPECT_EQ("none", e.collectionReq);
    e.SetCollectionReq("gem");
    e.SetCollectionReq(nullptr);
    EXPECT_EQ("none", e.collectionReq);
}

// An unknown, empty or null kind gives -1, and part of a name is not enough: "KivKiv" is no kind.
// Waypoint modes differ: whatever is not known falls back to 0, the same as "stopatend", so a
// caller cannot notice a misspelt mode.
TEST(EntityNames, KindNamesInAnyLetterCase)
{
    struct
    {
        // The four lookups share one signature, so one table can serve them all.
        int (*lookup)(const char*);
        const char* name;
        int want;
    } cases[] = {
        {KivKivTypeByName, "CaptainKivKiv", 0}, {KivKivTypeByName, "captainkivkiv", 0},
        {KivKivTypeByName, "KEYKEYKIV", 8},     {KivKivTypeByName, "BabyKivKiv", 11},
        {KivKivTypeByName, "KivKiv", -1},       {KivKivTypeByName, "", -1},
        {KivKivTypeByName, nullptr, -1},        {EnemyTypeByName, "ZudodAzid", 0},
        {EnemyTypeByName, "fungamusketeer", 5}, {EnemyTypeByName, "CorrupKiv", 8},
        {EnemyTypeByName, "ShroomPapa", -1},    {EnemyTypeByName, nullptr, -1},
        {ItemTypeByName, "resource", 0},        {ItemTypeByName, "Egg", 1},
        {ItemTypeByName, "COLLECTION", 2},      {ItemTypeByName, "coin", -1},
        {WaypointModeByName, "stopatend", 0},   {WaypointModeByName, "Repeat", 1},
        {WaypointModeByName, "BACKTRACE", 2},   {WaypointModeByName, "pingpong", 0},
        {WaypointModeByName, nullptr, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.want, c.lookup(c.name)) << (c.name ? c.name : "(null)");
}

TEST_F(EntityBase, TypeNames)
{
    // The order is that of the type numbers, from 0 for a projectile to 4 for an enemy.
    const char* want[] = {"projectile", "item", "object", "kivkiv", "enemy"};
    for (int t = 0; t < 5; t++)
    {
        Entity e(t, 0);
        EXPECT_STREQ(want[t], e.GetTypeName());
    }
    // -1 and 5 lie just outside the table on either side; such an entity can be made, but its type
    // name is null, so a caller has to check before printing it.
    for (int t : {-1, 5, 100})
    {
        Entity e(t, 0);
        EXPECT_EQ(nullptr, e.GetTypeName());
    }
}
