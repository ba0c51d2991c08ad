// Climb, pull, fireball and baby.
#include "entities_kinds_testing.h"
#include "game/entities/kinds_reach.h"
#include "game/entities/movers.h"
#include "game/entity/waypoint.h"
#include "sys/audio/sysaudio.h"

namespace
{

// The tests below look for these numbers: state 9 is using, state 10 climbing, and 100 is the
// climbing speed in units a second.
const char* kKeyKey = "useState=9\nclimbState=10\nclimbSpd=100\n";

float Alpha(Creature* c)
{
    return c->GetModel()->materials[0].Diffuse.a;
}

// The room with a slick wall (its face has no picture) standing in across its low-x end.
std::string ClimbRoom()
{
    // The slick face stands at x = 64, so a climber placed at x = 80 is just in front of it. Map y
    // from 0 to 512 becomes world z from 0 to -512, which puts z = -256 in the middle of the wall.
    return MapFixtureRoom(MapBrushBox(0, 0, 0, 64, 512, 256, "test/slick"));
}

} // namespace

class ClimbTest : public KindsTest
{
protected:
    // The picture is written before Before loads the room, because a wall's having a picture or
    // not is what these tests turn on.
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
    // Walking up to the wall takes a few ticks, so the loop waits for the climb, at most 30 ticks,
    // and the assert after it reports a climb that did not come.
    for (int i = 0; i < 30 && k->GetState() != 10; ++i) Tick();
    ASSERT_EQ(k->GetState(), 10);
    EXPECT_NEAR(k->GetDirection().x, 1, 1e-5);
    EXPECT_NEAR(k->GetDirection().z, 0, 1e-5);
    EXPECT_GE(sounds.Count(14), 1);
    // Without a sound device nothing plays; a channel that plays is not started again.
    k->channel = 0xBEEF;
    int heard = sounds.Count(14);
    // The height is taken right before a single tick: 100 units a second over a tick of 10 ms make
    // the one unit expected below.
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

// The same keys as in the climb above, at the wall without a picture. Besides the state, the
// height must stay at 16 and sound 14 must not be heard.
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
    // One tick after the switch is enough for the wish to be dropped, though A is still held down.
    Tick();
    EXPECT_FALSE(k->climbWanted);
    k->SetPosition(k->GetPosition());
    // Pushes the unselected climber toward the wall at high x, so that it meets a wall that can be
    // climbed with no key acting on it.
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
    // The hit of the real climb is copied and used again; the ceiling differs from it in its
    // normal alone, which points straight down.
    HitRecord wall = k->hit;
    HitRecord ceiling = wall;
    ceiling.normal = {0, -1, 0};
    // Cleared by hand, so that a true value afterwards can come from OnHitMap and nothing else.
    // The ceiling is reported before the wall, and the wall must not win back the hold within that
    // frame.
    k->climbing = false;
    k->OnHitMap(world->level, &ceiling);
    k->OnHitMap(world->level, &wall);
    EXPECT_FALSE(k->climbing) << "no hold in the frame it met the overhang";
    // The update message begins a new frame and lifts the ban the overhang set; without it the
    // wall hit below would still be refused.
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
    // The update is sent to it directly instead of through a whole Tick, so nothing else acts
    // between setting the state and the checks.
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
    // The points lie at z = 0, -100 and -200, so the foe at -150 is half way from point 1 to point
    // 2, as the follower is then told.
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
    // Set by hand in place of waiting for the climber to hide. It is the one thing changed since
    // the collision above, so the turn can be put down to it.
    k->flags |= EF_HIDDEN;
    k->OnCollide(foe, &h);
    EXPECT_TRUE(foe->flags & EF_PATHREVERSED);
    EXPECT_TRUE(f->backward);
    EXPECT_EQ(f->to, 0) << "back toward the points it came from";
    // Once EF_PATHREVERSED is set, further collisions must leave the follower alone; otherwise the
    // foe, still touching the climber, would flip its direction with every hit.
    int from = f->from, to = f->to;
    k->OnCollide(foe, &h);
    EXPECT_EQ(f->from, from) << "once until it reaches its next point";
    EXPECT_EQ(f->to, to);
    EXPECT_TRUE(f->backward);
    delete foe;
    delete k;
}

TEST_F(KindsTest, DoorOpenedByTheClimberPlaysItsUse)
{
    Kind("KeyKeyKiv", "useState=9\nclimbState=10\nclimbSpd=100\n");
    KivKiv* k = Play<KivKiv>("KeyKeyKiv");
    ASSERT_TRUE(FramesUntil(k, 0));
    Platform* door = new Platform();
    // A closed door is a platform that is inactive. Touching it must clear that flag, put the
    // creature in its useState of 9 and play sound 15 once.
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
    // Fills the carrier's arms with a second baby. It is on the team like the mate, so full arms
    // are the one reason left for it to be refused.
    carrier->Carry(other, 12);
    ASSERT_TRUE(carrier->IsCarrying());
    HitRecord h = {};
    struct Case
    {
        KivKiv* who;
        bool takes;
    };
    // The mate comes last because being taken marks the baby dead, and the two refusals before it
    // must find the baby still alive.
    const Case cases[] = {{stranger, false}, {carrier, false}, {mate, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.who->name);
        bool had = c.who->IsCarrying();
        baby->OnMessage(MSG_COLLIDE, (intptr_t)c.who, (intptr_t)&h);
        EXPECT_EQ((baby->flags & EF_DEAD) != 0, c.takes);
        // The carrier held something beforehand, so IsCarrying is true for it although it takes
        // nothing; the check is for those who came with empty arms.
        if (!had)
        {
            EXPECT_EQ(c.who->IsCarrying(), c.takes);
        }
    }
    // Detaching hands the carried model to the test, which must then detach and release it itself.
    // Its state is the 12 given as hugState.
    ModelInstance* hugged = mate->DetachCarried(nullptr);
    ASSERT_NE(hugged, nullptr);
    EXPECT_EQ(InstanceGetState(hugged), 12);
    InstanceDetach(hugged);
    InstanceRelease(&hugged);
}
