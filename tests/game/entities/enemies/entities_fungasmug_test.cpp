// The FungaSmug: gassing while a creature is within reach, the cloud gone
// the frame none is, and a second cloud after a hurt.
#include "entities_fungus_testing.h"
#include "game/entities/enemies/fungasmug.h"

// Checks how the enemy starts and stops gassing as a creature comes within 48 units or leaves, and
// who looks after the cloud. Smug() writes the definition and loads an enemy that the caller
// deletes. The gasCloud handle names the newest cloud, and looking it up in the pool tells whether
// that cloud still exists.
class FungaSmugTest : public FungusTest
{
protected:
    FungaSmug* Smug()
    {
        Definition("FungaSmug",
                   FungusDefinition("", "[special]\nattackRange=48\nattackBoundX=24\n"
                                        "attackBoundY=16\nattackBoundZ=24\ngasFXSize=6\n"
                                        "gasFXClr=190,220,70\n[FX]\nclr=1,2,3\nmax=4\n"));
        FungaSmug* s = new FungaSmug();
        EXPECT_EQ(s->Load("FungaSmug"), 1);
        return s;
    }
};

TEST_F(FungaSmugTest, GassesWhileACreatureIsWithinReachAndNoLonger)
{
    SoundRecorder sounds;
    KivKiv* k = Member({40, 0, 0});
    FungaSmug* s = Smug();
    EXPECT_EQ(s->attackRange2, 48.0f * 48.0f);
    EXPECT_EQ(s->gasColour[0], 190);
    Tick(s);
    EXPECT_EQ(s->GetState(), FUNGASMUG_STATE_GASSING);
    ASSERT_EQ(Projectiles(PROJECTILE_GASCLOUD).size(), 1u);
    ObjectID cloud = s->gasCloud;
    EXPECT_TRUE(ObjectIDEqual(cloud, Projectiles(PROJECTILE_GASCLOUD)[0]->GetHandle()));
    // 300 ms, three times the length of the two-frame state, so a cloud or sound repeated with the
    // animation would show up in the counts.
    for (int i = 0; i < 30; ++i) Tick(s, 10, MOVESTATE_LANDED);
    EXPECT_EQ(Projectiles(PROJECTILE_GASCLOUD).size(), 1u) << "one cloud for one gassing";
    EXPECT_EQ(sounds.Count(25), 1);

    // 60 is beyond the reach of 48, where 40 was within it.
    k->SetPosition({60, 0, 0});
    Tick(s);
    EXPECT_EQ(IDPoolGetObject(&cloud), nullptr) << "gone the same frame";
    EXPECT_EQ(s->GetState(), WALKER_STATE_WALK);
    delete s;
}

// Unlike the FungaMusketeer's aim, the search for a creature here does not pass over EF_HIDDEN.
TEST_F(FungaSmugTest, AHidingCreatureIsSmeltAllTheSame)
{
    KivKiv* k = Member({0, 0, 30}, "KeyKeyKiv");
    k->flags |= EF_HIDDEN;
    FungaSmug* s = Smug();
    Tick(s);
    EXPECT_EQ(s->GetState(), FUNGASMUG_STATE_GASSING);
    delete s;
}

TEST_F(FungaSmugTest, HurtWhileGassingItGassesAgainAndTheFirstCloudStaysOn)
{
    Member({40, 0, 0});
    FungaSmug* s = Smug();
    Tick(s);
    ObjectID first = s->gasCloud;
    // One of three hit points, so it is hurt but lives.
    ASSERT_TRUE(s->Damage(1));
    EXPECT_EQ(s->GetState(), WALKER_STATE_HURT);
    // Leaves the loop as soon as the hurt state is over, with 20 ticks as a bound; the next tick
    // finds the creature still in reach.
    for (int i = 0; i < 20 && s->GetState() == WALKER_STATE_HURT; ++i)
        Tick(s, 10, MOVESTATE_LANDED);
    Tick(s, 10, MOVESTATE_LANDED);
    EXPECT_EQ(s->GetState(), FUNGASMUG_STATE_GASSING);
    EXPECT_EQ(Projectiles(PROJECTILE_GASCLOUD).size(), 2u);
    EXPECT_NE(IDPoolGetObject(&first), nullptr);
    ObjectID second = s->gasCloud;
    EXPECT_FALSE(ObjectIDEqual(first, second));
    // gasCloud now names the second cloud, so that is the one deleted along with its owner.
    delete s;
    EXPECT_EQ(IDPoolGetObject(&second), nullptr) << "its cloud goes with it";
}

TEST_F(FungaSmugTest, TheCloudDeletedDuringTheEntitiesUpdateLeavesTheWalkWhole)
{
    // Two of them, so that the walk goes on past the one that deletes its cloud.
    KivKiv* k = Member({40, 0, 0});
    FungaSmug* a = Smug();
    FungaSmug* b = Smug();
    // The creature at 40 is 40 away from both enemies, so one move of it to 200 ends both gassings
    // in the same update.
    b->SetPosition({80, 0, 0});
    EntityUpdateAll();
    ASSERT_EQ(Projectiles(PROJECTILE_GASCLOUD).size(), 2u);
    k->SetPosition({200, 0, 0});
    EntityUpdateAll();
    EXPECT_TRUE(Projectiles(PROJECTILE_GASCLOUD).empty());
    EXPECT_EQ(a->GetState(), WALKER_STATE_WALK);
    EXPECT_EQ(b->GetState(), WALKER_STATE_WALK);
    // One more walk over the list after the deletions, which would stumble over an entry left
    // behind by a deleted cloud.
    EntityUpdateAll();
    delete a;
    delete b;
}
