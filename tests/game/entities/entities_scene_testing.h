// A small lit stage on GL for looking at entities and their effects without a
// level: the demo's data assembled in a temporary folder, one white sun and a
// soft ambient light, a camera looking at a point, and a frame that updates
// the entities, their physics and effects and draws them over a plain sky.
// The tests look at the frame through the pixels round a point of the world.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/entity/entity.h"
#include "gfx/core/gfx_device.h"
#include "gfx/fx/fx.h"
#include "gfx/level/camera.h"
#include "gfx/scene/instance.h"
#include "gfx/scene/light.h"
#include "platform/core/datafiles.h"
#include "platform/core/timer.h"
#include "support/engine.h"
#include "support/gl_device.h"
#include "support/testing.h"
#include "sys/d3dx/d3dxmath.h"

class EntityScene : public ::testing::Test
{
protected:
    static constexpr int kW = 640, kH = 360;
    static constexpr D9Color kSky = 0xFF203040;

    FakeClock clock{0};
    TempDir dir{true};
    std::unique_ptr<TestGraphics> graphics;
    Camera* cam = nullptr;
    GLReadback back;
    std::vector<uint32_t> px;
    D9Color sky = kSky;
    bool lit = true; // models drawn under the sun; effects alone need no light

    // Call from the test's SetUp (ASSERT_NO_FATAL_FAILURE): the demo's data
    // and definition files, the window, the light and the camera.
    void StartScene(D9Vector3 eye, D9Vector3 at)
    {
        ASSERT_TRUE(AssembleDemoRun(dir.path()));
        DataFileRegisterAll("Main\\Data", "*.ini");
        TestGraphicsOptions o;
        o.gl = o.popup = true;
        o.width = kW, o.height = kH;
        graphics = std::make_unique<TestGraphics>(o);
        ASSERT_TRUE(graphics->Ready());
        back.Attach(GFXDevice(), kW, kH);
        if (lit)
        {
            GFXSetLighting(true);
            GFXSetAmbient(0xFF404040);
            LightSetMax(3);
            D9Light l = {};
            l.Type = D9LIGHT_DIRECTIONAL;
            l.Diffuse = {1, 1, 1, 1};
            l.Direction = {0.3f, -0.5f, 1};
            GFXHandle h;
            LightAdd(&h, &l);
        }
        cam = CameraCreate(&eye, 0, 0, 0);
        CameraSetTarget(cam, &at);
    }
    // Tears down what the test made first (entities, effects), then the scene.
    void EndScene()
    {
        EntityDestroyAllLists();
        FXDestroyAll();
        CameraDestroy(&cam);
        back.Detach();
        graphics.reset();
        DataFileClear();
    }
    void TearDown() override { EndScene(); }

    // One frame of 20 ms: the entities and effects updated, then drawn; with a
    // name the frame is read back (and saved under KK_FRAME_DIR).
    void Frame(const char* name)
    {
        clock.AdvanceMs(20);
        FrameDelta = 20;
        EntityUpdateAll();
        EntityPhysicsStep(nullptr);
        GFXClear(0, nullptr, sky);
        GFXBeginScene();
        CameraApply(cam);
        InstanceAnimateAll();
        FXUpdateAll();
        InstanceRenderAll();
        FXRenderAll();
        GFXEndScene();
        px = name ? back.Read(name) : std::vector<uint32_t>();
        GFXUpdate(nullptr, nullptr, nullptr);
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) Frame(nullptr);
    }

    static int R(uint32_t c) { return (c >> 16) & 0xFF; }
    static int G(uint32_t c) { return (c >> 8) & 0xFF; }
    static int B(uint32_t c) { return c & 0xFF; }

    // Where a point of the world falls on the screen.
    static void OnScreen(const vec3& w, int& x, int& y)
    {
        D9Vector3 p = {w.x, w.y, w.z}, ndc;
        D9XVec3TransformCoord(&ndc, &p, &GFXViewProj);
        x = (int)((ndc.x + 1) * 0.5f * kW), y = (int)((1 - ndc.y) * 0.5f * kH);
    }
    uint32_t AtWorld(const vec3& w) const
    {
        int x, y;
        OnScreen(w, x, y);
        if (x < 0 || y < 0 || x >= kW || y >= kH) return 0;
        return px[y * kW + x];
    }
    // The pixels within r pixels of the point's place on screen for which the test holds.
    template <class Test> int Count(const vec3& w, int r, Test test) const
    {
        int cx, cy, n = 0;
        OnScreen(w, cx, cy);
        for (int y = cy - r; y <= cy + r; y++)
            for (int x = cx - r; x <= cx + r; x++)
                if (x >= 0 && y >= 0 && x < kW && y < kH && test(px[y * kW + x])) n++;
        return n;
    }
    // The brightest pixel within r pixels of the point's place on screen.
    uint32_t Around(const vec3& w, int r) const
    {
        uint32_t best = 0;
        int bestSum = -1;
        Count(w, r,
              [&](uint32_t c)
              {
                  int sum = ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF);
                  if (sum > bestSum) best = c, bestSum = sum;
                  return false;
              });
        return best;
    }
};
