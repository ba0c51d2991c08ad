// A frame on GL as the game draws it: the sky box around the camera, then a
// few effects over it, read back and checked where they should be.
// With KK_FRAME_DIR set the frames are also saved there as PNG files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gfx/2d/texture.h"
#include "gfx/core/gfx_device.h"
#include "gfx/fx/fx.h"
#include "gfx/level/camera.h"
#include "gfx/level/skybox/skybox.h"
#include "support/engine.h"
#include "support/gl_device.h"
#include "support/testing.h"
#include "sys/d3dx/d3dxmath.h"
#include "sys/window/syswindow.h"

#include <memory>

namespace
{
const int kW = 320, kH = 240;

struct Rgb
{
    int r, g, b;
};

class EffectsFrame : public ::testing::Test
{
protected:
    FakeClock clock{0};
    std::unique_ptr<TestGraphics> graphics;
    Texture* faces[6] = {};
    Texture* spark = nullptr;
    Camera* cam = nullptr;
    GLReadback shot;
    std::vector<uint32_t> px;

    void SetUp() override
    {
        TestGraphicsOptions o;
        o.gl = o.popup = true;
        o.width = kW, o.height = kH;
        o.lighting = false;
        graphics = std::make_unique<TestGraphics>(o);
        ASSERT_TRUE(graphics->Ready());
        shot.Attach(GFXDevice(), kW, kH);
        ASSERT_NE(shot.shot, nullptr);
        // Dark sky faces, a colour each, so that additive effects show over them.
        const char* names[6] = {"top", "bottom", "front", "back", "left", "right"};
        const uint32_t colours[6] = {0xFF102060, 0xFF302010, 0xFF501010,
                                     0xFF105010, 0xFF404010, 0xFF401040};
        for (int i = 0; i < 6; ++i)
        {
            faces[i] = TextureCreateCustom(0, names[i], 8, 8, 1, 0, GFXFMT_A8R8G8B8);
            ASSERT_NE(faces[i], nullptr);
            int pitch = 0;
            uint8_t* bits = nullptr;
            ASSERT_EQ(TextureLock(faces[i], 0, nullptr, 0, &pitch, &bits), 1);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) ((uint32_t*)(bits + y * pitch))[x] = colours[i];
            TextureUnlock(faces[i], 0);
        }
        ASSERT_EQ(SkyBoxInit(500, faces[0], faces[1], faces[2], faces[3], faces[4], faces[5]), 1);
        spark = TextureCreateRadial("spark", 255, 255, 255, 0, 32);
        ASSERT_NE(spark, nullptr);
        D9Vector3 eye = {0, 0, 0};
        cam = CameraCreate(&eye, 0, 0, 0); // looking down -z
    }

    void TearDown() override
    {
        FXDestroyAll();
        SkyBoxDestroy();
        for (Texture*& t : faces) TextureRelease(&t);
        TextureRelease(&spark);
        CameraDestroy(&cam);
        shot.Detach();
        graphics.reset();
    }

    // One frame as the world draws it: camera, sky, (level and models), effects.
    void Draw(const char* name, const std::function<void()>& more = nullptr)
    {
        GFXClearDepth();
        GFXBeginScene();
        CameraApply(cam);
        SkyBoxRender();
        FXRenderAll();
        if (more) more();
        GFXEndScene();
        px = shot.Read(name);
        GFXUpdate(nullptr, nullptr, nullptr);
    }
    Rgb At(int x, int y) const
    {
        uint32_t c = px[y * kW + x];
        return {(int)((c >> 16) & 0xFF), (int)((c >> 8) & 0xFF), (int)(c & 0xFF)};
    }
    // Where a world point lands on the screen.
    void Project(const D9Vector3& p, int* x, int* y) const
    {
        D9Vector3 ndc;
        D9XVec3TransformCoord(&ndc, &p, &GFXViewProj);
        *x = (int)((ndc.x + 1) * 0.5f * kW);
        *y = (int)((1 - ndc.y) * 0.5f * kH);
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            clock.AdvanceMs(16);
            FXUpdateAll();
        }
    }
};
} // namespace

TEST_F(EffectsFrame, TheSkySurroundsTheCameraAndEffectsLightUpOverIt)
{
    // Looking ahead the front face fills the view, far beyond anything in the level.
    // The very first frame: nothing has set a cull mode for it yet.
    Draw("sky_front");
    Rgb c = At(kW / 2, kH / 2);
    EXPECT_NEAR(c.r, 0x50, 6);
    EXPECT_NEAR(c.g, 0x10, 6);
    EXPECT_NEAR(c.b, 0x10, 6);
    // Turned up and around: the top and the back face, from the same place.
    CameraTurn(cam, 0, 80, 0);
    Draw("sky_top");
    c = At(kW / 2, kH / 2);
    EXPECT_NEAR(c.b, 0x60, 6);
    CameraTurn(cam, 180, -80, 0);
    Draw("sky_back");
    c = At(kW / 2, kH / 2);
    EXPECT_NEAR(c.g, 0x50, 6);
    CameraTurn(cam, 180, 0, 0);

    // A ring on the ground, a burst of sparks and a lightning bolt ahead.
    FXExpandParams ring = {};
    ring.texture = spark;
    ring.g = 255;
    ring.b = 255;
    ring.position[1] = -8;
    ring.position[2] = -40;
    ring.facing[1] = 1;
    ring.endSize = 14;
    ring.duration = 1000;
    ring.repeat = 1;
    FXCreate(FX_EXPAND, &ring, -1, nullptr, -1, nullptr);
    FXBurstParams burst = {};
    burst.texture = spark;
    burst.r = 255;
    burst.g = 200;
    burst.b = 60;
    burst.size = 1.2f;
    burst.centre[0] = -14;
    burst.centre[1] = 4;
    burst.centre[2] = -40;
    burst.radius = 8;
    burst.count = 24;
    burst.duration = 1500;
    FXCreate(FX_BURST, &burst, -1, nullptr, -1, nullptr);
    FXLightningParams bolt = {};
    bolt.texture = spark;
    bolt.r = 160;
    bolt.g = 160;
    bolt.b = 255;
    bolt.size = 0.8f;
    bolt.boxMin[0] = 12;
    bolt.boxMax[0] = 16;
    bolt.boxMin[1] = -10;
    bolt.boxMax[1] = 12;
    bolt.boxMin[2] = -41;
    bolt.boxMax[2] = -39;
    bolt.pointCount = 6;
    bolt.fadeTime = 200;
    bolt.moveTime = 300;
    FXCreate(FX_LIGHTNING, &bolt, -1, nullptr, -1, nullptr);
    Frames(30); // half a second: the ring half grown, the burst on its way, the bolt lit
    Draw("effects");

    // The burst's centre is empty by now, but its sparks brighten the sky around it.
    int bx, by;
    Project({-14, 4, -40}, &bx, &by);
    int lit = 0;
    for (int y = by - 40; y <= by + 40; ++y)
        for (int x = bx - 40; x <= bx + 40; ++x)
        {
            if (x < 0 || y < 0 || x >= kW || y >= kH) continue;
            Rgb p = At(x, y);
            if (p.g > 0x60 && p.r > 0x80) ++lit;
        }
    EXPECT_GT(lit, 20);
    // The bolt runs up its box: bright bluish pixels in its column, at more than one height.
    int lx, ly0, ly1, unused;
    Project({14, 8, -40}, &lx, &ly0);
    Project({14, -8, -40}, &unused, &ly1);
    int rows = 0;
    for (int y = ly0; y <= ly1; ++y)
    {
        bool row = false;
        for (int x = lx - 25; x <= lx + 25 && x < kW; ++x)
            if (At(x, y).b > 0xA0) row = true;
        rows += row;
    }
    EXPECT_GT(rows, (ly1 - ly0) / 2);
    // The ring lies on the ground below the view's centre: cyan added to the red sky.
    int rx, ry;
    Project({0, -8, -40}, &rx, &ry);
    int cyan = 0;
    for (int x = rx - 60; x <= rx + 60; ++x)
    {
        if (x < 0 || x >= kW) continue;
        Rgb p = At(x, ry);
        if (p.g > 0x40 && p.b > 0x40) ++cyan;
    }
    EXPECT_GT(cyan, 10);
    // Far from every effect the sky is untouched.
    Rgb corner = At(kW / 2, 5);
    EXPECT_NEAR(corner.r, 0x50, 6);
    EXPECT_NEAR(corner.g, 0x10, 6);
}

// A billboard ahead of a camera that has turned away from -z still faces it: seen from the
// side its quad would be a line, and the sky would show through where it stands.
TEST_F(EffectsFrame, ABillboardAheadFacesTheCameraWhereverItTurns)
{
    struct Turn
    {
        int yaw, pitch;
    } turns[] = {{90, 0}, {-90, 30}, {135, -40}};
    for (const Turn& t : turns)
    {
        CameraTurn(cam, t.yaw - cam->yaw, t.pitch - cam->pitch, 0);
        D9Vector3 at = {12 * cam->direction.x, 12 * cam->direction.y, 12 * cam->direction.z};
        Draw("billboard", [&] { TextureBltBillboard(spark, &at, 2, nullptr); });
        // The spark's opaque white middle covers the centre of the view.
        Rgb c = At(kW / 2, kH / 2);
        EXPECT_GT(c.r, 0xE0) << t.yaw << "/" << t.pitch;
        EXPECT_GT(c.g, 0xE0) << t.yaw << "/" << t.pitch;
        EXPECT_GT(c.b, 0xE0) << t.yaw << "/" << t.pitch;
        // A quad of half-size 2 at 12 units spans about a tenth of the view: the sky beside it.
        Rgb side = At(kW / 2 + kW / 4, kH / 2);
        EXPECT_LT(side.r + side.g + side.b, 0x100) << t.yaw << "/" << t.pitch;
    }
}
