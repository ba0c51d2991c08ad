/*
 * Drives D9XSprite on a recording device and checks the draws it issues rather than pixels. The
 * calls run Begin, Draw, then Flush or End; Draw only queues a sprite, and a record appears when
 * the texture changes, on Flush or on End. Each record holds the vertices along with the textures
 * and states of that draw, which the tests read back. What End restores is read from the device
 * itself.
 */
#include "sys/d3dx/d3dx.h"

#include "support/record_device.h"

#include <cmath>
#include <gtest/gtest.h>

// TearDown releases the sprite and textures before the fixture's members are destroyed, so the
// device is still there for them. The 32 x 16 texture has unequal sides, which makes swapped width
// and height show up.
struct SpriteTest : ::testing::Test
{
    RecordDevice rd;
    D9XSprite* sprite = nullptr;
    D9Texture* tex = nullptr;  // 32 x 16
    D9Texture* tex2 = nullptr; // 8 x 8

    void SetUp() override
    {
        ASSERT_EQ(D9XCreateSprite(rd.dev, &sprite), D9_OK);
        ASSERT_EQ(
            rd.dev->CreateTexture(32, 16, 1, 0, D9FMT_A8R8G8B8, D9POOL_MANAGED, &tex, nullptr),
            D9_OK);
        ASSERT_EQ(rd.dev->CreateTexture(8, 8, 1, 0, D9FMT_A8R8G8B8, D9POOL_MANAGED, &tex2, nullptr),
                  D9_OK);
        // Empties the record after the setup, so that draw 0 is the test's own first draw.
        D9RecordClear(rd.dev);
    }
    void TearDown() override
    {
        sprite->Release();
        tex->Release();
        tex2->Release();
    }
    // The result points into the record's own bytes, so it is usable only while that record stays
    // as it is.
    const D9XSprite::Vertex* Vertices(const D9DrawRecord& d)
    {
        return (const D9XSprite::Vertex*)d.vertices.data();
    }
};

TEST_F(SpriteTest, ADrawIsTwoPretransformedTrianglesHalfAPixelUpAndLeft)
{
    ASSERT_EQ(sprite->Begin(0), D9_OK);
    D9Vector3 pos = {10, 20, 0};
    ASSERT_EQ(sprite->Draw(tex, nullptr, nullptr, &pos, 0x80FF0000), D9_OK);
    EXPECT_TRUE(D9RecordDraws(rd.dev).empty()) << "sprites wait for the flush";
    ASSERT_EQ(sprite->End(), D9_OK);
    ASSERT_EQ(D9RecordDraws(rd.dev).size(), 1u);
    const D9DrawRecord& d = D9RecordDraws(rd.dev)[0];
    EXPECT_EQ(d.primitiveType, (uint32_t)D9PT_TRIANGLELIST);
    EXPECT_EQ(d.primitiveCount, 2u);
    EXPECT_EQ(d.fvf, (uint32_t)(D9FVF_XYZRHW | D9FVF_DIFFUSE | D9FVF_TEX1));
    // Four floats of position, a 4-byte colour and two floats of texture coordinates: 16 + 4 + 8.
    EXPECT_EQ(d.stride, 28u);
    EXPECT_EQ(d.textures[0], tex);
    ASSERT_EQ(d.vertices.size(), 6u * 28);
    const D9XSprite::Vertex* v = Vertices(d);
    // Both triangles start at the top left corner and share the diagonal to the bottom right. For
    // x, 10 - 0.5 gives 9.5 and 10 + 32 - 0.5 gives 41.5; for y, 20 + 16 - 0.5 gives 35.5.
    struct Corner
    {
        float x, y, u, v;
    } want[6] = {{9.5f, 19.5f, 0, 0}, {41.5f, 19.5f, 1, 0}, {41.5f, 35.5f, 1, 1},
                 {9.5f, 19.5f, 0, 0}, {41.5f, 35.5f, 1, 1}, {9.5f, 35.5f, 0, 1}};
    for (int i = 0; i < 6; i++)
    {
        EXPECT_FLOAT_EQ(v[i].x, want[i].x) << i;
        EXPECT_FLOAT_EQ(v[i].y, want[i].y) << i;
        EXPECT_FLOAT_EQ(v[i].u, want[i].u) << i;
        EXPECT_FLOAT_EQ(v[i].v, want[i].v) << i;
        EXPECT_FLOAT_EQ(v[i].rhw, 1.0f);
        EXPECT_EQ(v[i].color, 0x80FF0000u);
    }
    // The batch draws blended, without depth, culling or lighting, texture times colour.
    EXPECT_EQ(d.rs[D9RS_ALPHABLENDENABLE], 1u);
    EXPECT_EQ(d.rs[D9RS_SRCBLEND], (uint32_t)D9BLEND_SRCALPHA);
    EXPECT_EQ(d.rs[D9RS_DESTBLEND], (uint32_t)D9BLEND_INVSRCALPHA);
    EXPECT_EQ(d.rs[D9RS_ZENABLE], (uint32_t)D9ZB_FALSE);
    EXPECT_EQ(d.rs[D9RS_CULLMODE], (uint32_t)D9CULL_NONE);
    EXPECT_EQ(d.rs[D9RS_LIGHTING], 0u);
    EXPECT_EQ(d.tss[0][D9TSS_COLOROP], (uint32_t)D9TOP_MODULATE);
    EXPECT_EQ(d.tss[0][D9TSS_COLORARG2], (uint32_t)D9TA_DIFFUSE);
    EXPECT_EQ(d.tss[0][D9TSS_ALPHAOP], (uint32_t)D9TOP_MODULATE);
    // A disabled stage 1 ends the texture cascade, so later stages add nothing to the sprite.
    EXPECT_EQ(d.tss[1][D9TSS_COLOROP], (uint32_t)D9TOP_DISABLE);
    EXPECT_EQ(d.samp[0][D9SAMP_ADDRESSU], (uint32_t)D9TADDRESS_CLAMP);
}

TEST_F(SpriteTest, SourceRectanglesCentresAndTheTransformMoveTheCorners)
{
    sprite->Begin(0);
    D9WinRect src = {8, 4, 24, 12}; // 16 x 8 out of 32 x 16
    D9Vector3 centre = {8, 4, 0};
    D9Matrix rot, move, m;
    D9XMatrixRotationZ(&rot, D9X_PI);
    D9XMatrixTranslation(&move, 100, 50, 0);
    // Rotation comes first, then the move; the other order would turn the move as well and put the
    // centre at (-100, -50).
    D9XMatrixMultiply(&m, &rot, &move);
    sprite->SetTransform(&m);
    sprite->Draw(tex, &src, &centre, nullptr, 0xFFFFFFFF);
    sprite->End();
    const D9XSprite::Vertex* v = Vertices(D9RecordDraws(rd.dev)[0]);
    // Turned half a turn about its centre, which sits at (100, 50).
    EXPECT_NEAR(v[0].x, 108 - 0.5f, 1e-4);
    EXPECT_NEAR(v[0].y, 54 - 0.5f, 1e-4);
    EXPECT_NEAR(v[2].x, 92 - 0.5f, 1e-4);
    EXPECT_NEAR(v[2].y, 46 - 0.5f, 1e-4);
    // Texture coordinates are the rectangle over the texture size, 8/32 and 4/16 here, and the
    // transform leaves them alone.
    EXPECT_FLOAT_EQ(v[0].u, 0.25f);
    EXPECT_FLOAT_EQ(v[0].v, 0.25f);
    EXPECT_FLOAT_EQ(v[2].u, 0.75f);
    EXPECT_FLOAT_EQ(v[2].v, 0.75f);
}

TEST_F(SpriteTest, SpritesOfOneTextureShareADrawAndAnotherTextureFlushes)
{
    sprite->Begin(0);
    for (int i = 0; i < 3; i++) sprite->Draw(tex, nullptr, nullptr, nullptr, 0xFFFFFFFF);
    sprite->Draw(tex2, nullptr, nullptr, nullptr, 0xFFFFFFFF);
    // Only the three sprites of tex are drawn so far, as one draw of 3 x 2 triangles; the tex2
    // sprite still waits.
    EXPECT_EQ(D9RecordDraws(rd.dev).size(), 1u);
    sprite->Flush();
    sprite->Flush(); // nothing left to draw
    sprite->End();
    const auto& draws = D9RecordDraws(rd.dev);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].primitiveCount, 6u);
    EXPECT_EQ(draws[0].textures[0], tex);
    EXPECT_EQ(draws[1].primitiveCount, 2u);
    EXPECT_EQ(draws[1].textures[0], tex2);
}

TEST_F(SpriteTest, EndPutsBackTheStatesThatBeginFound)
{
    // The cull, depth, lighting and stage 1 values differ from those a batch draws with, so a
    // state that End failed to restore would show. The buffer holds four vertices of 20 bytes,
    // matching the stride set below.
    D9VertexBuffer* vb = nullptr;
    rd.dev->CreateVertexBuffer(80, 0, D9FVF_XYZ | D9FVF_TEX1, D9POOL_MANAGED, &vb, nullptr);
    rd.dev->SetRenderState(D9RS_CULLMODE, D9CULL_CW);
    rd.dev->SetRenderState(D9RS_ZENABLE, D9ZB_TRUE);
    rd.dev->SetRenderState(D9RS_LIGHTING, 1);
    rd.dev->SetTexture(0, tex2);
    rd.dev->SetSamplerState(0, D9SAMP_MAGFILTER, D9TEXF_POINT);
    rd.dev->SetTextureStageState(1, D9TSS_COLOROP, D9TOP_MODULATE);
    rd.dev->SetStreamSource(0, vb, 0, 20);
    rd.dev->SetFVF(D9FVF_XYZ | D9FVF_TEX1);
    sprite->Begin(0);
    sprite->Draw(tex, nullptr, nullptr, nullptr, 0xFFFFFFFF);
    sprite->End();
    EXPECT_EQ(rd.RS(D9RS_CULLMODE), (uint32_t)D9CULL_CW);
    EXPECT_EQ(rd.RS(D9RS_ZENABLE), (uint32_t)D9ZB_TRUE);
    EXPECT_EQ(rd.RS(D9RS_LIGHTING), 1u);
    D9Texture* bound = nullptr;
    rd.dev->GetTexture(0, &bound);
    EXPECT_EQ(bound, tex2);
    // GetTexture adds a reference, as GetStreamSource does below, and each is given back.
    if (bound) bound->Release();
    uint32_t v = 0, fvf = 0, offset = 0, stride = 0;
    rd.dev->GetSamplerState(0, D9SAMP_MAGFILTER, &v);
    EXPECT_EQ(v, (uint32_t)D9TEXF_POINT);
    rd.dev->GetTextureStageState(1, D9TSS_COLOROP, &v);
    EXPECT_EQ(v, (uint32_t)D9TOP_MODULATE);
    D9VertexBuffer* stream = nullptr;
    rd.dev->GetStreamSource(0, &stream, &offset, &stride);
    EXPECT_EQ(stream, vb);
    EXPECT_EQ(stride, 20u);
    if (stream) stream->Release();
    rd.dev->GetFVF(&fvf);
    EXPECT_EQ(fvf, (uint32_t)(D9FVF_XYZ | D9FVF_TEX1));
    // Unbinds the buffer before the test gives up its own reference.
    rd.dev->SetStreamSource(0, nullptr, 0, 0);
    vb->Release();
}

TEST_F(SpriteTest, MisuseIsRefused)
{
    EXPECT_EQ(sprite->Draw(tex, nullptr, nullptr, nullptr, 0xFFFFFFFF), D9ERR_INVALIDCALL);
    EXPECT_EQ(sprite->End(), D9ERR_INVALIDCALL);
    // The refused calls above must leave the sprite able to begin, and the refused ones below must
    // neither close the batch nor queue anything, so End succeeds with no draw.
    EXPECT_EQ(sprite->Begin(0), D9_OK);
    EXPECT_EQ(sprite->Begin(0), D9ERR_INVALIDCALL);
    EXPECT_EQ(sprite->Draw(nullptr, nullptr, nullptr, nullptr, 0xFFFFFFFF), D9ERR_INVALIDCALL);
    EXPECT_EQ(sprite->End(), D9_OK);
    EXPECT_TRUE(D9RecordDraws(rd.dev).empty());
}
