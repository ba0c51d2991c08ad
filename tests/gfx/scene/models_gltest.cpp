// Models on GL as the game draws them: a skinned arm bending at its elbow and
// a Quake II character in its skin, lit by a light from the viewer, seen from
// a fixed camera, read back and checked where they should be.
// With KK_FRAME_DIR set the frames are also saved there as PNG files.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gfx/2d/texture.h"
#include "gfx/core/gfx_device.h"
#include "gfx/core/gfx_handle.h"
#include "gfx/level/camera.h"
#include "gfx/scene/instance.h"
#include "gfx/scene/light.h"
#include "gfx/scene/mesh.h"
#include "gfx/scene/mfx.h"
#include "gfx/scene/model.h"
#include "gfx/scene/skeleton.h"
#include "model_fixtures.h"
#include "support/engine.h"
#include "support/gl_device.h"
#include "support/testing.h"
#include "sys/d3dx/d3dxmath.h"
#include "sys/window/syswindow.h"

#include <memory>

namespace
{
const int kW = 320, kH = 240;
const D9Color kSky = 0xFF102030;

struct Rgb
{
    int r, g, b;
};

// Two segments of a flat arm facing the viewer: the lower one on the root joint,
// the upper one on the elbow two units up, which bends 90 degrees to the left
// (about z) over ten frames.
std::string BendingArm()
{
    Ms3dFixture f;
    auto quad = [&f](float y0, float y1, int8_t bone)
    {
        uint16_t base = (uint16_t)f.vertices.size();
        for (float y : {y0, y1})
            for (float x : {-0.5f, 0.5f}) f.vertices.push_back({{x, y, 0}, bone});
        // Counter-clockwise as the viewer sees them: the side that is drawn.
        for (auto tri : {std::vector<uint16_t>{0, 1, 3}, std::vector<uint16_t>{0, 3, 2}})
        {
            Ms3dFixture::Triangle t{};
            for (int k = 0; k < 3; k++) t.v[k] = (uint16_t)(base + tri[k]), t.normal[k][2] = 1;
            f.groups[0].triangles.push_back((uint16_t)f.triangles.size());
            f.triangles.push_back(t);
        }
    };
    f.groups = {{"arm", {}, 0}};
    quad(0, 2, 0);
    quad(2, 4, 1);
    Ms3dFixture::Material red;
    red.ambient[0] = red.ambient[1] = red.ambient[2] = 0.2f;
    red.diffuse[0] = 0.9f, red.diffuse[1] = 0.15f, red.diffuse[2] = 0.1f;
    f.materials = {red};
    f.fps = 10;
    f.totalFrames = 10;
    Ms3dFixture::Joint root, elbow;
    root.name = "shoulder";
    elbow.name = "elbow";
    elbow.parent = "shoulder";
    elbow.position[1] = 2;
    elbow.rotKeys = {{0, {0, 0, 0}}, {0.9f, {0, 0, 1.5707964f}}};
    f.joints = {root, elbow};
    return f.Bytes();
}

class ModelsFrame : public ::testing::Test
{
protected:
    FakeClock clock{0};
    TempDir dir;
    std::unique_ptr<TestGraphics> graphics;
    Camera* cam = nullptr;
    GLReadback back;
    std::vector<uint32_t> px;

    void SetUp() override
    {
        TestGraphicsOptions o;
        o.gl = o.popup = true;
        o.width = kW, o.height = kH;
        graphics = std::make_unique<TestGraphics>(o);
        ASSERT_TRUE(graphics->Ready());
        back.Attach(GFXDevice(), kW, kH);
        // As the game starts: lighting on, a dim ambient light, at most three lights an object.
        GFXSetLighting(true);
        GFXSetAmbient(0xFF404040);
        LightSetMax(3);
    }

    void TearDown() override
    {
        CameraDestroy(&cam);
        back.Detach();
        graphics.reset(); // instances, models, lights and textures with it
    }

    // A white light shining from the viewer into the scene, along -z.
    void LightFromViewer()
    {
        D9Light l = {};
        l.Type = D9LIGHT_DIRECTIONAL;
        l.Diffuse = {1, 1, 1, 1};
        l.Direction = {0, 0, -1};
        GFXHandle h;
        LightAdd(&h, &l);
    }

    void Look(D9Vector3 eye, D9Vector3 at)
    {
        CameraDestroy(&cam);
        cam = CameraCreate(&eye, 0, 0, 0);
        CameraSetTarget(cam, &at);
    }

    // One frame as the world draws its models.
    void Draw(const char* name)
    {
        GFXClear(0, nullptr, kSky);
        GFXBeginScene();
        CameraApply(cam);
        InstanceAnimateAll();
        InstanceRenderAll();
        GFXEndScene();
        px = back.Read(name);
        GFXUpdate(nullptr, nullptr, nullptr);
    }
    Rgb At(int x, int y) const
    {
        uint32_t c = px[y * kW + x];
        return {(int)((c >> 16) & 0xFF), (int)((c >> 8) & 0xFF), (int)(c & 0xFF)};
    }
    Rgb AtWorld(float x, float y, float z) const
    {
        D9Vector3 p = {x, y, z}, ndc;
        D9XVec3TransformCoord(&ndc, &p, &GFXViewProj);
        return At((int)((ndc.x + 1) * 0.5f * kW), (int)((1 - ndc.y) * 0.5f * kH));
    }
    static bool IsSky(Rgb c) { return c.r == 0x10 && c.g == 0x20 && c.b == 0x30; }
    void Animate(int steps, double ms)
    {
        for (int i = 0; i < steps; i++)
        {
            clock.AdvanceMs(ms);
            Draw("arm_step");
        }
    }
};
} // namespace

TEST_F(ModelsFrame, ASkinnedArmBendsAtItsElbowLitFromTheViewer)
{
    ASSERT_TRUE(WriteFile(dir / "arm.ms3d", BendingArm()));
    ASSERT_TRUE(WriteFile(dir / "arm.anm", "numStates=1\ns=0 e=9 d=1000\n"));
    Model* arm = ModelLoad(0, (dir / "arm.ms3d").c_str());
    ASSERT_NE(arm, nullptr);
    ModelInstance* inst = InstanceCreate(0, arm, 0, 0, 0, 1, (dir / "arm.anm").c_str());
    ModelRelease(&arm); // the instance holds the model now
    ASSERT_NE(inst, nullptr);
    InstanceSetPlayOnce(inst, true);
    LightFromViewer();
    Look({0, 2, 8}, {0, 2, 0});

    // Frame 0: the arm stands straight up, red where the light falls on its face.
    Draw("arm_straight");
    Rgb lower = AtWorld(0, 1, 0), upper = AtWorld(0, 3.5f, 0);
    for (Rgb c : {lower, upper})
    {
        // Ambient 0.25 x 0.2 plus the full diffuse light: about (0.95, 0.2, 0.15).
        EXPECT_NEAR(c.r, 242, 12);
        EXPECT_NEAR(c.g, 51, 12);
        EXPECT_NEAR(c.b, 38, 12);
    }
    EXPECT_TRUE(IsSky(AtWorld(-1.5f, 2.5f, 0)));
    EXPECT_TRUE(IsSky(AtWorld(1.5f, 2.5f, 0)));

    // A second played through: the forearm has turned to the left and stops there.
    Animate(11, 110); // a little over each frame's 100 ms, so every call steps one frame
    Draw("arm_bent");
    EXPECT_TRUE(inst->flags & INSTF_ANIMSTOP);
    EXPECT_TRUE(IsSky(AtWorld(0, 3.5f, 0)));
    EXPECT_FALSE(IsSky(AtWorld(-1.5f, 2, 0)));
    EXPECT_TRUE(IsSky(AtWorld(1.5f, 2, 0)));
    EXPECT_NEAR(AtWorld(-1.5f, 2, 0).r, 242, 12);
    EXPECT_NEAR(AtWorld(0, 1, 0).r, 242, 12); // the upper arm did not move

    // Without the light only the ambient part is left: dark red.
    LightClearAll();
    Draw("arm_unlit");
    Rgb dark = AtWorld(0, 1, 0);
    EXPECT_NEAR(dark.r, 13, 8);
    EXPECT_LT(dark.g, 20);
    EXPECT_LT(dark.b, 20);
}

TEST_F(ModelsFrame, AQuakeCharacterRunsInHerSkin)
{
    const char* path = "/usr/share/assimp/models/MD2/sydney.md2";
    const char* skin = "/usr/share/assimp/models/MD2/sydney.bmp";
    ASSERT_TRUE(FileExists(path) && FileExists(skin))
        << "assimp-testmodels is not installed (make test installs it)";
    ASSERT_TRUE(WriteFile(dir / "sydney.anm", "numStates=1\ns=0 e=39 d=4000\n"));
    Model* m = ModelLoad(0, path);
    ASSERT_NE(m, nullptr);
    ModelBounds b;
    ModelGetBounds(&b, m);
    ModelInstance* inst = InstanceCreate(0, m, 0, 0, 0, 1, (dir / "sydney.anm").c_str());
    ASSERT_NE(inst, nullptr);
    LightFromViewer();
    // Quake models stand on z: turn her upright, facing the camera down the z axis.
    const float upright[3] = {-1.5707964f, 0, 0};
    InstanceSetRotation(inst, upright, false);
    float h = b.max[2] - b.min[2];
    D9Vector3 at = {b.centre[0], b.centre[2], -b.centre[1]};
    Look({at.x, at.y, at.z + 1.4f * h}, at);

    // Untextured she is drawn in her plain white material, lit.
    Draw("sydney_plain");
    int white = 0;
    for (uint32_t c : px) white += (c & 0xFF) > 0xC0 && ((c >> 8) & 0xFF) > 0xC0;
    EXPECT_GT(white, 500);

    Texture* tex = TextureCreate(0, skin, false, 0);
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(InstanceSetTexture(inst, 0, tex), 1);
    TextureRelease(&tex); // the instance holds it
    clock.AdvanceMs(500);
    Draw("sydney_skin");
    int covered = 0, colours = 0;
    std::vector<bool> seen(4096);
    for (uint32_t c : px)
    {
        if ((c & 0xFFFFFF) == (kSky & 0xFFFFFF)) continue;
        covered++;
        int key = (int)(((c >> 20) & 0xF) << 8 | ((c >> 12) & 0xF) << 4 | ((c >> 4) & 0xF));
        if (!seen[key]) seen[key] = true, colours++;
    }
    // She fills a good part of the frame in many colours of her skin.
    EXPECT_GT(covered, kW * kH / 20);
    EXPECT_GT(colours, 40);
    EXPECT_GT(inst->frame, 0);
    ModelRelease(&m);
}
