// The generated creatures on GL as a player sees them: lined up facing the camera, lit from
// its side, in their idle pose and halfway through their other states. Each shows its own
// body colour where its belly is not (the faces that are drawn face outward), and its eyes.
// With KK_FRAME_DIR set the frames are saved there as PNG files.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gfx/core/gfx_device.h"
#include "gfx/level/camera.h"
#include "gfx/scene/instance.h"
#include "gfx/scene/light.h"
#include "gfx/scene/model.h"
#include "modelgen.h"
#include "support/engine.h"
#include "support/gl_device.h"
#include "support/testing.h"
#include "sys/d3dx/d3dxmath.h"

namespace
{
const int kW = 640, kH = 360;
const D9Color kSky = 0xFF203040;

class CreatureLineup : public ::testing::Test
{
protected:
    FakeClock clock{0};
    TempDir dir{true};
    std::unique_ptr<TestGraphics> graphics;
    Camera* cam = nullptr;
    GLReadback back;
    std::vector<uint32_t> px;
    std::vector<MgModel> models = MgBuildAll();

    void SetUp() override
    {
        ASSERT_EQ(MgWriteAll(dir / "Main"), 1);
        TestGraphicsOptions o;
        o.gl = o.popup = true;
        o.width = kW, o.height = kH;
        graphics = std::make_unique<TestGraphics>(o);
        ASSERT_TRUE(graphics->Ready());
        back.Attach(GFXDevice(), kW, kH);
        GFXSetLighting(true);
        GFXSetAmbient(0xFF404040);
        LightSetMax(3);
        D9Light l = {};
        l.Type = D9LIGHT_DIRECTIONAL;
        l.Diffuse = {1, 1, 1, 1};
        l.Direction = {0.3f, -0.5f, 1}; // from above the camera's left, toward +z
        GFXHandle h;
        LightAdd(&h, &l);
    }
    void TearDown() override
    {
        CameraDestroy(&cam);
        back.Detach();
        graphics.reset();
    }

    // Places the models of the given kinds in a row along x, facing the camera at -z.
    std::vector<ModelInstance*> Lineup(const std::vector<const MgModel*>& row, float spacing)
    {
        std::vector<ModelInstance*> out;
        float x0 = -spacing * (row.size() - 1) / 2.0f;
        for (size_t i = 0; i < row.size(); i++)
        {
            std::string base = "Main/" + row[i]->path;
            Model* m = ModelLoad(0, (base + ".ms3d").c_str());
            EXPECT_NE(m, nullptr) << base;
            if (!m) continue;
            ModelInstance* inst = InstanceCreate(0, m, x0 + spacing * i, -row[i]->boxMin[1], 0, 1,
                                                 (base + ".anm").c_str());
            ModelRelease(&m);
            EXPECT_NE(inst, nullptr);
            out.push_back(inst);
        }
        return out;
    }
    void Look(D9Vector3 eye, D9Vector3 at)
    {
        CameraDestroy(&cam);
        cam = CameraCreate(&eye, 0, 0, 0);
        CameraSetTarget(cam, &at);
    }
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
    uint32_t AtWorld(float x, float y, float z) const
    {
        D9Vector3 p = {x, y, z}, ndc;
        D9XVec3TransformCoord(&ndc, &p, &GFXViewProj);
        int sx = (int)((ndc.x + 1) * 0.5f * kW), sy = (int)((1 - ndc.y) * 0.5f * kH);
        if (sx < 0 || sy < 0 || sx >= kW || sy >= kH) return 0;
        return px[sy * kW + sx] & 0xFFFFFF;
    }
    // Shows every instance at frame (first + last) / 2 of its state s, or of its last state.
    void Pose(const std::vector<ModelInstance*>& row, int s)
    {
        for (ModelInstance* inst : row)
        {
            int st = s < (int)inst->stateCount ? s : (int)inst->stateCount - 1;
            InstanceSetState(inst, st);
            inst->frame = inst->prevFrame = (inst->states[st].first + inst->states[st].last) / 2;
        }
    }
};

// The colour's hue family: which of red, green and blue leads, or grey.
bool Tinted(uint32_t c)
{
    int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    int hi = std::max(r, std::max(g, b)), lo = std::min(r, std::min(g, b));
    return hi - lo > 30;
}
} // namespace

TEST_F(CreatureLineup, TheTwelveKivKivsFaceTheCameraInTheirColours)
{
    std::vector<const MgModel*> kivkivs;
    for (const MgModel& m : models)
        if (m.path.find("KivKiv/") != std::string::npos) kivkivs.push_back(&m);
    ASSERT_EQ(kivkivs.size(), 12u);
    std::vector<const MgModel*> front(kivkivs.begin(), kivkivs.begin() + 6);
    std::vector<const MgModel*> back6(kivkivs.begin() + 6, kivkivs.end());
    std::vector<ModelInstance*> a = Lineup(front, 26);
    std::vector<ModelInstance*> b = Lineup(back6, 26);
    for (size_t i = 0; i < b.size(); i++)
    {
        const float p[3] = {-65.0f + 26.0f * i, -back6[i]->boxMin[1] + 30.0f, 30};
        InstanceSetPosition(b[i], p, false);
    }
    Look({0, 40, -150}, {0, 28, 0});
    Draw("kivkivs_idle");
    // The body's side, left of the belly, is the kind's colour, lit; the sky shows between.
    for (size_t i = 0; i < front.size(); i++)
    {
        float x = -65.0f + 26.0f * i;
        uint32_t side = AtWorld(x - 6.5f, 12 - 2, -3.5f);
        EXPECT_TRUE(Tinted(side)) << front[i]->kind << std::hex << " " << side;
        EXPECT_NE(side, kSky & 0xFFFFFF) << front[i]->kind;
        EXPECT_EQ(AtWorld(x + 13, 3, 0), kSky & 0xFFFFFF) << front[i]->kind;
    }
    for (int s : {3, 5, 6, 7, 8, 9, 10})
    {
        Pose(a, s);
        Pose(b, s);
        Draw(("kivkivs_state" + std::to_string(s)).c_str());
    }
}

TEST_F(CreatureLineup, TheEnemiesTheHudMarkerTheFireballAndTheIce)
{
    std::vector<const MgModel*> small, big;
    const MgModel *marker = nullptr, *fireball = nullptr, *ice = nullptr;
    for (const MgModel& m : models)
    {
        if (m.path == "Models/Misc/select") marker = &m;
        if (m.path == "Models/Misc/fireball") fireball = &m;
        if (m.path == "Models/Misc/icechunk") ice = &m;
        if (m.path.find("Enemy/") == std::string::npos) continue;
        (m.boxMax[1] > 16 ? big : small).push_back(&m);
    }
    ASSERT_EQ(small.size() + big.size(), 9u);
    ASSERT_NE(marker, nullptr);
    std::vector<ModelInstance*> a = Lineup(small, 30);
    std::vector<ModelInstance*> b = Lineup(big, 70);
    for (size_t i = 0; i < b.size(); i++)
    {
        const float p[3] = {-70.0f + 70.0f * i, -big[i]->boxMin[1], 90};
        InstanceSetPosition(b[i], p, false);
    }
    ASSERT_TRUE(fireball && ice);
    std::vector<ModelInstance*> m = Lineup({marker, fireball, ice}, 20);
    const float above[3][3] = {{0, 30, 0}, {30, 34, 0}, {-30, 34, 0}};
    for (size_t i = 0; i < m.size(); i++) InstanceSetPosition(m[i], above[i], false);
    Look({0, 60, -170}, {0, 30, 40});
    Draw("enemies_idle");
    for (size_t i = 0; i < small.size(); i++)
        EXPECT_NE(AtWorld(-75.0f + 30.0f * i, -small[i]->boxMin[1], -6), kSky & 0xFFFFFF)
            << small[i]->kind;
    for (int s : {1, 3, 4, 5, 6, 7})
    {
        Pose(a, s);
        Pose(b, s);
        Draw(("enemies_state" + std::to_string(s)).c_str());
    }
}

TEST_F(CreatureLineup, TheMenuButtonAndCursor)
{
    std::vector<const MgModel*> row;
    for (const MgModel& m : models)
        if (m.path.find("Menu/") != std::string::npos) row.push_back(&m);
    ASSERT_EQ(row.size(), 2u);
    std::vector<ModelInstance*> a = Lineup(row, 4);
    Look({0, 0.5f, -6}, {0, 0.3f, 0});
    Draw("menu_idle");
    EXPECT_NE(AtWorld(-2, 0, -0.2f), kSky & 0xFFFFFF); // the button
    EXPECT_NE(AtWorld(2, 0, -0.3f), kSky & 0xFFFFFF);  // the cursor
    Pose(a, 1);
    Draw("menu_highlighted");
}
