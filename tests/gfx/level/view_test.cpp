// The camera's glide on the fixed clock: its arrival at the delay, destinations set again, one
// set every frame, and a delay of nothing.
#include <cmath>

#include "gfx/level/camera.h"
#include "gfx/level/view.h"
#include "support/engine.h"

namespace
{

bool Between(float a, float b, float v)
{
    return (v > std::min(a, b) && v < std::max(a, b));
}

class ViewTest : public ::testing::Test
{
protected:
    FakeClock clock;
    TestGraphics graphics;
};

} // namespace

TEST_F(ViewTest, TheGlideArrivesWhenTheDelayHasRunOut)
{
    View v;
    ASSERT_NE(nullptr, v.camera);
    v.SetDelay(500);
    const vec3 eye = {100, 50, -20}, at = {0, 10, -200};
    v.MoveLoc(eye);
    v.MoveTarget(at);
    float lastX = 0;
    for (int frame = 0; frame < 5; frame++)
    {
        clock.AdvanceMs(99);
        EXPECT_TRUE(v.Update());
        SCOPED_TRACE(frame);
        EXPECT_FALSE(v.IsDone());
        EXPECT_TRUE(Between(0, 100, v.eye.x));
        EXPECT_GT(v.eye.x, lastX) << "always nearer";
        EXPECT_TRUE(Between(-1, -200, v.target.z));
        lastX = v.eye.x;
    }
    clock.AdvanceMs(5.001); // the delay is over
    EXPECT_TRUE(v.Update());
    EXPECT_TRUE(v.IsDone());
    EXPECT_EQ(eye.x, v.eye.x);
    EXPECT_EQ(eye.y, v.eye.y);
    EXPECT_EQ(eye.z, v.eye.z);
    EXPECT_EQ(at.z, v.target.z);
    vec3 cam;
    CameraGetPosition(v.camera, &cam);
    EXPECT_EQ(eye.x, cam.x);
    EXPECT_EQ(at.y, v.camera->target.y);
    // And there it stays.
    clock.AdvanceMs(300);
    v.Update();
    EXPECT_TRUE(v.IsDone());
    EXPECT_EQ(eye.x, v.eye.x);
}

TEST_F(ViewTest, TheSameDestinationAgainDoesNotRestartTheGlide)
{
    View v;
    v.SetDelay(500);
    for (int frame = 0; frame < 6; frame++)
    {
        v.MoveLoc({300, 0, 0}); // every frame, as the world does
        clock.AdvanceMs(100.001);
        v.Update();
    }
    EXPECT_TRUE(v.IsDone()) << "arrived after 500 ms as if set once";
    EXPECT_EQ(300, v.eye.x);
}

TEST_F(ViewTest, ANewDestinationEveryFrameKeepsTheCameraTrailing)
{
    View v;
    v.SetDelay(500);
    float creature = 0;
    for (int frame = 0; frame < 60; frame++)
    {
        creature += 5; // a creature walking along x
        v.MoveTarget({creature, 0, 0});
        v.MoveLoc({creature, 40, 100});
        clock.AdvanceMs(16);
        v.Update();
        EXPECT_FALSE(v.IsDone());
        EXPECT_LT(v.eye.x, creature);
        EXPECT_GT(v.eye.x, 0);
    }
    EXPECT_GT(v.eye.x, creature - 100) << "it follows, not lags without bound";
}

TEST_F(ViewTest, AGlideOfNoTimeJumpsAtOnce)
{
    for (double delay : {0.0, -10.0})
    {
        SCOPED_TRACE(delay);
        View v;
        v.SetDelay(delay);
        v.MoveLoc({10, 20, 30});
        v.MoveTarget({1, 2, 3});
        EXPECT_TRUE(v.Update()); // the clock has not moved: 0 ms of a 0 ms glide
        EXPECT_TRUE(v.IsDone());
        EXPECT_EQ(20, v.eye.y);
        EXPECT_EQ(3, v.target.z);
        v.MoveLoc({50, 20, 30});
        clock.AdvanceMs(1);
        v.Update();
        EXPECT_EQ(50, v.eye.x);
        EXPECT_FALSE(std::isnan(v.glideFactor));
    }
}
