// The enemy base: the Enemy blocks of a compiled level read into their
// settings (the kind by name, the FungaSpy's own keys, names, places, facings
// and paths), the look over the team, facing, stopping, the walkers' states,
// the kind table and the reading of the kinds' own keys.
#include "../entities_loaders_testing.h"
#include "../entities_testing.h"
#include "entities_enemy_testing.h"
#include "game/entities/enemies/enemy.h"
#include "game/entities/enemies/fungaspy.h"
#include "game/entities/enemies/shroomguard.h"
#include "game/entities/enemies/zudodazid.h"

#include <cstdio>
#include <filesystem>

// Reads the world's Enemy blocks one by one through WorldEntityReadEnemy and compares the settings
// with a table. A block of the FungaSpy kind is read a second time for its scan keys, so one row
// covers both readers. The table's type numbers are written out, so a change in the order of the
// kinds shows up here.
TEST_F(LoadersTest, Enemies)
{
    // The handle is looked up once, so a row only has to say whether its block ends up on this
    // path.
    ObjectID route = world->FindWaypointPath("route");
    const float north = (float)M_PI / 2;
    struct Case
    {
        // The index of the Enemy block given to Def; type -1 below stands for a block whose kind
        // was not recognised.
        int n;
        int type;
        const char* name;
        vec3 position, direction;
        bool hasPath;
        int mode;
        // Whether the key stood in the block, kept apart from its value: row 2 gives only a delay,
        // 250, and its other scan values stay 0 with their flags false.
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
        // A block of no kind still gives its ID, for the goals that watch it.
        {3, -1, "nobody", {0, 0, 0}, {0, 0, -1}, false, 0, false, false, false, false, 0, 0, 0, 0},
        {4, -1, "untyped", {0, 0, 0}, {0, 0, -1}, false, 0, false, false, false, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.n);
        EnemySettings s;
        WorldEntityReadEnemy(world, Def("Enemy", c.n), &s);
        // The scan keys are the FungaSpy's own, read by its row of the kind table alone.
        FungaSpySettings spy;
        // For another kind spy keeps its defaults, which is why those rows expect false flags and
        // zeros. Row 1 checks this for a block that does carry scan keys.
        if (s.type == ENEMY_FUNGASPY) WorldEntityReadFungaSpy(Def("Enemy", c.n), &spy);
        EXPECT_EQ(c.type, s.type);
        EXPECT_EQ(c.name, s.name);
        ExpectVec(c.position, s.position);
        ExpectVec(c.direction, s.direction);
        EXPECT_EQ(c.hasPath, ObjectIDEqual(s.path, route));
        // Together with the line above this pins the handle down: either it is the route or it is
        // null. The first check alone would let some other path pass as "no path".
        EXPECT_EQ(c.hasPath, !ObjectIDEqual(s.path, NULL_OBJECTID));
        EXPECT_EQ(c.mode, s.pathMode);
        EXPECT_EQ(c.angle, spy.hasScanAngle);
        EXPECT_EQ(c.length, spy.hasScanLength);
        EXPECT_EQ(c.delay, spy.hasScanDelay);
        EXPECT_EQ(c.speed, spy.hasScanSpeed);
        // The angle is compared with a tolerance because it is held in radians, about 1.5708 for a
        // quarter turn, and does not come out exact.
        EXPECT_NEAR(c.scanAngle, spy.scanAngle, 1e-4);
        EXPECT_EQ(c.scanLength, spy.scanLength);
        EXPECT_EQ(c.scanDelay, spy.scanDelay);
        EXPECT_EQ(c.scanSpeed, spy.scanSpeed);
    }
    EnemySettings spy;
    WorldEntityReadEnemy(world, Def("Enemy", 0), &spy);
    EXPECT_EQ("fungaspy", spy.typeName) << "the definition file is named as the map writes it";
}

// An enemy of any kind on the base's behaviour alone.
class PlainEnemy : public Enemy
{
public:
    explicit PlainEnemy(int kind = ENEMY_SHROOMGUARD) : Enemy(kind) {}
};

class EnemyTest : public CreatureTest
{
protected:
    void SetUp() override
    {
        CreatureTest::SetUp();
        Definition("Plain", CreatureDefinition());
    }
    // Loads the shared "Plain" definition and places the enemy; the caller deletes it. The load is
    // checked with EXPECT because a gtest ASSERT cannot be used in a function that returns a
    // value.
    PlainEnemy* Plain(vec3 at = {0, 0, 0}, int kind = ENEMY_SHROOMGUARD)
    {
        PlainEnemy* e = new PlainEnemy(kind);
        EXPECT_EQ(1, e->Load("Plain"));
        e->SetPosition(at);
        return e;
    }
};

// Runs ScanPlayList over the same four places with differing rules, ranges and gaps in the team.
// Slot 0 is first but farther than slots 1 and 2, so the two rules pick different creatures from
// one layout: with range 1000 the first rule takes slot 0 at 900, the nearest rule slot 2 at 400.
TEST_F(EnemyTest, ThePlayListScanFindsTheTargetByItsRule)
{
    // Slot 0 at 900, slots 1 and 2 both at 400, slot 3 above the reach of the two boxes
    // (each 16 up: 40 > 32) though near enough.
    const vec3 at[4] = {{30, 0, 0}, {0, 0, 20}, {20, 0, 0}, {5, 40, 0}};
    struct Case
    {
        const char* what;
        int rule;
        // The range is squared, like the distances it is held against: 400 means 20 units. Slot 3
        // lies at 25 + 1600 = 1625, so the range of 2000 takes it in.
        float rangeSq;
        // Bit masks over the slots: hidden 4 is slot 2, stale 3 is slots 0 and 1, stale 7 leaves
        // only slot 3.
        unsigned hidden, stale;
        bool skipHidden;
        int slot; // -1: none
    } cases[] = {
        {"the first in range", ENEMY_SCAN_FIRST, 1000, 0, 0, true, 0},
        {"the first: out of range", ENEMY_SCAN_FIRST, 100, 0, 0, true, -1},
        {"a tie goes to the later slot", ENEMY_SCAN_NEAREST, 1000, 0, 0, true, 2},
        {"the range itself is in", ENEMY_SCAN_NEAREST, 400, 0, 0, true, 2},
        {"just beyond the range", ENEMY_SCAN_NEAREST, 399, 0, 0, true, -1},
        {"hidden ones are passed over", ENEMY_SCAN_NEAREST, 1000, 4, 0, true, 1},
        {"unless the kind looks anyway", ENEMY_SCAN_NEAREST, 1000, 4, 0, false, 2},
        {"the first skips the hidden", ENEMY_SCAN_FIRST, 1000, 1, 0, true, 1},
        {"stale slots are empty", ENEMY_SCAN_FIRST, 1000, 0, 3, true, 2},
        {"the first has no height test", ENEMY_SCAN_FIRST, 2000, 0, 7, true, 3},
        {"the nearest has", ENEMY_SCAN_NEAREST, 1e6f, 0, 7, true, -1},
        {"a missing range reaches one unit", ENEMY_SCAN_FIRST, 1, 0, 0, true, -1},
    };
    PlainEnemy* e = Plain();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        KivKiv* k[4];
        for (int i = 0; i < 4; ++i)
        {
            k[i] = Spawn("KivKivTug", at[i]);
            ASSERT_NE(nullptr, k[i]);
            if (c.hidden & (1u << i)) k[i]->flags |= EF_HIDDEN;
            world->playList[i] = k[i]->GetHandle();
        }
        // The creatures are deleted only after their handles are in the play list, and the list is
        // not touched again. The scan therefore meets handles whose creatures are gone, not
        // cleared slots.
        for (int i = 0; i < 4; ++i)
            if (c.stale & (1u << i))
            {
                delete k[i];
                k[i] = nullptr;
            }
        // A squared distance is never negative, so -5 still standing after the scan proves that
        // nothing was written.
        float dist = -5;
        Creature* found = e->ScanPlayList(c.rule, c.rangeSq, c.skipHidden, &dist);
        if (c.slot < 0)
        {
            EXPECT_EQ(nullptr, found);
            EXPECT_EQ(-5, dist) << "nothing found: nothing written";
        }
        else
        {
            EXPECT_EQ(k[c.slot], found);
            const vec3& p = at[c.slot];
            // The distance comes back squared as well, 400 for slots 1 and 2, so a caller must not
            // take it for units.
            EXPECT_FLOAT_EQ(p.x * p.x + p.y * p.y + p.z * p.z, dist);
        }
        // Stale slots were set to null above, and deleting null does nothing, so no creature is
        // deleted twice.
        for (KivKiv* one : k) delete one;
    }
    delete e;
}

TEST_F(EnemyTest, AnEmptyTeamOrNoWorldGivesNoTarget)
{
    PlainEnemy* e = Plain();
    EXPECT_EQ(nullptr, e->ScanPlayList(ENEMY_SCAN_NEAREST, 1e9f, true));
    KivKiv* k = Spawn("KivKivTug", {1, 0, 0});
    world->playList[0] = k->GetHandle();
    // The play list belongs to the world, so without one there is no team to look through and the
    // scan has to return null.
    CurrentWorld = nullptr;
    EXPECT_EQ(nullptr, e->ScanPlayList(ENEMY_SCAN_FIRST, 1e9f, true));
    CurrentWorld = world;
    // The same call finds the creature once the world is back, which shows that the null before
    // came from the missing world and not from the range or the creature.
    EXPECT_EQ(k, e->ScanPlayList(ENEMY_SCAN_FIRST, 1e9f, true));
    delete k;
    delete e;
}

// FaceToward divides the offset by its full length, height included, and then drops the height. On
// the level {3, 0, 4} gives 3/5 and 4/5, a facing of length one; with {0, 4, 3} only 3/5 is left.
// Code that uses the facing cannot count on length one.
TEST_F(EnemyTest, FacingTowardACreatureAboveIsShorter)
{
    PlainEnemy* e = Plain();
    Entity target(ENTITY_KIVKIV, 0);
    target.position = {3, 0, 4};
    vec3 f = e->FaceToward(&target);
    EXPECT_NEAR(0.6f, f.x, 1e-6);
    EXPECT_NEAR(0.8f, f.z, 1e-6);
    target.position = {0, 4, 3};
    f = e->FaceToward(&target);
    EXPECT_NEAR(0, f.y, 1e-6);
    EXPECT_NEAR(0.6f, f.z, 1e-6) << "three over five: the height takes its share";
    // The returned vector is also stored as the enemy's direction, shortened as it is.
    ExpectVec(f, e->GetDirection());
    // The offset is now zero and has no direction to divide out. The 0.6 expected below is the
    // facing left by the step before, so the order of these steps matters.
    target.position = e->position;
    f = e->FaceToward(&target);
    EXPECT_NEAR(0.6f, f.z, 1e-6) << "a creature right on it leaves the facing";
    EXPECT_FALSE(std::isnan(e->GetDirection().x));
    target.position = {0, 20, 0};
    ExpectVec({0, 0, 0}, e->FaceToward(&target)); // straight above: no way along the level
    delete e;
}

// Stop clears the speed along the level, x and z, and leaves y alone, so an enemy stopped in
// mid-air goes on falling at -7.
TEST_F(EnemyTest, StoppingKeepsTheFall)
{
    PlainEnemy* e = Plain();
    e->SetVelocity({3, -7, 2});
    e->Stop();
    vec3 v = e->GetVelocity();
    EXPECT_EQ(0, v.x);
    EXPECT_EQ(-7, v.y);
    EXPECT_EQ(0, v.z);
    delete e;
}

// States 0 and 1 follow the move state at once: landed gives 0, walking or air gives 1. A higher
// state is the kind's own and gives way only when its animation has ended and the move state is
// landed, so 2 goes to 0, while 4 stays when walking and 5 stays when unfinished.
TEST_F(EnemyTest, WalkersPickIdleOrWalkAndLeaveTheirOwnStates)
{
    struct Case
    {
        int state, moveState;
        bool atEnd;
        int expected;
    } cases[] = {
        {0, MOVESTATE_AIR, false, 1},    {0, MOVESTATE_WALKING, false, 1},
        {1, MOVESTATE_LANDED, false, 0}, {1, MOVESTATE_WALKING, false, 1},
        {0, MOVESTATE_LANDED, false, 0}, {2, MOVESTATE_WALKING, false, 2},
        {2, MOVESTATE_LANDED, true, 0},  {4, MOVESTATE_WALKING, true, 4},
        {5, MOVESTATE_LANDED, false, 5},
    };
    PlainEnemy* e = Plain();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.state << " " << c.moveState << " " << c.atEnd);
        e->SetState(c.state);
        ASSERT_EQ(c.state, e->GetState());
        if (c.atEnd)
        {
            // Moves the test clock past the animation's end and animates once, since the end is
            // noticed when the model is animated. The ASSERT keeps a row from passing on an
            // animation that is still running.
            clock.AdvanceMs(110);
            InstanceAnimate(e->GetModel());
            ASSERT_TRUE(e->IsStateEnd());
        }
        e->WalkerOnMoveState(c.moveState);
        EXPECT_EQ(c.expected, e->GetState());
        // No row uses state 9, so the next row enters its state from a different one even when two
        // rows in a row share a number.
        e->SetState(9);
    }
    delete e;
}

// The base class answers from the kind alone, so enemies built by the constructor, with no
// definition loaded, are enough here.
TEST_F(EnemyTest, KindsNameTheirStatesAndAnswers)
{
    struct Case
    {
        int kind;
        const char* name;
        // The death and hurt columns are animation states. The miss and hit columns are sound
        // numbers, with -1 where the kind gives no answer.
        int death, hurt, miss, hit;
    } cases[] = {
        {ENEMY_ZUDODAZID, "ZudodAzid", 4, 3, 4, 18},
        {ENEMY_SHROOMGUARD, "ShroomGuard", 3, 2, 4, 5},
        {ENEMY_SHROOMSHOOTER, "ShroomShooter", 4, 3, -1, 20},
        {ENEMY_FUNGASPY, "FungaSpy", 2, 1, -1, -1},
        {ENEMY_FUNGASMUG, "FungaSmug", 3, 2, -1, -1},
        {ENEMY_FUNGAMUSKETEER, "FungaMusketeer", 3, 2, -1, 20},
        {ENEMY_SHROOMPA, "ShroomPa", 7, 6, -1, 29},
        {ENEMY_CATTERSHROOM, "CatterShroom", 8, 7, -1, 20},
        {ENEMY_CORRUPKIV, "CorrupKiv", 8, 7, -1, 44},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PlainEnemy e(c.kind);
        EXPECT_EQ(ENTITY_ENEMY, e.type);
        EXPECT_STREQ(c.name, e.GetSubTypeName());
        EXPECT_EQ(c.death, e.GetDeathAnim());
        EXPECT_EQ(c.hurt, e.GetHurtAnim());
        for (int event = 0; event < 2; ++event)
        {
            int sound = -1;
            // The answer is written through the pointer passed in the message's integer argument,
            // event 0 for a miss and 1 for a hit. Starting from -1 shows whether anything was
            // written.
            e.AnswerShot(event, (intptr_t)&sound);
            EXPECT_EQ(event ? c.hit : c.miss, sound);
        }
        int sound = -1;
        e.AnswerShot(3, (intptr_t)&sound);
        EXPECT_EQ(-1, sound) << "the whip's event is no enemy's";
        e.AnswerShot(1, 0); // no answer asked for: nothing written anywhere
    }
}

// The refused touches come first, a lever and then a dead platform, so an empty rider list proves
// each refusal. The live platform is touched twice and must still list the enemy once, as contact
// may repeat while it stands there. A null entity must be accepted too.
TEST_F(EnemyTest, APlatformTouchedCarriesTheEnemyUnlessItIsGone)
{
    PlainEnemy* e = Plain();
    Entity platform(ENTITY_OBJECT, MAPOBJECT_PLATFORM);
    Entity lever(ENTITY_OBJECT, MAPOBJECT_LEVER);
    HitRecord hit = {};
    e->OnCollide(&lever, &hit);
    EXPECT_TRUE(lever.riders.empty());
    platform.flags |= EF_DEAD;
    e->OnCollide(&platform, &hit);
    EXPECT_TRUE(platform.riders.empty());
    platform.flags &= ~EF_DEAD;
    e->OnCollide(&platform, &hit);
    e->OnCollide(&platform, &hit);
    ASSERT_EQ(1u, platform.riders.size());
    EXPECT_TRUE(ObjectIDEqual(e->GetHandle(), platform.riders[0]));
    e->OnCollide(nullptr, &hit);
    delete e;
}

// Checks what WorldEntityMakeEnemy builds from settings: the type number picks the class and the
// type name finds the definition, whatever its letter case. The first enemy has its name, place
// and path given, the next two leave them out.
TEST_F(EnemyKindTest, TheLoaderMakesTheKindsClassNamedPlacedAndOnItsPath)
{
    Definition("ZudodAzid", EnemyDefinition("attackRange=40\n"));
    Definition("ShroomGuard", EnemyDefinition("followRange=100\n"));
    WaypointPath* route = new WaypointPath("route");
    route->AddWaypoint({0, 0, {0, 0, 0}, {0, 0, 0}});
    route->AddWaypoint({1, 0, {64, 0, 0}, {0, 0, 0}});
    EnemySettings s;
    s.type = ENEMY_SHROOMGUARD;
    s.typeName = "shroomguard"; // as the map writes it
    s.name = "guard";
    s.position = {5, 6, 7};
    s.direction = {1, 0, 0};
    s.path = route->id;
    s.pathMode = WAYPOINT_REPEAT;
    Enemy* e = WorldEntityMakeEnemy(s);
    ASSERT_NE(nullptr, e);
    // The typed lookup gives null when the object is of another class, so these two lines together
    // prove which class was made.
    EXPECT_NE(nullptr, IDPoolGet<ShroomGuard>(e->GetHandle()));
    EXPECT_EQ(nullptr, IDPoolGet<ZudodAzid>(e->GetHandle()));
    EXPECT_EQ("guard", e->name);
    // The definition's followRange of 100 is kept squared, 10000, ready to compare with squared
    // distances.
    EXPECT_FLOAT_EQ(1e4f, static_cast<ShroomGuard*>(e)->followRangeSq);
    ExpectVec({5, 6, 7}, e->GetPosition());
    ExpectVec({5, 6, 7}, e->home);
    ExpectVec({1, 0, 0}, e->GetDirection());
    ASSERT_NE(nullptr, e->path.follower);
    EXPECT_EQ(WAYPOINT_REPEAT, e->path.follower->mode);

    // Starting from fresh settings drops the guard's name, place and path; otherwise the next two
    // enemies would carry them too.
    s = EnemySettings();
    s.type = ENEMY_ZUDODAZID;
    s.typeName = "ZudodAzid";
    Enemy* a = WorldEntityMakeEnemy(s);
    Enemy* b = WorldEntityMakeEnemy(s);
    ASSERT_TRUE(a && b);
    EXPECT_NE(nullptr, IDPoolGet<ZudodAzid>(a->GetHandle()));
    char name[64];
    // An enemy without a name gets one from its handle's index and serial. Two enemies alive
    // together have different handles, so their names differ and each can be found by name.
    snprintf(name, sizeof name, "enemy_%d_%d", (int)a->GetHandle().index,
             (int)(uint32_t)a->GetHandle().serial);
    EXPECT_EQ(name, a->name);
    EXPECT_NE(a->name, b->name);
    EXPECT_EQ(nullptr, a->path.follower);
    EXPECT_TRUE(Log().empty());
    delete route;
}

// Four ways for the making to fail, each of which must return null, leave nothing findable under
// the name and log its own reason.
TEST_F(EnemyKindTest, AnEnemyThatCannotBeSeenIsNotMade)
{
    struct Case
    {
        const char* what;
        const char* file; // null: no definition file
        const char* log;
    } cases[] = {
        {"no definition file", nullptr, "Creature::Load: Data File Not Found"},
        {"no model key", "[main]\nmaxhp=2\nanifile=Models\\enemy.anm\n[special]\n",
         "WorldEntityLoadEnemy No Model: ZudodAzid"},
        {"no animation file", "[main]\nmaxhp=2\nmodel=Models\\enemy.ms3d\n[special]\n",
         "WorldEntityLoadEnemy No Model: ZudodAzid"},
        {"a model that does not load",
         "[main]\nmaxhp=2\nmodel=Models\\none.ms3d\nanifile=Models\\enemy.anm\n",
         "Creature::LoadModel: Unable to load model"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The log and the definition file are cleared first, so that log[0] below belongs to this
        // row and no row reads the file of the one before.
        ErrorLogClear();
        std::filesystem::remove(dir / "Main/Data/ZudodAzid.ini");
        if (c.file)
            Definition("ZudodAzid", c.file);
        else
        {
            // With no file to write, the list of known data files is built anew from the folder,
            // so that it holds no entry for the removed definition.
            DataFileClear();
            DataFileRegisterAll("Main\\Data", "*.ini");
        }
        EnemySettings s;
        s.type = ENEMY_ZUDODAZID;
        s.typeName = "ZudodAzid";
        s.name = "lurker";
        EXPECT_EQ(nullptr, WorldEntityMakeEnemy(s));
        ObjectID left = EntityFind("lurker");
        EXPECT_EQ(nullptr, IDPoolGetObject(&left)) << "no enemy left to hold a goal";
        std::vector<std::string> log = Log();
        ASSERT_FALSE(log.empty());
        // Only the first entry is compared, the one nearest the cause; further entries may follow
        // as the failure is passed up.
        EXPECT_EQ(c.log, log[0]);
    }
}

// The same miss and hit sounds as in the base's table, but asked for through OnMessage on the real
// classes. This shows that a kind's own message handling still passes the shot on to the answer.
TEST_F(EnemyKindTest, EachKindAnswersItsOwnShots)
{
    struct Case
    {
        int kind;
        int miss, hit;
    } cases[] = {
        {ENEMY_ZUDODAZID, 4, 18},
        {ENEMY_SHROOMGUARD, 4, 5},
        {ENEMY_SHROOMSHOOTER, -1, 20},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(EnemyTypeName(c.kind));
        Enemy* e = Make(c.kind, "");
        int answers[2] = {-1, -1};
        for (int event = 0; event < 2; ++event)
            EXPECT_EQ(1, e->OnMessage(MSG_SHOTDONE, event, (intptr_t)&answers[event]));
        EXPECT_EQ(c.miss, answers[0]);
        EXPECT_EQ(c.hit, answers[1]);
        EXPECT_EQ(1, e->OnMessage(MSG_BEHAVIOR, 2, 0)) << "every message answers 1";
    }
}
