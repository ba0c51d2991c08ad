// The FungaSpy: its sweep about the way it was placed, its alarms and the
// spikes under the creatures its beam finds, and a beam that is never lost.
#include "entities_fungus_testing.h"
#include "game/entities/enemies/fungaspy.h"
#include "game/entities/projectiles/beams.h"
#include "gfx/scene/model.h"

class FungaSpyTest : public FungusTest
{
protected:
    FungaSpy* Spy(const std::string& special = "spikeModel=Models\\shot.ms3d\nspikeSpd=60\n",
                  const std::string& main = "rotspd=1\n")
    {
        Definition("FungaSpy", FungusDefinition(main, "[special]\n" + special));
        FungaSpy* s = new FungaSpy();
        EXPECT_EQ(s->Load("FungaSpy"), 1);
        return s;
    }
    float SpikeRadius()
    {
        Model* m = ModelLoad(0, "Main\\Models\\shot.ms3d");
        ModelBounds b;
        ModelGetBounds(&b, m);
        ModelRelease(&m);
        return b.radius;
    }
};

TEST_F(FungaSpyTest, SweepsToEitherSideOfItsPlacingAndRestsAtEachEnd)
{
    struct Case
    {
        const char* what;
        bool angle, delay;
        std::vector<float> angles; // the sweep angle after each frame of 100 ms
    } cases[] = {
        // 0.3 passes the end by a frame's turn; the rest lasts until 300 ms have passed.
        {"a quarter radian, 300 ms",
         true,
         true,
         {0.1f, 0.2f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.2f, 0.1f, 0.0f}},
        // Placed without the keys: no width, no rest.
        {"no keys", false, false, {0.1f, 0.1f, 0.0f, 0.0f, 0.1f, 0.1f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FungaSpy* s = Spy();
        if (c.angle) s->SetScanAngle(0.25f);
        if (c.delay) s->SetScanDelay(300);
        const float placed = 0.6f; // as an angle key would set it
        s->SetDirection({cosf(placed), 0, -sinf(placed)});
        for (size_t f = 0; f < c.angles.size(); ++f)
        {
            SCOPED_TRACE(f);
            Tick(s, 100);
            EXPECT_NEAR(s->sweepAngle, c.angles[f], 1e-5);
            vec3 d = s->GetDirection();
            EXPECT_NEAR(d.x, cosf(placed + c.angles[f]), 1e-5);
            EXPECT_NEAR(d.z, -sinf(placed + c.angles[f]), 1e-5);
        }
        delete s;
    }
}

TEST_F(FungaSpyTest, TheMapsScanSpeedTurnsItUnlessTheDefinitionFileNamesOne)
{
    FungaSpySettings keys;
    keys.hasScanSpeed = true;
    keys.scanSpeed = 2.5f;
    for (const char* main : {"", "rotspd=1\n"})
    {
        Definition("FungaSpy", FungusDefinition(main, ""));
        FungaSpy* s = new FungaSpy(keys);
        ASSERT_EQ(s->Load("FungaSpy"), 1);
        EXPECT_EQ(s->rotspd, *main ? 1.0f : 2.5f) << main;
        delete s;
    }
}

TEST_F(FungaSpyTest, ACreatureInTheBeamRaisesTheAlarmAndASpikeUnderIt)
{
    SoundRecorder sounds;
    KivKiv* k = Member({50, 4, 0});
    FungaSpy* s = Spy();
    Entity* beam = IDPoolGet<ScanBeam>(s->beam);
    ASSERT_NE(beam, nullptr);
    beam->hitEntity = k->GetHandle(); // the physics step's word on what the beam met
    Tick(s);
    EXPECT_EQ(s->GetState(), FUNGASPY_STATE_ALARM);
    std::vector<Entity*> spikes = Projectiles(PROJECTILE_SPIKE);
    ASSERT_EQ(spikes.size(), 1u);
    vec3 p = spikes[0]->GetPosition();
    EXPECT_FLOAT_EQ(p.x, 50);
    EXPECT_FLOAT_EQ(p.y, 4 - (16 + SpikeRadius())) << "below the creature's box and the spike";
    EXPECT_FLOAT_EQ(p.z, 0);
    EXPECT_EQ(static_cast<Projectile*>(spikes[0])->GetOwner().serial, s->GetHandle().serial);

    // The sweep waits for the alarm to end; the creature is still the beam's last meeting, so
    // another spike follows.
    float angle = s->sweepAngle;
    ASSERT_TRUE(TickToStateEnd(s));
    EXPECT_EQ(s->sweepAngle, angle);
    Tick(s);
    EXPECT_EQ(s->GetState(), FUNGASPY_STATE_WATCH);
    Tick(s);
    EXPECT_EQ(s->GetState(), FUNGASPY_STATE_ALARM);
    EXPECT_EQ(Projectiles(PROJECTILE_SPIKE).size(), 2u);

    // Blinking after a hit, it is spared.
    ASSERT_TRUE(k->Damage(1));
    ASSERT_TRUE(TickToStateEnd(s));
    for (int i = 0; i < 5; ++i) Tick(s);
    EXPECT_EQ(s->GetState(), FUNGASPY_STATE_WATCH);
    EXPECT_EQ(Projectiles(PROJECTILE_SPIKE).size(), 2u);
    delete s;
}

TEST_F(FungaSpyTest, WithoutASpikeModelTheAlarmStillSounds)
{
    KivKiv* k = Member({50, 0, 0});
    FungaSpy* s = Spy("spikeSpd=60\n");
    IDPoolGet<ScanBeam>(s->beam)->hitEntity = k->GetHandle();
    Tick(s);
    EXPECT_EQ(s->GetState(), FUNGASPY_STATE_ALARM);
    EXPECT_TRUE(Projectiles(PROJECTILE_SPIKE).empty());
    delete s;
}

TEST_F(FungaSpyTest, EnemiesAndTheLevelInTheBeamRaiseNoAlarm)
{
    FungaSpy* other = Spy();
    FungaSpy* s = Spy();
    IDPoolGet<ScanBeam>(s->beam)->hitEntity = other->GetHandle();
    Tick(s);
    EXPECT_EQ(s->GetState(), FUNGASPY_STATE_WATCH);
    delete other;
    delete s;
}

TEST_F(FungaSpyTest, ALostBeamIsMadeAgain)
{
    KivKiv* k = Member({50, 0, 0});
    FungaSpy* s = Spy();
    ObjectID first = s->beam;
    delete IDPoolGet<ScanBeam>(first);
    Tick(s);
    ScanBeam* beam = IDPoolGet<ScanBeam>(s->beam);
    ASSERT_NE(beam, nullptr) << "blind for good otherwise";
    EXPECT_FALSE(ObjectIDEqual(first, s->beam));
    EXPECT_EQ(beam->GetOwner().serial, s->GetHandle().serial);
    beam->hitEntity = k->GetHandle();
    Tick(s);
    EXPECT_EQ(s->GetState(), FUNGASPY_STATE_ALARM) << "and it sees again";
    delete s;
}

TEST_F(FungaSpyTest, ItsBeamFindsACreatureInThePhysicsStepAndStopsShort)
{
    FungaSpySettings keys;
    keys.hasScanLength = true;
    keys.scanLength = 100;
    Definition("FungaSpy",
               FungusDefinition("rotspd=1\n", "[special]\nspikeModel=Models\\shot.ms3d\n"));
    FungaSpy* s = new FungaSpy(keys);
    ASSERT_EQ(s->Load("FungaSpy"), 1);
    s->SetDirection({1, 0, 0});
    KivKiv* k = Member({60, 0, 0});
    ScanBeam* beam = IDPoolGet<ScanBeam>(s->beam);
    ASSERT_NE(beam, nullptr);
    // The whole frame of the entities: their updates, the sweep of the beam, the animation.
    auto frame = [&]()
    {
        clock.AdvanceMs(10);
        FrameDelta = 10;
        EntityUpdateAll();
        EntityPhysicsStep(nullptr);
        InstanceAnimateAll();
    };
    // The first frame's beam starts from the eye as the model last stood; from the second on,
    // from the eye of the turned model.
    frame();
    frame();
    EXPECT_TRUE(ObjectIDEqual(beam->hitEntity, k->GetHandle()));
    EXPECT_LT(beam->fraction, 1.0f) << "the beam ends at the creature";
    frame();
    EXPECT_EQ(s->GetState(), FUNGASPY_STATE_ALARM);
    EXPECT_EQ(Projectiles(PROJECTILE_SPIKE).size(), 1u);
    delete s;
}

TEST_F(FungaSpyTest, TheEnemyLoaderMakesEachFungusKindWithItsMapKeys)
{
    struct Case
    {
        const char* name;
        int type;
    } cases[] = {{"FungaSpy", ENEMY_FUNGASPY},
                 {"fungasmug", ENEMY_FUNGASMUG},
                 {"FungaMusketeer", ENEMY_FUNGAMUSKETEER},
                 {"ShroomPa", ENEMY_SHROOMPA}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Definition(c.name, FungusDefinition("", ""));
        EnemySettings s;
        s.type = c.type;
        s.typeName = c.name;
        s.name = "watcher";
        s.position = {5, 6, 7};
        // The block's scan keys: half a radian, a beam of 80.
        EntityDef block;
        EntityKeyAdd(&block, "scanAngle", "28.64789");
        EntityKeyAdd(&block, "scanLength", "80");
        Enemy* e = WorldEntityMakeEnemy(s, &block);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->subtype, c.type);
        EXPECT_STRCASEEQ(e->GetSubTypeName(), c.name);
        EXPECT_EQ(e->name, "watcher");
        EXPECT_FLOAT_EQ(e->GetPosition().z, 7);
        if (FungaSpy* spy = IDPoolGet<FungaSpy>(e->GetHandle()))
        {
            EXPECT_EQ(spy->scanAngle, 0.5f);
            EXPECT_EQ(IDPoolGet<ScanBeam>(spy->beam)->range, 80.0f) << "set before the load";
        }
        else
            EXPECT_NE(c.type, ENEMY_FUNGASPY);
        delete e;
    }
}
