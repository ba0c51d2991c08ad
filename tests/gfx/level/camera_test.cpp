// The camera and the frustum, on the recording device.
#include <cmath>

#include "gfx/core/gfx_device.h"
#include "gfx/level/camera.h"
#include "support/engine.h"
#include "sys/d3dx/d3dx.h"

namespace
{

using CameraTest = GFXRecordingTest;

// Steers the camera through creation, turns, new targets and new positions, and reads the results
// from its own fields, the device transforms and GFXViewProj. The frustum checks depend on the
// last CameraApply, so each run of boxes follows one. The tests that use the device start it with
// GFXInit first; the helper test at the end needs none.
TEST_F(CameraTest, TurningLooksUpTheSineTable)
{
    ASSERT_EQ(GFXInit(window, nullptr), 1);
    struct
    {
        int yaw, pitch;
        D9Vector3 dir;
    } cases[] = {
        {0, 0, {0, 0, -1}},   {90, 0, {1, 0, 0}}, {180, 0, {0, 0, 1}},
        {-90, 0, {-1, 0, 0}}, {0, 90, {0, 1, 0}},
    };
    for (auto c : cases)
    {
        D9Vector3 eye = {1, 2, 3};
        Camera* cam = CameraCreate(&eye, c.yaw, c.pitch, 5);
        ASSERT_NE(cam, nullptr);
        EXPECT_NEAR(cam->direction.x, c.dir.x, 1e-3f) << c.yaw << " " << c.pitch;
        EXPECT_NEAR(cam->direction.y, c.dir.y, 1e-3f);
        EXPECT_NEAR(cam->direction.z, c.dir.z, 1e-3f);
        // The target lies one unit along the direction from the eye: at yaw 90 its x is 1 + 1 = 2.
        EXPECT_NEAR(cam->target.x, eye.x + c.dir.x, 1e-3f);
        EXPECT_EQ(cam->roll, 5);
        CameraDestroy(&cam);
    }
    // -20 degrees: the index wraps to 3869.
    EXPECT_EQ(CameraSin(-20), GFXSinTable[3869]);
}

TEST_F(CameraTest, TargetsAndPositions)
{
    ASSERT_EQ(GFXInit(window, nullptr), 1);
    D9Vector3 eye = {0, 0, 0}, target = {0, 0, -10}, moved = {5, 0, 0};
    Camera* cam = CameraCreate(&eye, 0, 0, 0);
    const D9Vector3* dir = CameraSetTarget(cam, &target);
    EXPECT_EQ(dir->z, -10.0f); // not normalised
    // A null target keeps the direction already set and still returns it.
    EXPECT_EQ(CameraSetTarget(cam, nullptr)->z, -10.0f);
    // Moving the eye takes the target along: with the direction at (0, 0, -10), the target becomes
    // (5, 0, -10).
    CameraSetPosition(cam, &moved);
    EXPECT_EQ(cam->target.x, 5.0f);
    EXPECT_EQ(cam->target.z, -10.0f);
    CameraSetPosition(cam, nullptr);
    EXPECT_EQ(cam->target.z, -10.0f);
    // Eye, view and product are read below, so the moved camera has to be applied first.
    CameraApply(cam);
    float e[3];
    CameraGetEye(e);
    EXPECT_EQ(e[0], 5.0f);
    D9Matrix view;
    GFXDevice()->GetTransform(D9TS_VIEW, &view);
    EXPECT_EQ(memcmp(&view, &cam->view, sizeof view), 0);
    D9Matrix proj, vp;
    GFXDevice()->GetTransform(D9TS_PROJECTION, &proj);
    // The product is compared byte for byte, so the order matters: view first, then projection.
    D9XMatrixMultiply(&vp, &view, &proj);
    EXPECT_EQ(memcmp(&vp, &GFXViewProj, sizeof vp), 0);
    // One unit either side of 1000 from the eye brackets the draw distance.
    const float near[3] = {5, 0, -999}, far[3] = {5, 0, -1001};
    EXPECT_FALSE(CameraBeyondDrawDistance(near));
    EXPECT_TRUE(CameraBeyondDrawDistance(far));
    CameraDestroy(&cam);
}

struct BoxCase
{
    const char* name;
    float lo[3], hi[3];
    bool visible;
    // 0 is outside, 1 wholly inside, 2 crossing a boundary.
    int classified;
};

TEST_F(CameraTest, FrustumBoxTests)
{
    ASSERT_EQ(GFXInit(window, nullptr), 1);
    D9Vector3 eye = {0, 0, 0};
    Camera* cam = CameraCreate(&eye, 0, 0, 0); // looking down -z
    CameraApply(cam);
    const BoxCase cases[] = {
        {"wholly inside", {-1, -1, -20}, {1, 1, -10}, true, 1},
        {"straddling the left side", {-100, -1, -20}, {0, 1, -10}, true, 2},
        {"beside the view", {200, -1, -20}, {210, 1, -10}, false, 0},
        {"straight behind the eye", {-0.5f, -0.5f, 5}, {0.5f, 0.5f, 6}, false, 0},
        {"beyond the far plane", {-1, -1, -1500}, {1, 1, -1200}, false, 0},
        {"around the eye and through the near plane", {-1, -1, -3}, {1, 1, 1}, true, 2},
        // Between the eye and the near plane, touching it with its far face: out of sight,
        // though the minimum corner on the plane counts as in front for the classifier.
        {"touching the near plane", {-0.1f, -0.1f, -1}, {0.1f, 0.1f, 0}, false, 2},
    };
    for (const BoxCase& c : cases)
    {
        EXPECT_EQ(FrustumTestBox(c.lo[0], c.lo[1], c.lo[2], c.hi[0], c.hi[1], c.hi[2]), c.visible)
            << c.name;
        EXPECT_EQ(FrustumClassifyBox(c.lo[0], c.lo[1], c.lo[2], c.hi[0], c.hi[1], c.hi[2]),
                  c.classified)
            << c.name;
    }
    // Turning the camera round brings the box behind into view.
    CameraTurn(cam, 180, 0, 0);
    // The frustum follows the turn once the camera is applied again.
    CameraApply(cam);
    EXPECT_TRUE(FrustumTestBox(-0.5f, -0.5f, 5, 0.5f, 0.5f, 6));
    CameraDestroy(&cam);
}

TEST(CameraHelpers, RandRangeAndIdentities)
{
    for (int i = 0; i < 200; ++i)
    {
        float v = RandRangeF(2.0f, 5.0f);
        EXPECT_GE(v, 2.0f);
        EXPECT_LE(v, 5.0f);
    }
    float m[64];
    // Filling with 7 exposes any element the call leaves unwritten.
    for (float& f : m) f = 7;
    MatrixIdentity4(m);
    // Four matrices lie end to end; indices 0, 5, 10 and 15 of each are its diagonal.
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 16; ++i) EXPECT_EQ(m[k * 16 + i], i % 5 == 0 ? 1.0f : 0.0f);
}

} // namespace
