// The ShroomGuard: it chases the nearest creature it sees with a looping
// sound, winds up at the edge of its reach, strikes along its spear with its
// facing held, and keeps falling while it stops.
#include "entities_enemy_testing.h"
#include "game/entities/enemies/shroomguard.h"
#include "game/entities/projectiles/boxes.h"

namespace
{
const char* kSpecial =
    "attackRange=30\nfollowRange=100\nattackBoundX=4\nattackBoundY=4\nattackBoundZ=4\n";
} // namespace

TEST_F(EnemyKindTest, ShroomGuardWalksOrWindsUpByTheDistance)
{
    struct Case
    {
        const char* what;
        vec3 at;
        bool hidden;
        int state;  // after one frame
        bool walks; // this frame's step toward it
    } cases[] = {
        {"at the very reach it winds up", {0, 0, 30}, false, SHROOMGUARD_STATE_WINDUP, false},
        {"beyond it walks", {0, 0, 31}, false, WALKER_STATE_IDLE, true},
        {"beyond the follow range it stays", {0, 0, 101}, false, WALKER_STATE_IDLE, false},
        {"hidden it is not seen", {0, 0, 50}, true, WALKER_STATE_IDLE, false},
        // Each box is 16 above its centre: 33 up is out of its sight, 32 is not.
        {"too far above", {0, 33, 0}, false, WALKER_STATE_IDLE, false},
        {"just in sight above", {0, 32, 0}, false, WALKER_STATE_IDLE, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Enemy* g = Make(ENEMY_SHROOMGUARD, kSpecial);
        KivKiv* k = Member(0, c.at);
        if (c.hidden) k->flags |= EF_HIDDEN;
        clock.AdvanceMs(10);
        EntityUpdateAll();
        EXPECT_EQ(c.state, g->GetState());
        vec3 v = g->GetVelocity();
        if (c.walks)
        {
            // Toward the creature at movespd; the height shortens the step.
            float len = Length(c.at);
            EXPECT_NEAR(0.5f * c.at.x / len, v.x, 1e-5);
            EXPECT_NEAR(0.5f * c.at.z / len, v.z, 1e-5);
        }
        else
        {
            EXPECT_EQ(0, v.x);
            EXPECT_EQ(0, v.z);
        }
        EntityDestroyAllLists();
    }
}

TEST_F(EnemyKindTest, ShroomGuardStrikesAlongItsSpearWithItsFacingHeld)
{
    ShroomGuard* g = static_cast<ShroomGuard*>(Make(ENEMY_SHROOMGUARD, kSpecial));
    KivKiv* k = Member(0, {20, 0, 0});
    Tick();
    ASSERT_EQ(SHROOMGUARD_STATE_WINDUP, g->GetState());
    ExpectVec({1, 0, 0}, g->GetDirection());
    // While winding up it follows the creature round.
    k->SetPosition({0, 0, 20});
    Tick();
    ExpectVec({0, 0, 1}, g->GetDirection());
    ASSERT_GT(TickUntil(g, SHROOMGUARD_STATE_BLOW), 0);
    EXPECT_EQ(1, sounds.Count(3));
    std::vector<Projectile*> owned = Owned(g);
    ASSERT_EQ(1u, owned.size());
    ASSERT_TRUE(SegmentHitBox::IsKind(owned[0]));
    SegmentHitBox* spear = static_cast<SegmentHitBox*>(owned[0]);
    EXPECT_EQ(InstanceFindJoint(g->GetModel(), "weapon_begin"), spear->joint);
    EXPECT_EQ(InstanceFindJoint(g->GetModel(), "weapon_end"), spear->jointB);
    // The blow keeps the facing it began with, wherever the creature goes.
    k->SetPosition({-20, 0, 0});
    int frames = 0;
    while (g->GetState() == SHROOMGUARD_STATE_BLOW && frames < 50)
    {
        Tick();
        ++frames;
        if (g->GetState() == SHROOMGUARD_STATE_BLOW) ExpectVec({0, 0, 1}, g->GetDirection());
    }
    EXPECT_EQ(WALKER_STATE_WALK, g->GetState()) << "after the blow it walks on";
    Tick();
    ExpectVec({-1, 0, 0}, g->GetDirection());
}

TEST_F(EnemyKindTest, ShroomGuardsChaseSoundLoopsWhileItHasATarget)
{
    ShroomGuard* g = static_cast<ShroomGuard*>(Make(ENEMY_SHROOMGUARD, kSpecial));
    KivKiv* k = Member(0, {0, 0, 80});
    Tick(5);
    EXPECT_EQ(1, sounds.Count(22));
    uint32_t channel = g->chaseChannel;
    ASSERT_NE(0u, channel);
    EXPECT_EQ(SYSAUDIO_ACTIVE_PLAYING, SysAudioChannelIsActive(channel));
    k->SetPosition({0, 0, 500});
    Tick();
    EXPECT_EQ(0u, g->chaseChannel);
    EXPECT_EQ(SYSAUDIO_ACTIVE_STOPPED, SysAudioChannelIsActive(channel));
    Tick(3);
    EXPECT_EQ(1, sounds.Count(22));
    k->SetPosition({0, 0, 80});
    Tick();
    EXPECT_EQ(2, sounds.Count(22)) << "a new chase, a new loop";
    channel = g->chaseChannel;
    g->flags |= EF_DEAD;
    Tick();
    EXPECT_EQ(SYSAUDIO_ACTIVE_STOPPED, SysAudioChannelIsActive(channel)) << "gone, and silent";
}

TEST_F(EnemyKindTest, ShroomGuardHurtBeforeItSawAnyoneKeepsItsFacing)
{
    ShroomGuard* g =
        static_cast<ShroomGuard*>(Make(ENEMY_SHROOMGUARD, kSpecial, {0, 0, 0}, {1, 0, 0}));
    ASSERT_TRUE(g->Damage(1));
    Member(0, {0, 0, 50});
    Tick();
    ExpectVec({1, 0, 0}, g->GetDirection()); // hurt, it looks nowhere else
    ASSERT_GT(TickUntil(g, WALKER_STATE_WALK), 0);
    Tick();
    ExpectVec({0, 0, 1}, g->GetDirection());
}

TEST_F(EnemyKindTest, AFallingShroomGuardThatStopsToStrikeKeepsFalling)
{
    ShroomGuard* g = static_cast<ShroomGuard*>(Make(ENEMY_SHROOMGUARD, kSpecial));
    Member(0, {0, 0, 20});
    clock.AdvanceMs(10);
    EntityUpdateAll();
    ASSERT_EQ(SHROOMGUARD_STATE_WINDUP, g->GetState());
    g->SetVelocity({2, -5, 3});
    clock.AdvanceMs(10);
    EntityUpdateAll();
    vec3 v = g->GetVelocity();
    EXPECT_EQ(0, v.x);
    EXPECT_EQ(-5, v.y);
    EXPECT_EQ(0, v.z);
}
