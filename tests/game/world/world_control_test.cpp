// The player's control of the current creature in the World's frame: walking,
// turning, running, the action button, selection, the camera and air control.
#include "../entities/entities_testing.h"

#include <gtest/gtest.h>

namespace
{

// A Kiv-Kiv that tells which actions it was sent and may rise by itself.
class ActingKivKiv : public KivKiv
{
public:
    explicit ActingKivKiv(int kind) : KivKiv(kind) {}
    // The rise is set before KivKiv handles the update, so the same frame already moves the
    // creature up by it. Whatever is recorded or changed here, the message still goes on to
    // KivKiv, whose result is returned.
    int OnMessage(int msg, intptr_t a, intptr_t b) override
    {
        if (msg == MSG_ACTION) actions.push_back((int)a);
        if (msg == MSG_UPDATE && rise > 0) SetVelocity({velocity.x, rise, velocity.z});
        return KivKiv::OnMessage(msg, a, b);
    }
    // What came with MSG_ACTION, in order: 1 for a frame in which the button is down, 2 for its
    // release.
    std::vector<int> actions;
    float rise = 0;
};

class ControlTest : public CreatureTest
{
protected:
    // The base SetUp comes first, since the rest works on its world. The eye is to sit 100 units
    // along +z from the creature, behind one that faces -z. The two creatures stand 100 apart on
    // x, and the first one added is the current one.
    void SetUp() override
    {
        CreatureTest::SetUp();
        EntitySetDownSpeed(0); // no level: they stand where they are
        world->viewDistance = 100;
        world->viewSpeed = 1;
        world->defaultCameraDir = {0, 0, 1};
        InputStart();
        for (int i = 0; i < 2; ++i)
        {
            team[i] = new ActingKivKiv(i);
            ASSERT_EQ(team[i]->Load(KivKivTypeName(i)), 1);
            team[i]->SetPosition({i * 100.0f, 0, 0});
            ASSERT_TRUE(world->AddToPlayList(team[i]->GetHandle()));
        }
    }
    ActingKivKiv* team[2] = {};
};

} // namespace

TEST_F(ControlTest, UpWalksAtItsSpeedAndLeftTurns)
{
    Step({{TKEY_UP, true}});
    for (int i = 1; i < 10; ++i) Step();
    // Ten frames of 10 ms in all, the one with the key press included: 100 * 0.1 = 10 units along
    // -z.
    EXPECT_NEAR(team[0]->GetPosition().z, -10, 1e-4) << "100 units a second for 100 ms";
    EXPECT_EQ(team[0]->GetState(), CREATURE_STATE_WALK);
    EXPECT_FLOAT_EQ(team[1]->GetPosition().z, 0) << "only the current creature";
    Step({{TKEY_UP, false}, {TKEY_LEFT, true}});
    for (int i = 1; i < 10; ++i) Step();
    Step({{TKEY_LEFT, false}});
    // Ten frames at 2 radians a second turn it by 0.2, and the frame that releases the key adds
    // nothing: x is -sin 0.2, about -0.199.
    EXPECT_NEAR(team[0]->GetDirection().x, -sinf(0.2f), 1e-4) << "2 radians a second, to the left";
    EXPECT_NEAR(team[0]->GetPosition().z, -10, 1e-4) << "turning on the spot";
}

TEST_F(ControlTest, UpTwiceRunsUntilReleased)
{
    Step({{TKEY_UP, true}});
    Step({{TKEY_UP, false}});
    // The second press follows the first with one frame of release between. The flag and the
    // model's playback speed must both change in this same frame, so that the animation keeps up
    // with the faster movement.
    Step({{TKEY_UP, true}});
    EXPECT_TRUE(team[0]->flags & EF_RUN);
    EXPECT_DOUBLE_EQ(team[0]->GetModel()->speed, RunScale);
    float z = team[0]->GetPosition().z;
    Step();
    EXPECT_NEAR(team[0]->GetPosition().z - z, -2, 1e-4) << "twice the walk";
    Step({{TKEY_UP, false}});
    EXPECT_FALSE(team[0]->flags & EF_RUN);
    EXPECT_DOUBLE_EQ(team[0]->GetModel()->speed, 1.0);
}

TEST_F(ControlTest, ActionButtonReachesOnlyTheCurrentCreatureOnTheGround)
{
    Step({{TKEY_A, true}});
    Step();
    Step({{TKEY_A, false}});
    EXPECT_EQ(team[0]->actions, (std::vector<int>{1, 1, 2}));
    EXPECT_TRUE(team[1]->actions.empty());
    team[0]->actions.clear();
    team[0]->SetState(CREATURE_STATE_AIR);
    Step({{TKEY_A, true}, {TKEY_UP, true}});
    Step({{TKEY_A, false}});
    EXPECT_TRUE(team[0]->actions.empty()) << "nothing in the air";
    EXPECT_FLOAT_EQ(team[0]->GetPosition().z, 0) << "no walking in the air";
}

TEST_F(ControlTest, SelectionMovesAndTheEyeGlidesToTheNewCreature)
{
    // The eye glides to its place over many frames, so it gets 600 ms to settle before its
    // position is compared.
    for (int i = 0; i < 60; ++i) Step();
    EXPECT_NEAR(world->view.target.x, 0, 1e-3);
    EXPECT_NEAR(world->view.eye.z, 100, 1e-3) << "behind the creature, its default way";
    // The selection marker: a model of its own that goes over the new creature.
    Model* m = ModelLoad(0, "Main\\Models\\kiv.ms3d");
    ModelInstance* marker = InstanceCreate(0, m, 0, 0, 0, 0, nullptr);
    ModelRelease(&m);
    InstanceGetHandle(&world->hud.marker, marker);
    Step({{TKEY_D, true}});
    Step({{TKEY_D, false}});
    EXPECT_EQ(world->currentSlot, 1);
    EXPECT_EQ(InstanceFromHandle(&marker->parent), team[1]->GetModel());
    Step();
    EXPECT_FLOAT_EQ(world->view.target.x, 100) << "looking at the new creature at once";
    EXPECT_FLOAT_EQ(world->view.eyeDest.x, 100);
    EXPECT_LT(world->view.eye.x, 100) << "the eye gliding over";
    for (int i = 0; i < 60; ++i) Step();
    EXPECT_NEAR(world->view.eye.x, 100, 1e-3);
    EXPECT_NEAR(world->view.target.x, 100, 1e-3);
    Step({{TKEY_C, true}});
    Step({{TKEY_C, false}});
    EXPECT_EQ(world->currentSlot, 0);
}

TEST_F(ControlTest, CameraStaysBehindTheCreatureAsItTurns)
{
    const struct
    {
        // The offset is a unit vector from the creature toward the eye, so it is the opposite of
        // the facing.
        vec3 facing, offset;
    } cases[] = {{{0, 0, -1}, {0, 0, 1}},
                 {{1, 0, 0}, {-1, 0, 0}},
                 {{0, 0, 1}, {0, 0, -1}},
                 {{-1, 0, 0}, {1, 0, 0}}};
    for (const auto& c : cases)
    {
        team[0]->SetDirection(c.facing);
        Step();
        // The model's turn for a facing along +z is 3.14, a hair short of pi.
        EXPECT_NEAR(world->cameraOffset.x, c.offset.x, 2e-3) << c.facing.x << " " << c.facing.z;
        EXPECT_NEAR(world->cameraOffset.z, c.offset.z, 2e-3) << c.facing.x << " " << c.facing.z;
        const vec3 p = team[0]->GetPosition();
        // The offset may be off by 2e-3, which the view distance of 100 turns into 0.2 here.
        EXPECT_NEAR(world->view.eyeDest.x, p.x + 100 * c.offset.x, 0.2);
    }
}

TEST_F(ControlTest, OrbitHoldsTheCreatureAndStopsAtAThirdOfPi)
{
    Step({{TKEY_B, true}, {TKEY_UP, true}});
    for (int i = 0; i < 200; ++i) Step();
    // The limit is pi / 3. With B held the arrows move the camera round the creature, so Up raises
    // the pitch instead of walking.
    EXPECT_FLOAT_EQ(world->orbitPitch, 1.0471976f);
    EXPECT_FLOAT_EQ(team[0]->GetPosition().z, 0) << "the creature stands";
    Step({{TKEY_UP, false}, {TKEY_LEFT, true}});
    for (int i = 0; i < 400; ++i) Step();
    EXPECT_NEAR(world->orbitYaw, 4.0f, 0.02f) << "no limit";
    EXPECT_NEAR(team[0]->GetDirection().z, -1, 1e-6) << "the creature does not turn";
    Step({{TKEY_LEFT, false}, {TKEY_B, false}});
    EXPECT_EQ(world->orbitPitch, 0);
    EXPECT_EQ(world->orbitYaw, 0);
    EXPECT_NEAR(world->cameraOffset.z, 1, 1e-6) << "back behind the creature";
}

// A camera set straight above or below the creature has no way round it: orbiting keeps the
// offset it had, where a normalised zero would put the eye nowhere.
TEST_F(ControlTest, OrbitWithAVerticalDefaultDirectionKeepsTheLastOffset)
{
    // The last one points down with a tiny x left over, so comparing its horizontal part with
    // exactly zero would not catch it.
    const vec3 vertical[] = {{0, 1, 0}, {0, -1, 0}, {-4.371139e-8f, -1, 0}};
    for (const vec3& dir : vertical)
    {
        SCOPED_TRACE(dir.y);
        world->defaultCameraDir = dir;
        Step();
        const vec3 before = world->cameraOffset;
        EXPECT_NEAR(before.y, dir.y, 1e-6);
        Step({{TKEY_B, true}, {TKEY_LEFT, true}, {TKEY_UP, true}});
        for (int i = 0; i < 20; ++i)
        {
            Step();
            // Compared exactly, not within a tolerance: the old offset must be kept, not worked
            // out again.
            EXPECT_EQ(before.x, world->cameraOffset.x);
            EXPECT_EQ(before.y, world->cameraOffset.y);
            EXPECT_EQ(before.z, world->cameraOffset.z);
            EXPECT_FALSE(std::isnan(world->view.eyeDest.x));
        }
        Step({{TKEY_B, false}, {TKEY_LEFT, false}, {TKEY_UP, false}});
    }
}

TEST_F(ControlTest, WithoutInputOnlyTheCameraAndTheAirControlAct)
{
    world->flags |= WF_NOINPUT;
    Step({{TKEY_UP, true}, {TKEY_D, true}, {TKEY_A, true}});
    Step({{TKEY_D, false}, {TKEY_A, false}});
    EXPECT_EQ(world->currentSlot, 0);
    EXPECT_TRUE(team[0]->actions.empty());
    EXPECT_FLOAT_EQ(team[0]->GetPosition().z, 0);
    EXPECT_FLOAT_EQ(world->view.targetDest.x, 0) << "the camera follows";
    team[0]->rise = 1;
    Step();
    // Up, still held from before, moves it 100 * 0.01 = 1 along -z, though the same key did
    // nothing on the ground.
    EXPECT_NEAR(team[0]->GetPosition().z, -1, 1e-4) << "a rising creature is steered in the air";
    EXPECT_NEAR(team[0]->GetPosition().y, 1, 1e-4);
}

TEST_F(ControlTest, CreatureGoneInTheEntityUpdateIsNotSteeredInTheAir)
{
    // Rising with Up held asks for steering in the air in the very frame that deletes the
    // creature.
    team[0]->rise = 1;
    Step({{TKEY_UP, true}});
    // Taken while the creature exists: after its deletion the pointer in team dangles, and the
    // handle is the way to ask for it.
    ObjectID first = team[0]->GetHandle();
    EXPECT_TRUE(team[0]->Damage(10));
    // The next frame's entity update deletes it after it was found current.
    Step();
    EXPECT_EQ(IDPoolGet<Creature>(first), nullptr);
    Step();
    EXPECT_EQ(world->currentSlot, 1) << "the next creature takes over";
}
