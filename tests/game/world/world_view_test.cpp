// The world's camera on the fixed clock: the glide and its arrival at the
// delay, destinations set again, a delay of nothing, and the wall clip
// against textured walls and walls whose texture did not load.
#include "../game_levels.h"
#include "game/world/view.h"
#include "gfx/level/camera.h"
#include "sys/d3dx/d3dximage.h"

#include <cmath>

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

// Walls in the room: x = 0 and z = -512 with an image, x = 512 whose image is missing, and
// z = 0 of the invisible texture, which the level never draws.
TEST_F(ViewTest, ClipToMapPullsTheEyeInOnlyAtTexturedWalls)
{
    std::string world = MapBrushBox(-16, -16, -16, 528, 528, 0, "test/floor") +
                        MapBrushBox(-16, -16, 256, 528, 528, 272, "test/floor") +
                        MapBrushBox(-16, -16, 0, 0, 528, 256, "test/wall") +
                        MapBrushBox(512, -16, 0, 528, 528, 256, "test/glass") +
                        MapBrushBox(0, -16, 0, 512, 0, 256, "invisible") +
                        MapBrushBox(0, 512, 0, 512, 528, 256, "test/wall");
    CompiledLevel L;
    D9XImage image;
    image.width = image.height = 8;
    image.pixels.assign(64, 0xFF808080);
    ASSERT_TRUE(WriteFile(L.Dir() / "Main/invisible.tga", "never decoded"));
    ASSERT_TRUE(WriteFile(L.Dir() / "Main/test/wall.tga", "")); // the folder for the images
    ASSERT_EQ(1, D9XImageSaveFile((L.Dir() / "Main/test/wall.tga").c_str(), image, D9XIFF_TGA));
    ASSERT_EQ(1, D9XImageSaveFile((L.Dir() / "Main/test/floor.tga").c_str(), image, D9XIFF_TGA));
    QBSP* level = L.Load(MapEntityText(MapKey("classname", "worldspawn"), world), true);
    ASSERT_NE(nullptr, level);

    const float m = 0.03125f;
    const vec3 target = {256, 100, -256};
    struct
    {
        const char* what;
        vec3 eye, want;
        float tolerance;
        bool wall; // a wall stands in between
    } cases[] = {
        {"a textured wall", {-100, 100, -256}, {m, 100, -256}, 1e-3f, true},
        {"the other textured wall", {256, 100, -700}, {256, 100, -512 + m}, 1e-3f, true},
        {"a wall whose image is missing", {700, 100, -256}, {700, 100, -256}, 0, true},
        {"an invisible wall", {256, 100, 200}, {256, 100, 200}, 0, true},
        {"nothing in between", {300, 150, -300}, {300, 150, -300}, 0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        HitRecord h;
        QBSPTrace(level, nullptr, nullptr, &target, &c.eye, &h, 1.0f);
        EXPECT_EQ(c.wall, h.fraction < 1.0f) << "the walls stop a trace, drawn or not";
        View v;
        v.MoveTarget(target);
        v.MoveLoc(c.eye);
        v.ClipToMap(level);
        EXPECT_NEAR(c.want.x, v.eyeDest.x, c.tolerance);
        EXPECT_NEAR(c.want.y, v.eyeDest.y, c.tolerance);
        EXPECT_NEAR(c.want.z, v.eyeDest.z, c.tolerance);
        v.ClipToMap(nullptr); // without a level nothing changes
        EXPECT_NEAR(c.want.x, v.eyeDest.x, c.tolerance);
    }
}
