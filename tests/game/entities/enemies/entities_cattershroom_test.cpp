// The CatterShroom: one pattern per hit point from its definition file, the
// pattern for the hits taken and its seeded shuffle, the spike line, the
// rule that only a beam drops its field and only a hit box then hurts it,
// the dig, and the clamps on bad patterns and raised hit points.
#include "entities_enemy_testing.h"
#include "game/entities/enemies/cattershroom.h"
#include "game/entities/projectiles/shots.h"
#include "gfx/scene/instance.h"
#include "gfx/scene/mesh.h"
#include "gfx/scene/model.h"
#include "platform/core/errorlog.h"
#include "sys/files/files.h"

#include <algorithm>
#include <cstdlib>

namespace
{
// Drives a boss through direct state changes, collision messages and ticks, then reads its fields
// and the projectiles it owns. MakeBoss turns definition text into a boss, Member puts a creature
// near it, and Touch delivers a collision without the physics step. Loops that wait for a state or
// a projectile have a limit of ticks, so a state that does not end fails the expectation after the
// loop instead of hanging. Tests that build several bosses clear the entity lists after each, so
// that one case leaves nothing for the next.
const std::string kPatterns = "[pattern_0]\nspit=1\nmucus=1\n[pattern_1]\nspit=2\nmucus=1\n"
                              "[pattern_2]\nspit=3\nmucus=2\n";
// Added where a test needs the field up from the moment the boss is made. While it is up a hit box
// takes no hit points, so such a test has to send a frost beam first.
const std::string kField = "[forcefield]\nmodel=Models\\enemy.ms3d\nrotSpd=90\n";
const std::string kSpike = "[spike]\nmodel=Models\\enemy.ms3d\nspd=100\nmax=3\n";
} // namespace

class CatterShroomTest : public EnemyKindTest
{
protected:
    // The boss from "attackRadius" and the given sections (written after [special]).
    CatterShroom* MakeBoss(const std::string& sections, vec3 at = {0, 0, 0})
    {
        // The given text follows attackRadius directly, so keys with no header of their own, such
        // as the digDest lines of the dig test, must come first in it to land in [special].
        Enemy* e = Make(ENEMY_CATTERSHROOM, "attackRadius=200\n" + sections, at);
        return e ? static_cast<CatterShroom*>(e) : nullptr;
    }
    // A projectile of the subtype touching the boss.
    void Touch(CatterShroom* c, int subtype)
    {
        Projectile* p = new Projectile(subtype, NULL_OBJECTID);
        // The projectile travels as a pointer inside the message and the boss answers within the
        // call, so its new state can be read straight after, with no tick between.
        c->OnMessage(MSG_COLLIDE, (intptr_t)p, 0);
        p->flags |= EF_DEAD;
    }
};

TEST_F(CatterShroomTest, OnePatternPerHitPointOfSpitsThenThrows)
{
    CatterShroom* c = MakeBoss(kPatterns + kField);
    ASSERT_NE(nullptr, c);
    // Zero stands for a spit and 1 for a mucus throw, spits first: spit=3 and mucus=2 become 0, 0,
    // 0, 1, 1. The order is still unshuffled, since no state has picked a pattern yet.
    const std::vector<std::vector<int>> expected = {{0, 1}, {0, 0, 1}, {0, 0, 0, 1, 1}};
    EXPECT_EQ(expected, c->patterns);
    // The list has its two places although the definition names no destination. The last hit beats
    // the boss, so three hit points need two digs.
    EXPECT_EQ(2u, c->digDest.size()) << "one dig destination per hit point but the last";
    EXPECT_EQ(CATTERSHROOM_IDLE, c->state);
    EXPECT_TRUE(c->IsForceFieldUp());
    EXPECT_NE(nullptr, IDPoolGet<GasCloud>(c->gasCloud)) << "wrapped in its gas from the start";
}

TEST_F(CatterShroomTest, APatternWithOneKeyCountsTheOtherAsNone)
{
    CatterShroom* c = MakeBoss("[pattern_0]\nmucus=2\n[pattern_1]\nspit=1\n");
    ASSERT_NE(nullptr, c);
    // The missing [pattern_2] gives an empty list in its place, not a shorter outer list, so the
    // index for the last hit point stays valid.
    const std::vector<std::vector<int>> expected = {{1, 1}, {0}, {}};
    EXPECT_EQ(expected, c->patterns);
}

TEST(BossPatternIndex, IsTheHitsTakenWithinTheLists)
{
    // The index is maxhp - hp held between 0 and count - 1: 3 - 5 = -2 becomes 0, and 3 - (-4) = 7
    // becomes 2. With no lists the answer is 0, not -1, although there is no list 0 to read then.
    struct Case
    {
        int maxhp, hp, count, index;
    } cases[] = {
        {3, 3, 3, 0}, {3, 2, 3, 1},  {3, 1, 3, 2}, // each hit moves on
        {3, 5, 3, 0},                              // a script raised hp above maxhp
        {3, 0, 3, 2}, {3, -4, 3, 2},               // no further than the last
        {1, 1, 0, 0},                              // no lists
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(std::to_string(k.maxhp) + " " + std::to_string(k.hp));
        EXPECT_EQ(k.index, BossPatternIndex(k.maxhp, k.hp, k.count));
    }
}

TEST_F(CatterShroomTest, ThePatternForTheHitsTakenIsShuffledFromTheSeed)
{
    // With no idle delay a single tick is enough to leave the idle state, which is where the
    // pattern is picked and shuffled.
    CatterShroom* c = MakeBoss(kPatterns + "[special]\nidleDelay=0\n");
    ASSERT_NE(nullptr, c);
    Member(0, {0, 0, -50});
    for (int hp : {3, 2, 1})
    {
        SCOPED_TRACE(hp);
        c->hp = hp;
        // A copy, because the boss shuffles its list in place and the order from before is needed
        // to work out the expected one.
        std::vector<int> before = c->patterns[3 - hp];
        // The same shuffle by hand from the same seed of the game's generator; the runtime's
        // own generator, seeded otherwise, plays no part.
        SysSrand(7);
        std::vector<int> want = before;
        // Entry i changes places with one of the entries 0 to i, so a list of five takes four
        // draws. The boss must draw in this same order, with no other draw after the seeding, or
        // the two results part.
        for (size_t i = 1; i < want.size(); ++i) std::swap(want[i], want[SysRand() % (i + 1)]);
        // The shuffle by hand has used up draws, so the generator is set back for the boss to
        // begin at the same number.
        SysSrand(7);
        std::srand(1000 + hp);
        c->SetState(CATTERSHROOM_IDLE);
        Tick();
        ASSERT_NE(CATTERSHROOM_IDLE, c->state) << "the creature is near";
        EXPECT_EQ(3 - hp, c->patternIndex);
        EXPECT_EQ(want, c->patterns[3 - hp]);
    }
}

TEST_F(CatterShroomTest, LeavingTheRadiusEndsThePatternAtItsNextEntry)
{
    CatterShroom* c = MakeBoss(kPatterns + "[special]\nidleDelay=0\n");
    ASSERT_NE(nullptr, c);
    KivKiv* k = Member(0, {0, 0, -50});
    Tick();
    // Which of the three it is depends on the shuffle and on how far one tick carries the boss, so
    // the test accepts them all.
    ASSERT_TRUE(c->state == CATTERSHROOM_PATTERN || c->state == CATTERSHROOM_SPIT ||
                c->state == CATTERSHROOM_MUCUS);
    k->SetPosition({0, 0, -1000});
    Tick();
    // The distance is looked at on entering this state: SetState itself passes on to idle before
    // it returns, with no tick in between.
    c->SetState(CATTERSHROOM_PATTERN);
    EXPECT_EQ(CATTERSHROOM_IDLE, c->state);
}

TEST_F(CatterShroomTest, TheSpikesRunFromUnderItToWhereTheCreatureStood)
{
    for (int count : {3, 0})
    {
        SCOPED_TRACE(count);
        // Boss and creature share x = 10, so the line runs straight along -z and the z of a spike
        // is enough to tell its place.
        CatterShroom* c = MakeBoss(
            "[spike]\nmodel=Models\\enemy.ms3d\nspd=100\nmax=" + std::to_string(count) + "\n",
            {10, 0, 0});
        ASSERT_NE(nullptr, c);
        Member(0, {10, 0, -90});
        c->SetState(CATTERSHROOM_SPIKES);
        GasCloud* gas = IDPoolGet<GasCloud>(c->gasCloud);
        EXPECT_TRUE(!gas || (gas->flags & EF_DEAD)) << "the gas goes with the spikes";
        std::vector<float> zs;
        for (int i = 0; i < 200 && c->state == CATTERSHROOM_SPIKES; ++i)
        {
            Tick();
            // Looked through on each tick, so a spike gone before the end still counts. One z is
            // kept once, by exact comparison, which works because a spike does not move along z;
            // if it did, the list would grow too long.
            for (Projectile* p : Owned(c))
                if (Spike::IsKind(p) &&
                    std::find(zs.begin(), zs.end(), p->GetPosition().z) == zs.end())
                    zs.push_back(p->GetPosition().z);
        }
        EXPECT_EQ(CATTERSHROOM_STUCK, c->state);
        // The max key counts the gaps, not the spikes: 90 units over 3 gaps give steps of 30 and
        // four spikes. With 0 there is no gap to divide by, and a single spike rises under the
        // boss.
        std::vector<float> want =
            count ? std::vector<float>{0, -30, -60, -90} : std::vector<float>{0};
        ASSERT_EQ(want.size(), zs.size());
        for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(want[i], zs[i], 1e-3) << i;
        EntityDestroyAllLists();
    }
}

TEST_F(CatterShroomTest, OnlyABeamDropsTheFieldAndOnlyAHitBoxThenHurts)
{
    CatterShroom* c = MakeBoss(kPatterns + kField);
    ASSERT_NE(nullptr, c);
    ASSERT_TRUE(c->IsForceFieldUp());
    Touch(c, PROJECTILE_HITBOX);
    EXPECT_EQ(3, c->hp) << "a hit box on the field does nothing";
    EXPECT_EQ(CATTERSHROOM_IDLE, c->state);
    Touch(c, PROJECTILE_SHOT);
    EXPECT_TRUE(c->IsForceFieldUp()) << "a shot does nothing";

    // Emptied before each beam, so that the count belongs to that one touch.
    sounds.Clear();
    Touch(c, PROJECTILE_FROSTBEAM);
    EXPECT_FALSE(c->IsForceFieldUp());
    EXPECT_EQ(1, sounds.Count(30)) << "the field bursts";
    sounds.Clear();
    Touch(c, PROJECTILE_FROSTBEAM);
    EXPECT_EQ(0, sounds.Count(30)) << "a beam on the dropped field does nothing";

    // The same touch that did nothing above now takes a hit point, 3 to 2, since the field is
    // down, and sends the boss digging at once.
    Touch(c, PROJECTILE_HITBOX);
    EXPECT_EQ(2, c->hp);
    EXPECT_EQ(CATTERSHROOM_DIG, c->state);
    // A second hit box in the hurt blink takes nothing and still digs.
    c->SetState(CATTERSHROOM_IDLE);
    Touch(c, PROJECTILE_HITBOX);
    EXPECT_EQ(2, c->hp);
    EXPECT_EQ(CATTERSHROOM_DIG, c->state);
}

TEST_F(CatterShroomTest, ASpitFiresOneShotMoreThanItsCountFromItsMouth)
{
    CatterShroom* c =
        MakeBoss(kPatterns + "[spit]\nmodel=Models\\enemy.ms3d\nspd=100\nmax=2\nangleMin=-10\n"
                             "angleMax=10\ndelay=50\n");
    ASSERT_NE(nullptr, c);
    Member(0, {0, 0, -100});
    sounds.Clear();
    c->SetState(CATTERSHROOM_SPIT);
    EXPECT_EQ(1, sounds.Count(19));
    for (int i = 0; i < 300 && c->state == CATTERSHROOM_SPIT; ++i) Tick();
    std::vector<Projectile*> shots;
    // The gas cloud is owned by the boss as well and has to be left out of the count. With max=2
    // three shots remain.
    for (Projectile* p : Owned(c))
        if (!GasCloud::IsKind(p)) shots.push_back(p);
    ASSERT_EQ(3u, shots.size());
    for (Projectile* p : shots)
    {
        ModelShot* s = dynamic_cast<ModelShot*>(p);
        ASSERT_NE(nullptr, s);
        EXPECT_EQ(255, s->colour[1]);
        vec3 d = s->GetDirection();
        // The cosine of ten degrees is about 0.985, so a shot turned by the full range still has z
        // near -0.985 and passes, while one turned twelve degrees, at -0.978, does not.
        EXPECT_LT(d.z, -0.98f) << "toward the creature, at most ten degrees aside";
    }
    EXPECT_EQ(CATTERSHROOM_PATTERN, c->state);
}

// Each spit turns from the way to the creature by an angle of the range, turned as every facing
// of the game turns (positive to the left): a range to one side only sends every shot that way.
TEST_F(CatterShroomTest, ASpitTurnsAsideWithinItsRangeTheWayFacingsTurn)
{
    for (const AsideRange& r : kAsideRanges)
    {
        SCOPED_TRACE(std::to_string(r.min) + ".." + std::to_string(r.max));
        CatterShroom* c = MakeBoss(
            kPatterns + "[spit]\nmodel=Models\\enemy.ms3d\nspd=100\nmax=3\nangleMin=" +
            std::to_string(r.min) + "\nangleMax=" + std::to_string(r.max) + "\ndelay=50\n");
        ASSERT_NE(nullptr, c);
        Member(0, {0, 0, -100}); // straight ahead along -z, the facing of yaw 0
        c->SetState(CATTERSHROOM_SPIT);
        for (int i = 0; i < 300 && c->state == CATTERSHROOM_SPIT; ++i) Tick();
        int shots = 0;
        for (Projectile* p : Owned(c))
        {
            if (GasCloud::IsKind(p)) continue;
            shots++;
            ExpectTurnedWithin(p->GetDirection(), r);
        }
        // Counted as well as measured, since the loop above would pass with no shots at all. With
        // max=3 there are four.
        EXPECT_EQ(4, shots);
        EntityDestroyAllLists();
    }
}

TEST_F(CatterShroomTest, AttacksWithoutModelsMakeNoShotsAndGoOn)
{
    // The spit section names no model and there is no mucus section. Both attacks must still come
    // to their end and return to the pattern, or the boss would stand in them for good.
    CatterShroom* c = MakeBoss(kPatterns + "[spit]\nmax=1\n");
    ASSERT_NE(nullptr, c);
    Member(0, {0, 0, -100});
    c->SetState(CATTERSHROOM_SPIT);
    for (int i = 0; i < 100 && c->state == CATTERSHROOM_SPIT; ++i) Tick();
    EXPECT_EQ(CATTERSHROOM_PATTERN, c->state);
    c->SetState(CATTERSHROOM_MUCUS);
    for (int i = 0; i < 100 && c->state == CATTERSHROOM_MUCUS; ++i) Tick();
    EXPECT_EQ(CATTERSHROOM_PATTERN, c->state);
    EXPECT_TRUE(Owned(c).empty() || Owned(c).size() == 1u) << "at most its gas";
    for (Projectile* p : Owned(c)) EXPECT_TRUE(GasCloud::IsKind(p));
}

TEST_F(CatterShroomTest, EachHitDigsToTheNextDestinationAndAnUnknownOneIsLogged)
{
    world->AddTarget("hole_a", {100, 0, 0});
    // Emptied before the boss is made, because the names are looked up while it is being made and
    // the message is read right after.
    ErrorLogClear();
    CatterShroom* c = MakeBoss("digDest_0=hole_a\ndigDest_1=nowhere\n" + kPatterns + kField);
    ASSERT_NE(nullptr, c);
    bool logged = false;
    for (int i = 0; i < ErrorLogCount(); ++i)
        logged |= std::string(ErrorLogMessage(i)).find("nowhere") != std::string::npos;
    EXPECT_TRUE(logged) << "the level's author sees the name";
    c->SetPosition({5, 0, 5});
    for (vec3 want : {vec3{100, 0, 0}, vec3{0, 0, 0}})
    {
        // The beam must come first: with the field up the hit box would be swallowed and no dig
        // would start.
        Touch(c, PROJECTILE_FROSTBEAM);
        Touch(c, PROJECTILE_HITBOX);
        ASSERT_EQ(CATTERSHROOM_DIG, c->state);
        // The known destination belongs to the first hit, which leaves 2, and the unknown one to
        // the second, which leaves 1. The unknown one takes the boss to the origin, where it was
        // made.
        EXPECT_EQ(want.x > 0 ? 2 : 1, c->hp);
        for (int i = 0; i < 200 && c->state == CATTERSHROOM_DIG; ++i) Tick();
        EXPECT_EQ(CATTERSHROOM_IDLE, c->state);
        ExpectVec(want, c->GetPosition());
        c->SetState(CATTERSHROOM_PATTERN);    // the field up again
        // Without this wait the next hit box would fall in the blink and take nothing. A tick is
        // 10 ms, and the one added covers what the division drops: a delay of 1005 ms gives 101
        // ticks.
        Tick((int)(HurtInvulDelay / 10) + 1); // the hurt blink over
    }
    Touch(c, PROJECTILE_FROSTBEAM);
    Touch(c, PROJECTILE_HITBOX);
    EXPECT_EQ(0, c->hp) << "the third hit beats it";
}

TEST_F(CatterShroomTest, TheFallingGlobStartsUnderTheCeilingAboveTheCreature)
{
    CompiledLevel room(MapFixtureRoom()); // 256 high inside
    ASSERT_NE(nullptr, room.level);
    world->level = room.level;
    CatterShroom* c =
        MakeBoss(kPatterns + "[mucus]\nmodel=Models\\enemy.ms3d\nspd=80\n", {256, 40, -256});
    ASSERT_NE(nullptr, c);
    Member(0, {300, 40, -200});
    ModelBounds mb;
    ModelGetBounds(&mb, c->mucusModel);
    sounds.Clear();
    c->SetState(CATTERSHROOM_MUCUS);
    Projectile* falling = nullptr;
    // A tick written out by hand, to look at the projectiles between the update that makes the
    // glob and the physics step that moves it. After a whole tick the glob would already have
    // fallen a little and its starting height could not be measured.
    for (int i = 0; i < 100 && !falling; ++i)
    {
        clock.AdvanceMs(10);
        FrameDelta = 10;
        EntityUpdateAll();
        // The shadow flag tells the falling glob from the boss's other projectiles.
        for (Projectile* p : Owned(c))
            if (p->flags & EF_SHADOW) falling = p;
        EntityPhysicsStep(room.level);
        InstanceAnimateAll();
    }
    ASSERT_NE(nullptr, falling);
    EXPECT_EQ(1, sounds.Count(33)) << "the glob thrown up";
    // Over the creature, from the ceiling's height less twice the glob's top (the trace stops
    // a hair short of the surface).
    vec3 at = falling->GetPosition();
    EXPECT_FLOAT_EQ(300, at.x);
    EXPECT_FLOAT_EQ(-200, at.z);
    EXPECT_NEAR(256 - 2 * mb.max[1], at.y, 0.1);
    ExpectVec({0, -1, 0}, c->GetDirection());
    EXPECT_EQ(CATTERSHROOM_PATTERN, c->state);
    // The entities go while the world still has its level; the pointer is cleared after them,
    // before the room itself is destroyed.
    EntityDestroyAllLists();
    world->level = nullptr; // the level is the test's own
}
