// The camera from scripts: placed at once, gliding over its delay (none for a
// negative one), and flown along a waypoint path by viewfollowwaypoint in a
// While loop: a glide to the start, then the spline, done at the last point.
#include <cmath>

#include "game/entity/waypoint.h"
#include "gamecmd_testing.h"

namespace
{

using GameScriptViewTest = GameScriptLevelTest;

bool Same(const vec3& a, const vec3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

TEST_F(GameScriptViewTest, PlacedAtOnceGlidingAndNoGlideForANegativeDelay)
{
    Script* s = Load("vector3 a ( 10.0, 20.0, 30.0 )\nvector3 b ( 50.0, 20.0, 30.0 )\n"
                     "viewsetloc ( a )\nviewsettarget ( b )\nviewsetdelay ( 1000.0 )\n"
                     "viewmoveloc ( b )\n");
    ASSERT_NE(s, nullptr);
    Run(s);
    View& view = world->view;
    EXPECT_TRUE(Same(view.target, {50, 20, 30}));
    EXPECT_TRUE(Same(view.targetDest, {50, 20, 30}));
    EXPECT_TRUE(Same(view.eye, {10, 20, 30})); // the glide starts from the placed eye
    EXPECT_TRUE(Same(view.eyeDest, {50, 20, 30}));
    clock.AdvanceMs(500);
    view.Update();
    EXPECT_GT(view.eye.x, 10.0f);
    EXPECT_LT(view.eye.x, 50.0f);

    Script* t = Load("vector3 c ( 90.0, 20.0, 30.0 )\nviewsetdelay ( -50.0 )\nviewmoveloc ( c )\n");
    ASSERT_NE(t, nullptr);
    Run(t);
    EXPECT_EQ(view.glideTimer.period, 0.0);
    view.Update();
    EXPECT_TRUE(Same(view.eye, {90, 20, 30}));
}

class GameScriptFlightTest : public GameScriptLevelTest
{
protected:
    // The flight as the World's scene, one frame at a time; the camera after each frame.
    void Fly(int mode, int maxFrames, std::vector<vec3>* eyes, int* doneFrame)
    {
        ASSERT_TRUE(WriteFile(dir / "fly.scn",
                              "int done\nWhile ( done == 0 ) {\nviewfollowwaypoint ( \"fly\", " +
                                  std::to_string(mode) + ", 300.0, done )\n}\nprobe_i ( done )\n"));
        ASSERT_TRUE(world->SceneLoad((dir / "fly.scn").c_str(), nullptr));
        *doneFrame = 0;
        for (int f = 1; f <= maxFrames && !*doneFrame; ++f)
        {
            clock.AdvanceMs(50);
            world->Update();
            eyes->push_back(world->view.eye);
            if (!Probes.empty()) *doneFrame = f;
        }
    }
    std::vector<Waypoint> Points()
    {
        return IDPoolGet<WaypointPath>(world->FindWaypointPath("fly"))->points;
    }
};

TEST_F(GameScriptFlightTest, GlidesToTheStartThenStepsAlongThePathToItsEnd)
{
    ASSERT_EQ(Points().size(), 3u);
    vec3 start = Points()[0].position, end = Points()[2].position;
    world->view.SetLoc({0, 0, 0});
    world->view.SetTarget({0, 0, -1});
    world->view.SetDelay(400);
    std::vector<vec3> eyes;
    int doneFrame;
    Fly(WAYPOINT_STOPATEND, 400, &eyes, &doneFrame);
    ASSERT_GT(doneFrame, 0) << "the flight never ended";
    EXPECT_EQ(Probes, (std::vector<std::string>{"1"}));
    // The first run only sets the glide's destination: the start of the path.
    EXPECT_TRUE(Same(world->view.eyeDest, world->view.eye));
    // While the glide runs nothing else moves the camera: the eye heads for the start.
    size_t arrived = 0;
    for (size_t i = 0; i < eyes.size(); ++i)
        if (Same(eyes[i], start))
        {
            arrived = i;
            break;
        }
    ASSERT_GT(arrived, 2u) << "the camera should glide for several frames";
    for (size_t i = 1; i < arrived; ++i)
    {
        float before = std::hypot(eyes[i - 1].x - start.x, eyes[i - 1].z - start.z);
        float now = std::hypot(eyes[i].x - start.x, eyes[i].z - start.z);
        EXPECT_LE(now, before) << "frame " << i;
    }
    // Then along the path, ending on its last point.
    EXPECT_TRUE(Same(eyes.back(), end));
    bool passedMiddle = false;
    for (size_t i = arrived; i < eyes.size(); ++i)
        if (std::fabs(eyes[i].x - Points()[1].position.x) < 1 &&
            std::fabs(eyes[i].z - Points()[1].position.z) < 1)
            passedMiddle = true;
    EXPECT_TRUE(passedMiddle);
}

TEST_F(GameScriptFlightTest, ModesOutsideTheThreeStopAtTheEnd)
{
    vec3 end = Points()[2].position;
    for (int mode : {3, -1, 99})
    {
        SCOPED_TRACE(mode);
        world->SceneStopAll();
        Probes.clear();
        world->view.SetDelay(0);
        std::vector<vec3> eyes;
        int doneFrame;
        Fly(mode, 400, &eyes, &doneFrame);
        EXPECT_GT(doneFrame, 0);
        EXPECT_TRUE(Same(eyes.back(), end));
    }
}

TEST_F(GameScriptFlightTest, APathNotThereYetIsLookedForAgain)
{
    ASSERT_TRUE(WriteFile(dir / "late.scn",
                          "int done\nint i\nWhile ( i < 100 ) {\n"
                          "viewfollowwaypoint ( \"late\", 0, 100.0, done )\ninc_i ( i )\n}\n"));
    world->view.SetLoc({1, 2, 3});
    ASSERT_TRUE(world->SceneLoad((dir / "late.scn").c_str(), nullptr));
    for (int f = 0; f < 3; ++f) world->Update();
    EXPECT_TRUE(Same(world->view.eyeDest, {1, 2, 3}));
    WaypointPath* late = new WaypointPath("late");
    late->AddWaypoint({0, 0, {7, 8, 9}, {0, 0, 0}});
    world->paths.push_back(late->id);
    for (int f = 0; f < 6; ++f) world->Update();
    EXPECT_TRUE(Same(world->view.eyeDest, {7, 8, 9}));
}

} // namespace
