// The Turret blocks of a compiled level read into their settings and made into turrets,
// and turrets firing: only with a shot model and a trail, along their facing, their sound
// spaced, only while active, the hit answered.
#include "../entities_loaders_testing.h"
#include "../entities_testing.h"
#include "game/entities/mapobjects/turret.h"
#include "gfx/2d/texture.h"
#include "support/engine.h"

TEST_F(LoadersTest, Turrets)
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
    EXPECT_FALSE(t.inactive);
    EXPECT_EQ("", t.shotModel);
    EXPECT_EQ("", t.trailTexture);
    ExpectColor({10, 255, 255}, t.trailColor);
    EXPECT_EQ(0, t.shotSpeed);
    EXPECT_EQ(0, t.delay) << "a turret without delay fires at 0 ms";
}

TEST_F(LoadersTest, TheTurretLoaderMakesATurretFromItsSettings)
{
    EntityDef named = *Def("Turret", 0);
    EntityKeyAdd(&named, "ID", "gun");
    EXPECT_EQ(1, WorldEntityLoadTurret(world, world->level, &named));
    Turret* t = IDPoolGet<Turret>(EntityFind("gun"));
    ASSERT_NE(nullptr, t);
    EXPECT_TRUE(t->flags & EF_INACTIVE);
    EXPECT_TRUE(t->flags & EF_NONSOLID);
    EXPECT_EQ(200, t->shotSpeed);
    EXPECT_EQ(1000, t->fireTimer.period);
    ExpectColor({255, 0, 128}, t->trailColor);
    EXPECT_EQ(nullptr, t->shotModel) << "the fixture has no shot model: it never fires";
}

// Turrets beside the test creatures, with a shot model and a trail texture of their own.
class TurretTest : public CreatureTest
{
protected:
    void SetUp() override
    {
        CreatureTest::SetUp();
        ASSERT_TRUE(WriteFile(dir / "Main/Textures/trail.tga", TgaPicture(8, 8, 0xFFFFFFFF)));
    }
    void TearDown() override
    {
        EntityDestroyAllLists();
        CreatureTest::TearDown();
    }
    Turret* Make(bool model, bool trail, double delay, vec3 facing = {1, 0, 0})
    {
        Turret* t = new Turret();
        t->SetPosition({0, 0, 0});
        t->SetDirection(facing);
        if (model) t->SetProjModel(ModelLoad(0, "Main\\Models\\kiv.ms3d"));
        if (trail) t->SetFXTexture(TextureCreate(0, "Main\\Textures\\trail.tga", false, 0));
        t->SetSpeed(200);
        t->SetDelay(delay);
        return t;
    }
    // The shots in flight: each holds one reference of its turret's shot model.
    int Shots(const Turret* t) const { return t->shotModel ? t->shotModel->refs : 0; }

    SoundRecorder sounds;
};

TEST_F(TurretTest, ATurretFiresAlongItsFacingOnlyWithAShotModelAndATrail)
{
    struct Case
    {
        bool model, trail;
        int shots; // in 3.5 s at one a second
    } cases[] = {{false, false, 0}, {true, false, 0}, {false, true, 0}, {true, true, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.model) + std::to_string(c.trail));
        Turret* t = Make(c.model, c.trail, 1000);
        for (int i = 0; i < 350; ++i) Frame();
        EXPECT_EQ(c.shots, Shots(t));
        EntityDestroyAllLists();
    }
}

TEST_F(TurretTest, ItsFiringSoundPlaysAtMostOnceInFiveSeconds)
{
    Turret* t = Make(true, true, 1000);
    for (int i = 0; i < 1150; ++i) Frame();
    EXPECT_EQ(11, Shots(t));
    EXPECT_EQ(2, sounds.Count(28));
}

// A frame that ends past a shot's time hands the rest on to the next shot's wait, so that a
// turret fires as often on a slow machine as on a fast one.
TEST_F(TurretTest, ItsShotsKeepTheirBeatAtAnyFrameLength)
{
    for (double ms : {10.0, 33.0, 45.0})
    {
        SCOPED_TRACE(ms);
        Turret* t = Make(true, true, 100);
        for (double played = 0; played < 4000; played += ms) Frame(ms);
        EXPECT_NEAR(Shots(t), 40, 1) << "one every 100 ms";
        EntityDestroyAllLists();
    }
}

TEST_F(TurretTest, AnInactiveTurretFiresOnlyOnceActivated)
{
    Turret* t = Make(true, true, 1000);
    t->flags |= EF_INACTIVE;
    for (int i = 0; i < 250; ++i) Frame();
    EXPECT_EQ(0, Shots(t));
    t->flags &= ~EF_INACTIVE;
    for (int i = 0; i < 250; ++i) Frame();
    EXPECT_GT(Shots(t), 0);
}

TEST_F(TurretTest, AShotAlongItsFacingThatHurtsACreatureAnswersTheHitSound)
{
    Make(true, true, 1000);
    KivKiv* k = Spawn("CaptainKivKiv", {60, 0, 0});
    KivKiv* behind = Spawn("KivKivTug", {-60, 0, 0});
    for (int i = 0; i < 150; ++i)
    {
        k->SetPosition({60, 0, 0});
        behind->SetPosition({-60, 0, 0});
        Frame();
    }
    EXPECT_EQ(2, k->hp) << "turret shots hurt Kiv-Kivs too";
    EXPECT_EQ(3, behind->hp) << "nothing flies backward";
    EXPECT_EQ(1, sounds.Count(29));
}
