// The shots on GL as a player sees them, with the demo's own models and
// pictures: a turret's bolt trailing sparks, KivVatar's fireball trailing fire
// and a spike rising out of the ground. With KK_FRAME_DIR set the frames are
// saved there as PNG files.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/entities/creature.h"
#include "game/entities/shots.h"
#include "gfx/2d/texture.h"
#include "gfx/core/gfx_device.h"
#include "gfx/fx/fx.h"
#include "gfx/level/camera.h"
#include "gfx/scene/instance.h"
#include "gfx/scene/light.h"
#include "gfx/scene/model.h"
#include "platform/core/timer.h"
#include "support/engine.h"
#include "support/gl_device.h"
#include "support/testing.h"
#include "sys/d3dx/d3dxmath.h"

namespace
{
// Size of the window, of the read-back and of the projection in the helpers, so the three have to
// agree. The sky's red 32, green 48 and blue 64 are what the colour checks below measure against.
const int kW = 640, kH = 360;
const D9Color kSky = 0xFF203040;

// A creature of the demo's model, standing still: the shots' owner.
class Shooter : public Creature
{
public:
    // Takes the .ms3d and the .anm of the same base name. The loader's reference is given back
    // once the instance is made, and only if the model was found.
    Shooter(const char* model, vec3 at) : Creature(ENTITY_KIVKIV, 0)
    {
        std::string base = std::string("Main/Models/") + model;
        Model* m = ModelLoad(0, (base + ".ms3d").c_str());
        SetModel(InstanceCreate(0, m, 0, 0, 0, 1, (base + ".anm").c_str()));
        if (m) ModelRelease(&m);
        SetPosition(at);
        SetDirection({1, 0, 0});
    }
    // Replaces Creature's handling altogether: MSG_GRAVITY is answered with 0 and every other
    // message with 1, and nothing is passed on to the base class.
    int OnMessage(int msg, intptr_t, intptr_t) override { return msg == MSG_GRAVITY ? 0 : 1; }
};

class ShotsOnScreen : public ::testing::Test
{
protected:
    FakeClock clock{0};
    TempDir dir{true};
    std::unique_ptr<TestGraphics> graphics;
    Camera* cam = nullptr;
    GLReadback back;
    // Holds the last named frame and is empty after an unnamed one, so Around and Count may be
    // used only after Frame was given a name.
    std::vector<uint32_t> px;

    void SetUp() override
    {
        ASSERT_TRUE(AssembleDemoRun(dir.path()));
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
        l.Direction = {0.3f, -0.5f, 1};
        GFXHandle h;
        LightAdd(&h, &l);
        D9Vector3 eye = {0, 40, -140}, at = {0, 10, 0};
        cam = CameraCreate(&eye, 0, 0, 0);
        CameraSetTarget(cam, &at);
    }
    void TearDown() override
    {
        // What the test made goes first, while the device is still there; the read-back is
        // detached before the graphics it reads from are dropped.
        EntityDestroyAllLists();
        FXDestroyAll();
        CameraDestroy(&cam);
        back.Detach();
        graphics.reset();
    }
    void Frame(const char* name)
    {
        // The clock and FrameDelta move by the same 20 ms, so code that reads either one sees the
        // same time pass.
        clock.AdvanceMs(20);
        FrameDelta = 20;
        EntityUpdateAll();
        EntityPhysicsStep(nullptr);
        GFXClear(0, nullptr, kSky);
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
    // The brightest pixel within r pixels of the point's place on screen.
    uint32_t Around(const vec3& w, int r) const
    {
        D9Vector3 p = {w.x, w.y, w.z}, ndc;
        D9XVec3TransformCoord(&ndc, &p, &GFXViewProj);
        // The projected coordinates run from -1 to 1 with y up, pixels from the top left with y
        // down: (0, 0) lands on pixel (320, 180).
        int cx = (int)((ndc.x + 1) * 0.5f * kW), cy = (int)((1 - ndc.y) * 0.5f * kH);
        uint32_t best = 0;
        // Starts below the smallest sum, so even a black pixel is taken. If the whole square lies
        // off the screen, 0 is returned.
        int bestSum = -1;
        for (int y = cy - r; y <= cy + r; y++)
            for (int x = cx - r; x <= cx + r; x++)
            {
                if (x < 0 || y < 0 || x >= kW || y >= kH) continue;
                uint32_t c = px[y * kW + x];
                int sum = ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF);
                if (sum > bestSum) best = c, bestSum = sum;
            }
        return best;
    }
    // The pixels within r pixels of the point's place on screen for which the test holds.
    template <class Test> int Count(const vec3& w, int r, Test test) const
    {
        D9Vector3 p = {w.x, w.y, w.z}, ndc;
        D9XVec3TransformCoord(&ndc, &p, &GFXViewProj);
        // The square takes in both edges, so r = 6 looks at 13 x 13 = 169 pixels, fewer at the
        // screen's border.
        int cx = (int)((ndc.x + 1) * 0.5f * kW), cy = (int)((1 - ndc.y) * 0.5f * kH), n = 0;
        for (int y = cy - r; y <= cy + r; y++)
            for (int x = cx - r; x <= cx + r; x++)
                if (x >= 0 && y >= 0 && x < kW && y < kH && test(px[y * kW + x])) n++;
        return n;
    }
};

int R(uint32_t c)
{
    // Colours are packed as 0xAARRGGBB: red is bits 16 to 23, green 8 to 15 and blue 0 to 7.
    return (c >> 16) & 0xFF;
}
int G(uint32_t c)
{
    return (c >> 8) & 0xFF;
}
int B(uint32_t c)
{
    return c & 0xFF;
}
} // namespace

TEST_F(ShotsOnScreen, ABoltAFireballAndASpike)
{
    Shooter* vatar = new Shooter("KivKiv/KivVatar", {-70, 12, 20});
    Shooter* turret = new Shooter("KivKiv/KivVatar", {-70, 40, 20});
    turret->ShowModel(false);
    Model* fireModel = ModelLoad(0, "Main/Models/Misc/fireball.ms3d");
    Model* boltModel = ModelLoad(0, "Main/Models/Shots/bolt.ms3d");
    Model* spikeModel = ModelLoad(0, "Main/Models/Shots/spike.ms3d");
    Texture* fire = TextureCreate(0, "Main/Textures/FX/fire_trail.tga", false, 0);
    Texture* spark = TextureCreate(0, "Main/Textures/FX/spark.tga", false, 0);
    ASSERT_TRUE(fireModel && boltModel && spikeModel && fire && spark);
    Fireball* ball = new Fireball(vatar->GetHandle(), {-60, 14, 20}, 60, fireModel, fire, 6, 255,
                                  140, 40, false, 0, -1);
    ModelShot* bolt = new ModelShot(turret->GetHandle(), {-60, 40, 20}, 60, boltModel, spark, 255,
                                    230, 160, false, 1, -1);
    Spike* spike = new Spike(vatar->GetHandle(), spikeModel, {40, -24, 0}, 0, 40);
    // Only the test's own references go here; the shots are still drawn with these models and
    // pictures for 31 frames more.
    TextureRelease(&fire);
    TextureRelease(&spark);
    ModelRelease(&fireModel);
    ModelRelease(&boltModel);
    ModelRelease(&spikeModel);
    for (int f = 0; f < 30; f++) Frame(nullptr);
    // The 31st frame of 20 ms: at 60 units a second the ball has gone 37.2 units, from x -60 to
    // -22.8.
    Frame("bolt_fireball_spike");
    // Both shots have flown their way and trail behind them.
    EXPECT_NEAR(-60 + 31 * 60 * 0.02f, ball->position.x, 0.5f);
    const vec3 b = ball->position, t = bolt->position;
    // The shots fly towards +x, so their trails are looked for at smaller x.
    uint32_t head = Around(b, 3), tail = Around({b.x - 10, b.y, b.z}, 4);
    // The sky has 32 more blue than red, so only a warm colour can pass.
    EXPECT_GT(R(head), B(head) + 60) << std::hex << head;
    EXPECT_GT(R(tail) + G(tail), 150) << "the fire trail: " << std::hex << tail;
    uint32_t boltHead = Around(t, 3), sparks = Around({t.x - 15, t.y, t.z}, 12);
    EXPECT_GT(B(boltHead), R(boltHead)) << std::hex << boltHead;
    // Faint puffs left behind, well above the sky's 80.
    EXPECT_GT(R(sparks) + G(sparks), 140) << "the bolt's sparks: " << std::hex << sparks;
    // The spike stands risen out of the ground near its top.
    EXPECT_NEAR(-24 + 24, spike->position.y, 1.0f);
    // Sky pixels have less red than blue and do not count; more than 10 of the 169 looked at must
    // be spike.
    EXPECT_GT(
        Count({40, spike->position.y + 12, 0}, 6, [](uint32_t c) { return R(c) > B(c) + 20; }), 10)
        << "brown thorns against the blue";
}
