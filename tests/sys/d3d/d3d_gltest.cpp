// The graphics device on GL, read back pixel by pixel: the kept back buffer,
// culling, depth, lights, texture stages, uploads and the half-pixel rule.
// With KK_FRAME_DIR set, every checked frame is also saved there as a PNG.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "sys/d3d/d3d.h"
#include "sys/d3dx/d3dx.h"
#include "sys/window/syswindow.h"

namespace
{

const int kSize = 64;

struct TVertex // pre-transformed, coloured
{
    float x, y, z, rhw;
    uint32_t color;
};

struct LVertex // world position and normal
{
    float x, y, z, nx, ny, nz;
};

class GLDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        D9SetBackend(D9BACKEND_GL);
        D9SetPresentPacing(0);
        win = SysWindowCreate("gl test", SYSWS_POPUP, 0, 0, kSize, kSize, nullptr);
        ASSERT_NE(win, nullptr);
        d3d = D9Create(D9_SDK_VERSION);
        D9PresentParams p = Params();
        ASSERT_EQ(
            d3d->CreateDevice(0, D9DEVTYPE_HAL, win, D9CREATE_HARDWARE_VERTEXPROCESSING, &p, &dev),
            D9_OK);
        ASSERT_EQ(p.BackBufferWidth, (uint32_t)kSize);
        ASSERT_EQ(dev->CreateOffscreenPlainSurface(kSize, kSize, D9FMT_A8R8G8B8, D9POOL_SCRATCH,
                                                   &shot, nullptr),
                  D9_OK);
        dev->SetRenderState(D9RS_LIGHTING, 0);
        dev->BeginScene();
    }

    // The device's window, a kept back buffer and a depth buffer with stencil.
    D9PresentParams Params() const
    {
        D9PresentParams p;
        memset(&p, 0, sizeof p);
        p.BackBufferCount = 1;
        p.SwapEffect = D9SWAPEFFECT_COPY;
        p.hDeviceWindow = win;
        p.Windowed = 1;
        p.EnableAutoDepthStencil = 1;
        p.AutoDepthStencilFormat = D9FMT_D24S8;
        return p;
    }

    void TearDown() override
    {
        if (dev)
        {
            dev->EndScene();
            shot->Release();
            dev->Release();
        }
        if (d3d) d3d->Release();
        SysWindowDestroy(win);
    }

    // The back buffer (or the last presented frame) as 0xAARRGGBB, saved when asked.
    std::vector<uint32_t> Read(const char* name, bool front = false)
    {
        std::vector<uint32_t> px(kSize * kSize, 0);
        if (front)
            EXPECT_EQ(dev->GetFrontBufferData(0, shot), D9_OK);
        else
        {
            D9Surface* bb = nullptr;
            dev->GetRenderTarget(0, &bb);
            EXPECT_EQ(dev->GetRenderTargetData(bb, shot), D9_OK);
            bb->Release();
        }
        D9LockedRect lr;
        shot->LockRect(&lr, nullptr, D9LOCK_READONLY);
        for (int y = 0; y < kSize; ++y)
            memcpy(&px[y * kSize], (uint8_t*)lr.pBits + y * lr.Pitch, kSize * 4);
        shot->UnlockRect();
        if (const char* dir = getenv("KK_FRAME_DIR"))
        {
            std::vector<uint8_t> rgba(kSize * kSize * 4);
            for (int i = 0; i < kSize * kSize; ++i)
            {
                rgba[i * 4 + 0] = (px[i] >> 16) & 0xFF;
                rgba[i * 4 + 1] = (px[i] >> 8) & 0xFF;
                rgba[i * 4 + 2] = px[i] & 0xFF;
                rgba[i * 4 + 3] = 0xFF;
            }
            std::string path = std::string(dir) + "/" + name + ".png";
            stbi_write_png(path.c_str(), kSize, kSize, 4, rgba.data(), kSize * 4);
        }
        return px;
    }

    static uint32_t At(const std::vector<uint32_t>& px, int x, int y)
    {
        return px[y * kSize + x] & 0xFFFFFF;
    }

    void Clear(uint32_t color)
    {
        dev->Clear(0, nullptr, D9CLEAR_TARGET | D9CLEAR_ZBUFFER, color, 1.0f, 0);
    }

    // Black, then lit drawing of a white material with one white light (unattenuated) in slot 0.
    void LitScene(const D9Matrix& proj, const D9Matrix& view, uint32_t type,
                  const D9Vector3& position, const D9Vector3& direction, float range)
    {
        Clear(0xFF000000u);
        dev->SetTransform(D9TS_PROJECTION, &proj);
        dev->SetTransform(D9TS_VIEW, &view);
        dev->SetRenderState(D9RS_LIGHTING, 1);
        dev->SetRenderState(D9RS_CULLMODE, D9CULL_NONE);
        D9Material m = {{1, 1, 1, 1}, {0, 0, 0, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0};
        dev->SetMaterial(&m);
        D9Light l;
        memset(&l, 0, sizeof l);
        l.Type = type;
        l.Diffuse = {1, 1, 1, 1};
        l.Position = position;
        l.Direction = direction;
        l.Range = range;
        l.Attenuation0 = 1;
        dev->SetLight(0, &l);
        dev->LightEnable(0, 1);
    }

    // Six indices drawing vertices 0..3 as a square (two triangles).
    D9IndexBuffer* QuadIndices()
    {
        D9IndexBuffer* ib = nullptr;
        if (dev->CreateIndexBuffer(12, D9USAGE_WRITEONLY, D9FMT_INDEX16, D9POOL_MANAGED, &ib,
                                   nullptr) != D9_OK)
            return nullptr;
        uint16_t* idx = nullptr;
        ib->Lock(0, 0, (void**)&idx, 0);
        const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
        memcpy(idx, quad, sizeof quad);
        ib->Unlock();
        return ib;
    }

    // A pixel rectangle [x0, x1) x [y0, y1) drawn as two pre-transformed triangles.
    void Rect(float x0, float y0, float x1, float y1, uint32_t color, float z = 0.5f)
    {
        TVertex v[4] = {{x0, y0, z, 1, color},
                        {x1, y0, z, 1, color},
                        {x1, y1, z, 1, color},
                        {x0, y1, z, 1, color}};
        dev->SetFVF(D9FVF_XYZRHW | D9FVF_DIFFUSE);
        ASSERT_EQ(dev->DrawPrimitiveUP(D9PT_TRIANGLEFAN, 2, v, sizeof(TVertex)), D9_OK);
    }

    SysWindow* win = nullptr;
    D9Direct3D* d3d = nullptr;
    D9Device* dev = nullptr;
    D9Surface* shot = nullptr;
};

TEST_F(GLDeviceTest, PresentKeepsTheBackBufferAndTheFrontCopyIsTheLastFrame)
{
    Clear(0xFFFF0000u);
    dev->EndScene();
    ASSERT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D9_OK);
    dev->BeginScene();
    // No colour clear in the loop: only the depth buffer, then a small square.
    dev->Clear(0, nullptr, D9CLEAR_ZBUFFER, 0, 1.0f, 0);
    dev->SetRenderState(D9RS_CULLMODE, D9CULL_NONE);
    Rect(10, 10, 20, 20, 0xFF00FF00u);
    dev->EndScene();
    dev->Present(nullptr, nullptr, nullptr, nullptr);
    dev->BeginScene();
    Rect(40, 40, 50, 50, 0xFF0000FFu); // drawn after the present: not on the front copy yet
    std::vector<uint32_t> back = Read("kept_back"), front = Read("kept_front", true);
    EXPECT_EQ(At(back, 5, 5), 0xFF0000u); // the red of two presents ago
    EXPECT_EQ(At(back, 15, 15), 0x00FF00u);
    EXPECT_EQ(At(back, 45, 45), 0x0000FFu);
    EXPECT_EQ(At(front, 5, 5), 0xFF0000u);
    EXPECT_EQ(At(front, 15, 15), 0x00FF00u);
    EXPECT_EQ(At(front, 45, 45), 0xFF0000u);
}

// Frames drawn light take every state but set no pixel, and cannot be read: a frame drawn whole
// after them shows what it draws with the state the light ones set, and a read of a light frame
// (front or back, or the front copy a light frame kept) fails and is counted.
TEST_F(GLDeviceTest, LightFramesSetNoPixelAndCannotBeRead)
{
    Clear(0xFFFF0000u);
    dev->EndScene();
    dev->Present(nullptr, nullptr, nullptr, nullptr);
    const int refused = D9LightFramesRead();
    D9SetLightFrames(1);
    dev->BeginScene();
    Clear(0xFF00FF00u);
    dev->SetRenderState(D9RS_CULLMODE, D9CULL_NONE);
    Rect(10, 10, 20, 20, 0xFF0000FFu);
    // A state set in a light frame holds for the next whole one.
    dev->SetRenderState(D9RS_COLORWRITEENABLE, 0x4); // blue only
    D9Surface* bb = nullptr;
    dev->GetRenderTarget(0, &bb);
    EXPECT_NE(dev->GetRenderTargetData(bb, shot), D9_OK) << "the light back buffer";
    EXPECT_NE(dev->GetFrontBufferData(0, shot), D9_OK) << "the copy kept by a light frame";
    dev->EndScene();
    dev->Present(nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(dev->GetFrontBufferData(0, shot), D9_OK) << "the light frame presented";
    EXPECT_NE(dev->GetRenderTargetData(bb, shot), D9_OK) << "the back buffer, still that frame";
    bb->Release();
    EXPECT_EQ(D9LightFramesRead(), refused + 4);
    D9SetLightFrames(0);

    dev->BeginScene();
    Rect(30, 30, 40, 40, 0xFFFFFFFFu);
    dev->EndScene();
    dev->Present(nullptr, nullptr, nullptr, nullptr);
    std::vector<uint32_t> front = Read("light_then_whole", true);
    EXPECT_EQ(At(front, 5, 5), 0xFF0000u) << "the light clear set nothing";
    EXPECT_EQ(At(front, 15, 15), 0xFF0000u) << "nor the light square";
    EXPECT_EQ(At(front, 35, 35), 0xFF00FFu) << "the square in blue only, as the light frame set";
    EXPECT_EQ(D9LightFramesRead(), refused + 4);
}

TEST_F(GLDeviceTest, WithoutFrontCopiesTheFrontIsReadUntilTheNextFrameDraws)
{
    D9SetFrontCopy(dev, 0);
    Clear(0xFFFF0000u);
    dev->Present(nullptr, nullptr, nullptr, nullptr);
    dev->Clear(0, nullptr, D9CLEAR_ZBUFFER, 0, 1.0f, 0); // depth only, as every game frame
    EXPECT_EQ(At(Read("uncopied_front", true), 30, 30), 0xFF0000u);
    dev->BeginScene();
    dev->SetRenderState(D9RS_CULLMODE, D9CULL_NONE);
    Rect(10, 10, 20, 20, 0xFF00FF00u);
    EXPECT_EQ(dev->GetFrontBufferData(0, shot), D9ERR_INVALIDCALL) << "drawn over, not kept";
    dev->EndScene();
    dev->Present(nullptr, nullptr, nullptr, nullptr);
    std::vector<uint32_t> front = Read("uncopied_next_front", true);
    EXPECT_EQ(At(front, 15, 15), 0x00FF00u);
    EXPECT_EQ(At(front, 30, 30), 0xFF0000u);
}

// Indexed quads drawn as the level draws its faces, into a frame read back: the same
// state set again between draws, blended quads overlapping in their order, a state that
// changes, indices rewritten between two draws, and a clear between two draws.
struct JoinedFrame
{
    std::vector<uint32_t> pixels;
    uint64_t draws;               // handed to GL
    std::vector<uint32_t> states; // every render state and stage state afterwards
};

TEST_F(GLDeviceTest, DrawsJoinedLeaveThePictureAndTheStateOfSeparateOnes)
{
    // Quad q covers x from 6q to 6q + 16 and y from 4 to 20 (rows 24 lower from quad 8 on).
    const int kQuads = 12;
    struct QV
    {
        float x, y, z, rhw;
        uint32_t color;
        float u, v;
    };
    D9VertexBuffer* vb = nullptr;
    ASSERT_EQ(dev->CreateVertexBuffer(kQuads * 4 * sizeof(QV), D9USAGE_WRITEONLY,
                                      D9FVF_XYZRHW | D9FVF_DIFFUSE | D9FVF_TEX1, D9POOL_MANAGED,
                                      &vb, nullptr),
              D9_OK);
    auto colour = [](int q)
    {
        return 0x80000000u | (uint32_t)((q * 0x3F) & 0xFF) << 16 |
               (uint32_t)((255 - q * 20) & 0xFF) << 8 | (uint32_t)((q * 90) & 0xFF);
    };
    QV* v = nullptr;
    vb->Lock(0, 0, (void**)&v, 0);
    for (int q = 0; q < kQuads; ++q)
    {
        float x = (float)(6 * (q % 8)), y = q < 8 ? 4.0f : 28.0f;
        uint32_t c = colour(q);
        v[q * 4 + 0] = {x, y, 0.5f, 1, c, 0, 0};
        v[q * 4 + 1] = {x + 16, y, 0.5f, 1, c, 1, 0};
        v[q * 4 + 2] = {x + 16, y + 16, 0.5f, 1, c, 1, 1};
        v[q * 4 + 3] = {x, y + 16, 0.5f, 1, c, 0, 1};
    }
    vb->Unlock();
    D9IndexBuffer* ib = nullptr;
    ASSERT_EQ(dev->CreateIndexBuffer(12 * 2, D9USAGE_WRITEONLY, D9FMT_INDEX16, D9POOL_MANAGED, &ib,
                                     nullptr),
              D9_OK);
    auto writeIndices = [&](uint16_t second)
    {
        // The first six draw a quad; the next six another one (four vertices on).
        uint16_t* idx = nullptr;
        ib->Lock(0, 0, (void**)&idx, 0);
        const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
        for (int k = 0; k < 6; ++k) idx[k] = quad[k], idx[6 + k] = (uint16_t)(quad[k] + second);
        ib->Unlock();
    };
    D9Texture* tex = nullptr;
    ASSERT_EQ(dev->CreateTexture(2, 2, 1, 0, D9FMT_A8R8G8B8, D9POOL_MANAGED, &tex, nullptr), D9_OK);
    D9LockedRect lr;
    tex->LockRect(0, &lr, nullptr, 0);
    const uint32_t texels[4] = {0xFFFFFFFFu, 0xC0FFC0C0u, 0xFFC0C0FFu, 0xE0FFFFFFu};
    for (int i = 0; i < 4; ++i) ((uint32_t*)lr.pBits)[i] = texels[i];
    tex->UnlockRect(0);

    auto frame = [&](bool merge, const char* name)
    {
        D9SetDrawMerging(dev, merge);
        writeIndices(4);
        Clear(0xFF203040u);
        uint64_t before = D9DebugTargetDraws(dev);
        dev->BeginScene();
        dev->SetRenderState(D9RS_CULLMODE, D9CULL_NONE);
        dev->SetRenderState(D9RS_ALPHABLENDENABLE, 1);
        dev->SetRenderState(D9RS_SRCBLEND, D9BLEND_SRCALPHA);
        dev->SetRenderState(D9RS_DESTBLEND, D9BLEND_INVSRCALPHA);
        dev->SetFVF(D9FVF_XYZRHW | D9FVF_DIFFUSE | D9FVF_TEX1);
        dev->SetStreamSource(0, vb, 0, sizeof(QV));
        dev->SetIndices(ib);
        // Five overlapping blended quads, the texture taken off and put back between them.
        for (int q = 0; q < 5; ++q)
        {
            dev->SetTexture(0, tex);
            EXPECT_EQ(dev->DrawIndexedPrimitive(D9PT_TRIANGLELIST, q * 4, 0, 4, 0, 2), D9_OK);
            dev->SetTexture(0, nullptr);
        }
        // Untextured and unblended from here: another state.
        dev->SetRenderState(D9RS_ALPHABLENDENABLE, 0);
        dev->DrawIndexedPrimitive(D9PT_TRIANGLELIST, 5 * 4, 0, 4, 0, 2);
        // Indices rewritten between two draws of the same state: each draws what it was given.
        dev->DrawIndexedPrimitive(D9PT_TRIANGLELIST, 6 * 4, 0, 4, 6, 2);
        writeIndices(8);
        dev->DrawIndexedPrimitive(D9PT_TRIANGLELIST, 6 * 4, 0, 4, 6, 2);
        // A clear between two draws of the same state comes after the first.
        dev->SetRenderState(D9RS_ALPHABLENDENABLE, 1);
        dev->DrawIndexedPrimitive(D9PT_TRIANGLELIST, 8 * 4, 0, 4, 0, 2);
        D9Rect hole = {10, 34, 14, 38};
        dev->Clear(1, &hole, D9CLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0);
        dev->DrawIndexedPrimitive(D9PT_TRIANGLELIST, 10 * 4, 0, 4, 0, 2);
        dev->EndScene();
        JoinedFrame f;
        f.draws = D9DebugTargetDraws(dev) - before;
        f.pixels = Read(name);
        for (uint32_t rs = 0; rs < 256; ++rs)
        {
            uint32_t value = 0;
            dev->GetRenderState(rs, &value);
            f.states.push_back(value);
        }
        for (uint32_t stage = 0; stage < 2; ++stage)
            for (uint32_t t = 1; t < 33; ++t)
            {
                uint32_t value = 0;
                dev->GetTextureStageState(stage, t, &value);
                f.states.push_back(value);
            }
        D9Texture* bound = (D9Texture*)1;
        dev->GetTexture(0, &bound);
        f.states.push_back(bound == nullptr);
        return f;
    };
    JoinedFrame apart = frame(false, "joined_apart"), joined = frame(true, "joined_together");
    EXPECT_EQ(apart.draws, 10u);
    EXPECT_EQ(joined.draws, 5u) << "five quads as one, two more as one, the rest each their own";
    EXPECT_EQ(apart.states, joined.states);
    int differ = 0;
    for (size_t i = 0; i < apart.pixels.size(); ++i) differ += apart.pixels[i] != joined.pixels[i];
    EXPECT_EQ(differ, 0);
    // The scene is what it should be: before the indices are rewritten they draw quad 7
    // (unblended, its own colour), after it quad 8 in the row below; the clear is drawn
    // over quad 8 and under quad 10.
    EXPECT_EQ(At(joined.pixels, 50, 10), colour(7) & 0xFFFFFF);
    EXPECT_NE(At(joined.pixels, 2, 34), 0x203040u);
    EXPECT_EQ(At(joined.pixels, 11, 35), 0xFFFFFFu);
    EXPECT_NE(At(joined.pixels, 13, 35), 0xFFFFFFu);
    tex->Release();
    ib->Release();
    vb->Release();
}

TEST_F(GLDeviceTest, ADepthClearKeepsTheStencilOfAFormatThatHasOne)
{
    dev->SetRenderState(D9RS_CULLMODE, D9CULL_NONE);
    Clear(0xFF000000u);
    dev->Clear(0, nullptr, D9CLEAR_STENCIL, 0, 1.0f, 0);
    // Stencil 1 under a square, written without touching the colour.
    dev->SetRenderState(D9RS_STENCILENABLE, 1);
    dev->SetRenderState(D9RS_STENCILFUNC, D9CMP_ALWAYS);
    dev->SetRenderState(D9RS_STENCILREF, 1);
    dev->SetRenderState(D9RS_STENCILPASS, D9STENCILOP_REPLACE);
    dev->SetRenderState(D9RS_COLORWRITEENABLE, 0);
    Rect(10, 10, 30, 30, 0xFFFFFFFFu);
    dev->SetRenderState(D9RS_COLORWRITEENABLE, 0xF);
    dev->Clear(0, nullptr, D9CLEAR_ZBUFFER, 0, 1.0f, 0);
    // Green only where the stencil is still 1.
    dev->SetRenderState(D9RS_STENCILFUNC, D9CMP_EQUAL);
    dev->SetRenderState(D9RS_STENCILPASS, D9STENCILOP_KEEP);
    Rect(0, 0, kSize, kSize, 0xFF00FF00u);
    dev->SetRenderState(D9RS_STENCILENABLE, 0);
    std::vector<uint32_t> px = Read("stencil_kept");
    EXPECT_EQ(At(px, 20, 20), 0x00FF00u);
    EXPECT_EQ(At(px, 40, 40), 0x000000u);
}

TEST_F(GLDeviceTest, PreTransformedPixelsLandOnWholePixels)
{
    Clear(0xFF000000u);
    dev->SetRenderState(D9RS_CULLMODE, D9CULL_NONE);
    Rect(10, 12, 20, 30, 0xFFFFFFFFu);
    std::vector<uint32_t> px = Read("half_pixel");
    EXPECT_EQ(At(px, 10, 12), 0xFFFFFFu);
    EXPECT_EQ(At(px, 19, 29), 0xFFFFFFu);
    EXPECT_EQ(At(px, 9, 12), 0u);
    EXPECT_EQ(At(px, 20, 12), 0u);
    EXPECT_EQ(At(px, 10, 11), 0u);
    EXPECT_EQ(At(px, 10, 30), 0u);
}

struct CullCase
{
    uint32_t cull;
    bool clockwise; // as seen on screen
    bool pretransformed;
    bool drawn;
};

TEST_F(GLDeviceTest, CullModesJudgeTheWindingOnScreen)
{
    const CullCase cases[] = {
        {D9CULL_NONE, true, false, true}, {D9CULL_NONE, false, false, true},
        {D9CULL_CW, true, false, false},  {D9CULL_CW, false, false, true},
        {D9CULL_CCW, true, false, true},  {D9CULL_CCW, false, false, false},
        {D9CULL_NONE, true, true, true},  {D9CULL_NONE, false, true, true},
        {D9CULL_CW, true, true, false},   {D9CULL_CW, false, true, true},
        {D9CULL_CCW, true, true, true},   {D9CULL_CCW, false, true, false},
    };
    for (const CullCase& c : cases)
    {
        Clear(0xFF000000u);
        dev->SetRenderState(D9RS_CULLMODE, c.cull);
        if (c.pretransformed)
        {
            // y grows downwards: left-bottom, top, right-bottom turns clockwise on screen.
            TVertex cw[3] = {{16, 48, 0.5f, 1, 0xFFFFFFFFu},
                             {32, 16, 0.5f, 1, 0xFFFFFFFFu},
                             {48, 48, 0.5f, 1, 0xFFFFFFFFu}};
            if (!c.clockwise) std::swap(cw[0], cw[2]);
            dev->SetFVF(D9FVF_XYZRHW | D9FVF_DIFFUSE);
            ASSERT_EQ(dev->DrawPrimitiveUP(D9PT_TRIANGLELIST, 1, cw, sizeof(TVertex)), D9_OK);
        }
        else
        {
            // Identity transforms: positions are clip coordinates, y grows upwards.
            struct V
            {
                float x, y, z;
                uint32_t c;
            } cw[3] = {{-0.5f, -0.5f, 0.5f, 0xFFFFFFFFu},
                       {0, 0.5f, 0.5f, 0xFFFFFFFFu},
                       {0.5f, -0.5f, 0.5f, 0xFFFFFFFFu}};
            if (!c.clockwise) std::swap(cw[0], cw[2]);
            dev->SetFVF(D9FVF_XYZ | D9FVF_DIFFUSE);
            ASSERT_EQ(dev->DrawPrimitiveUP(D9PT_TRIANGLELIST, 1, cw, sizeof(V)), D9_OK);
        }
        std::vector<uint32_t> px = Read("cull");
        EXPECT_EQ(At(px, 32, 36) != 0, c.drawn)
            << "cull " << c.cull << (c.clockwise ? " clockwise" : " anticlockwise")
            << (c.pretransformed ? " pre-transformed" : " world");
    }
}

TEST_F(GLDeviceTest, DepthRunsFromZeroToOneAndNothingNearerThanTheNearPlaneShows)
{
    D9Matrix proj;
    D9XMatrixPerspectiveFovRH(&proj, D9X_PI / 4, 1.0f, 1.0f, 100.0f);
    dev->SetTransform(D9TS_PROJECTION, &proj);
    dev->SetRenderState(D9RS_CULLMODE, D9CULL_NONE);
    dev->SetFVF(D9FVF_XYZ | D9FVF_DIFFUSE);
    struct V
    {
        float x, y, z;
        uint32_t c;
    };
    auto quad = [&](float half, float z, uint32_t color)
    {
        V v[4] = {{-half, -half, z, color},
                  {half, -half, z, color},
                  {half, half, z, color},
                  {-half, half, z, color}};
        dev->DrawPrimitiveUP(D9PT_TRIANGLEFAN, 2, v, sizeof(V));
    };
    Clear(0xFF000000u);
    quad(1.0f, -3.0f, 0xFF00FF00u);   // near, drawn first
    quad(30.0f, -50.0f, 0xFFFF0000u); // far and large, drawn after: hidden where the near one is
    quad(0.2f, -0.5f, 0xFF0000FFu);   // between the eye and the near plane: clipped away
    std::vector<uint32_t> px = Read("depth");
    EXPECT_EQ(At(px, 32, 32), 0x00FF00u);
    EXPECT_EQ(At(px, 2, 2), 0xFF0000u);
    // With the test reversed the far one wins; with depth off the last drawn wins.
    Clear(0xFF000000u);
    dev->SetRenderState(D9RS_ZFUNC, D9CMP_GREATER);
    dev->Clear(0, nullptr, D9CLEAR_ZBUFFER, 0, 0.0f, 0);
    quad(30.0f, -50.0f, 0xFFFF0000u);
    quad(1.0f, -3.0f, 0xFF00FF00u);
    EXPECT_EQ(At(Read("depth_greater"), 32, 32), 0xFF0000u);
    dev->SetRenderState(D9RS_ZENABLE, D9ZB_FALSE);
    quad(1.0f, -3.0f, 0xFF00FF00u);
    EXPECT_EQ(At(Read("depth_off"), 32, 32), 0x00FF00u);
}

struct LightCase
{
    const char* name;
    uint32_t type;
    D9Vector3 position, direction;
    float range;
    bool lit;
};

TEST_F(GLDeviceTest, DirectionalAndPointLightsInWorldSpace)
{
    const LightCase cases[] = {
        {"directional towards the face", D9LIGHT_DIRECTIONAL, {0, 0, 0}, {0, 0, -1}, 0, true},
        {"directional from behind", D9LIGHT_DIRECTIONAL, {0, 0, 0}, {0, 0, 1}, 0, false},
        {"point in range", D9LIGHT_POINT, {0, 0, -8}, {0, 0, 0}, 5, true},
        {"point out of range", D9LIGHT_POINT, {0, 0, -8}, {0, 0, 0}, 1, false},
        {"point behind the face", D9LIGHT_POINT, {0, 0, -12}, {0, 0, 0}, 50, false},
    };
    D9Matrix proj, view;
    D9XMatrixPerspectiveFovRH(&proj, D9X_PI / 4, 1.0f, 1.0f, 100.0f);
    // The camera stands aside and turned, so a light that ignored the view would miss.
    D9Vector3 eye = {4, 0, 0}, at = {0, 0, -10}, up = {0, 1, 0};
    D9XMatrixLookAtRH(&view, &eye, &at, &up);
    for (const LightCase& c : cases)
    {
        LitScene(proj, view, c.type, c.position, c.direction, c.range);
        // A square at z = -10 facing +z, towards the camera.
        LVertex v[4] = {{-2, -2, -10, 0, 0, 1},
                        {2, -2, -10, 0, 0, 1},
                        {2, 2, -10, 0, 0, 1},
                        {-2, 2, -10, 0, 0, 1}};
        dev->SetFVF(D9FVF_XYZ | D9FVF_NORMAL);
        ASSERT_EQ(dev->DrawPrimitiveUP(D9PT_TRIANGLEFAN, 2, v, sizeof(LVertex)), D9_OK);
        D9Vector3 centre = {0, 0, -10}, s;
        D9Matrix vp = view * proj;
        D9XVec3TransformCoord(&s, &centre, &vp);
        int x = (int)((s.x + 1) * 0.5f * kSize), y = (int)((1 - s.y) * 0.5f * kSize);
        std::string file = std::string("light ") + c.name;
        for (char& ch : file)
            if (ch == ' ') ch = '_';
        std::vector<uint32_t> px = Read(file.c_str());
        uint32_t g = (At(px, x, y) >> 8) & 0xFF;
        if (c.lit)
            EXPECT_GT(g, 100u) << c.name;
        else
            EXPECT_LT(g, 8u) << c.name;
    }
}

// Two squares of one vertex buffer, drawn as two ranges (as a model's groups are), a point light
// beside one of them. The buffer's box from its writer covers both: each range is still lit by
// its own vertices, and a box from before the buffer was written again is not used.
TEST_F(GLDeviceTest, LightsAreCutByEachRangeOfABufferWithItsWritersBox)
{
    D9Matrix proj, view;
    D9XMatrixPerspectiveFovRH(&proj, D9X_PI / 4, 1.0f, 1.0f, 100.0f);
    D9Vector3 eye = {0, 0, 10}, at = {0, 0, -10}, up = {0, 1, 0};
    D9XMatrixLookAtRH(&view, &eye, &at, &up);
    D9VertexBuffer* vb = nullptr;
    D9IndexBuffer* ib = nullptr;
    ASSERT_EQ(dev->CreateVertexBuffer(8 * sizeof(LVertex), 0, D9FVF_XYZ | D9FVF_NORMAL,
                                      D9POOL_MANAGED, &vb, nullptr),
              D9_OK);
    ASSERT_EQ(dev->CreateIndexBuffer(12 * 2, 0, D9FMT_INDEX16, D9POOL_MANAGED, &ib, nullptr),
              D9_OK);
    uint16_t* ind = nullptr;
    ib->Lock(0, 0, (void**)&ind, 0);
    const uint16_t quads[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    memcpy(ind, quads, sizeof quads);
    ib->Unlock();
    // The left square at x from left to left + 2, the right one from 1 to 3.
    auto write = [&](float left, bool box)
    {
        LVertex* v = nullptr;
        vb->Lock(0, 0, (void**)&v, 0);
        const float xs[2] = {left, 1};
        for (int q = 0; q < 2; ++q)
        {
            v[q * 4 + 0] = {xs[q], -1, -10, 0, 0, 1};
            v[q * 4 + 1] = {xs[q] + 2, -1, -10, 0, 0, 1};
            v[q * 4 + 2] = {xs[q] + 2, 1, -10, 0, 0, 1};
            v[q * 4 + 3] = {xs[q], 1, -10, 0, 0, 1};
        }
        vb->Unlock();
        const float lo[3] = {std::min(left, 1.0f), -1, -10},
                    hi[3] = {std::max(left + 2, 3.0f), 1, -10};
        if (box) D9SetVertexBounds(vb, sizeof(LVertex), lo, hi);
    };
    struct
    {
        const char* name;
        float left;  // of the left square
        bool box;    // its writer gives the buffer's box
        float light; // the light's x, at z = -9, range 2
        bool leftLit, rightLit;
    } cases[] = {
        {"light by the right square", -3, true, 2, false, true},
        {"light far from both", -3, true, 40, false, false},
        {"left square moved to the light", -7, false, -6, true, false},
    };
    // Each case twice: the second frame finds what the first kept.
    for (const auto& c : cases)
        for (int frame = 0; frame < 2; ++frame)
        {
            // The box of a layout with the left square at -3 is given first, then the buffer is
            // written again without one: that box no longer holds.
            write(-3, true);
            if (!c.box) write(c.left, false);
            LitScene(proj, view, D9LIGHT_POINT, {c.light, 0, -9}, {0, 0, 0}, 2);
            dev->SetFVF(D9FVF_XYZ | D9FVF_NORMAL);
            dev->SetStreamSource(0, vb, 0, sizeof(LVertex));
            dev->SetIndices(ib);
            ASSERT_EQ(dev->DrawIndexedPrimitive(D9PT_TRIANGLELIST, 0, 0, 4, 0, 2), D9_OK);
            ASSERT_EQ(dev->DrawIndexedPrimitive(D9PT_TRIANGLELIST, 0, 4, 4, 6, 2), D9_OK);
            D9Matrix vp = view * proj;
            auto green = [&](const std::vector<uint32_t>& px, float x)
            {
                D9Vector3 p = {x, 0, -10}, sp;
                D9XVec3TransformCoord(&sp, &p, &vp);
                int sx = (int)((sp.x + 1) * 0.5f * kSize), sy = (int)((1 - sp.y) * 0.5f * kSize);
                return (At(px, sx, sy) >> 8) & 0xFF;
            };
            std::string file = std::string("ranges ") + c.name;
            for (char& ch : file)
                if (ch == ' ') ch = '_';
            std::vector<uint32_t> px = Read(file.c_str());
            const uint32_t left = green(px, c.left + 1), right = green(px, 2);
            if (c.leftLit)
                EXPECT_GT(left, 0u) << c.name;
            else
                EXPECT_EQ(left, 0u) << c.name;
            if (c.rightLit)
                EXPECT_GT(right, 0u) << c.name;
            else
                EXPECT_EQ(right, 0u) << c.name;
        }
    dev->SetStreamSource(0, nullptr, 0, 0);
    dev->SetIndices(nullptr);
    vb->Release();
    ib->Release();
}

TEST_F(GLDeviceTest, AStageWithoutATexturePassesTheColourOn)
{
    dev->SetRenderState(D9RS_CULLMODE, D9CULL_NONE);
    // Stage 0 modulates its (missing) texture by the vertex colour: the colour shows.
    Clear(0xFF000000u);
    Rect(0, 0, 32, 64, 0xFFC08040u);
    // A green texture on stage 1 over a stage 0 without one: green times the vertex colour.
    D9Texture* tex = nullptr;
    ASSERT_EQ(dev->CreateTexture(2, 2, 1, 0, D9FMT_A8R8G8B8, D9POOL_MANAGED, &tex, nullptr), D9_OK);
    D9LockedRect lr;
    tex->LockRect(0, &lr, nullptr, 0);
    for (int i = 0; i < 4; ++i) ((uint32_t*)lr.pBits)[i] = 0xFF00FF00u;
    tex->UnlockRect(0);
    dev->SetTexture(1, tex);
    dev->SetTextureStageState(1, D9TSS_COLOROP, D9TOP_MODULATE);
    dev->SetTextureStageState(1, D9TSS_TEXCOORDINDEX, 0);
    TVertex v[4] = {{32, 0, 0.5f, 1, 0xFFFFFFFFu},
                    {64, 0, 0.5f, 1, 0xFFFFFFFFu},
                    {64, 64, 0.5f, 1, 0xFFFFFFFFu},
                    {32, 64, 0.5f, 1, 0xFFFFFFFFu}};
    struct TV
    {
        TVertex p;
        float u, v;
    } tv[4];
    for (int i = 0; i < 4; ++i) tv[i] = {v[i], 0.5f, 0.5f};
    dev->SetFVF(D9FVF_XYZRHW | D9FVF_DIFFUSE | D9FVF_TEX1);
    ASSERT_EQ(dev->DrawPrimitiveUP(D9PT_TRIANGLEFAN, 2, tv, sizeof(TV)), D9_OK);
    std::vector<uint32_t> px = Read("stage_passes");
    EXPECT_EQ(At(px, 10, 10), 0xC08040u);
    EXPECT_EQ(At(px, 50, 10), 0x00FF00u);
    // A disabled stage 0 ends the cascade: the green stage after it does nothing.
    dev->SetTextureStageState(0, D9TSS_COLOROP, D9TOP_DISABLE);
    Rect(32, 0, 64, 64, 0xFF4080C0u);
    EXPECT_EQ(At(Read("stage_disabled"), 50, 10), 0x4080C0u);
    tex->Release();
}

TEST_F(GLDeviceTest, TexturesKeepTheirByteOrderAndSampleWithOnlyTheTopLevelFilled)
{
    dev->SetRenderState(D9RS_CULLMODE, D9CULL_NONE);
    // A full mip chain with only level 0 written, sampled with mip filtering and shrunk.
    D9Texture* tex = nullptr;
    ASSERT_EQ(dev->CreateTexture(64, 64, 0, 0, D9FMT_A8R8G8B8, D9POOL_MANAGED, &tex, nullptr),
              D9_OK);
    D9LockedRect lr;
    tex->LockRect(0, &lr, nullptr, 0);
    for (int i = 0; i < 64 * 64; ++i) ((uint32_t*)lr.pBits)[i] = 0xFF2060A0u;
    tex->UnlockRect(0);
    D9Texture* tex16 = nullptr;
    ASSERT_EQ(dev->CreateTexture(2, 2, 1, 0, D9FMT_A4R4G4B4, D9POOL_MANAGED, &tex16, nullptr),
              D9_OK);
    tex16->LockRect(0, &lr, nullptr, 0);
    for (int i = 0; i < 4; ++i)
        ((uint16_t*)lr.pBits)[i] = 0xFF80; // red full, green half, blue none
    tex16->UnlockRect(0);
    for (uint32_t t :
         {(uint32_t)D9SAMP_MINFILTER, (uint32_t)D9SAMP_MAGFILTER, (uint32_t)D9SAMP_MIPFILTER})
        dev->SetSamplerState(0, t, D9TEXF_LINEAR);
    struct TV
    {
        float x, y, z, rhw, u, v;
    };
    auto quad = [&](float x0, float x1)
    {
        TV q[4] = {{x0, 0, 0.5f, 1, 0, 0},
                   {x1, 0, 0.5f, 1, 1, 0},
                   {x1, 8, 0.5f, 1, 1, 1},
                   {x0, 8, 0.5f, 1, 0, 1}};
        dev->SetFVF(D9FVF_XYZRHW | D9FVF_TEX1);
        dev->DrawPrimitiveUP(D9PT_TRIANGLEFAN, 2, q, sizeof(TV));
    };
    Clear(0xFF000000u);
    dev->SetTexture(0, tex);
    quad(0, 8);
    dev->SetTexture(0, tex16);
    quad(32, 40);
    std::vector<uint32_t> px = Read("texture_upload");
    EXPECT_EQ(At(px, 4, 4), 0x2060A0u);
    uint32_t c = At(px, 36, 4);
    EXPECT_EQ(c >> 16, 0xFFu);
    EXPECT_NEAR((int)((c >> 8) & 0xFF), 0x88, 2);
    EXPECT_EQ(c & 0xFF, 0u);
    // Rewriting a bound texture shows at the next draw.
    dev->SetTexture(0, tex);
    tex->LockRect(0, &lr, nullptr, 0);
    for (int i = 0; i < 64 * 64; ++i) ((uint32_t*)lr.pBits)[i] = 0xFFFFFF00u;
    tex->UnlockRect(0);
    quad(0, 8);
    EXPECT_EQ(At(Read("texture_rewrite"), 4, 4), 0xFFFF00u);
    tex->Release();
    tex16->Release();
}

TEST_F(GLDeviceTest, HandedTexelsSampleAndATextureNeverWrittenSamplesAsZero)
{
    dev->SetRenderState(D9RS_CULLMODE, D9CULL_NONE);
    dev->SetRenderState(D9RS_ALPHABLENDENABLE, 0);
    for (uint32_t t :
         {(uint32_t)D9SAMP_MINFILTER, (uint32_t)D9SAMP_MAGFILTER, (uint32_t)D9SAMP_MIPFILTER})
        dev->SetSamplerState(0, t, D9TEXF_LINEAR);
    // Every level handed over, each its own colour: drawn at a quarter of its size, the
    // quad shows level 2.
    D9Texture* handed = nullptr;
    ASSERT_EQ(dev->CreateTexture(32, 32, 0, 0, D9FMT_X8R8G8B8, D9POOL_MANAGED, &handed, nullptr),
              D9_OK);
    const uint32_t colors[6] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu,
                                0xFFFFFF00u, 0xFF00FFFFu, 0xFFFF00FFu};
    for (uint32_t level = 0, side = 32; level < handed->GetLevelCount(); level++, side /= 2)
    {
        D9Texels texels((size_t)side * side, colors[level]);
        ASSERT_EQ(handed->TakeLevelTexels(level, &texels), D9_OK);
    }
    D9Texture* blank = nullptr;
    ASSERT_EQ(dev->CreateTexture(16, 16, 0, 0, D9FMT_A8R8G8B8, D9POOL_MANAGED, &blank, nullptr),
              D9_OK);
    struct TV
    {
        float x, y, z, rhw, u, v;
    };
    auto quad = [&](float x0, float y0, float side)
    {
        TV q[4] = {{x0, y0, 0.5f, 1, 0, 0},
                   {x0 + side, y0, 0.5f, 1, 1, 0},
                   {x0 + side, y0 + side, 0.5f, 1, 1, 1},
                   {x0, y0 + side, 0.5f, 1, 0, 1}};
        dev->SetFVF(D9FVF_XYZRHW | D9FVF_TEX1);
        dev->DrawPrimitiveUP(D9PT_TRIANGLEFAN, 2, q, sizeof(TV));
    };
    Clear(0xFFFFFFFFu);
    dev->SetTexture(0, handed);
    quad(0, 0, 32);
    quad(40, 0, 8);
    dev->SetTexture(0, blank);
    quad(40, 16, 16);
    std::vector<uint32_t> px = Read("texture_handed");
    dev->SetTexture(0, nullptr);
    EXPECT_EQ(At(px, 10, 10), 0xFF0000u);
    EXPECT_EQ(At(px, 44, 4), 0x0000FFu);
    EXPECT_EQ(At(px, 48, 24), 0u);
    EXPECT_EQ(At(px, 60, 60), 0xFFFFFFu); // outside every quad
    handed->Release();
    blank->Release();
}

TEST_F(GLDeviceTest, BuffersWithBaseVertexAndAVertexProgram)
{
    dev->SetRenderState(D9RS_CULLMODE, D9CULL_NONE);
    // Two squares in one buffer; the second drawn through the same indices and a base vertex.
    D9VertexBuffer* vb = nullptr;
    ASSERT_EQ(dev->CreateVertexBuffer(8 * sizeof(TVertex), D9USAGE_WRITEONLY,
                                      D9FVF_XYZRHW | D9FVF_DIFFUSE, D9POOL_MANAGED, &vb, nullptr),
              D9_OK);
    TVertex* v = nullptr;
    vb->Lock(0, 0, (void**)&v, 0);
    float xs[2] = {0, 32};
    uint32_t cs[2] = {0xFFFF0000u, 0xFF00FFFFu};
    for (int q = 0; q < 2; ++q)
    {
        v[q * 4 + 0] = {xs[q], 0, 0.5f, 1, cs[q]};
        v[q * 4 + 1] = {xs[q] + 16, 0, 0.5f, 1, cs[q]};
        v[q * 4 + 2] = {xs[q] + 16, 16, 0.5f, 1, cs[q]};
        v[q * 4 + 3] = {xs[q], 16, 0.5f, 1, cs[q]};
    }
    vb->Unlock();
    D9IndexBuffer* ib = QuadIndices();
    ASSERT_NE(ib, nullptr);
    Clear(0xFF000000u);
    dev->SetFVF(D9FVF_XYZRHW | D9FVF_DIFFUSE);
    dev->SetStreamSource(0, vb, 0, sizeof(TVertex));
    dev->SetIndices(ib);
    ASSERT_EQ(dev->DrawIndexedPrimitive(D9PT_TRIANGLELIST, 0, 0, 4, 0, 2), D9_OK);
    ASSERT_EQ(dev->DrawIndexedPrimitive(D9PT_TRIANGLELIST, 4, 0, 4, 0, 2), D9_OK);

    // A vertex program: position through c0..c3, colour from c4.
    const char* text = "!!ARBvp1.0\n"
                       "PARAM m[4] = { program.env[0..3] };\n"
                       "TEMP p;\n"
                       "DP4 p.x, m[0], vertex.position;\n"
                       "DP4 p.y, m[1], vertex.position;\n"
                       "DP4 p.z, m[2], vertex.position;\n"
                       "DP4 p.w, m[3], vertex.position;\n"
                       "MAD p.z, p.z, 2.0, -p.w;\n"
                       "MOV result.position, p;\n"
                       "MOV result.color, program.env[4];\n"
                       "END\n";
    D9VertexShader* vs = nullptr;
    ASSERT_EQ(dev->CreateVertexShader((const uint32_t*)text, &vs), D9_OK);
    struct P
    {
        float x, y, z;
    } tri[3] = {{-1, -1, 0.5f}, {-0.5f, -1, 0.5f}, {-1, -0.5f, 0.5f}};
    const float consts[5][4] = {
        {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}, {1, 1, 0, 1}};
    dev->SetFVF(D9FVF_XYZ);
    dev->SetVertexShader(vs);
    dev->SetVertexShaderConstantF(0, &consts[0][0], 5);
    ASSERT_EQ(dev->DrawPrimitiveUP(D9PT_TRIANGLELIST, 1, tri, sizeof(P)), D9_OK);
    dev->SetVertexShader(nullptr);
    std::vector<uint32_t> px = Read("buffers_program");
    EXPECT_EQ(At(px, 8, 8), 0xFF0000u);
    EXPECT_EQ(At(px, 40, 8), 0x00FFFFu);
    EXPECT_EQ(At(px, 24, 8), 0u);
    EXPECT_EQ(At(px, 2, 61), 0xFFFF00u); // bottom-left corner: the program's colour
    vs->Release();
    vb->Release();
    ib->Release();
}

// A lit square's colour where one material value (diffuse, ambient or emissive) shows: the
// material's value when the material is the source, the vertex colour when that is. GL is
// handed a material value only when it may hold another: one that followed the vertex colour,
// one from before a reset, one a state block put back, are all handed again.
TEST_F(GLDeviceTest, TheMaterialShowsAfterVertexColoursResetsAndStateBlocks)
{
    struct CV
    {
        float x, y, z, nx, ny, nz;
        uint32_t color;
    };
    const CV square[4] = {{-2, -2, -10, 0, 0, 1, 0xFF00FF00u},
                          {2, -2, -10, 0, 0, 1, 0xFF00FF00u},
                          {2, 2, -10, 0, 0, 1, 0xFF00FF00u},
                          {-2, 2, -10, 0, 0, 1, 0xFF00FF00u}};
    struct
    {
        const char* name;
        uint32_t source; // the render state choosing the value's source
        D9ColorValue D9Material::*value;
    } cases[] = {
        {"diffuse", D9RS_DIFFUSEMATERIALSOURCE, &D9Material::Diffuse},
        {"ambient", D9RS_AMBIENTMATERIALSOURCE, &D9Material::Ambient},
        {"emissive", D9RS_EMISSIVEMATERIALSOURCE, &D9Material::Emissive},
    };
    D9Matrix proj, view;
    D9XMatrixPerspectiveFovRH(&proj, D9X_PI / 4, 1.0f, 1.0f, 100.0f);
    D9Vector3 eye = {0, 0, 0}, at = {0, 0, -10}, up = {0, 1, 0};
    D9XMatrixLookAtRH(&view, &eye, &at, &up);
    for (const auto& c : cases)
    {
        auto material = [&](D9ColorValue colour)
        {
            D9Material m;
            memset(&m, 0, sizeof m);
            m.*c.value = colour;
            dev->SetMaterial(&m);
        };
        const D9ColorValue red = {1, 0, 0, 1}, blue = {0, 0, 1, 1};
        // The scene: a white light straight at the square, a white ambient, every source the
        // material's but the one the step chooses.
        auto scene = [&]()
        {
            LitScene(proj, view, D9LIGHT_DIRECTIONAL, {0, 0, 0}, {0, 0, -1}, 0);
            dev->SetRenderState(D9RS_AMBIENT, 0xFFFFFFFFu);
            dev->SetRenderState(D9RS_COLORVERTEX, 1);
            for (uint32_t rs : {D9RS_DIFFUSEMATERIALSOURCE, D9RS_AMBIENTMATERIALSOURCE,
                                D9RS_EMISSIVEMATERIALSOURCE, D9RS_SPECULARMATERIALSOURCE})
                dev->SetRenderState(rs, D9MCS_MATERIAL);
            material(red);
            dev->SetFVF(D9FVF_XYZ | D9FVF_NORMAL | D9FVF_DIFFUSE);
        };
        auto shown = [&](const char* step)
        {
            Clear(0xFF000000u);
            EXPECT_EQ(dev->DrawPrimitiveUP(D9PT_TRIANGLEFAN, 2, square, sizeof(CV)), D9_OK);
            std::string file = std::string("material ") + c.name + " " + step;
            for (char& ch : file)
                if (ch == ' ') ch = '_';
            const uint32_t px = At(Read(file.c_str()), kSize / 2, kSize / 2);
            const uint32_t r = px >> 16 & 0xFF, g = px >> 8 & 0xFF, b = px & 0xFF;
            return r > 200 && g < 40 && b < 40   ? 'r'
                   : g > 200 && r < 40 && b < 40 ? 'g'
                   : b > 200 && r < 40 && g < 40 ? 'b'
                                                 : '?';
        };
        SCOPED_TRACE(c.name);
        scene();
        EXPECT_EQ(shown("material"), 'r');
        dev->SetRenderState(c.source, D9MCS_COLOR1);
        EXPECT_EQ(shown("vertex colour"), 'g');
        // The material was not set again: GL's copy of it followed the vertex colour.
        dev->SetRenderState(c.source, D9MCS_MATERIAL);
        EXPECT_EQ(shown("material again"), 'r');
        dev->SetRenderState(c.source, D9MCS_COLOR1);
        EXPECT_EQ(shown("vertex colour again"), 'g');
        material(red);
        dev->SetRenderState(c.source, D9MCS_MATERIAL);
        EXPECT_EQ(shown("material set again"), 'r');

        // A reset brings the device's defaults back; the same material is then handed again.
        dev->EndScene();
        D9PresentParams p = Params();
        ASSERT_EQ(dev->Reset(&p), D9_OK);
        dev->BeginScene();
        scene();
        EXPECT_EQ(shown("after a reset"), 'r');

        // A state block with a blue material, applied over the red one, and the red set back.
        ASSERT_EQ(dev->BeginStateBlock(), D9_OK);
        material(blue);
        D9StateBlock* block = nullptr;
        ASSERT_EQ(dev->EndStateBlock(&block), D9_OK);
        EXPECT_EQ(shown("before the block"), 'r');
        ASSERT_EQ(block->Apply(), D9_OK);
        EXPECT_EQ(shown("block applied"), 'b');
        material(red);
        EXPECT_EQ(shown("red set back"), 'r');
        ASSERT_EQ(block->Apply(), D9_OK);
        EXPECT_EQ(shown("block applied again"), 'b');
        block->Release();
    }
}

// Pre-transformed squares from vertex buffers, drawn, written again (all or part of them) or
// let go of and made anew, and drawn again between draws from other buffers and from memory:
// each draw shows what its buffer held when it drew.
TEST_F(GLDeviceTest, VertexBuffersWrittenAgainOrMadeAnewDrawTheirNewContents)
{
    dev->SetRenderState(D9RS_CULLMODE, D9CULL_NONE);
    dev->SetFVF(D9FVF_XYZRHW | D9FVF_DIFFUSE);
    D9IndexBuffer* ib = QuadIndices();
    ASSERT_NE(ib, nullptr);
    // The square's four vertices come after "pad" others, which are not drawn.
    auto make = [&](uint32_t usage, uint32_t pad)
    {
        D9VertexBuffer* vb = nullptr;
        EXPECT_EQ(dev->CreateVertexBuffer((pad + 4) * sizeof(TVertex), usage | D9USAGE_WRITEONLY,
                                          D9FVF_XYZRHW | D9FVF_DIFFUSE,
                                          usage & D9USAGE_DYNAMIC ? D9POOL_DEFAULT : D9POOL_MANAGED,
                                          &vb, nullptr),
                  D9_OK);
        return vb;
    };
    // A square at x from x0 to x0 + 16, rows 8 to 24 ("corner": its first vertex only), with
    // the "lead" vertices before it written too.
    auto write =
        [&](D9VertexBuffer* vb, float x0, uint32_t colour, bool corner, uint32_t pad, uint32_t lead)
    {
        TVertex* v = nullptr;
        const uint32_t first = corner ? pad : pad - lead;
        ASSERT_EQ(vb->Lock(first * sizeof(TVertex),
                           (corner ? 1 : lead + 4) * (uint32_t)sizeof(TVertex), (void**)&v, 0),
                  D9_OK);
        if (!corner)
            for (uint32_t i = 0; i < lead; i++) *v++ = {0, 0, 0.5f, 1, 0};
        v[0] = {x0, 8, 0.5f, 1, colour};
        if (!corner)
        {
            v[1] = {x0 + 16, 8, 0.5f, 1, colour};
            v[2] = {x0 + 16, 24, 0.5f, 1, colour};
            v[3] = {x0, 24, 0.5f, 1, colour};
        }
        vb->Unlock();
    };
    auto draw = [&](D9VertexBuffer* vb, bool indexed, uint32_t pad)
    {
        dev->SetStreamSource(0, vb, 0, sizeof(TVertex));
        dev->SetIndices(ib);
        if (indexed)
            EXPECT_EQ(dev->DrawIndexedPrimitive(D9PT_TRIANGLELIST, (int32_t)pad, 0, 4, 0, 2),
                      D9_OK);
        else
            EXPECT_EQ(dev->DrawPrimitive(D9PT_TRIANGLEFAN, pad, 2), D9_OK);
    };
    // A square from memory between the buffers' draws, in the bottom row.
    auto fromMemory = [&]() { Rect(0, 48, 16, 64, 0xFFFFFFFFu); };
    struct
    {
        const char* name;
        uint32_t usage;
        int change; // 0: written again whole, 1: its first vertex only, 2: made anew
        bool indexed;
        uint32_t pad = 0, lead = 0; // vertices before the square, and how many of them written
    } cases[] = {
        {"static written again", 0, 0, false},
        {"static written again, indexed", 0, 0, true},
        {"dynamic written again", D9USAGE_DYNAMIC, 0, false},
        {"dynamic corner written again, indexed", D9USAGE_DYNAMIC, 1, true},
        {"static corner written again", 0, 1, false},
        {"static made anew, indexed", 0, 2, true},
        {"dynamic made anew", D9USAGE_DYNAMIC, 2, false},
        // Writes larger than what GL is handed at once, the square in the last piece.
        {"dynamic written again whole, in pieces, indexed", D9USAGE_DYNAMIC, 0, true, 1000, 1000},
        {"static written again from within, in pieces", 0, 0, false, 1000, 299},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        D9VertexBuffer* a = make(c.usage, c.pad);
        D9VertexBuffer* b = make(c.usage, c.pad);
        write(a, 0, 0xFFFF0000u, false, c.pad, c.pad);
        write(b, 32, 0xFF0000FFu, false, c.pad, c.pad);
        Clear(0xFF000000u);
        draw(a, c.indexed, c.pad);
        draw(b, c.indexed, c.pad);
        fromMemory();
        std::vector<uint32_t> px = Read("buffers first");
        EXPECT_EQ(At(px, 8, 16), 0xFF0000u);
        EXPECT_EQ(At(px, 40, 16), 0x0000FFu);
        // The left square goes green and moves right by 4 (made anew or written whole), or
        // its top-left corner alone turns green.
        if (c.change == 2)
        {
            a->Release();
            a = make(c.usage, c.pad);
        }
        write(a, c.change == 1 ? 0.0f : 4.0f, 0xFF00FF00u, c.change == 1, c.pad, c.lead);
        Clear(0xFF000000u);
        draw(b, c.indexed, c.pad);
        draw(a, c.indexed, c.pad);
        fromMemory();
        draw(b, c.indexed, c.pad);
        px = Read("buffers again");
        EXPECT_EQ(At(px, 40, 16), 0x0000FFu);
        EXPECT_EQ(At(px, 8, 60), 0xFFFFFFu);
        if (c.change == 1)
        {
            // Shaded between the corners: green at the one written, red at the far one.
            const uint32_t near = At(px, 0, 8), far = At(px, 15, 23);
            EXPECT_TRUE((near >> 8 & 0xFF) > 200 && (near >> 16) < 40) << std::hex << near;
            EXPECT_TRUE((far >> 16) > 200 && (far >> 8 & 0xFF) < 40) << std::hex << far;
        }
        else
        {
            EXPECT_EQ(At(px, 2, 16), 0u) << "the square moved off";
            EXPECT_EQ(At(px, 12, 16), 0x00FF00u);
            EXPECT_EQ(At(px, 19, 16), 0x00FF00u);
        }
        dev->SetStreamSource(0, nullptr, 0, 0);
        a->Release();
        b->Release();
    }
    dev->SetIndices(nullptr);
    ib->Release();
}

// Indices drawn from memory are the ones the draw was handed: the memory written again right
// after the draw, a draw whose indices are more than GL holds of them at once, and draws from
// memory among joined draws each show their own quad.
TEST_F(GLDeviceTest, IndicesFromMemoryAreReadWhenDrawn)
{
    dev->SetRenderState(D9RS_CULLMODE, D9CULL_NONE);
    dev->SetFVF(D9FVF_XYZRHW | D9FVF_DIFFUSE);
    // Three squares side by side, 16 wide from x = 0, 24 and 48, rows 8 to 24.
    std::vector<TVertex> v;
    const uint32_t colours[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    for (int q = 0; q < 3; q++)
    {
        const float x = 24.0f * (float)q;
        v.push_back({x, 8, 0.5f, 1, colours[q]});
        v.push_back({x + 16, 8, 0.5f, 1, colours[q]});
        v.push_back({x + 16, 24, 0.5f, 1, colours[q]});
        v.push_back({x, 24, 0.5f, 1, colours[q]});
    }
    auto quad = [](uint16_t q, uint16_t* out)
    {
        const uint16_t at[6] = {0, 1, 2, 0, 2, 3};
        for (int i = 0; i < 6; i++) out[i] = (uint16_t)(4 * q + at[i]);
    };
    auto draw = [&](const std::vector<uint16_t>& indices)
    {
        EXPECT_EQ(dev->DrawIndexedPrimitiveUP(D9PT_TRIANGLELIST, 0, (uint32_t)v.size(),
                                              (uint32_t)indices.size() / 3, indices.data(),
                                              D9FMT_INDEX16, v.data(), sizeof(TVertex)),
                  D9_OK);
    };
    auto shows = [&](const char* name, bool red, bool green, bool blue)
    {
        std::vector<uint32_t> px = Read(name);
        EXPECT_EQ(At(px, 8, 16), red ? 0xFF0000u : 0u) << name;
        EXPECT_EQ(At(px, 32, 16), green ? 0x00FF00u : 0u) << name;
        EXPECT_EQ(At(px, 56, 16), blue ? 0x0000FFu : 0u) << name;
    };

    // One index array, written again after each draw: the red square, then the blue one.
    std::vector<uint16_t> indices(6);
    Clear(0xFF000000u);
    quad(0, indices.data());
    draw(indices);
    quad(2, indices.data());
    draw(indices);
    quad(1, indices.data()); // after the last draw: never drawn
    shows("the same memory twice", true, false, true);

    // Well over a megabyte of indices: empty triangles, then the green square at the end.
    std::vector<uint16_t> many(3 * 200000, 0);
    quad(1, many.data() + many.size() - 6);
    for (int frame = 0; frame < 2; frame++)
    {
        Clear(0xFF000000u);
        draw(indices); // the last written: the green square
        quad(0, indices.data());
        draw(indices);
        draw(many);
        shows("many indices", true, true, false);
    }
}

} // namespace

// The benchmark's plain GL draws do the device's work: the same textured, transformed,
// indexed quad comes out the same, and the device draws correctly again after them.
TEST_F(GLDeviceTest, PlainGLDrawsWhatTheDeviceDrawsAndHandsTheStateBack)
{
    struct Vertex
    {
        float x, y, z;
        uint32_t color;
        float u, v;
    };
    D9VertexBuffer* vb = nullptr;
    D9IndexBuffer* ib = QuadIndices();
    D9Texture* tex = nullptr;
    ASSERT_NE(ib, nullptr);
    ASSERT_EQ(dev->CreateVertexBuffer(8 * sizeof(Vertex), 0, 0, D9POOL_MANAGED, &vb, nullptr),
              D9_OK);
    ASSERT_EQ(dev->CreateTexture(2, 2, 1, 0, D9FMT_A8R8G8B8, D9POOL_MANAGED, &tex, nullptr), D9_OK);
    Vertex* v = nullptr;
    vb->Lock(0, 0, (void**)&v, 0);
    // Four vertices of padding, then the quad: it is drawn with a base vertex of 4.
    for (int i = 0; i < 4; ++i) v[i] = {};
    v[4] = {-1, -1, 0, 0xFFFFFFFFu, 0, 1};
    v[5] = {1, -1, 0, 0xFFFFFF00u, 1, 1};
    v[6] = {1, 1, 0, 0xFFFFFFFFu, 1, 0};
    v[7] = {-1, 1, 0, 0xFF00FFFFu, 0, 0};
    vb->Unlock();
    D9LockedRect lr;
    tex->LockRect(0, &lr, nullptr, 0);
    const uint32_t texels[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
    for (int y = 0; y < 2; ++y) memcpy((uint8_t*)lr.pBits + y * lr.Pitch, &texels[y * 2], 8);
    tex->UnlockRect(0);
    D9PlainDraw d = {};
    d.texture = 0;
    d.blend = false;
    d.cull = false;
    D9XMatrixTranslation(&d.world, 0.3f, -0.2f, -4);
    d.baseVertex = 4;
    d.numVertices = 4;
    d.primitiveCount = 2;
    D9Matrix view, proj;
    D9XMatrixIdentity(&view);
    D9XMatrixPerspectiveFovRH(&proj, 0.7853982f, 1, 1, 100);
    auto deviceDraw = [&]
    {
        dev->SetTransform(D9TS_VIEW, &view);
        dev->SetTransform(D9TS_PROJECTION, &proj);
        dev->SetTransform(D9TS_WORLD, &d.world);
        dev->SetRenderState(D9RS_CULLMODE, D9CULL_NONE);
        dev->SetRenderState(D9RS_ALPHABLENDENABLE, 0);
        dev->SetSamplerState(0, D9SAMP_MINFILTER, D9TEXF_LINEAR);
        dev->SetSamplerState(0, D9SAMP_MAGFILTER, D9TEXF_LINEAR);
        dev->SetTexture(0, tex);
        dev->SetFVF(D9FVF_XYZ | D9FVF_DIFFUSE | D9FVF_TEX1);
        dev->SetStreamSource(0, vb, 0, sizeof(Vertex));
        dev->SetIndices(ib);
        ASSERT_EQ(dev->DrawIndexedPrimitive(D9PT_TRIANGLELIST, 4, 0, 4, 0, 2), D9_OK);
    };
    Clear(0xFF000000u);
    deviceDraw();
    std::vector<uint32_t> byDevice = Read("plain_device");
    D9PlainGL* plain = D9PlainGLCreate(dev, vb, ib, &tex, 1);
    ASSERT_NE(plain, nullptr);
    Clear(0xFF000000u);
    D9PlainGLDraw(plain, &view, &proj, &d, 1);
    std::vector<uint32_t> byPlain = Read("plain_gl");
    Clear(0xFF000000u);
    // An untextured pre-transformed rectangle first: the device must not trust what GL holds.
    dev->SetTexture(0, nullptr);
    Rect(0, 0, 8, 8, 0xFF808080u);
    deviceDraw();
    std::vector<uint32_t> again = Read("plain_device_again");
    int lit = 0, differ = 0, differAgain = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            uint32_t a = At(byDevice, x, y), b = At(byPlain, x, y), c = At(again, x, y);
            lit += a != 0;
            for (int s = 0; s < 24; s += 8)
            {
                differ += abs((int)((a >> s) & 0xFF) - (int)((b >> s) & 0xFF)) > 4;
                if (x >= 8 || y >= 8)
                    differAgain += abs((int)((a >> s) & 0xFF) - (int)((c >> s) & 0xFF)) > 4;
            }
        }
    EXPECT_GT(lit, kSize * kSize / 8) << "the quad covers a good part of the frame";
    EXPECT_LE(differ, kSize / 2) << "at most a few edge pixels apart";
    EXPECT_LE(differAgain, kSize / 2);
    EXPECT_EQ(At(again, 2, 2), 0x808080u);
    D9PlainGLDestroy(plain);
    tex->Release();
    ib->Release();
    vb->Release();
}
