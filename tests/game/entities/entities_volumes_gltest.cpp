// The volumes' effects on GL as a player sees them, with the demo's particle
// pictures: a geyser's column of steam, a teleport's ring growing flat on the
// ground and a lightning's bolt once a script has woken it. With KK_FRAME_DIR
// set the frame is saved there as a PNG file.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/entities/volumes.h"
#include "gfx/2d/texture.h"
#include "gfx/core/gfx_device.h"
#include "gfx/fx/fx.h"
#include "gfx/level/camera.h"
#include "platform/core/timer.h"
#include "support/engine.h"
#include "support/gl_device.h"
#include "support/testing.h"
#include "sys/d3dx/d3dxmath.h"

namespace
{
// Window size shared by the read-back and the projection in Lit. The night sky's channels 16, 16
// and 24 add up to 56, far below the 150 above which Lit counts a pixel.
const int kW = 640, kH = 360;
const D9Color kNight = 0xFF101018;

// Makes a volume centred on at and reaching half to each side. The caller does not delete it;
// EntityDestroyAllLists clears it away at the end of the test.
template <class T> T* Placed(vec3 at, vec3 half)
{
    T* v = new T();
    v->SetPosition(at);
    const float h[3] = {half.x, half.y, half.z};
    for (int i = 0; i < 3; ++i) v->box.min[i] = -h[i], v->box.max[i] = h[i];
    return v;
}

// The pixels clearly brighter than the night sky within r pixels of the point on screen.
int Lit(const std::vector<uint32_t>& px, const vec3& w, int r)
{
    D9Vector3 p = {w.x, w.y, w.z}, ndc;
    D9XVec3TransformCoord(&ndc, &p, &GFXViewProj);
    // Turns -1..1 with y up into pixels with y down. The matrix is the one left by the last
    // frame's camera, so a frame must have been drawn first.
    int cx = (int)((ndc.x + 1) * 0.5f * kW), cy = (int)((1 - ndc.y) * 0.5f * kH), n = 0;
    for (int y = cy - r; y <= cy + r; y++)
        for (int x = cx - r; x <= cx + r; x++)
        {
            if (x < 0 || y < 0 || x >= kW || y >= kH) continue;
            uint32_t c = px[y * kW + x];
            if (((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) > 150) n++;
        }
    return n;
}
} // namespace

// Places three volumes, runs frames on a clock moved by hand and counts bright pixels near each;
// the lightning is looked at asleep and again once its flag is cleared.
TEST(VolumesOnScreen, AGeysersColumnATeleportsRingAndALightningsBolt)
{
    FakeClock clock{0};
    TempDir dir{true};
    ASSERT_TRUE(AssembleDemoRun(dir.path()));
    TestGraphicsOptions o;
    o.gl = o.popup = true;
    o.width = kW, o.height = kH;
    TestGraphics graphics(o);
    ASSERT_TRUE(graphics.Ready());
    GLReadback back;
    back.Attach(GFXDevice(), kW, kH);
    D9Vector3 eye = {0, 90, -220}, at = {0, 20, 0};
    Camera* cam = CameraCreate(&eye, 0, 0, 0);
    CameraSetTarget(cam, &at);

    Texture* steam = TextureCreate(0, "Main/Textures/FX/frost.tga", false, 0);
    Texture* spark = TextureCreate(0, "Main/Textures/FX/spark.tga", false, 0);
    ASSERT_TRUE(steam && spark);
    Geyser* geyser = Placed<Geyser>({-90, 40, 0}, {16, 40, 16});
    geyser->SetUpSpeed(120);
    geyser->SetFX(steam, 200, 230, 255);
    Teleport* pad = Placed<Teleport>({0, 0, 0}, {24, 4, 24});
    pad->SetFX(steam, 120, 255, 160);
    Lightning* bolt = Placed<Lightning>({90, 40, 0}, {10, 40, 10});
    bolt->flags |= EF_INACTIVE;
    // Longer than the 41 frames, or 820 ms, that it is awake here, so it is not inactive again at
    // the last check.
    bolt->SetDeactivateDelay(3000);
    FXLightningParams p = {};
    p.texture = spark;
    p.r = 200, p.g = 220, p.b = 255;
    p.size = 6;
    // The effect's box is given in world coordinates and covers the volume placed above: 90 - 10
    // to 90 + 10 in x and 0 to 80 in y.
    p.boxMin[0] = 80, p.boxMin[1] = 0, p.boxMin[2] = -10;
    p.boxMax[0] = 100, p.boxMax[1] = 80, p.boxMax[2] = 10;
    p.pointCount = 5;
    p.fadeTime = 300;
    p.moveTime = 200;
    bolt->SetFX(p);
    TextureRelease(&steam);
    TextureRelease(&spark);

    std::vector<uint32_t> px;
    auto frame = [&](const char* name)
    {
        clock.AdvanceMs(20);
        FrameDelta = 20;
        EntityUpdateAll();
        EntityPhysicsStep(nullptr);
        GFXClear(0, nullptr, kNight);
        GFXBeginScene();
        CameraApply(cam);
        FXUpdateAll();
        FXRenderAll();
        GFXEndScene();
        // An unnamed frame leaves px empty, so Lit may follow only a named one.
        px = name ? back.Read(name) : std::vector<uint32_t>();
        GFXUpdate(nullptr, nullptr, nullptr);
    };
    for (int f = 0; f < 20; f++) frame(nullptr);
    frame("volumes_asleep");
    EXPECT_EQ(0, Lit(px, {90, 40, 0}, 12)) << "the lightning sleeps until woken";
    bolt->flags &= ~EF_INACTIVE; // as objectactivate does
    for (int f = 0; f < 40; f++) frame(nullptr);
    frame("geyser_ring_bolt");
    EXPECT_GT(Lit(px, {-90, 50, 0}, 12), 20) << "steam rises in the column";
    EXPECT_GT(Lit(px, {90, 40, 0}, 12), 10) << "the bolt is shown";
    EXPECT_GT(Lit(px, {0, 0, 0}, 30), 20) << "the ring lies round the pad";
    EXPECT_FALSE(bolt->flags & EF_INACTIVE);

    // Done by hand before the scope ends, as graphics is a local and the device goes with it.
    EntityDestroyAllLists();
    FXDestroyAll();
    CameraDestroy(&cam);
    back.Detach();
}
