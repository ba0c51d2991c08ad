// The ShroomShooter: a shot from its mouth along its facing at the end of
// each spit, the spits paced by its delay or back to back without one, the
// spit without a shot when it has no shot model, black shots without a colour.
#include "entities_enemy_testing.h"
#include "game/entities/enemies/shroomshooter.h"
#include "game/entities/projectiles/shots.h"

#include <cmath>

namespace
{
const std::string kShot = "attackModel=Models\\enemy.ms3d\nattackSpd=100\n";
} // namespace

class ShroomShooterTest : public EnemyKindTest
{
protected:
    // The frames, counted from the first, on which a new shot appeared; frames in all.
    std::vector<int> ShotFrames(Enemy* e, int frames)
    {
        spitFrames = 0;
        std::vector<int> at;
        size_t seen = 0;
        for (int i = 1; i <= frames; ++i)
        {
            Tick();
            if (e->GetState() == SHROOMSHOOTER_STATE_SPIT) spitFrames++;
            size_t n = Owned(e).size();
            if (n > seen) at.push_back(i);
            seen = n;
        }
        return at;
    }
    int spitFrames = 0; // frames that showed the spit
};

TEST_F(ShroomShooterTest, ItsShotsArePacedByItsDelayOrComeBackToBack)
{
    // A delay of 200 ms runs on through the spit, and the frame that sees it run out hands the
    // rest of itself on to the next delay: a spit every 200 ms, at any frame length.
    Enemy* e = Make(ENEMY_SHROOMSHOOTER, kShot + "attackDelay=200\n");
    std::vector<int> at = ShotFrames(e, 150);
    ASSERT_GE(at.size(), 4u);
    EXPECT_GT(at[0] * 10, 200) << "not before the first delay";
    for (size_t i = 1; i < at.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(200, (at[i] - at[i - 1]) * 10);
    }
    EntityDestroyAllLists();

    // Without a delay a new spit starts on the frame after one ends.
    e = Make(ENEMY_SHROOMSHOOTER, kShot);
    at = ShotFrames(e, 150);
    ASSERT_GE(at.size(), 4u);
    int spit = spitFrames / (int)at.size();
    EXPECT_GE(spit * 10, 60) << "three frames of 30 ms";
    for (size_t i = 1; i < at.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(spit + 1, at[i] - at[i - 1]);
    }
}

TEST_F(ShroomShooterTest, TheShotLeavesItsMouthAlongItsFacing)
{
    for (vec3 facing : {vec3{0, 0, -1}, vec3{1, 0, 0}})
    {
        SCOPED_TRACE(facing.x);
        Enemy* e = Make(ENEMY_SHROOMSHOOTER, kShot, {10, 0, 20}, facing);
        ShroomShooter* s = static_cast<ShroomShooter*>(e);
        EXPECT_EQ(0, s->shot.colour[0] + s->shot.colour[1] + s->shot.colour[2]) << "black";
        Tick();
        ASSERT_EQ(SHROOMSHOOTER_STATE_SPIT, e->GetState());
        float mouth[3];
        std::vector<Projectile*> shots;
        for (int i = 0; i < 20 && shots.empty(); ++i)
        {
            InstanceGetJointPos(e->GetModel(), InstanceFindJoint(e->GetModel(), "mouth"), mouth);
            clock.AdvanceMs(10);
            FrameDelta = 10;
            EntityUpdateAll();
            shots = Owned(e);
            if (!shots.empty()) break;
            EntityPhysicsStep(nullptr);
            InstanceAnimateAll();
        }
        ASSERT_EQ(1u, shots.size());
        EXPECT_TRUE(ModelShot::IsKind(shots[0]));
        ExpectVec({mouth[0], mouth[1], mouth[2]}, shots[0]->GetPosition());
        vec3 ahead = {mouth[0] - 10, 0, mouth[2] - 20};
        EXPECT_GT(ahead.x * facing.x + ahead.z * facing.z, 8) << "its mouth is in front";
        ExpectVec(facing, shots[0]->GetDirection());
        EXPECT_LE(e->GetState(), 1) << "an idle after the spit";
        EXPECT_TRUE(sounds.Sounds().empty()) << "no flight sound";
        EntityDestroyAllLists();
    }
}

TEST_F(ShroomShooterTest, WithoutAShotModelItSpitsNothing)
{
    Enemy* e = Make(ENEMY_SHROOMSHOOTER, "attackSpd=100\nattackDelay=50\n");
    int spits = 0, last = -1;
    for (int i = 0; i < 60; ++i)
    {
        Tick();
        if (e->GetState() == SHROOMSHOOTER_STATE_SPIT && last != SHROOMSHOOTER_STATE_SPIT) ++spits;
        last = e->GetState();
    }
    EXPECT_GE(spits, 2) << "the spit still plays";
    EXPECT_TRUE(Owned(e).empty());
}

TEST_F(ShroomShooterTest, AHurtHoldsTheNextSpitBack)
{
    Enemy* e = Make(ENEMY_SHROOMSHOOTER, kShot);
    Tick();
    ASSERT_EQ(SHROOMSHOOTER_STATE_SPIT, e->GetState());
    ASSERT_TRUE(e->Damage(1));
    ASSERT_EQ(SHROOMSHOOTER_STATE_HURT, e->GetState());
    int frames = 0;
    while (e->GetState() == SHROOMSHOOTER_STATE_HURT && frames < 50)
    {
        Tick();
        ++frames;
    }
    EXPECT_GE(frames, 6) << "the hurt plays out";
    EXPECT_TRUE(Owned(e).empty()) << "the spit cut short by the hit makes no shot";
    ASSERT_GT(TickUntil(e, SHROOMSHOOTER_STATE_SPIT), 0);
}
