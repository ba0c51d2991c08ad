// Jump, frost, glide and whip.
#include "entities_kinds_testing.h"
#include "game/entities/creatures/kinds_leap.h"
#include "game/entities/projectiles/beams.h"

TEST_F(KindsTest, JumpRisesForTheJumpThenFallsSteeredInTheAir)
{
    InputStart();
    Kind("HopKivHop", "jumpState=9\njumpSpd=300\n");
    HopKivHop* h = Play<HopKivHop>("HopKivHop");
    ASSERT_TRUE(FramesUntil(h, 0));
    float floor = h->GetPosition().y;
    TapA();
    EXPECT_EQ(h->GetState(), 9);
    EXPECT_EQ(sounds.Count(21), 1);
    // Each frame of the jump lifts it by jumpSpd x 10 ms, whatever the fall would have been.
    int rising = 0;
    float y = h->GetPosition().y;
    while (h->GetState() == 9 && rising < 100)
    {
        Tick();
        if (h->GetState() != 9) break;
        EXPECT_NEAR(h->GetPosition().y - y, 3.0f, 1e-4);
        y = h->GetPosition().y;
        rising++;
    }
    EXPECT_GT(rising, 0);
    EXPECT_EQ(h->GetState(), CREATURE_STATE_AIR);
    EXPECT_TRUE(h->airSteering);

    // Falling, UP still carries it forward: the World walks nobody in the air.
    Tick();
    ASSERT_LT(h->GetVelocity().y, 0.1f);
    float z = h->GetPosition().z;
    Step({{TKEY_UP, true}});
    EXPECT_NEAR(z - h->GetPosition().z, 1.0f, 1e-3) << "100 units a second forward";
    // Another creature selected: the keys are not its any more.
    KivKiv* other = Spawn("KivKivTug", {100, 16, -100});
    world->SetCurrent(other->GetHandle());
    z = h->GetPosition().z;
    Tick();
    EXPECT_NEAR(h->GetPosition().z, z, 1e-4);
    Step({{TKEY_UP, false}});
    ASSERT_TRUE(FramesUntil(h, 0, 200)) << "landed";
    EXPECT_NEAR(h->GetPosition().y, floor, 0.1f);
    Tick();
    EXPECT_FALSE(h->airSteering);
}

TEST_F(KindsTest, JumpStrafesInItsOwnStateAndNotWhenHurt)
{
    InputStart();
    Kind("HopKivHop", "jumpState=9\njumpSpd=300\n");
    HopKivHop* h = static_cast<HopKivHop*>(Spawn("HopKivHop"));
    Keys({{TKEY_RIGHT, true}});
    const struct
    {
        int state;
        float x;
    } cases[] = {{9, 0.5f}, {5, 0.5f}, {0, 0.5f}, {6, 0}, {10, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.state);
        h->SetState(c.state);
        h->SetVelocity({0, 0, 0});
        h->StrafeByInput();
        EXPECT_NEAR(h->GetVelocity().x, c.x, 1e-5);
    }
    Keys({{TKEY_RIGHT, false}});
    delete h;
}

TEST_F(KindsTest, GlideSlowsTheFallOnlyWhileAIsHeld)
{
    InputStart();
    Kind("ParaKivKiv", "glideState=9\nglideSpd=50\n");
    ParaKivKiv* p = Play<ParaKivKiv>("ParaKivKiv");
    EXPECT_TRUE(p->flags & EF_PASS) << "gas does not hurt it";
    p->SetPosition({256, 200, -256});
    Tick();
    ASSERT_EQ(p->GetState(), CREATURE_STATE_AIR);
    // Held in the air, it glides a sixtieth of a second after A, at any frame length: 10 ms
    // of that fall in the frame of the press, the rest in the next, which glides for its last
    // 3.3 ms; then half a unit a frame instead of three.
    Step({{TKEY_A, true}});
    EXPECT_EQ(p->GetState(), 9);
    float y = p->GetPosition().y;
    Tick();
    const double free = 1000.0 / 60 - 10;
    EXPECT_NEAR(y - p->GetPosition().y, (300 * free + 50 * (10 - free)) / 1000, 1e-4);
    y = p->GetPosition().y;
    Tick();
    EXPECT_NEAR(y - p->GetPosition().y, 0.5f, 1e-4);
    // A rise is never braked.
    p->SetPosition(p->GetPosition());
    p->SetVelocity({0, 2, 0});
    p->OnMessage(MSG_UPDATE, 0, 0);
    EXPECT_FLOAT_EQ(p->GetVelocity().y, 2);
    p->SetVelocity({0, 0, 0});
    // Let go, it falls at the full speed from the next step; pressed again it glides again.
    Step({{TKEY_A, false}});
    EXPECT_EQ(p->GetState(), CREATURE_STATE_AIR);
    y = p->GetPosition().y;
    Tick();
    EXPECT_NEAR(y - p->GetPosition().y, 3.0f, 1e-4);
    Step({{TKEY_A, true}});
    EXPECT_EQ(p->GetState(), 9);
    // On the floor the glide ends.
    ASSERT_TRUE(FramesUntil(p, 0, 1000));
    EXPECT_NEAR(p->GetPosition().y, 16, 0.1f);
    Step({{TKEY_A, false}});
}

TEST_F(KindsTest, GliderSteersForwardInTheAirButNeverRuns)
{
    InputStart();
    Kind("ParaKivKiv", "glideState=9\nglideSpd=50\n");
    ParaKivKiv* p = static_cast<ParaKivKiv*>(Spawn("ParaKivKiv"));
    Keys({{TKEY_UP, true}});
    const struct
    {
        int state;
        uint32_t flags;
        float z;
    } cases[] = {{9, EF_RUN, -1}, {0, EF_RUN, -2}, {5, 0, 0}, {6, 0, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.state);
        p->SetState(c.state);
        p->flags = (p->flags & ~EF_RUN) | c.flags;
        p->SetVelocity({0, 0, 0});
        p->MoveByInput();
        EXPECT_NEAR(p->GetVelocity().z, c.z, 1e-5);
    }
    Keys({{TKEY_UP, false}});
    delete p;
}

TEST_F(KindsTest, TheFrostBeamLastsWhileAIsHeldAndEndsWithItsSound)
{
    InputStart();
    WriteFile(dir / "Main/Textures/frost.tga", TgaPicture(4, 4, 0xFF80C0FF));
    Kind("FrostKiv", "attackState=9\nattackBoundX=4\nattackBoundY=4\nattackBoundZ=4\n"
                     "frostFXTxt=Textures\\frost.tga\nfrostFXClr=170,225,300\n"
                     "frostTxt=Textures\\frost.tga\nfrostMDL=Models\\kiv.ms3d\n");
    FrostKiv* f = Play<FrostKiv>("FrostKiv");
    ASSERT_TRUE(FramesUntil(f, 0));
    EXPECT_NE(f->particles, nullptr);
    EXPECT_NE(f->frozen, nullptr);
    EXPECT_NE(f->debris, nullptr);
    EXPECT_EQ(f->colour[0], 170);
    EXPECT_EQ(f->colour[2], 255) << "a byte each, clamped";
    Step({{TKEY_A, true}});
    EXPECT_EQ(f->GetState(), 9);
    ObjectID beam = f->beam;
    ASSERT_NE(IDPoolGet<FrostBeam>(beam), nullptr);
    for (int i = 0; i < 20; ++i) Tick();
    EXPECT_TRUE(ObjectIDEqual(beam, f->beam)) << "one beam for one hold";
    EXPECT_EQ(sounds.Count(11), 1);
    // Let go, the beam ends at the next update.
    Step({{TKEY_A, false}});
    Tick();
    EXPECT_EQ(IDPoolGetObject(&f->beam), nullptr);
    EXPECT_EQ(IDPoolGet<FrostBeam>(beam), nullptr);

    // Hurt while freezing, or the beam taken away from outside: the beam and its sound end.
    for (int how = 0; how < 2; ++how)
    {
        SCOPED_TRACE(how);
        Step({{TKEY_A, true}});
        ASSERT_NE(IDPoolGet<FrostBeam>(f->beam), nullptr);
        f->channel = 0xBEEF; // as a sound device would give
        if (how == 0)
        {
            // Held on, A would freeze again at once: the hurt one lets go.
            ASSERT_TRUE(f->Damage(1));
            Step({{TKEY_A, false}});
        }
        else
        {
            IDPoolGet<FrostBeam>(f->beam)->flags |= EF_DEAD;
            Tick();
        }
        Tick();
        EXPECT_EQ(IDPoolGetObject(&f->beam), nullptr);
        EXPECT_EQ(f->channel, 0u) << "its sound stopped";
        Step({{TKEY_A, false}});
        f->SetEffect(nullptr);
        ASSERT_TRUE(FramesUntil(f, 0));
    }
}

TEST_F(KindsTest, TheWhipWindsUpWithoutTurningThenLashesUntilItEnds)
{
    InputStart();
    Kind("LoopKivLoop", "attackState=9\nattackEndState=10\ngrappleState=11\nwhipSpd=200\n"
                        "whipLength=40\nattackStunDelay=3000\n");
    LoopKivLoop* l = Play<LoopKivLoop>("LoopKivLoop");
    ASSERT_TRUE(FramesUntil(l, 0));
    EXPECT_DOUBLE_EQ(l->attackStunDelay, 3000);
    TapA();
    EXPECT_EQ(l->GetState(), 9);
    EXPECT_TRUE(l->flags & EF_NOTURN) << "the wind-up is aimed";
    vec3 facing = l->GetDirection();
    Step({{TKEY_LEFT, true}});
    EXPECT_FLOAT_EQ(l->GetDirection().x, facing.x) << "LEFT does not turn it";
    Step({{TKEY_LEFT, false}});
    TapA(); // again during the wind-up: nothing
    ASSERT_TRUE(FramesUntil(l, 10));
    EXPECT_EQ(sounds.Count(8), 1);
    Whip* w = IDPoolGet<Whip>(l->whip);
    ASSERT_NE(w, nullptr);
    Tick();
    EXPECT_FALSE(l->flags & EF_NOTURN);
    // The whip runs out to its length (40 at 2 a frame) and ends; its owner stands again.
    ASSERT_TRUE(FramesUntil(l, 0, 40));
    EXPECT_EQ(IDPoolGetObject(&l->whip), nullptr);
    EXPECT_EQ(sounds.Count(8), 1) << "one lash";
    for (const auto& [event, sound] : {std::pair{0, -1}, {1, 10}, {3, 9}})
    {
        int answer = -1;
        l->OnMessage(MSG_SHOTDONE, event, (intptr_t)&answer);
        EXPECT_EQ(answer, sound) << event;
    }
}
