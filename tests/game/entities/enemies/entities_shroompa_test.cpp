// ShroomPa: its rolls, the charge and the way back, the fan of spit, the
// dizzy spell that alone lets it be hurt, and the hurt it does by touch.
#include "entities_fungus_testing.h"
#include "game/entities/enemies/shroompa.h"
#include "game/entity/projectile.h"
#include "game/entity/waypoint.h"

// Drives a single ShroomPa by hand: Pa builds it from a definition written here, Walk stands in
// for a frame of the game, and ShotAt hands it a collision directly, with no shot in flight.
// Delays can therefore be counted in frames of 10 ms. Each test deletes the ShroomPa it made.
class ShroomPaTest : public FungusTest
{
protected:
    // Rolls every 100 ms with the chances given; charges at 200 for 300 ms.
    ShroomPa* Pa(const std::string& chances, bool withPath = true)
    {
        // The chances go in as the lines of [behavior]: "1=99" leads to the charge, "2=99" to the
        // spit, and an empty string leaves nothing to roll. The definition has to be in place
        // before Load asks for it by name.
        Definition("ShroomPa",
                   FungusDefinition("", "[special]\nbehaviorDelay=100\ndizzyDelay=1000\n"
                                        "dizzyAfterHitDelay=200\n[behavior]\n" +
                                            chances +
                                            "[spit]\nmodel=Models\\shot.ms3d\nclr=1,2,3\nspd=100\n"
                                            "max=3\nangleStart=-30\nangleMax=60\n"
                                            "[charge]\nspd=200\ndelay=300\n[FX]\nmax=4\n"));
        ShroomPa* s = new ShroomPa();
        EXPECT_EQ(s->Load("ShroomPa"), 1);
        if (withPath)
        {
            // A straight beat along z at x 0, so a charge along x leaves the path sideways and is
            // easy to tell from walking.
            WaypointPath* p = new WaypointPath("beat");
            world->paths.push_back(p->id);
            Waypoint w = {};
            w.position = {0, 0, -1000};
            p->AddWaypoint(w);
            w.Index = 1;
            w.position = {0, 0, 1000};
            p->AddWaypoint(w);
            s->path.Follow(p->id);
        }
        return s;
    }
    // One frame and the physics step's move on level ground: walking while it moves, landed
    // while it stands.
    void Walk(Entity* e)
    {
        clock.AdvanceMs(10);
        FrameDelta = 10;
        e->Update();
        // The velocity is the step for this one frame, so it is added unscaled: a speed of 200
        // gives 2 units in 10 ms. It is read before being zeroed, as the move state below still
        // depends on it.
        vec3 p = e->GetPosition(), v = e->GetVelocity();
        e->SetPosition({p.x + v.x, p.y + v.y, p.z + v.z});
        e->SetVelocity({0, 0, 0});
        e->OnMoveState(v.x != 0 || v.z != 0 ? MOVESTATE_WALKING : MOVESTATE_LANDED);
        InstanceAnimateAll();
    }
    void ShotAt(ShroomPa* s)
    {
        // The thrower has to exist while the collision is handled, since the shot knows its owner
        // by handle.
        KivKiv* thrower = Spawn("KivVatar", {0, 0, 300});
        Projectile shot(PROJECTILE_SHOT, thrower->GetHandle());
        s->OnCollide(&shot, nullptr);
        delete thrower;
    }
};

TEST_F(ShroomPaTest, ChargesAtTheCurrentCreatureAndWalksBackToWhereItBegan)
{
    SoundRecorder sounds;
    Member({100, 0, 0});
    ShroomPa* s = Pa("1=99\n");
    // Ten frames use up the 100 ms of behaviorDelay and still show the walk; the roll comes on the
    // eleventh.
    for (int i = 0; i < 10; ++i) Walk(s);
    EXPECT_EQ(s->behaviour, SHROOMPA_WALK);
    const vec3 rolled = s->GetPosition();
    Walk(s); // the roll
    ASSERT_EQ(s->behaviour, SHROOMPA_CHARGE);
    EXPECT_EQ(sounds.Count(26), 1);
    const vec3 start = s->chargeStart;
    EXPECT_FLOAT_EQ(start.z, rolled.z) << "where it stood when it rolled";
    for (int i = 0; i < 20 && s->GetState() != SHROOMPA_STATE_CHARGING; ++i)
    {
        vec3 before = s->GetPosition();
        Walk(s);
        // The beat runs along z, so any walking step would show here.
        EXPECT_FLOAT_EQ(s->GetPosition().z, before.z) << "standing through the wind-up";
    }
    ASSERT_EQ(s->GetState(), SHROOMPA_STATE_CHARGING);
    EXPECT_GT(s->aim.x, 0.99f) << "at the creature";
    const vec3 aim = s->aim, before = s->GetPosition();
    Walk(s);
    EXPECT_NEAR(s->GetPosition().x - before.x, 2 * aim.x, 1e-4) << "at the charge speed";
    EXPECT_NEAR(s->GetPosition().z - before.z, 2 * aim.z, 1e-4);
    // The charge lasts 300 ms, about 30 frames, so 40 leave some slack.
    for (int i = 0; i < 40 && s->behaviour == SHROOMPA_CHARGE; ++i) Walk(s);
    ASSERT_EQ(s->behaviour, SHROOMPA_WALK);
    EXPECT_TRUE(s->returning);
    EXPECT_EQ(s->movespd, 50);
    // Rolls on the way back go straight back to the walk.
    for (int i = 0; i < 400 && s->returning; ++i)
    {
        Walk(s);
        EXPECT_EQ(s->behaviour, SHROOMPA_WALK);
    }
    EXPECT_FALSE(s->returning);
    EXPECT_FLOAT_EQ(s->GetPosition().x, start.x);
    EXPECT_FLOAT_EQ(s->GetPosition().z, start.z);
    // Still the one sound from the first roll: no second charge began on the way back.
    EXPECT_EQ(sounds.Count(26), 1);
    delete s;
}

TEST_F(ShroomPaTest, SpitsAFanOneShotAFrame)
{
    SoundRecorder sounds;
    Member({0, 0, -100});
    ShroomPa* s = Pa("2=99\n");
    for (int i = 0; i < 11; ++i) Walk(s);
    ASSERT_EQ(s->behaviour, SHROOMPA_SPIT);
    EXPECT_EQ(s->GetState(), SHROOMPA_STATE_SPIT_WINDUP);
    EXPECT_EQ(sounds.Count(27), 1);
    for (int i = 0; i < 20 && s->behaviour == SHROOMPA_SPIT; ++i) Walk(s);
    EXPECT_EQ(s->behaviour, SHROOMPA_WALK) << "the fan ends with the spit animation";
    std::vector<Entity*> shots = Projectiles(PROJECTILE_SHOT);
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_EQ(sounds.Count(28), 3);
    // The step is angleMax over max, 60 / 3 = 20 degrees, counted from angleStart: -30, -10, 10.
    // The fan stops short of +30.
    const float degrees[3] = {-30, -10, 10};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        float a = degrees[i] * 0.017453292f;
        // From straight at the creature (-z), turned about the vertical.
        EXPECT_NEAR(shots[i]->GetDirection().x, -sinf(a), 1e-4);
        EXPECT_NEAR(shots[i]->GetDirection().z, -cosf(a), 1e-4);
        EXPECT_EQ(static_cast<Projectile*>(shots[i])->GetOwner().serial, s->GetHandle().serial);
    }
    delete s;
}

TEST_F(ShroomPaTest, OnlyADizzySpellBeforeItsFirstHitLetsItBeHurt)
{
    KivKiv* k = Member({0, 0, 100});
    ShroomPa* s = Pa("");
    Walk(s);
    EXPECT_FALSE(s->Damage(1)) << "walking";
    s->OnCollide(k, nullptr);
    EXPECT_EQ(k->hp, 2) << "touching it hurts";
    // Takes any effect off the creature, so that the second touch, which must leave hp at 2, tests
    // the dizzy spell alone.
    k->SetEffect(nullptr);

    ShotAt(s);
    EXPECT_EQ(s->behaviour, SHROOMPA_DIZZY);
    EXPECT_EQ(s->GetState(), SHROOMPA_STATE_DIZZY);
    Walk(s);
    s->OnCollide(k, nullptr);
    EXPECT_EQ(k->hp, 2) << "not while dizzy";
    ASSERT_TRUE(s->Damage(1));
    EXPECT_TRUE(s->hit);
    Walk(s);
    EXPECT_FALSE(s->Damage(1)) << "one hit a spell";
    // A shot now restarts the spell and clears nothing else.
    ShotAt(s);
    EXPECT_TRUE(s->hit);
    // After a hit dizzyAfterHitDelay counts, 200 ms or about 20 frames. The limit of 30 would run
    // out first if the full dizzyDelay of 1000 ms still applied.
    for (int i = 0; i < 30 && s->behaviour == SHROOMPA_DIZZY; ++i)
    {
        Walk(s);
        EXPECT_TRUE(s->flags & EF_INVULNERABLE);
    }
    EXPECT_EQ(s->behaviour, SHROOMPA_WALK) << "back to walking once the after-hit time is over";
    EXPECT_FALSE(s->hit);
    delete s;
}

TEST_F(ShroomPaTest, AnUnhitSpellEndsAfterDizzyDelay)
{
    ShroomPa* s = Pa("");
    ShotAt(s);
    // 100 frames are exactly the 1000 ms of dizzyDelay, and the spell still holds; the next frame
    // ends it.
    for (int i = 0; i < 100; ++i) Walk(s);
    EXPECT_EQ(s->behaviour, SHROOMPA_DIZZY);
    EXPECT_FALSE(s->flags & EF_INVULNERABLE);
    Walk(s);
    EXPECT_EQ(s->behaviour, SHROOMPA_WALK);
    // The flag is looked at one frame after the spell ends, once an update has run in the walk.
    Walk(s);
    EXPECT_TRUE(s->flags & EF_INVULNERABLE);
    delete s;
}

TEST_F(ShroomPaTest, WithoutAPathItDoesNothingButAShotStillMakesItDizzy)
{
    Member({0, 0, 100});
    ShroomPa* s = Pa("1=99\n", false);
    EXPECT_TRUE(FXIsActive(s->smell));
    // 300 ms, three times behaviorDelay, with a chance that makes the other test charge on its
    // first roll.
    for (int i = 0; i < 30; ++i) Walk(s);
    EXPECT_EQ(s->behaviour, SHROOMPA_WALK) << "no roll";
    // Walk does not update the effects, so they need this call before the smell can be seen to
    // have ended.
    FXUpdateAll();
    EXPECT_FALSE(FXIsActive(s->smell));
    ShotAt(s);
    Walk(s);
    EXPECT_EQ(s->behaviour, SHROOMPA_DIZZY);
    EXPECT_EQ(s->GetState(), SHROOMPA_STATE_DIZZY);
    EXPECT_TRUE(s->flags & EF_INVULNERABLE) << "the spell runs only on a path";
    delete s;
}
