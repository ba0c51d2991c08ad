// Shield, push, wrench and stomp.
#include "entities_kinds_testing.h"
#include "game/entities/creatures/kinds_push.h"
#include "game/entities/projectiles/boxes.h"
#include "game/entities/projectiles/shots.h"

namespace
{

// State 9 raises the shield, 10 stands behind it and 11 walks behind it. The speed of 25 differs
// from the walking speed of 100, so the tests can tell which one is in force.
const char* kCaptain = "blockState=9\nblockStandState=10\nblockMoveState=11\nblockMoveSpd=25\n";

// A projectile of any kind, flying at the captain standing at the origin facing -z.
Projectile* Incoming(int subtype, const ObjectID& owner, vec3 from, vec3 facing)
{
    Projectile* p = new Projectile(subtype, owner);
    // A cube two units wide about the projectile's position. The planes are built from min and
    // max, so they have to follow any change of these.
    for (int i = 0; i < 3; ++i) p->box.min[i] = -1, p->box.max[i] = 1;
    p->box.BuildPlanes();
    p->SetPosition(from);
    p->SetDirection(facing);
    // Velocities are distances per step, so this one covers the whole way to the origin in a
    // single physics step: from z = -20 it is 20 along z. The height is left out.
    p->SetVelocity({-from.x, 0, -from.z});
    return p;
}

} // namespace

TEST_F(KindsTest, ShieldGoesUpAndDownWithEachReleaseOfA)
{
    InputStart();
    Kind("CaptainKivKiv", kCaptain, "");
    CaptainKivKiv* c = Play<CaptainKivKiv>("CaptainKivKiv");
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(FramesUntil(c, 0));
    EXPECT_FLOAT_EQ(c->movespd, 100);
    TapA();
    EXPECT_EQ(c->GetState(), 9);
    // The slow speed holds from the start of the raising, before state 10 is reached.
    EXPECT_FLOAT_EQ(c->movespd, 25);
    EXPECT_EQ(sounds.Count(0), 1);
    EXPECT_TRUE(c->IsShielding());
    ASSERT_TRUE(FramesUntil(c, 10)) << "raised, it stands behind the shield";

    // Walking behind the shield: slow, never running, and the walking pose is its own.
    c->flags |= EF_RUN;
    Step({{TKEY_UP, true}});
    EXPECT_EQ(c->GetState(), 11);
    vec3 before = c->GetPosition();
    Tick();
    // 25 units a second over a 10 ms frame is 0.25, although EF_RUN was set above.
    EXPECT_NEAR(before.z - c->GetPosition().z, 0.25f, 1e-3) << "25 units a second, not run";
    Step({{TKEY_UP, false}});
    EXPECT_TRUE(FramesUntil(c, 10, 5)) << "standing still behind the shield";

    TapA();
    // Lowering has no state of its own: the captain stands in state 0 at once and has its old
    // speed back.
    EXPECT_EQ(c->GetState(), 0);
    EXPECT_FLOAT_EQ(c->movespd, 100);
    EXPECT_EQ(sounds.Count(1), 1);
    EXPECT_FALSE(c->IsShielding());
}

TEST_F(KindsTest, ShieldKnockedDownByAHitGivesTheSpeedBack)
{
    InputStart();
    Kind("CaptainKivKiv", kCaptain);
    CaptainKivKiv* c = Play<CaptainKivKiv>("CaptainKivKiv");
    ASSERT_TRUE(FramesUntil(c, 0));
    TapA();
    ASSERT_FLOAT_EQ(c->movespd, 25);
    ASSERT_TRUE(c->Damage(1));
    // The hit alone is not enough to check: the speed is looked at after a frame, in which the
    // captain's update can give it back.
    Tick();
    EXPECT_FALSE(c->IsShielding());
    EXPECT_FLOAT_EQ(c->movespd, 100);
}

TEST_F(KindsTest, ACaptainWhoseShieldSpeedIsItsWalkingSpeedStillWalks)
{
    // Nothing was ever saved: a speed equal to the shield's is no shield to lower.
    Kind("CaptainKivKiv",
         "blockState=9\nblockStandState=10\nblockMoveState=11\nblockMoveSpd=100\n");
    CaptainKivKiv* c = Play<CaptainKivKiv>("CaptainKivKiv");
    for (int i = 0; i < 5; ++i) Tick();
    EXPECT_FLOAT_EQ(c->movespd, 100);
}

TEST_F(KindsTest, ShieldTakesOverShotsFromTheFrontOnly)
{
    Kind("CaptainKivKiv", kCaptain);
    // Spawned and not played: these cases only need physics steps, with no input and no world
    // frames.
    CaptainKivKiv* c = static_cast<CaptainKivKiv*>(Spawn("CaptainKivKiv"));
    // The foe only lends its handle as the owner; it stands far from the shots' way.
    Creature* foe = TestFoe({0, 0, -200});
    // Setting the state directly puts the shield up without the key, and without the change of
    // speed.
    c->SetState(10);
    struct Case
    {
        const char* what;
        vec3 from, facing;
        bool takenOver;
    };
    // What counts is the shot's facing against the captain's (0, 0, -1). Their dot products are
    // -1, -0.8, 1 and 0, and only the two shots that face against the captain are taken over; the
    // one flying across, at 0, is not.
    const Case cases[] = {
        {"head on", {0, 0, -20}, {0, 0, 1}, true},
        {"slanting in", {10, 0, -20}, {-0.6f, 0, 0.8f}, true},
        {"from behind", {0, 0, 20}, {0, 0, -1}, false},
        {"flying across", {20, 0, 0}, {-1, 0, 0}, false},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        Projectile* shot = Incoming(PROJECTILE_SHOT, foe->GetHandle(), k.from, k.facing);
        EntityPhysicsStep(nullptr);
        EXPECT_EQ(ObjectIDEqual(shot->GetOwner(), c->GetHandle()), k.takenOver);
        vec3 f = shot->GetDirection();
        if (k.takenOver)
        {
            // Mirrored about the captain's facing (0, 0, -1): only z turns.
            EXPECT_NEAR(f.x, k.facing.x, 1e-5);
            // Slanting in, (-0.6, 0, 0.8) leaves as (-0.6, 0, -0.8).
            EXPECT_NEAR(f.z, -k.facing.z, 1e-5);
        }
        else
            EXPECT_TRUE(ObjectIDEqual(shot->GetOwner(), foe->GetHandle()));
        // Removed before the next case, so that each physics step has only its own shot to meet.
        delete shot;
    }
    // Without the shield up the shot is no one's but its maker's.
    c->SetState(0);
    Projectile* shot = Incoming(PROJECTILE_SHOT, foe->GetHandle(), {0, 0, -20}, {0, 0, 1});
    EntityPhysicsStep(nullptr);
    EXPECT_TRUE(ObjectIDEqual(shot->GetOwner(), foe->GetHandle()));
    delete shot;
    delete foe;
    delete c;
}

TEST_F(KindsTest, ShieldCutsAttacksLooseButNotEyesOrTeleports)
{
    Kind("CaptainKivKiv", kCaptain);
    CaptainKivKiv* c = static_cast<CaptainKivKiv*>(Spawn("CaptainKivKiv"));
    c->SetState(9);
    struct Case
    {
        int subtype;
        bool cut;
    };
    // The first three are blows or clouds that the shield stops; the beam that looks and the probe
    // that seeks a place to teleport must keep their owner, or the foe's own state would be upset.
    const Case cases[] = {{PROJECTILE_HITBOX, true},
                          {PROJECTILE_WHIP, true},
                          {PROJECTILE_GASCLOUD, true},
                          {PROJECTILE_SCANBEAM, false},
                          {PROJECTILE_TELEPORTPROBE, false}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.subtype);
        // A new foe for each case, since a cut blow changes its state.
        Creature* foe = TestFoe({0, 0, -200});
        foe->SetState(5); // in the middle of its blow
        Projectile* p = Incoming(k.subtype, foe->GetHandle(), {0, 0, -20}, {0, 0, 1});
        EntityPhysicsStep(nullptr);
        // Unlike a shot, which becomes the captain's, an attack that is cut loose is left with no
        // owner at all.
        EXPECT_EQ(ObjectIDEqual(p->GetOwner(), NULL_OBJECTID), k.cut);
        EXPECT_EQ(foe->GetState(), k.cut ? 0 : 5) << "the blow is cut short with its box";
        delete p;
        delete foe;
    }
    delete c;
}

TEST_F(KindsTest, ShieldMoveStatesAndSteering)
{
    InputStart();
    Kind("CaptainKivKiv", kCaptain);
    CaptainKivKiv* c = static_cast<CaptainKivKiv*>(Spawn("CaptainKivKiv"));
    struct Case
    {
        int state, move, expect;
    };
    // Behind the shield, walking gives 11 and landing gives 10, while leaving the ground changes
    // nothing. The raising in state 9 is not broken off by walking. The last two cases go through
    // the ordinary states: 0 into the air is 5, and 3 on landing is 0.
    const Case cases[] = {
        {10, MOVESTATE_WALKING, 11}, {11, MOVESTATE_LANDED, 10}, {11, MOVESTATE_AIR, 11},
        {9, MOVESTATE_WALKING, 9},   {0, MOVESTATE_AIR, 5},      {3, MOVESTATE_LANDED, 0},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(::testing::Message() << k.state << " " << k.move);
        c->SetState(k.state);
        // Set beforehand so that the case from state 10 can show that starting to walk clears it.
        c->flags |= EF_BACKWARD;
        c->OnMoveState(k.move);
        EXPECT_EQ(c->GetState(), k.expect);
        if (k.state == 10)
        {
            EXPECT_FALSE(c->flags & EF_BACKWARD);
        }
        // Cleared for every case, so that neither the next one nor the steering below starts with
        // it.
        c->flags &= ~EF_BACKWARD;
    }
    // Behind the shield it turns at half speed, strafes and walks; while raising it, neither.
    Keys({{TKEY_LEFT, true}});
    c->SetState(10);
    c->SetDirection({0, 0, -1});
    c->TurnByInput();
    // One call turns by 0.01 radians; from (0, 0, -1) to the left that makes x = -sin(0.01).
    EXPECT_NEAR(c->GetDirection().x, -sinf(0.01f), 1e-6);
    c->StrafeByInput();
    EXPECT_NEAR(c->GetVelocity().x, -0.5f, 1e-3);
    // Without this the strafe just made would still be in the velocity, and the zero expected
    // below could not show that state 9 refuses to strafe.
    c->SetVelocity({0, 0, 0});
    c->SetState(9);
    c->StrafeByInput();
    EXPECT_FLOAT_EQ(c->GetVelocity().x, 0);
    Keys({{TKEY_LEFT, false}, {TKEY_DOWN, true}});
    c->SetState(11);
    c->MoveByInput();
    // One unit a frame is the walking speed of 100, not the shield's 25, because the state was set
    // directly. Backward is +z, as the captain still faces almost exactly -z.
    EXPECT_NEAR(c->GetVelocity().z, 1, 1e-3);
    EXPECT_TRUE(c->flags & EF_BACKWARD);
    Keys({{TKEY_DOWN, false}});
    delete c;
}

TEST_F(KindsTest, PushWrenchAndStompEachMakeOneBoxUntilTheirAnimationEnds)
{
    InputStart();
    Kind("KivKivTug", "pushState=9\npushSpd=200\n");
    Kind("TinkerKiv", "useState=9\nuseBoundX=6\nuseBoundY=6\nuseBoundZ=6\n");
    Kind("KivKivTrample", "attackPrepareState=9\nattackState=10\nattackPrepare2State=11\n"
                          "attack2State=12\nattackBoundX=10\nattackBoundY=10\nattackBoundZ=10\n");
    struct Case
    {
        const char* kind;
        int first, sound, subtype;
        float z; // of what stands before it, just out of reach of what it makes
    };
    const Case cases[] = {{"KivKivTug", 9, 2, PROJECTILE_PUSHBOX, -284},
                          {"TinkerKiv", 9, 6, PROJECTILE_WRENCHBOX, -284},
                          {"KivKivTrample", 9, 3, PROJECTILE_HITBOX, -282.5f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        // The counts run on between the kinds, so each one starts from none.
        sounds.Clear();
        KivKiv* k = Play<KivKiv>(c.kind);
        ASSERT_TRUE(FramesUntil(k, 0));
        // Placed only once the creature stands ready, so that all it records comes from the move
        // under test.
        Witness* w = new Witness({256, 24, c.z}, 6);
        TapA();
        EXPECT_EQ(k->GetState(), c.first);
        // The single sound and single box counted below are what prove that this second tap did
        // nothing.
        TapA(); // again while it lasts: nothing
        ASSERT_TRUE(FramesUntil(k, 0));
        EXPECT_EQ(sounds.Count(c.sound), 1);
        // Has to stop the case when nothing was recorded, since the lines after it read the first
        // entry.
        ASSERT_EQ(w->subtypes.size(), 1u);
        EXPECT_EQ(w->subtypes[0], c.subtype);
        EXPECT_TRUE(ObjectIDEqual(w->owners[0], k->GetHandle()));
        Tick();
        EXPECT_EQ(IDPoolGetObject(&w->seen[0]), nullptr) << "ended with its animation";
        delete w;
        // Retires this creature, with a frame to carry it out, before the next kind is played from
        // the same start.
        k->flags |= EF_DEAD;
        Tick();
    }
}

TEST_F(KindsTest, StompWithUpHeldIsTheSecondAndHurtsTheFoeBeforeIt)
{
    InputStart();
    Kind("KivKivTrample", "attackPrepareState=9\nattackState=10\nattackPrepare2State=11\n"
                          "attack2State=12\nattackBoundX=10\nattackBoundY=10\nattackBoundZ=10\n");
    KivKivTrample* t = Play<KivKivTrample>("KivKivTrample");
    ASSERT_TRUE(FramesUntil(t, 0));
    Creature* foe = TestFoe({256, 16, -282});
    foe->flags |= EF_ONCE;
    int hp = foe->hp;
    // UP stays down through both the press and the release of A, so the second stomp is chosen
    // whichever of the two starts it.
    Step({{TKEY_UP, true}, {TKEY_A, true}});
    Step({{TKEY_A, false}});
    Step({{TKEY_UP, false}});
    EXPECT_EQ(t->GetState(), 11);
    ASSERT_TRUE(FramesUntil(t, 12));
    EXPECT_EQ(sounds.Count(3), 1);
    for (int i = 0; i < 5; ++i) Tick();
    // The box lasts for several frames but costs the foe one point only.
    EXPECT_EQ(foe->hp, hp - 1);
    EXPECT_EQ(sounds.Count(5), 1) << "the stomp answers its hit with sound 5";
    EXPECT_EQ(t->GetState(), 12) << "a hit lets the stomp play on";
    EXPECT_TRUE(FramesUntil(t, 0));
    // What it answers its hit box.
    for (const auto& [event, sound] : {std::pair{0, 4}, {1, 5}, {3, -1}})
    {
        // Begins at -1, so for event 3 the expected value is also what an answer left alone would
        // hold.
        int answer = -1;
        t->OnMessage(MSG_SHOTDONE, event, (intptr_t)&answer);
        EXPECT_EQ(answer, sound) << event;
    }
    delete foe;
}

TEST_F(KindsTest, AStompWithoutItsSecondWindUpIsNoStompAtAll)
{
    InputStart();
    Kind("KivKivTrample", "attackPrepareState=9\nattackState=10\n");
    KivKivTrample* t = Play<KivKivTrample>("KivKivTrample");
    ASSERT_TRUE(FramesUntil(t, 0));
    // The two keys missing from the settings above leave their states at -1.
    EXPECT_EQ(t->attackPrepare2State, -1);
    EXPECT_EQ(t->attack2State, -1);
    Step({{TKEY_UP, true}, {TKEY_A, true}});
    Step({{TKEY_A, false}});
    Step({{TKEY_UP, false}});
    // Long enough for a stomp begun by mistake to show itself by its state or its sound.
    for (int i = 0; i < 30; ++i) Tick();
    // Any of the low states will do, as UP was held and may have set the creature walking.
    EXPECT_LE(t->GetState(), 4) << "the model refuses the state -1";
    EXPECT_EQ(sounds.Count(3), 0);
    // Without UP the first stomp still works.
    TapA();
    EXPECT_EQ(t->GetState(), 9);
    EXPECT_TRUE(FramesUntil(t, 10));
}

TEST_F(KindsTest, AShotTurnedByTheShieldHurtsItsMakerAndSparesTheTeam)
{
    Kind("CaptainKivKiv", kCaptain);
    CaptainKivKiv* c = Play<CaptainKivKiv>("CaptainKivKiv");
    ASSERT_TRUE(FramesUntil(c, 0));
    // 100 units straight before the captain, which starts at z = -256, so a shot sent back along z
    // meets its maker.
    Creature* foe = TestFoe({256, 16, -356});
    foe->SetDirection({0, 0, 1});
    KivKiv* mate = Spawn("KivKivTug", {256, 16, -200}); // behind the captain
    world->AddToPlayList(mate->GetHandle());
    int foeHp = foe->hp, hp = c->hp, mateHp = mate->hp;
    // The order matters: the foe loses its point in the first pass, and the second pass expects it
    // to be still one down and no more.
    for (bool shielding : {true, false})
    {
        SCOPED_TRACE(shielding);
        c->SetState(shielding ? 10 : 0);
        Shot* shot = new Shot(foe->GetHandle(), 300, false, 0, -1);
        for (int i = 0; i < 3; ++i) shot->box.min[i] = -1, shot->box.max[i] = 1;
        shot->box.radius = 1;
        shot->box.BuildPlanes();
        shot->SetPosition({256, 16, -330});
        shot->SetDirection({0, 0, 1});
        // The shot ends when it hits, so from here it is followed by its id; the pointer may no
        // longer be valid.
        ObjectID id = shot->GetHandle();
        // The limit lets a shot that hits nobody fail the check below and not run on for ever.
        for (int i = 0; i < 60 && IDPoolGetObject(&id); ++i) Tick();
        EXPECT_EQ(IDPoolGetObject(&id), nullptr) << "the shot ended on someone";
        if (shielding)
        {
            EXPECT_EQ(foe->hp, foeHp - 1) << "sent back, it hurts its maker";
            EXPECT_EQ(c->hp, hp);
        }
        else
        {
            EXPECT_EQ(c->hp, hp - 1) << "without the shield the captain is hit";
            // Still the one point from the first pass: this shot was not sent back.
            EXPECT_EQ(foe->hp, foeHp - 1);
        }
        EXPECT_EQ(mate->hp, mateHp) << "the captain's shot never hurts the team";
        c->SetEffect(nullptr);
    }
    delete foe;
}

TEST_F(KindsTest, TheShieldStopsASwungWeaponWhicheverWayTheCaptainFaces)
{
    // The weapon's box takes its owner's facing, so the front is the captain's front however
    // the map is turned.
    Kind("CaptainKivKiv", kCaptain);
    CaptainKivKiv* c = static_cast<CaptainKivKiv*>(Spawn("CaptainKivKiv"));
    c->SetState(10);
    // All of unit length, so that 20, 12 and 6 times a facing are true distances below.
    const vec3 facings[] = {{0, 0, -1}, {0, 0, 1}, {1, 0, 0}, {-0.6f, 0, 0.8f}};
    for (const vec3& f : facings)
    {
        SCOPED_TRACE(::testing::Message() << f.x << " " << f.z);
        c->SetDirection(f);
        // The attacker stands 20 before the captain, facing it.
        Creature* foe = TestFoe({20 * f.x, 0, 20 * f.z});
        foe->SetDirection({-f.x, 0, -f.z});
        foe->SetState(5);
        // The same joint serves as both ends of the segment, so the box sits at one place on the
        // body.
        int body = InstanceFindJoint(foe->GetModel(), "body");
        SegmentHitBox* blow = new SegmentHitBox(foe->GetHandle(), {2, 2, 2}, body, body);
        // Run by hand first, since this is where the box takes its owner's facing; the position
        // and velocity set next would otherwise be at the mercy of the update.
        blow->OnMessage(MSG_UPDATE, 0, 0);
        blow->SetPosition({12 * f.x, 0, 12 * f.z});
        // One step carries the box from 12 to 6 units before the captain. For the facing (1, 0, 0)
        // the foe stands at x = 20 and the box goes from x = 12 to x = 6, coming from the front
        // like every other facing here.
        blow->SetVelocity({-6 * f.x, 0, -6 * f.z});
        EntityPhysicsStep(nullptr);
        EXPECT_TRUE(ObjectIDEqual(blow->GetOwner(), NULL_OBJECTID)) << "cut loose";
        EXPECT_EQ(foe->GetState(), 0) << "and the blow with it";
        delete blow;
        delete foe;
    }
    delete c;
}
