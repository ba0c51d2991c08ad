// Climb, pull, fireball and baby.
#include "entities_kinds_testing.h"
#include "game/entities/creatures/kinds_reach.h"
#include "game/entities/mapobjects/movers.h"
#include "game/entities/projectiles/beams.h"
#include "game/entity/waypoint.h"
#include "sys/audio/sysaudio.h"

namespace
{

const char* kKeyKey = "useState=9\nclimbState=10\nclimbSpd=100\n";

float Alpha(Creature* c)
{
    return c->GetModel()->materials[0].Diffuse.a;
}

// The room with a slick wall (its face has no picture) standing in across its low-x end.
std::string ClimbRoom()
{
    return MapFixtureRoom(MapBrushBox(0, 0, 0, 64, 512, 256, "test/slick"));
}

} // namespace

class ClimbTest : public KindsTest
{
protected:
    void SetUp() override
    {
        KindsTest::SetUp();
        // The room's walls show a picture; the slick wall none.
        WriteFile(dir / "Main/test/wall.tga", TgaPicture(4, 4, 0xFF808080));
        Kind("KeyKeyKiv", kKeyKey);
        InputStart();
    }
    // The climber before a wall, facing it, in the room with the slick wall.
    KeyKeyKiv* Before(float x, float facing)
    {
        KeyKeyKiv* k = Play<KeyKeyKiv>("KeyKeyKiv", ClimbRoom());
        k->SetPosition({x, 16, -256});
        k->SetDirection({facing, 0, 0});
        FramesUntil(k, 0, 5);
        return k;
    }
};

TEST_F(ClimbTest, HoldingAAgainstAWallWithAPictureClimbsIt)
{
    KeyKeyKiv* k = Before(496, 1);
    k->SetDirection({0.8f, 0, -0.6f}); // slanting at the wall: it turns to face it
    Step({{TKEY_A, true}, {TKEY_UP, true}});
    for (int i = 0; i < 30 && k->GetState() != 10; ++i) Tick();
    ASSERT_EQ(k->GetState(), 10);
    EXPECT_NEAR(k->GetDirection().x, 1, 1e-5);
    EXPECT_NEAR(k->GetDirection().z, 0, 1e-5);
    EXPECT_GE(sounds.Count(14), 1);
    // Without a sound device nothing plays; a channel that plays is not started again.
    k->channel = 0xBEEF;
    int heard = sounds.Count(14);
    float y = k->GetPosition().y;
    Tick();
    EXPECT_TRUE(k->flags & EF_NOTURN);
    EXPECT_NEAR(k->GetPosition().y - y, 1.0f, 0.01f) << "100 units a second up";
    Tick();
    EXPECT_EQ(k->GetState(), 10) << "pressed into the wall, it keeps its hold";
    EXPECT_EQ(sounds.Count(14), heard) << "the climbing sound starts once";
    // Letting go of A lets go of the wall.
    Step({{TKEY_A, false}});
    ASSERT_TRUE(FramesUntil(k, 0, 3));
    EXPECT_FALSE(k->flags & EF_NOTURN);
    EXPECT_EQ(k->channel, 0u);
    Step({{TKEY_UP, false}});
}

TEST_F(ClimbTest, ASlickWallIsNotClimbed)
{
    KeyKeyKiv* k = Before(80, -1);
    Step({{TKEY_A, true}, {TKEY_UP, true}});
    for (int i = 0; i < 10; ++i) Tick();
    EXPECT_NE(k->GetState(), 10);
    EXPECT_NEAR(k->GetPosition().y, 16, 0.1f);
    EXPECT_EQ(sounds.Count(14), 0);
    Step({{TKEY_A, false}, {TKEY_UP, false}});
}

TEST_F(ClimbTest, TheWishToClimbEndsWithTheSelection)
{
    // A held while the player switches to another creature: the climber must not take the
    // next wall by itself, as it would once the World stopped telling it of A.
    KeyKeyKiv* k = Before(496, 1);
    Step({{TKEY_A, true}});
    EXPECT_TRUE(k->climbWanted);
    KivKiv* other = Spawn("KivKivTug", {256, 16, -100});
    world->SetCurrent(other->GetHandle());
    Tick();
    EXPECT_FALSE(k->climbWanted);
    k->SetPosition(k->GetPosition());
    k->SetVelocity({2, 0, 0});
    Tick();
    EXPECT_NE(k->GetState(), 10);
    Step({{TKEY_A, false}});
}

TEST_F(ClimbTest, AnOverhangLetsGoForOneFrame)
{
    KeyKeyKiv* k = Before(496, 1);
    Step({{TKEY_A, true}, {TKEY_UP, true}});
    for (int i = 0; i < 30 && k->GetState() != 10; ++i) Tick();
    ASSERT_EQ(k->GetState(), 10);
    HitRecord wall = k->hit;
    HitRecord ceiling = wall;
    ceiling.normal = {0, -1, 0};
    k->climbing = false;
    k->OnHitMap(world->level, &ceiling);
    k->OnHitMap(world->level, &wall);
    EXPECT_FALSE(k->climbing) << "no hold in the frame it met the overhang";
    k->OnMessage(MSG_UPDATE, 0, 0);
    k->OnHitMap(world->level, &wall);
    EXPECT_TRUE(k->climbing) << "the next wall hit takes hold again";
    Step({{TKEY_A, false}, {TKEY_UP, false}});
}

TEST_F(KindsTest, TheClimberHidesStandingIdleAndShowsWhenHurt)
{
    Kind("KeyKeyKiv", kKeyKey);
    KeyKeyKiv* k = Play<KeyKeyKiv>("KeyKeyKiv");
    ASSERT_TRUE(FramesUntil(k, 0));
    Tick();
    EXPECT_TRUE(k->flags & EF_HIDDEN);
    EXPECT_FLOAT_EQ(Alpha(k), 0.8f);
    ASSERT_TRUE(k->Damage(1));
    Tick();
    EXPECT_FALSE(k->flags & EF_HIDDEN) << "the blink shows it at once";
    // Once the blink is over and it stands idle, it hides again.
    for (int i = 0; i < 300 && k->GetEffectType() != CREATURE_EFFECT_NONE; ++i) Tick();
    ASSERT_TRUE(FramesUntil(k, 0));
    Tick();
    Tick();
    EXPECT_TRUE(k->flags & EF_HIDDEN);
    EXPECT_FLOAT_EQ(Alpha(k), 0.8f);
    // Walking, it shows.
    k->SetState(3);
    k->OnMessage(MSG_UPDATE, 0, 0);
    EXPECT_FALSE(k->flags & EF_HIDDEN);
    EXPECT_FLOAT_EQ(Alpha(k), 1.0f);
}

TEST_F(KindsTest, AnEnemyOnItsPathTurnsBackOnceAtAHiddenClimber)
{
    Kind("KeyKeyKiv", kKeyKey);
    KeyKeyKiv* k = static_cast<KeyKeyKiv*>(Spawn("KeyKeyKiv"));
    WaypointPath* p = new WaypointPath("beat");
    world->paths.push_back(p->id);
    Waypoint w = {};
    for (int i = 0; i < 3; ++i)
    {
        w.Index = i;
        w.position = {0, 0, -100.0f * i};
        p->AddWaypoint(w);
    }
    Creature* foe = TestFoe({0, 0, -150});
    foe->path.Follow(p->id);
    WaypointFollower* f = foe->path.follower;
    f->from = 1;
    f->to = 2;
    HitRecord h = {};
    // Seen, it is walked into like anyone.
    k->OnCollide(foe, &h);
    EXPECT_EQ(f->to, 2);
    EXPECT_FALSE(foe->flags & EF_PATHREVERSED);
    k->flags |= EF_HIDDEN;
    k->OnCollide(foe, &h);
    EXPECT_TRUE(foe->flags & EF_PATHREVERSED);
    EXPECT_TRUE(f->backward);
    EXPECT_EQ(f->to, 0) << "back toward the points it came from";
    int from = f->from, to = f->to;
    k->OnCollide(foe, &h);
    EXPECT_EQ(f->from, from) << "once until it reaches its next point";
    EXPECT_EQ(f->to, to);
    EXPECT_TRUE(f->backward);
    delete foe;
    delete k;
}

// An enemy walks the square 0 (0, 0), 1 (40, 0), 2 (40, 40), 3 (0, 40) a unit a frame; halfway
// to its next point it meets the hidden climber. Whatever the mode and wherever it is, the next
// point it stands on is the one it came from, and from there it walks the path the other way.
TEST_F(KindsTest, AnEnemyTurnedAtAHiddenClimberGoesBackToThePointItCameFrom)
{
    Kind("KeyKeyKiv", kKeyKey);
    KeyKeyKiv* k = static_cast<KeyKeyKiv*>(Spawn("KeyKeyKiv", {500, 0, 500}));
    ASSERT_NE(k, nullptr);
    k->flags |= EF_HIDDEN;
    const vec3 at[4] = {{0, 0, 0}, {40, 0, 0}, {40, 0, 40}, {0, 0, 40}};
    WaypointPath* p = new WaypointPath("square");
    world->paths.push_back(p->id);
    for (int i = 0; i < 4; ++i)
    {
        Waypoint w = {};
        w.Index = i;
        w.position = at[i];
        p->AddWaypoint(w);
    }
    struct
    {
        const char* what;
        int mode;
        std::vector<int> stood; // the points stood on before the climber is met
        std::vector<int> after; // the points it stands on next
    } cases[] = {
        {"stop at end, the first way", WAYPOINT_STOPATEND, {0}, {0}},
        {"stop at end, in the middle", WAYPOINT_STOPATEND, {0, 1}, {1, 0}},
        {"stop at end, toward the end", WAYPOINT_STOPATEND, {0, 1, 2}, {2, 1, 0}},
        {"repeat, the first way", WAYPOINT_REPEAT, {0}, {0, 3, 2}},
        {"repeat, toward the last point", WAYPOINT_REPEAT, {0, 1, 2}, {2, 1, 0, 3}},
        {"repeat, from the last point round to the first",
         WAYPOINT_REPEAT,
         {0, 1, 2, 3},
         {3, 2, 1}},
        {"repeat, round once", WAYPOINT_REPEAT, {0, 1, 2, 3, 0}, {0, 3, 2}},
        {"backtrace, the first way", WAYPOINT_BACKTRACE, {0}, {0, 1, 2}},
        {"backtrace, toward the end", WAYPOINT_BACKTRACE, {0, 1, 2}, {2, 1, 0}},
        {"backtrace, back from the end", WAYPOINT_BACKTRACE, {0, 1, 2, 3}, {3, 2, 1}},
        {"backtrace, back in the middle", WAYPOINT_BACKTRACE, {0, 1, 2, 3, 2}, {2, 3, 2}},
        {"backtrace, out again from the start",
         WAYPOINT_BACKTRACE,
         {0, 1, 2, 3, 2, 1, 0},
         {0, 1, 2}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Creature* foe = TestFoe(at[0]);
        foe->path.Follow(p->id);
        foe->path.follower->mode = c.mode;
        std::vector<int> stood = {0};
        float left = 0; // how far it has walked since the point it last stood on
        auto frame = [&]()
        {
            clock.AdvanceMs(FrameDelta);
            foe->Update();
            vec3 v = foe->GetVelocity(), q = foe->GetPosition();
            foe->SetPosition({q.x + v.x, q.y, q.z + v.z});
            foe->SetVelocity({0, 0, 0});
            left += sqrtf(v.x * v.x + v.z * v.z);
            for (int i = 0; i < 4; ++i)
            {
                vec3 d = {foe->GetPosition().x - at[i].x, 0, foe->GetPosition().z - at[i].z};
                if (d.x * d.x + d.z * d.z < 1e-4f && (stood.empty() || stood.back() != i))
                {
                    stood.push_back(i);
                    left = 0;
                }
            }
        };
        for (int i = 0; i < 1000 && !(stood == c.stood && left >= 20); ++i) frame();
        ASSERT_EQ(stood, c.stood);
        HitRecord h = {};
        k->OnCollide(foe, &h);
        EXPECT_TRUE(foe->flags & EF_PATHREVERSED);
        stood = {};
        for (int i = 0; i < 1000 && stood.size() < c.after.size() && foe->path.follower; ++i)
            frame();
        EXPECT_EQ(stood, c.after);
        delete foe;
    }
    delete k;
}

// On the first leg of a repeat path, as its follower holds it (from point 0, to point 1), the
// hidden climber turns the enemy back to point 0, and from there it walks the path the other way;
// the path's wrap to its last point is not the point it came from.
TEST_F(KindsTest, AnEnemyOnTheFirstLegOfARepeatPathTurnsBackToItsFirstPoint)
{
    Kind("KeyKeyKiv", kKeyKey);
    KeyKeyKiv* k = static_cast<KeyKeyKiv*>(Spawn("KeyKeyKiv", {500, 0, 500}));
    ASSERT_NE(k, nullptr);
    k->flags |= EF_HIDDEN;
    const vec3 at[3] = {{0, 0, 0}, {0, 0, -100}, {100, 0, -50}};
    WaypointPath* p = new WaypointPath("triangle");
    world->paths.push_back(p->id);
    for (int i = 0; i < 3; ++i)
    {
        Waypoint w = {};
        w.Index = i;
        w.position = at[i];
        p->AddWaypoint(w);
    }
    Creature* foe = TestFoe({0, 0, -30});
    foe->path.Follow(p->id);
    WaypointFollower* f = foe->path.follower;
    f->mode = WAYPOINT_REPEAT;
    f->from = 0;
    f->to = 1;
    HitRecord h = {};
    k->OnCollide(foe, &h);
    EXPECT_TRUE(foe->flags & EF_PATHREVERSED);
    EXPECT_TRUE(f->backward);
    EXPECT_EQ(0, f->from) << "back toward point 0";
    std::vector<int> stood;
    for (int i = 0; i < 2000 && stood.size() < 3; ++i)
    {
        clock.AdvanceMs(FrameDelta);
        foe->Update();
        vec3 v = foe->GetVelocity(), q = foe->GetPosition();
        foe->SetPosition({q.x + v.x, q.y, q.z + v.z});
        foe->SetVelocity({0, 0, 0});
        for (int n = 0; n < 3; ++n)
        {
            vec3 d = {foe->GetPosition().x - at[n].x, 0, foe->GetPosition().z - at[n].z};
            if (d.x * d.x + d.z * d.z < 1e-4f && (stood.empty() || stood.back() != n))
                stood.push_back(n);
        }
    }
    EXPECT_EQ((std::vector<int>{0, 2, 1}), stood);
    delete foe;
    delete k;
}

TEST_F(KindsTest, DoorOpenedByTheClimberPlaysItsUse)
{
    Kind("KeyKeyKiv", "useState=9\nclimbState=10\nclimbSpd=100\n");
    KivKiv* k = Play<KivKiv>("KeyKeyKiv");
    ASSERT_TRUE(FramesUntil(k, 0));
    Platform* door = new Platform();
    door->flags |= EF_DOOR | EF_INACTIVE;
    HitRecord h = {};
    door->OnCollide(k, &h);
    EXPECT_FALSE(door->flags & EF_INACTIVE);
    EXPECT_EQ(k->GetState(), 9);
    EXPECT_EQ(sounds.Count(15), 1);
    EXPECT_TRUE(FramesUntil(k, 0)) << "and stands again once it is over";
    delete door;
}

TEST_F(KindsTest, ABabyIsPickedUpOnlyByAFreeTeamMate)
{
    Kind("BabyKivKiv", "hugState=12\n");
    KivKiv* baby = Spawn("BabyKivKiv", {0, 0, 0});
    KivKiv* stranger = Spawn("KivKivTug", {20, 0, 0});
    KivKiv* mate = Spawn("HopKivHop", {-20, 0, 0});
    KivKiv* carrier = Spawn("ChiKiv", {0, 0, 20});
    KivKiv* other = Spawn("BabyKivKiv", {50, 0, 0});
    world->AddToPlayList(mate->GetHandle());
    world->AddToPlayList(carrier->GetHandle());
    carrier->Carry(other, 12);
    ASSERT_TRUE(carrier->IsCarrying());
    HitRecord h = {};
    struct Case
    {
        KivKiv* who;
        bool takes;
    };
    const Case cases[] = {{stranger, false}, {carrier, false}, {mate, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.who->name);
        bool had = c.who->IsCarrying();
        baby->OnMessage(MSG_COLLIDE, (intptr_t)c.who, (intptr_t)&h);
        EXPECT_EQ((baby->flags & EF_DEAD) != 0, c.takes);
        if (!had)
        {
            EXPECT_EQ(c.who->IsCarrying(), c.takes);
        }
    }
    ModelInstance* hugged = mate->DetachCarried(nullptr);
    ASSERT_NE(hugged, nullptr);
    EXPECT_EQ(InstanceGetState(hugged), 12);
    InstanceDetach(hugged);
    InstanceRelease(&hugged);
}

TEST_F(KindsTest, ThePullBeamLastsWhileAIsHeld)
{
    InputStart();
    Kind("ChiKiv", "pullState=9\npullBoundX=4\npullBoundY=4\npullBoundZ=4\npullSpd=100\n"
                   "pullDist=64\n");
    ChiKiv* c = Play<ChiKiv>("ChiKiv");
    ASSERT_TRUE(FramesUntil(c, 0));
    Step({{TKEY_A, true}});
    EXPECT_EQ(c->GetState(), 9);
    PullBeam* beam = IDPoolGet<PullBeam>(c->beam);
    ASSERT_NE(beam, nullptr);
    EXPECT_FLOAT_EQ(beam->reach, 64);
    EXPECT_FLOAT_EQ(beam->pullSpeed, 100);
    ObjectID first = c->beam;
    for (int i = 0; i < 10; ++i) Tick();
    EXPECT_TRUE(ObjectIDEqual(first, c->beam)) << "one beam for one hold";
    EXPECT_EQ(sounds.Count(13), 1);
    Step({{TKEY_A, false}});
    Frame();
    EXPECT_EQ(c->GetState(), 0);
    EXPECT_EQ(IDPoolGetObject(&first), nullptr) << "let go, the beam ends at once";

    // A beam taken away by something else ends the pull and its sound at the next update.
    Step({{TKEY_A, true}});
    ASSERT_NE(IDPoolGet<PullBeam>(c->beam), nullptr);
    c->channel = 0xBEEF; // as a sound device would give
    IDPoolGet<PullBeam>(c->beam)->flags |= EF_DEAD;
    Tick();
    EXPECT_EQ(c->GetState(), 0);
    EXPECT_EQ(c->channel, 0u);
    EXPECT_EQ(IDPoolGetObject(&c->beam), nullptr);
    // Still held, A takes hold again with a new beam.
    Tick();
    EXPECT_EQ(c->GetState(), 9);
    EXPECT_NE(IDPoolGet<PullBeam>(c->beam), nullptr);
    Step({{TKEY_A, false}});
}

class FireballTest : public KindsTest
{
protected:
    void SetUp() override
    {
        KindsTest::SetUp();
        WriteFile(dir / "Main/Textures/spark.tga", TgaPicture(4, 4, 0xFFFFA040));
        Kind("KivVatar",
             "atkPrepState=9\natkState=10\nattackClr=255,140,30\nattackRadius=4\n"
             "attackSpd=300\nattackModel=Models\\kiv.ms3d\n"
             "attackTrail=Textures\\spark.tga\n[chargeFX]\ntexture=Textures\\spark.tga\n"
             "attackClr=255,170,60\nscale=2\nradius=10\nmax=24\ndelayGather=600\n"
             "delayFade=300\ndelaySpawn=40\n");
        InputStart();
        v = Play<KivVatar>("KivVatar");
        ASSERT_TRUE(FramesUntil(v, 0));
        ahead = new Witness({256, 24, -400}, 16);
    }
    void TearDown() override
    {
        delete ahead;
        KindsTest::TearDown();
    }
    // Long enough for a glow that was put out to finish fading.
    void Settle()
    {
        for (int i = 0; i < 150; ++i) Tick();
    }
    KivVatar* v = nullptr;
    Witness* ahead = nullptr; // far before it, where its fireballs fly
};

TEST_F(FireballTest, ATapChargesOnceThenThrowsOneFireball)
{
    EXPECT_TRUE(FXExists(v->charge));
    Settle();
    EXPECT_FALSE(FXIsActive(v->charge)) << "the glow waits";
    TapA();
    EXPECT_EQ(v->GetState(), 9);
    EXPECT_TRUE(FXIsActive(v->charge));
    ASSERT_TRUE(FramesUntil(v, 10)) << "charged and let go, it throws";
    TapA(); // again while throwing: nothing
    ASSERT_TRUE(FramesUntil(v, 0));
    Settle();
    EXPECT_FALSE(FXIsActive(v->charge)) << "thrown, the glow is out";
    for (int i = 0; i < 60 && ahead->seen.empty(); ++i) Tick();
    ASSERT_EQ(ahead->subtypes.size(), 1u);
    EXPECT_EQ(ahead->subtypes[0], PROJECTILE_SHOT);
    EXPECT_TRUE(ObjectIDEqual(ahead->owners[0], v->GetHandle()));
    for (int i = 0; i < 30; ++i) Tick();
    EXPECT_EQ(ahead->seen.size(), 1u) << "one fireball for one tap";
    EXPECT_EQ(sounds.Count(42), 1) << "its flight";
    int answer = -1;
    v->OnMessage(MSG_SHOTDONE, 1, (intptr_t)&answer);
    EXPECT_EQ(answer, 44);
}

// At 22 frames a second A goes down and comes up again between two reads of the keys: held for
// that frame and let go on the next, the tap charges and throws as a longer one does.
TEST_F(FireballTest, ATapShorterThanALongFrameChargesAndThrows)
{
    Settle();
    Step({{TKEY_A, true}, {TKEY_A, false}}, 45);
    EXPECT_EQ(v->GetState(), 9) << "it charges";
    for (int i = 0; i < 60 && ahead->seen.empty(); ++i) Tick(45);
    ASSERT_EQ(ahead->seen.size(), 1u) << "it throws";
    EXPECT_EQ(ahead->subtypes[0], PROJECTILE_SHOT);
}

TEST_F(FireballTest, AnInterruptedChargeLeavesNoGlowAndNoThrowBehind)
{
    TapA();
    ASSERT_EQ(v->GetState(), 9);
    ASSERT_TRUE(v->Damage(1));
    Settle();
    EXPECT_FALSE(FXIsActive(v->charge)) << "hurt, the glow goes out";
    v->SetEffect(nullptr);
    ASSERT_TRUE(FramesUntil(v, 0));
    // A new charge, held: the release of the charge before must not throw it.
    Step({{TKEY_A, true}});
    ASSERT_EQ(v->GetState(), 9);
    for (int i = 0; i < 60; ++i) Tick();
    EXPECT_EQ(v->GetState(), 9) << "held, it keeps charging";
    EXPECT_TRUE(FXIsActive(v->charge));
    Step({{TKEY_A, false}});
    EXPECT_TRUE(FramesUntil(v, 10));
}
