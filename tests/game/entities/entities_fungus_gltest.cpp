// The fungus enemies on GL as a player sees them, with the demo's own models,
// definition files and pictures: the FungaSpy's beam reaching out from its
// eye, the FungaSmug wrapped in gas beside a creature, and the FungaMusketeer's
// muzzle flash. With KK_FRAME_DIR set the frames are saved there as PNG files.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/entities/fungamusketeer.h"
#include "game/entities/fungasmug.h"
#include "game/entities/fungaspy.h"
#include "game/world/world.h"
#include "gfx/core/gfx_device.h"
#include "gfx/fx/fx.h"
#include "gfx/level/camera.h"
#include "gfx/scene/instance.h"
#include "gfx/scene/light.h"
#include "platform/core/datafiles.h"
#include "platform/core/timer.h"
#include "script/script.h"
#include "support/engine.h"
#include "support/gl_device.h"
#include "support/testing.h"
#include "sys/d3dx/d3dxmath.h"

namespace
{
const int kW = 640, kH = 360;
const D9Color kSky = 0xFF203040;

// Sets up a real GL device, the demo's files, a world, one light and a fixed camera. A test makes
// its creatures, runs Frame to step and draw, then counts pixels near a point of the world.
class FungusOnScreen : public ::testing::Test
{
protected:
    FakeClock clock{0};
    TempDir dir{true};
    std::unique_ptr<TestGraphics> graphics;
    World* world = nullptr;
    Camera* cam = nullptr;
    GLReadback back;
    // The picture of the last Frame that was given a name. A Frame without a name empties it, and
    // Count indexes it without looking at its size, so Count must follow a named Frame.
    std::vector<uint32_t> px;

    // The order matters: the demo's files are in place before the data folder is registered, and
    // the device is ready before the world, light and camera are made.
    void SetUp() override
    {
        ASSERT_TRUE(AssembleDemoRun(dir.path()));
        DataFileRegisterAll("Main\\Data", "*.ini");
        TestGraphicsOptions o;
        o.gl = o.popup = true;
        o.width = kW, o.height = kH;
        graphics = std::make_unique<TestGraphics>(o);
        ASSERT_TRUE(graphics->Ready());
        ASSERT_EQ(1, ScriptInit());
        FrameDelta = 20;
        world = new World();
        CurrentWorld = world;
        // The read-back has the window's size, which Count relies on when it turns a screen
        // position into an index of y * kW + x.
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
        D9Vector3 eye = {0, 50, -150}, at = {0, 10, 0};
        cam = CameraCreate(&eye, 0, 0, 0);
        CameraSetTarget(cam, &at);
    }
    // The world goes first, then the effects and the camera, while the device still exists;
    // graphics is reset last for that reason.
    void TearDown() override
    {
        delete world;
        FXDestroyAll();
        CameraDestroy(&cam);
        back.Detach();
        ScriptShutdown();
        DataFileClear();
        graphics.reset();
    }
    // Fills the settings by hand and passes them to the maker, so no map block or reader takes
    // part. Settings not given here keep their defaults.
    Enemy* Make(int kind, const char* name, vec3 at, vec3 facing, FungaSpySettings spy = {})
    {
        EnemySettings s;
        s.type = kind;
        s.typeName = name;
        s.position = at;
        s.direction = facing;
        s.spy = spy;
        return WorldEntityMakeEnemy(s);
    }
    // One step of 20 ms: the entities move, then the scene is drawn from the new positions. The
    // picture is read after the scene ends and before GFXUpdate. Reading is done for named frames
    // alone, so the long runs in between skip it.
    void Frame(const char* name)
    {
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
    // The pixels within r pixels of the point's place on screen for which the test holds.
    template <class Test> int Count(const vec3& w, int r, Test test) const
    {
        D9Vector3 p = {w.x, w.y, w.z}, ndc;
        D9XVec3TransformCoord(&ndc, &p, &GFXViewProj);
        // Turns the range -1 to 1 into pixels, with y flipped because rows count downward: (0, 0)
        // lands on (320, 180), and y = 1 on row 0. The matrix is the one the last drawn frame left
        // behind.
        int cx = (int)((ndc.x + 1) * 0.5f * kW), cy = (int)((1 - ndc.y) * 0.5f * kH), n = 0;
        // A square of 2r + 1 pixels a side, so r = 4 looks at 81 pixels. The bounds check drops
        // what lies off the screen, where the index would leave the picture.
        for (int y = cy - r; y <= cy + r; y++)
            for (int x = cx - r; x <= cx + r; x++)
                if (x >= 0 && y >= 0 && x < kW && y < kH && test(px[y * kW + x])) n++;
        return n;
    }
};

// Colours are packed as 0xAARRGGBB. The sky 0xFF203040 splits into red 32, green 48 and blue 64,
// which fails each of the colour tests below, so bare sky does not count.
int R(uint32_t c)
{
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

TEST_F(FungusOnScreen, TheSpysBeamTheSmugsGasAndTheMusketeersFlash)
{
    FungaSpySettings keys;
    keys.hasScanLength = true;
    keys.scanLength = 70;
    FungaSpy* spy =
        static_cast<FungaSpy*>(Make(ENEMY_FUNGASPY, "FungaSpy", {-90, 10, 20}, {1, 0, 0}, keys));
    ASSERT_NE(spy, nullptr);
    // Within the smug's reach, outside its gas.
    Creature* k = world->SpawnKivKiv("KivKivTug", {80, 12, 0}, nullptr);
    ASSERT_NE(k, nullptr);
    world->AddToPlayList(k->GetHandle());
    Enemy* smug = Make(ENEMY_FUNGASMUG, "FungaSmug", {40, 12, 0}, {1, 0, 0});
    ASSERT_NE(smug, nullptr);
    // With the named frame that follows, 41 steps of 20 ms, or 820 ms, for the beam to reach out
    // and the smug to begin gassing.
    for (int f = 0; f < 40; f++) Frame(nullptr);
    Frame("fungus_beam_gas");
    // The beam: a red rod half way along its reach, at the eye's height.
    float eye[3];
    InstanceGetJointPos(spy->GetModel(), InstanceFindJoint(spy->GetModel(), "eye_b"), eye);
    // The spy looks along +x and its scanLength is 70, so 35 units from the eye is the middle of
    // the beam.
    EXPECT_GT(Count({eye[0] + 35, eye[1], eye[2]}, 4, [](uint32_t c) { return R(c) > G(c) + 80; }),
              2)
        << "the spy's beam";
    EXPECT_EQ(smug->GetState(), FUNGASMUG_STATE_GASSING);
    EXPECT_GT(Count({40, 20, 0}, 30, [](uint32_t c) { return G(c) > B(c) + 40 && R(c) > 90; }), 40)
        << "yellow-green gas about the smug";

    // The musketeer fires at the creature; a flash at its muzzle.
    Enemy* musketeer = Make(ENEMY_FUNGAMUSKETEER, "FungaMusketeer", {-20, 12, -30}, {1, 0, 0});
    ASSERT_NE(musketeer, nullptr);
    bool flashed = false;
    // Stops at the first frame in the firing state, since the flash is brief and a fixed wait
    // could miss it. It gives up after 60 frames, or 1.2 seconds.
    for (int f = 0; f < 60 && !flashed; f++)
    {
        Frame(nullptr);
        flashed = musketeer->GetState() == FUNGAMUSKETEER_STATE_FIRE;
    }
    ASSERT_TRUE(flashed);
    Frame(nullptr);
    Frame("fungus_musket_flash");
    int muzzle = InstanceFindJoint(musketeer->GetModel(), "weapon_start");
    float at[3];
    InstanceGetJointPos(musketeer->GetModel(), muzzle, at);
    // Bright red and green together, as in yellow or white sparks: the sum can reach 510, and the
    // sky gives 80.
    EXPECT_GT(Count({at[0], at[1], at[2]}, 20, [](uint32_t c) { return R(c) + G(c) > 400; }), 5)
        << "the flash of sparks";
}
