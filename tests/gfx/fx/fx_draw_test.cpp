// Drawing the effects on the recording device: the additive state around them,
// one billboard per particle, the expanding quad, culling and texture references.
#include "gfx/2d/texture.h"
#include "gfx/core/gfx_device.h"
#include "gfx/fx/fx_local.h"
#include "gfx/level/camera.h"
#include "gfx/scene/instance.h"
#include "gfx/scene/light.h"
#include "gfx/scene/mesh.h"
#include "gfx/scene/mfx.h"
#include "gfx/scene/model.h"
#include "gfx/scene/model_fixtures.h"
#include "support/engine.h"
#include "support/testing.h"

#include <gtest/gtest.h>

namespace
{
// Runs effects for a set number of 10 ms frames on a fake clock, draws them once, and inspects the
// recorded draw calls. The fixture starts the device, makes one glow texture and applies a camera
// at the origin, so anything with a negative z lies ahead. Each test creates its effects, calls
// Frames, and then reads the draws with the render states, constants and textures they were made
// with. Frames empties the record just before drawing, so the draws seen belong to the last
// rendering alone.
class EffectsDrawn : public GFXRecordingTest
{
protected:
    FakeClock clock{0};
    Texture* tex = nullptr;
    Camera* cam = nullptr;

    void SetUp() override
    {
        GFXRecordingTest::SetUp();
        ASSERT_EQ(GFXInit(window, nullptr), 1);
        tex = TextureCreateRadial("glow", 255, 255, 255, 0, 16);
        ASSERT_NE(tex, nullptr);
        // At the origin looking down -z.
        D9Vector3 eye = {0, 0, 0};
        cam = CameraCreate(&eye, 0, 0, 0);
        CameraApply(cam);
    }
    void TearDown() override
    {
        // Effects hold references to the texture, so they end before the fixture gives up its own,
        // and the device goes last.
        FXDestroyAll();
        TextureRelease(&tex);
        CameraDestroy(&cam);
        GFXRecordingTest::TearDown();
    }
    const std::vector<D9DrawRecord>& Draws() { return D9RecordDraws(GFXDevice()); }
    // Frames of 10 ms, then one drawing of every effect.
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            clock.AdvanceMs(10);
            FXUpdateAll();
        }
        // Cleared after the updates and before the rendering, so only this one drawing is counted
        // however many frames went by.
        D9RecordClear(GFXDevice());
        FXRenderAll();
    }
    size_t Billboards()
    {
        size_t n = 0;
        // Billboards are drawn with a shader; the expanding quad and the debris models use the
        // fixed function and are left out of the count.
        for (const D9DrawRecord& d : Draws()) n += d.shader != nullptr;
        return n;
    }
};
} // namespace

TEST_F(EffectsDrawn, EffectsDrawAdditivelyAndTheStateIsRestoredAfterwards)
{
    D9Device* dev = GFXDevice();
    // These values differ from the ones effects draw with, so the checks on the draw show that the
    // effects set their own, and the later ones show what is put back.
    dev->SetRenderState(D9RS_SRCBLEND, D9BLEND_INVSRCALPHA);
    dev->SetRenderState(D9RS_DESTBLEND, D9BLEND_SRCCOLOR);
    dev->SetRenderState(D9RS_ZWRITEENABLE, 1);
    dev->SetRenderState(D9RS_CULLMODE, D9CULL_CCW);
    FXPulseParams p = {};
    p.texture = tex;
    p.r = 255;
    p.g = 51;
    p.sizeA = 1;
    p.sizeB = 3;
    p.position[2] = -20;
    p.duration = 100;
    p.repeat = 1;
    FXCreate(FX_PULSE, &p, -1, nullptr, -1, nullptr);
    Frames(5);
    ASSERT_EQ(Draws().size(), 1u);
    const D9DrawRecord& d = Draws()[0];
    EXPECT_EQ(d.rs[D9RS_SRCBLEND], (uint32_t)D9BLEND_SRCALPHA);
    EXPECT_EQ(d.rs[D9RS_DESTBLEND], (uint32_t)D9BLEND_ONE);
    EXPECT_EQ(d.rs[D9RS_ZWRITEENABLE], 0u);
    EXPECT_EQ(d.rs[D9RS_CULLMODE], (uint32_t)D9CULL_NONE);
    EXPECT_EQ(d.rs[D9RS_LIGHTING], 0u);
    EXPECT_NE(d.rs[D9RS_ZENABLE], 0u); // effects still hide behind walls
    EXPECT_EQ(d.textures[0], tex->texture);
    // The colour bytes are divided by 255: 255 gives 1.0 and 51 gives 0.2. The last value is the
    // alpha after 50 of the 100 ms.
    const float want[4] = {1.0f, 0.2f, 0.0f, 0.5f};
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(d.vsConst[4][c], want[c], 1e-4) << c;
    EXPECT_EQ(RS(D9RS_SRCBLEND), (uint32_t)D9BLEND_INVSRCALPHA);
    EXPECT_EQ(RS(D9RS_DESTBLEND), (uint32_t)D9BLEND_SRCCOLOR);
    EXPECT_EQ(RS(D9RS_ZWRITEENABLE), 1u);
    // Blend factors and depth writing come back as the test set them, but the cull mode does not:
    // it was CCW before and ends as CW. Lighting likewise ends switched on.
    EXPECT_EQ(RS(D9RS_CULLMODE), (uint32_t)D9CULL_CW);
    EXPECT_EQ(RS(D9RS_LIGHTING), 1u);
    EXPECT_TRUE(GFXGetLighting());
}

TEST_F(EffectsDrawn, OneBillboardPerParticleAndNoneWhileDormant)
{
    FXTrailParams t = {};
    t.texture = tex;
    t.maxParticles = 50;
    t.life = 1000;
    FXHandle trail = FXCreate(FX_TRAIL, &t, -1, nullptr, -1, nullptr);
    FXBurstParams b = {};
    b.texture = tex;
    b.count = 8;
    b.radius = 5;
    b.duration = 1000;
    FXCreate(FX_BURST, &b, -1, nullptr, -1, nullptr);
    FXLightningParams l = {};
    l.texture = tex;
    l.boxMin[2] = -30;
    l.boxMax[2] = -20;
    l.boxMax[1] = 10;
    l.pointCount = 3;
    l.fadeTime = 100;
    l.moveTime = 100;
    FXHandle bolt = FXCreate(FX_LIGHTNING, &l, -1, nullptr, -1, nullptr);
    Frames(5);
    // The trail has added one particle in each of the five frames, the burst has its 8 from the
    // start, and the bolt draws 20 billboards for each of its 3 points: 73 in all.
    ASSERT_EQ(Billboards(), 5u + 8u + 3u * 20u);
    // The bolt's billboards carry its fade level.
    EXPECT_NEAR(Draws().back().vsConst[4][3], 0.5f, 1e-4);

    FXEnable(trail, false);
    FXEnable(bolt, false);
    // One long step takes the clock past the trail's and the burst's 1000 ms and the bolt's 100 ms
    // fade. The short frames that follow give the disabled effects time to settle into waiting.
    clock.AdvanceMs(2000);
    Frames(20); // the trail has faded, the bolt has dimmed: both wait, drawing nothing
    ASSERT_FALSE(FXIsActive(trail));
    ASSERT_FALSE(FXIsActive(bolt));
    EXPECT_EQ(Billboards(), 0u); // and the burst has ended
}

TEST_F(EffectsDrawn, ACloudOfItsOwnBoxIsCulledAsAWhole)
{
    struct Case
    {
        float z;    // of the box's centre; the camera looks down -z
        bool drawn; // its particles are
    } cases[] = {{-100, true}, {100, false}};
    for (const Case& c : cases)
    {
        FXCloudParams p = {};
        p.texture = tex;
        p.spawnInterval = 5;
        for (int i = 0; i < 3; ++i)
        {
            p.boxMin[i] = -5;
            p.boxMax[i] = 5;
        }
        // Moves the box as a whole: for -100 it spans -105 to -95, ahead of the camera, and for
        // 100 it lies behind it.
        p.boxMin[2] += c.z;
        p.boxMax[2] += c.z;
        p.maxParticles = 10;
        p.fullSize = 4;
        // Growing alone takes 1000 ms, so no particle can die within the 40 ms of the test.
        p.growMin = p.growMax = p.fadeMin = p.fadeMax = 1000;
        p.spawning = 1;
        FXHandle h = FXCreate(FX_CLOUD, &p, -1, nullptr, -1, nullptr);
        Frames(4);
        // The same four particles exist in both cases, one per frame although the interval is only
        // 5 ms. Culling skips the drawing and leaves the simulation running.
        ASSERT_EQ(static_cast<FXCloudData*>(_FXResolve(h)->data)->particles.size(), 4u);
        EXPECT_EQ(Billboards(), c.drawn ? 4u : 0u) << c.z;
        // Without this the first cloud would still be alive and add its billboards to the second
        // case.
        FXDestroyAll();
    }
}

TEST_F(EffectsDrawn, TheExpandingQuadIsDrawnWithItsOwnColoursAndSize)
{
    FXExpandParams p = {};
    p.texture = tex;
    p.r = 10;
    p.g = 20;
    p.b = 30;
    p.position[0] = 1;
    p.position[1] = 2;
    p.position[2] = -30;
    p.facing[1] = 1;
    p.startSize = 0;
    p.endSize = 8;
    p.duration = 100;
    FXHandle h = FXCreate(FX_EXPAND, &p, -1, nullptr, -1, nullptr);
    ASSERT_TRUE(FXExists(h));
    Frames(5);
    ASSERT_EQ(Draws().size(), 1u);
    const D9DrawRecord& d = Draws()[0];
    EXPECT_EQ(d.shader, nullptr); // fixed function: the colour is in the vertices
    EXPECT_EQ(d.fvf, (uint32_t)(D9FVF_XYZ | D9FVF_DIFFUSE | D9FVF_TEX1));
    // Position 12 bytes, colour 4 and texture coordinates 8 make 24, the layout that V mirrors
    // below.
    EXPECT_EQ(d.stride, 24u);
    EXPECT_EQ(d.primitiveType, (uint32_t)D9PT_TRIANGLEFAN);
    EXPECT_EQ(d.textures[0], tex->texture);
    // Half way from 0 to 8 the size is 4, and it is applied as a scale in the world matrix, with
    // the position in the matrix's last row.
    EXPECT_NEAR(d.world.m[0][0], 4.0f, 1e-3);
    EXPECT_NEAR(d.world.m[1][1], 4.0f, 1e-3);
    EXPECT_EQ(d.world.m[3][0], 1.0f);
    EXPECT_EQ(d.world.m[3][2], -30.0f);
    struct V
    {
        float x, y, z;
        uint32_t colour;
        float u, v;
    };
    void* bytes = nullptr;
    // The record holds a pointer to the buffer, not a copy of the vertices, so they are read back
    // by locking it.
    D9VertexBuffer* vb = const_cast<D9VertexBuffer*>(d.stream0);
    ASSERT_EQ(vb->Lock(0, 0, &bytes, D9LOCK_READONLY), D9_OK);
    const V* v = (const V*)bytes;
    for (int i = 0; i < 4; ++i)
    {
        // 10, 20 and 30 are 0A, 14 and 1E in hex; the alpha in the top byte is checked apart
        // because it changes with time.
        EXPECT_EQ(v[i].colour & 0xFFFFFFu, 0x0A141Eu);
        EXPECT_NEAR((double)(v[i].colour >> 24), 127.0, 1.0); // half way: half faded
        EXPECT_EQ(v[i].y, 0.0f);                              // flat, facing up
    }
    EXPECT_EQ(v[0].u, 0.0f);
    EXPECT_EQ(v[0].v, 1.0f);
    vb->Unlock();
    // Afterwards nothing of it stays bound.
    D9VertexBuffer* stream = (D9VertexBuffer*)1;
    uint32_t offset, stride;
    // The pointer starts as a non-null dummy, so finding null afterwards proves that the call
    // wrote it.
    GFXDevice()->GetStreamSource(0, &stream, &offset, &stride);
    EXPECT_EQ(stream, nullptr);
    // Six more frames bring the age to 110 ms, past the duration of 100.
    Frames(6);
    EXPECT_FALSE(FXExists(h)); // one expansion, no repeat
}

TEST_F(EffectsDrawn, AnEffectHoldsItsTextureUntilItEnds)
{
    int32_t before = tex->extraRefs;
    FXBurstParams b = {};
    b.texture = tex;
    b.count = 3;
    b.duration = 50;
    FXHandle h = FXCreate(FX_BURST, &b, -1, nullptr, -1, nullptr);
    EXPECT_EQ(tex->extraRefs, before + 1);
    // 60 ms is past the burst's 50, so the effect ends by itself and gives its reference back
    // without a destroy call.
    Frames(6);
    EXPECT_FALSE(FXExists(h));
    EXPECT_EQ(tex->extraRefs, before);
}

TEST_F(EffectsDrawn, DebrisPiecesAreDrawnAsModelsBetweenTheAdditiveOnes)
{
    TempDir dir(true);
    ASSERT_TRUE(WriteFile("tri.ms3d", Ms3dFixture::Triangle1().Bytes()));
    Model* tri = ModelLoad(0, "tri.ms3d");
    ASSERT_NE(tri, nullptr);
    FXBurstParams b = {};
    b.texture = tex;
    b.count = 1;
    b.centre[2] = -20;
    b.duration = 1000;
    FXCreate(FX_BURST, &b, -1, nullptr, -1, nullptr);
    FXDebrisParams d = {};
    d.model = tri;
    d.origin[2] = -30;
    d.count = 3;
    d.duration = 1000;
    FXCreate(FX_DEBRIS, &d, -1, nullptr, -1, nullptr);
    FXCreate(FX_BURST, &b, -1, nullptr, -1, nullptr);
    Frames(1);
    // Effects are drawn in the order they were created: one burst billboard, three debris pieces,
    // one burst billboard.
    ASSERT_EQ(Draws().size(), 5u);
    const uint32_t normalDest = RS(D9RS_DESTBLEND); // the game's own blending, put back
    for (size_t i = 0; i < 5; ++i)
    {
        const D9DrawRecord& r = Draws()[i];
        // Draws 1 to 3 are the pieces. They need depth writes, culling and normal blending, so the
        // additive state must be left before them and entered again for the second burst.
        bool piece = i >= 1 && i <= 3;
        EXPECT_EQ(r.shader == nullptr, piece) << i;
        EXPECT_EQ(r.rs[D9RS_ZWRITEENABLE], piece ? 1u : 0u) << i;
        EXPECT_EQ(r.rs[D9RS_CULLMODE], piece ? (uint32_t)D9CULL_CW : (uint32_t)D9CULL_NONE) << i;
        EXPECT_EQ(r.rs[D9RS_DESTBLEND], piece ? normalDest : (uint32_t)D9BLEND_ONE) << i;
    }
    // The debris uses the model, so the effects end before the test releases it.
    FXDestroyAll();
    ModelRelease(&tri);
}
