// The sky box on the recording device: six inward faces drawn around the
// camera without depth, and every state it touches put back.
#include "gfx/2d/texture.h"
#include "gfx/core/gfx_device.h"
#include "gfx/level/camera.h"
#include "gfx/level/skybox/skybox.h"
#include "gfx/scene/light.h"
#include "support/engine.h"
#include "sys/d3dx/d3dxmath.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Builds a fixture with six textures and a camera on a recording device, then checks what a sky
// box draws and leaves behind. Init creates the sky and empties the record, so the draws a test
// reads come from its own SkyBoxRender calls. The tests then compare recorded draws, device state
// or texture reference counts. The sky outlives a single call and is shared by them all, so
// TearDown destroys it before releasing the textures.
class Sky : public GFXRecordingTest
{
protected:
    Texture* faces[6] = {};
    Camera* cam = nullptr;

    void SetUp() override
    {
        GFXRecordingTest::SetUp();
        ASSERT_EQ(GFXInit(window, nullptr), 1);
        const char* names[6] = {"top", "bottom", "front", "back", "left", "right"};
        for (int i = 0; i < 6; ++i)
        {
            // The largest value is 40 * 5 = 200, so the cast to a byte loses nothing and the six
            // textures get different values.
            faces[i] = TextureCreateRadial(names[i], (uint8_t)(40 * i), 0, 0, 0, 8);
            ASSERT_NE(faces[i], nullptr);
        }
        // The eye is away from the origin so that the view has a translation; at the origin the
        // check for a zero translation would prove nothing.
        D9Vector3 eye = {30, 40, 50};
        cam = CameraCreate(&eye, 20, 10, 0);
        CameraApply(cam);
    }
    void TearDown() override
    {
        SkyBoxDestroy();
        for (Texture*& t : faces) TextureRelease(&t);
        CameraDestroy(&cam);
        GFXRecordingTest::TearDown();
    }
    // Takes the faces in the order top, bottom, front, back, left, right. An entry may be null,
    // and SkyBoxInit is still expected to return 1.
    void Init(Texture* const* t)
    {
        ASSERT_EQ(SkyBoxInit(500.0f, t[0], t[1], t[2], t[3], t[4], t[5]), 1);
        D9RecordClear(GFXDevice());
    }
    const std::vector<D9DrawRecord>& Draws() { return D9RecordDraws(GFXDevice()); }
    uint32_t Sampler(uint32_t type)
    {
        uint32_t v = 0;
        GFXGetSamplerState(0, type, &v);
        return v;
    }
};

// Five floats make 20 bytes, matching the stride and the position plus one texture coordinate pair
// of the vertex format.
struct SkyVertex
{
    float x, y, z, u, v;
};
} // namespace

TEST_F(Sky, SixFacesAroundTheCameraWithoutDepth)
{
    Init(faces);
    D9Matrix view;
    GFXDevice()->GetTransform(D9TS_VIEW, &view);
    SkyBoxRender();
    // This has to stop the test on failure, since the loop indexes six records.
    ASSERT_EQ(Draws().size(), 6u);
    for (int i = 0; i < 6; ++i)
    {
        const D9DrawRecord& d = Draws()[i];
        EXPECT_EQ(d.textures[0], faces[i]->texture) << i;
        EXPECT_EQ(d.fvf, (uint32_t)(D9FVF_XYZ | D9FVF_TEX1));
        EXPECT_EQ(d.stride, 20u);
        EXPECT_EQ(d.primitiveType, (uint32_t)D9PT_TRIANGLEFAN);
        EXPECT_EQ(d.primitiveCount, 2u);
        EXPECT_EQ(d.rs[D9RS_ZENABLE], (uint32_t)D9ZB_FALSE);
        EXPECT_EQ(d.rs[D9RS_LIGHTING], 0u);
        EXPECT_EQ(d.rs[D9RS_CULLMODE], (uint32_t)D9CULL_CW); // the faces are wound for it
        EXPECT_EQ(d.samp[0][D9SAMP_ADDRESSU], (uint32_t)D9TADDRESS_CLAMP);
        EXPECT_EQ(d.samp[0][D9SAMP_ADDRESSV], (uint32_t)D9TADDRESS_CLAMP);
        EXPECT_EQ(d.world.m[0][0], 500.0f);
        EXPECT_EQ(d.world.m[1][1], 500.0f);
        EXPECT_EQ(d.world.m[2][2], 500.0f);
        // Only the camera's turn applies: the cube stays centred on the eye.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) EXPECT_EQ(d.view.m[r][c], view.m[r][c]);
        // Row 3 holds the translation of the view matrix.
        EXPECT_EQ(d.view.m[3][0], 0.0f);
        EXPECT_EQ(d.view.m[3][1], 0.0f);
        EXPECT_EQ(d.view.m[3][2], 0.0f);
        EXPECT_EQ(d.view.m[3][3], 1.0f);
        // Each face turns its front to the inside: its winding faces the centre.
        void* p = nullptr;
        D9VertexBuffer* vb = const_cast<D9VertexBuffer*>(d.stream0);
        ASSERT_EQ(vb->Lock(0, 0, &p, D9LOCK_READONLY), D9_OK);
        const SkyVertex* v = (const SkyVertex*)p;
        D9Vector3 a = {v[1].x - v[0].x, v[1].y - v[0].y, v[1].z - v[0].z};
        D9Vector3 b = {v[2].x - v[0].x, v[2].y - v[0].y, v[2].z - v[0].z};
        D9Vector3 n, at = {v[0].x, v[0].y, v[0].z};
        D9XVec3Cross(&n, &a, &b);
        // For example, corners (-1,1,1), (1,1,1), (1,-1,1) give a = (2,0,0), b = (2,-2,0) and n =
        // (0,0,-4); the dot product with the first corner is -4, so the normal points back to the
        // centre.
        EXPECT_LT(D9XVec3Dot(&n, &at), 0.0f) << i;
        vb->Unlock();
    }
}

TEST_F(Sky, EveryStateItTouchesIsPutBack)
{
    // U and V differ in each case, so restoring one from the other would show.
    struct Case
    {
        uint32_t u, v;
        bool lit;
        uint32_t zenable, cull;
    } cases[] = {
        {D9TADDRESS_WRAP, D9TADDRESS_MIRROR, true, D9ZB_TRUE, D9CULL_CCW},
        {D9TADDRESS_CLAMP, D9TADDRESS_WRAP, false, D9ZB_FALSE, D9CULL_NONE},
    };
    Init(faces);
    for (const Case& c : cases)
    {
        GFXSetSamplerState(0, D9SAMP_ADDRESSU, c.u);
        GFXSetSamplerState(0, D9SAMP_ADDRESSV, c.v);
        GFXSetLighting(c.lit);
        GFXDevice()->SetRenderState(D9RS_ZENABLE, c.zenable);
        GFXDevice()->SetRenderState(D9RS_CULLMODE, c.cull);
        D9Matrix before, after;
        GFXDevice()->GetTransform(D9TS_VIEW, &before);
        SkyBoxRender();
        GFXDevice()->GetTransform(D9TS_VIEW, &after);
        // Comparing bytes demands the exact matrix back, not one that is merely close.
        EXPECT_EQ(memcmp(&before, &after, sizeof before), 0);
        EXPECT_EQ(Sampler(D9SAMP_ADDRESSU), c.u);
        EXPECT_EQ(Sampler(D9SAMP_ADDRESSV), c.v);
        EXPECT_EQ(RS(D9RS_LIGHTING), c.lit ? 1u : 0u);
        EXPECT_EQ(GFXGetLighting(), c.lit);
        EXPECT_EQ(RS(D9RS_ZENABLE), (uint32_t)D9ZB_TRUE); // on afterwards, whatever it was
        EXPECT_EQ(RS(D9RS_CULLMODE), c.cull);
        ASSERT_EQ(Draws().size(), 6u);
        EXPECT_EQ(Draws()[0].rs[D9RS_CULLMODE], (uint32_t)D9CULL_CW);
        D9RecordClear(GFXDevice());
        // A non-null start value shows that GetTexture really wrote the null; it is never
        // dereferenced.
        D9Texture* bound = (D9Texture*)1;
        GFXDevice()->GetTexture(0, &bound);
        EXPECT_EQ(bound, nullptr);
    }
}

TEST_F(Sky, AnIncompleteSkyIsNotDrawn)
{
    for (int missing = 0; missing < 6; ++missing)
    {
        Texture* five[6];
        for (int i = 0; i < 6; ++i) five[i] = i == missing ? nullptr : faces[i];
        Init(five);
        SkyBoxRender();
        EXPECT_TRUE(Draws().empty()) << missing;
    }
    SkyBoxDestroy();
    SkyBoxRender();
    EXPECT_TRUE(Draws().empty());
}

TEST_F(Sky, TheSkyHoldsItsOwnTextureReferences)
{
    Init(faces);
    for (Texture* t : faces) EXPECT_EQ(t->extraRefs, 1);
    // Without that release the counts would reach 2 here.
    Init(faces); // a new sky lets go of the old one first
    for (Texture* t : faces) EXPECT_EQ(t->extraRefs, 1);
    // TearDown destroys the sky once more, so a second call must do no harm.
    SkyBoxDestroy();
    for (Texture* t : faces) EXPECT_EQ(t->extraRefs, 0);
}
