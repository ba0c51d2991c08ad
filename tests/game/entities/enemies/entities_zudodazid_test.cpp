// The ZudodAzid: it winds up at the first creature in reach with one sound,
// turns only its body, clubs with a box at its horn and answers its blows;
// a hit in the wind-up cancels the blow.
#include "entities_enemy_testing.h"
#include "game/entities/enemies/zudodazid.h"
#include "game/entities/projectiles/boxes.h"

namespace
{
const char* kSpecial = "attackRange=40\nattackBoundX=8\nattackBoundY=6\nattackBoundZ=4\n";
} // namespace

TEST_F(EnemyKindTest, ZudodAzidWindsUpOnceAndClubsWithItsHorn)
{
    auto* z = IDPoolGet<ZudodAzid>(Make(ENEMY_ZUDODAZID, kSpecial)->GetHandle());
    ASSERT_NE(nullptr, z);
    EXPECT_FLOAT_EQ(1600, z->attackRangeSq);
    Member(0, {30, 0, 0});
    Tick();
    EXPECT_EQ(ZUDODAZID_STATE_WINDUP, z->GetState());
    ExpectVec({0, 0, -1}, z->GetDirection());
    EXPECT_NEAR(30, z->GetModel()->direction[0], 1e-5) << "its body turns to the creature";
    int frames = TickUntil(z, ZUDODAZID_STATE_BLOW);
    ASSERT_GT(frames, 0);
    EXPECT_EQ(1, sounds.Count(16)) << "one wind-up sound for the whole wind-up";
    EXPECT_EQ(1, sounds.Count(17));
    EXPECT_EQ(0u, z->windUpChannel);
    std::vector<Projectile*> owned = Owned(z);
    ASSERT_EQ(1u, owned.size());
    HitBox* box = IDPoolGet<HitBox>(owned[0]->GetHandle());
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(InstanceFindJoint(z->GetModel(), "tip_b"), box->joint);
    EXPECT_FLOAT_EQ(8, box->box.max[0]);
    EXPECT_FLOAT_EQ(6, box->box.max[1]);
    EXPECT_FLOAT_EQ(4, box->box.max[2]);
    // The creature still in reach: after the blow a new wind-up, with its own sound.
    ASSERT_GT(TickUntil(z, ZUDODAZID_STATE_WINDUP), 0);
    EXPECT_EQ(2, sounds.Count(16));
}

TEST_F(EnemyKindTest, ZudodAzidHurtInItsWindUpNeverStrikes)
{
    ZudodAzid* z = static_cast<ZudodAzid*>(Make(ENEMY_ZUDODAZID, kSpecial));
    Member(0, {0, 0, -30});
    Tick();
    ASSERT_EQ(ZUDODAZID_STATE_WINDUP, z->GetState());
    ASSERT_TRUE(z->Damage(1));
    EXPECT_EQ(ZUDODAZID_STATE_HURT, z->GetState());
    // The hurt plays out, then with the creature still in reach a new wind-up.
    int frames = 0;
    while (z->GetState() != ZUDODAZID_STATE_WINDUP && frames < 50)
    {
        Tick();
        ++frames;
        ASSERT_NE(ZUDODAZID_STATE_BLOW, z->GetState());
    }
    // The hurt's three keys of 30 ms: its last is due 60 ms in.
    EXPECT_GE(frames, 7) << "not before the hurt is over";
    EXPECT_EQ(ZUDODAZID_STATE_WINDUP, z->GetState());
    EXPECT_TRUE(Owned(z).empty());
    EXPECT_EQ(0, sounds.Count(17));
    EXPECT_EQ(1, sounds.Count(16)) << "the cut wind-up's sound counts for the next";
    ASSERT_GT(TickUntil(z, ZUDODAZID_STATE_BLOW), 0);
    EXPECT_EQ(1u, Owned(z).size());
}

TEST_F(EnemyKindTest, ZudodAzidWindsUpOnlyAtWhatItSees)
{
    struct Case
    {
        const char* what;
        const char* special;
        vec3 at;
        bool hidden;
        bool windsUp;
    } cases[] = {
        {"in reach", kSpecial, {0, 0, -40}, false, true},
        {"just beyond", kSpecial, {0, 0, -40.5f}, false, false},
        {"reach is in three dimensions", kSpecial, {0, 30, -30}, false, false},
        {"a hidden creature", kSpecial, {0, 0, -20}, true, false},
        {"no range: one unit", "", {0, 0, -0.9f}, false, true},
        {"no range: not two", "", {0, 0, -2}, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Enemy* z = Make(ENEMY_ZUDODAZID, c.special);
        KivKiv* k = Member(0, c.at);
        if (c.hidden) k->flags |= EF_HIDDEN;
        Tick(3);
        EXPECT_EQ(c.windsUp, z->GetState() == ZUDODAZID_STATE_WINDUP);
        EntityDestroyAllLists();
    }
}

TEST_F(EnemyKindTest, ZudodAzidsBlowHurtsTheCreatureItReaches)
{
    ZudodAzid* z = static_cast<ZudodAzid*>(Make(ENEMY_ZUDODAZID, kSpecial));
    KivKiv* k = Member(0, {0, 0, -14});
    int hp = k->hp;
    ASSERT_GT(TickUntil(z, ZUDODAZID_STATE_BLOW), 0);
    Tick(5);
    EXPECT_EQ(hp - 1, k->hp);
    EXPECT_EQ(1, sounds.Count(18)) << "the hit's answer";
}
