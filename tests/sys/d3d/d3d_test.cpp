// The graphics device on its recording backend: defaults, state, state blocks,
// notes on undrawn codes, loss and reset, buffers and draws.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sys/d3d/d3d.h"

namespace
{

// The log hook is a plain function with no context argument, so it cannot reach the fixture and
// the notes collect here. SetUp empties the list before installing the hook, so each test counts
// from zero.
std::vector<std::string> g_notes;
// Copies the text into a string of its own, so the pointer needs to stay valid only for the length
// of the call.
void CollectNote(const char* text)
{
    g_notes.push_back(text);
}

// Gives each test a fresh device made from the same parameters. The backend, desktop mode, log
// hook and refused back-buffer size are set without a device and outlast it, so SetUp or TearDown
// must put them back between tests.
class DeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        D9SetBackend(D9BACKEND_RECORD);
        D9DebugSetDesktopMode(nullptr);
        // A fixed desktop keeps the results independent of the screen of the machine that runs the
        // tests.
        D9DisplayMode desk = {1024, 768, 60, D9FMT_X8R8G8B8};
        D9DebugSetDesktopMode(&desk);
        g_notes.clear();
        D9SetLogHook(CollectNote);
        d3d = D9Create(D9_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        params = MakeParams(640, 480);
        // A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_EQ(d3d->CreateDevice(0, D9DEVTYPE_HAL, nullptr, D9CREATE_HARDWARE_VERTEXPROCESSING,
                                    &params, &dev),
                  D9_OK);
    }

    void TearDown() override
    {
        // Null when SetUp failed to create the device, or when a test released it early and
        // cleared the pointer.
        if (dev) dev->Release();
        d3d->Release();
        D9SetLogHook(nullptr);
        // Withdraws the size a test may have had refused, which would otherwise carry over into
        // the tests that follow.
        D9DebugRejectBackBuffer(0, 0);
    }

    // Returns the parameters by value, so a caller can change single fields, such as Windowed,
    // before a Reset. Two choices matter to the tests: D16 has no stencil, which makes a stencil
    // clear fail, and the copy swap effect keeps the back buffer's contents across a Present.
    static D9PresentParams MakeParams(uint32_t w, uint32_t h)
    {
        D9PresentParams p;
        // Every field not named below is passed as zero.
        memset(&p, 0, sizeof p);
        p.BackBufferWidth = w;
        p.BackBufferHeight = h;
        p.BackBufferFormat = D9FMT_X8R8G8B8;
        p.BackBufferCount = 1;
        p.SwapEffect = D9SWAPEFFECT_COPY;
        p.Windowed = 1;
        p.EnableAutoDepthStencil = 1;
        p.AutoDepthStencilFormat = D9FMT_D16;
        return p;
    }

    // The filler value exposes a getter that reports success without writing anything. The check
    // is an EXPECT because gtest's ASSERT macros return without a value and cannot stand in a
    // function that returns one.
    uint32_t RS(uint32_t code)
    {
        uint32_t v = 0xDEADBEEF;
        EXPECT_EQ(dev->GetRenderState(code, &v), D9_OK);
        return v;
    }

    // Works as RS does, filler included, but the state is addressed by texture stage as well as by
    // code.
    uint32_t TSS(uint32_t stage, uint32_t code)
    {
        uint32_t v = 0xDEADBEEF;
        EXPECT_EQ(dev->GetTextureStageState(stage, code, &v), D9_OK);
        return v;
    }

    uint32_t Samp(uint32_t s, uint32_t code)
    {
        uint32_t v = 0xDEADBEEF;
        EXPECT_EQ(dev->GetSamplerState(s, code, &v), D9_OK);
        return v;
    }

    // The size comes from the format: D9FVF_XYZ is 12 bytes a vertex, so three vertices make 36
    // bytes. Nothing is written to the buffer, and the caller owns the reference returned.
    D9VertexBuffer* MakeTriangleBuffer(uint32_t fvf, uint32_t vertices)
    {
        D9VertexBuffer* vb = nullptr;
        EXPECT_EQ(dev->CreateVertexBuffer(D9FVFStride(fvf) * vertices, D9USAGE_WRITEONLY, fvf,
                                          D9POOL_MANAGED, &vb, nullptr),
                  D9_OK);
        return vb;
    }

    D9Direct3D* d3d = nullptr;
    D9Device* dev = nullptr;
    // Kept after creation because the loss test hands the same parameters to Reset.
    D9PresentParams params;
};

// Selects the getter and setter that a StateCase row goes through.
enum Kind
{
    kRS,
    kTSS,
    kSamp
};

// One state and its value. The stage is a texture stage for kTSS and a sampler number for kSamp;
// it is not used for kRS, where the rows write 0.
struct StateCase
{
    Kind kind;
    uint32_t stage, code, value;
};

// Direct3D 9's documented starting values that the engine relies on without setting them.
const StateCase kDefaults[] = {
    {kRS, 0, D9RS_ZENABLE, D9ZB_TRUE},
    {kRS, 0, D9RS_ZWRITEENABLE, 1},
    {kRS, 0, D9RS_ZFUNC, D9CMP_LESSEQUAL},
    {kRS, 0, D9RS_CULLMODE, D9CULL_CCW},
    {kRS, 0, D9RS_LIGHTING, 1},
    {kRS, 0, D9RS_AMBIENT, 0},
    {kRS, 0, D9RS_SPECULARENABLE, 0},
    {kRS, 0, D9RS_COLORVERTEX, 1},
    {kRS, 0, D9RS_LOCALVIEWER, 1},
    {kRS, 0, D9RS_SRCBLEND, D9BLEND_ONE},
    {kRS, 0, D9RS_DESTBLEND, D9BLEND_ZERO},
    {kRS, 0, D9RS_ALPHABLENDENABLE, 0},
    {kRS, 0, D9RS_ALPHATESTENABLE, 0},
    {kRS, 0, D9RS_ALPHAFUNC, D9CMP_ALWAYS},
    {kRS, 0, D9RS_SHADEMODE, D9SHADE_GOURAUD},
    {kRS, 0, D9RS_FOGENABLE, 0},
    {kRS, 0, D9RS_FOGEND, 0x3F800000u},
    {kRS, 0, D9RS_TEXTUREFACTOR, 0xFFFFFFFFu},
    {kRS, 0, D9RS_DIFFUSEMATERIALSOURCE, D9MCS_COLOR1},
    {kRS, 0, D9RS_SPECULARMATERIALSOURCE, D9MCS_COLOR2},
    {kRS, 0, D9RS_AMBIENTMATERIALSOURCE, D9MCS_MATERIAL},
    {kRS, 0, D9RS_COLORWRITEENABLE, 0xF},
    {kRS, 0, D9RS_POINTSIZE_MAX, 0x42800000u},
    {kTSS, 0, D9TSS_COLOROP, D9TOP_MODULATE},
    {kTSS, 0, D9TSS_COLORARG1, D9TA_TEXTURE},
    {kTSS, 0, D9TSS_COLORARG2, D9TA_CURRENT},
    {kTSS, 0, D9TSS_ALPHAOP, D9TOP_SELECTARG1},
    {kTSS, 0, D9TSS_ALPHAARG1, D9TA_TEXTURE},
    {kTSS, 1, D9TSS_COLOROP, D9TOP_DISABLE},
    {kTSS, 1, D9TSS_ALPHAOP, D9TOP_DISABLE},
    {kTSS, 1, D9TSS_TEXCOORDINDEX, 1},
    {kTSS, 7, D9TSS_TEXCOORDINDEX, 7},
    {kTSS, 2, D9TSS_TEXTURETRANSFORMFLAGS, D9TTFF_DISABLE},
    {kTSS, 0, D9TSS_RESULTARG, D9TA_CURRENT},
    {kSamp, 0, D9SAMP_ADDRESSU, D9TADDRESS_WRAP},
    {kSamp, 3, D9SAMP_ADDRESSV, D9TADDRESS_WRAP},
    {kSamp, 0, D9SAMP_MAGFILTER, D9TEXF_POINT},
    {kSamp, 0, D9SAMP_MINFILTER, D9TEXF_POINT},
    {kSamp, 1, D9SAMP_MIPFILTER, D9TEXF_NONE},
    {kSamp, 0, D9SAMP_MAXANISOTROPY, 1},
};

TEST_F(DeviceTest, StartsFromTheDirect3DDefaults)
{
    for (const StateCase& c : kDefaults)
    {
        uint32_t v = c.kind == kRS    ? RS(c.code)
                     : c.kind == kTSS ? TSS(c.stage, c.code)
                                      : Samp(c.stage, c.code);
        // The trace names the row, since a failure in any of them reports this same line.
        EXPECT_EQ(v, c.value) << "kind " << c.kind << " stage " << c.stage << " code " << c.code;
    }
    D9Matrix m;
    // The casts give the braced list a single element type, which the range loop needs to deduce
    // it. Texture matrix 1 stands for the ones beyond the first.
    for (uint32_t ts :
         {(uint32_t)D9TS_VIEW, (uint32_t)D9TS_PROJECTION, (uint32_t)D9TS_WORLD, D9TS_TEXTURE0 + 1u})
    {
        ASSERT_EQ(dev->GetTransform(ts, &m), D9_OK);
        // Each matrix must be the identity: 1 on the diagonal, 0 elsewhere.
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) EXPECT_EQ(m.m[i][j], i == j ? 1.0f : 0.0f);
    }
    // Nobody has set a viewport, so its size must come from the 640 by 480 back buffer.
    D9Viewport vp;
    ASSERT_EQ(dev->GetViewport(&vp), D9_OK);
    EXPECT_EQ(vp.Width, 640u);
    EXPECT_EQ(vp.Height, 480u);
    EXPECT_EQ(vp.MinZ, 0.0f);
    EXPECT_EQ(vp.MaxZ, 1.0f);
    D9Material mat;
    ASSERT_EQ(dev->GetMaterial(&mat), D9_OK);
    EXPECT_EQ(mat.Diffuse.a, 0.0f);
    D9Light l;
    EXPECT_EQ(dev->GetLight(0, &l), D9ERR_INVALIDCALL); // no lights
    // Starts at 1 so that reading 0 proves the getter wrote it.
    uint32_t fvf = 1;
    dev->GetFVF(&fvf);
    EXPECT_EQ(fvf, 0u);
}

// Where a row has a counterpart in kDefaults its value differs, for example CULLMODE is CW here
// and CCW there, so a setter that does nothing cannot pass.
const StateCase kSets[] = {
    {kRS, 0, D9RS_CULLMODE, D9CULL_CW},
    {kRS, 0, D9RS_ALPHAREF, 8},
    {kRS, 0, D9RS_AMBIENT, 0xFF102030u},
    {kRS, 0, 150, 77},           // a number Direct3D 9 does not define: kept all the same
    {kRS, 0, D9RS_WRAP0 + 3, 1}, // kept, not drawn
    {kTSS, 2, D9TSS_COLOROP, D9TOP_ADD},
    {kTSS, 1, D9TSS_TEXCOORDINDEX, 0},
    {kTSS, 0, 13, 3}, // an address mode in the old stage-state numbering
    {kSamp, 1, D9SAMP_MIPFILTER, D9TEXF_LINEAR},
    {kSamp, 7, D9SAMP_ADDRESSU, D9TADDRESS_CLAMP},
};

TEST_F(DeviceTest, GetReturnsWhatWasSet)
{
    for (const StateCase& c : kSets)
    {
        D9Result r = c.kind == kRS    ? dev->SetRenderState(c.code, c.value)
                     : c.kind == kTSS ? dev->SetTextureStageState(c.stage, c.code, c.value)
                                      : dev->SetSamplerState(c.stage, c.code, c.value);
        ASSERT_EQ(r, D9_OK) << "code " << c.code;
    }
    // Reading starts only after every row has been written, so a write that lands in another row's
    // slot shows up as a wrong value.
    for (const StateCase& c : kSets)
    {
        uint32_t v = c.kind == kRS    ? RS(c.code)
                     : c.kind == kTSS ? TSS(c.stage, c.code)
                                      : Samp(c.stage, c.code);
        EXPECT_EQ(v, c.value) << "code " << c.code;
    }
    // Codes beyond the tables and stages beyond 7 are refused.
    EXPECT_EQ(dev->SetRenderState(256, 1), D9ERR_INVALIDCALL);
    // Stages count from 0 and the default table already reads stage 7, so 8 is the first one out
    // of range.
    EXPECT_EQ(dev->SetTextureStageState(8, D9TSS_COLOROP, 1), D9ERR_INVALIDCALL);
    EXPECT_EQ(dev->SetSamplerState(0, 14, 1), D9ERR_INVALIDCALL);
    uint32_t v;
    EXPECT_EQ(dev->GetRenderState(300, &v), D9ERR_INVALIDCALL);

    // Vectors are rows here, so the translation 5, 6, 7 sits in the fourth row.
    D9Matrix view = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {5, 6, 7, 1}}}, got;
    dev->SetTransform(D9TS_VIEW, &view);
    dev->GetTransform(D9TS_VIEW, &got);
    EXPECT_EQ(memcmp(&got, &view, sizeof view), 0);
    D9Matrix scale = {{{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 1}}};
    // The order shows in the translation. The fourth row of scale x view is (0, 0, 0, 1) times
    // view, which stays (5, 6, 7, 1); view x scale would turn the 5 into 10.
    dev->MultiplyTransform(D9TS_VIEW, &scale); // view := scale x view
    dev->GetTransform(D9TS_VIEW, &got);
    EXPECT_EQ(got.m[0][0], 2.0f);
    EXPECT_EQ(got.m[3][0], 5.0f);

    D9Light light;
    memset(&light, 0, sizeof light);
    light.Type = D9LIGHT_POINT;
    light.Range = 100;
    light.Attenuation0 = 1;
    light.Position = {1, 2, 3};
    // Index 5 is set with no lights at 0 to 4, so light indices may have gaps.
    ASSERT_EQ(dev->SetLight(5, &light), D9_OK);
    ASSERT_EQ(dev->LightEnable(5, 1), D9_OK);
    D9Light back;
    int32_t on = 0;
    ASSERT_EQ(dev->GetLight(5, &back), D9_OK);
    EXPECT_EQ(back.Position.z, 3.0f);
    ASSERT_EQ(dev->GetLightEnable(5, &on), D9_OK);
    EXPECT_EQ(on, 1);
    // Enabling a light that was never set gives it the default white directional light.
    ASSERT_EQ(dev->LightEnable(2, 1), D9_OK);
    ASSERT_EQ(dev->GetLight(2, &back), D9_OK);
    EXPECT_EQ(back.Type, (uint32_t)D9LIGHT_DIRECTIONAL);
    EXPECT_EQ(back.Direction.z, 1.0f);
    EXPECT_EQ(back.Diffuse.r, 1.0f);
}

// The limit is on lights switched on together, not on the index. Index 8 is refused while 0 to 7
// are on and accepted as soon as light 3 is off.
TEST_F(DeviceTest, AtMostEightLightsAreOn)
{
    for (uint32_t i = 0; i < 8; ++i) ASSERT_EQ(dev->LightEnable(i, 1), D9_OK);
    EXPECT_EQ(dev->LightEnable(8, 1), D9ERR_INVALIDCALL);
    ASSERT_EQ(dev->LightEnable(3, 0), D9_OK);
    EXPECT_EQ(dev->LightEnable(8, 1), D9_OK);
}

// Between BeginStateBlock and EndStateBlock the setters write into the block alone. Apply then
// copies the block's values to the device, and Capture copies the device's values into the block,
// in both cases only for the states that were recorded.
TEST_F(DeviceTest, StateBlockRecordsWithoutChangingTheDevice)
{
    ASSERT_EQ(dev->BeginStateBlock(), D9_OK);
    dev->SetRenderState(D9RS_CULLMODE, D9CULL_NONE);
    dev->SetRenderState(D9RS_ALPHATESTENABLE, 1);
    // This and the next call repeat default values, so the leak check after recording looks at the
    // two render states above, which do differ.
    dev->SetTextureStageState(1, D9TSS_COLOROP, D9TOP_DISABLE);
    dev->SetSamplerState(0, D9SAMP_MINFILTER, D9TEXF_POINT);
    D9StateBlock* block = nullptr;
    ASSERT_EQ(dev->EndStateBlock(&block), D9_OK);
    ASSERT_NE(block, nullptr);
    // Recording left the device as it was.
    EXPECT_EQ(RS(D9RS_CULLMODE), (uint32_t)D9CULL_CCW);
    EXPECT_EQ(RS(D9RS_ALPHATESTENABLE), 0u);

    // Apply must leave this at 0, since a block touches nothing it did not record.
    dev->SetRenderState(D9RS_LIGHTING, 0); // not in the block
    ASSERT_EQ(block->Apply(), D9_OK);
    EXPECT_EQ(RS(D9RS_CULLMODE), (uint32_t)D9CULL_NONE);
    EXPECT_EQ(RS(D9RS_ALPHATESTENABLE), 1u);
    EXPECT_EQ(RS(D9RS_LIGHTING), 0u);

    // Capture reads back exactly the block's own states.
    dev->SetRenderState(D9RS_CULLMODE, D9CULL_CW);
    dev->SetRenderState(D9RS_LIGHTING, 1);
    ASSERT_EQ(block->Capture(), D9_OK);
    // The capture saw CULLMODE CW and LIGHTING 1. Both are changed again here, so the Apply that
    // follows must bring back CW, while LIGHTING stays 0 because the block does not hold it.
    dev->SetRenderState(D9RS_CULLMODE, D9CULL_NONE);
    dev->SetRenderState(D9RS_LIGHTING, 0);
    block->Apply();
    EXPECT_EQ(RS(D9RS_CULLMODE), (uint32_t)D9CULL_CW);
    EXPECT_EQ(RS(D9RS_LIGHTING), 0u);
    block->Release();
}

TEST_F(DeviceTest, SavedAndDrawingBlocksRestoreAroundADraw)
{
    // The pattern of the fonts: two blocks over the same states, one saves, one sets.
    D9StateBlock* blocks[2];
    // Both blocks record the same three states, which makes them cover the same set; the recorded
    // values matter only in the second one.
    for (int i = 0; i < 2; ++i)
    {
        dev->BeginStateBlock();
        dev->SetRenderState(D9RS_ZENABLE, 0);
        dev->SetRenderState(D9RS_SRCBLEND, D9BLEND_SRCALPHA);
        dev->SetTextureStageState(0, D9TSS_COLORARG2, D9TA_DIFFUSE);
        dev->EndStateBlock(&blocks[i]);
    }
    dev->SetRenderState(D9RS_SRCBLEND, D9BLEND_ONE);
    // Replaces the recorded values with the device's current ones: ZENABLE 1, SRCBLEND ONE and
    // COLORARG2 CURRENT. It has to come before the other block is applied, or it would save the
    // drawing states instead.
    blocks[0]->Capture();
    blocks[1]->Apply();
    EXPECT_EQ(RS(D9RS_ZENABLE), 0u);
    EXPECT_EQ(TSS(0, D9TSS_COLORARG2), (uint32_t)D9TA_DIFFUSE);
    // Ends the bracket: the states saved before the draw come back, and the drawing block can be
    // used again unchanged.
    blocks[0]->Apply();
    EXPECT_EQ(RS(D9RS_ZENABLE), 1u);
    EXPECT_EQ(RS(D9RS_SRCBLEND), (uint32_t)D9BLEND_ONE);
    EXPECT_EQ(TSS(0, D9TSS_COLORARG2), (uint32_t)D9TA_CURRENT);
    blocks[0]->Release();
    blocks[1]->Release();
}

TEST_F(DeviceTest, WholeStateBlockRestoresTexturesTransformsAndLights)
{
    D9Texture* tex = nullptr;
    ASSERT_EQ(dev->CreateTexture(4, 4, 1, 0, D9FMT_A8R8G8B8, D9POOL_MANAGED, &tex, nullptr), D9_OK);
    dev->SetTexture(0, tex);
    dev->LightEnable(0, 1);
    D9StateBlock* all = nullptr;
    // A block made this way takes its values at creation, so no Capture is needed. It holds the
    // identity world matrix, the bound texture, light 0 on and fog off, and each of these is
    // changed below before Apply.
    ASSERT_EQ(dev->CreateStateBlock(D9SBT_ALL, &all), D9_OK);
    D9Matrix w = {{{3, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 3, 0}, {0, 0, 0, 1}}};
    dev->SetTransform(D9TS_WORLD, &w);
    dev->SetTexture(0, nullptr);
    dev->LightEnable(0, 0);
    dev->SetRenderState(D9RS_FOGENABLE, 1);
    all->Apply();
    D9Matrix got;
    dev->GetTransform(D9TS_WORLD, &got);
    EXPECT_EQ(got.m[0][0], 1.0f);
    D9Texture* bound = nullptr;
    dev->GetTexture(0, &bound);
    EXPECT_EQ(bound, tex);
    // GetTexture adds a reference for the caller, which has to be given back.
    if (bound) bound->Release();
    int32_t on = 0;
    dev->GetLightEnable(0, &on);
    EXPECT_EQ(on, 1);
    EXPECT_EQ(RS(D9RS_FOGENABLE), 0u);
    all->Release();
    tex->Release();
}

// Notes go by code, not by value or stage. The running count is 1 after the clip planes, 3 after
// code 150 and the bump matrix, and 4 after the first draw.
TEST_F(DeviceTest, UndrawnCodesAreNotedOnce)
{
    dev->SetRenderState(D9RS_CLIPPLANEENABLE, 1);
    dev->SetRenderState(D9RS_CLIPPLANEENABLE, 3);
    dev->SetRenderState(D9RS_CLIPPING, 1); // its default: nothing to say
    EXPECT_EQ(g_notes.size(), 1u);
    // Two values for one code add one note, and so do the two stages given the bump matrix below,
    // which takes the count from 1 to 3.
    dev->SetRenderState(150, 1);
    dev->SetRenderState(150, 2);
    dev->SetTextureStageState(0, D9TSS_BUMPENVMAT00, 0x3F800000u);
    dev->SetTextureStageState(1, D9TSS_BUMPENVMAT00, 0x3F800000u);
    EXPECT_EQ(g_notes.size(), 3u);
    // A value only the draw can judge: a bump-map operation, noted at the first draw only.
    D9Texture* tex = nullptr;
    ASSERT_EQ(dev->CreateTexture(4, 4, 1, 0, D9FMT_A8R8G8B8, D9POOL_MANAGED, &tex, nullptr), D9_OK);
    dev->SetTexture(0, tex);
    // The device keeps its own reference, so the texture stays bound for the draws.
    tex->Release();
    dev->SetTextureStageState(0, D9TSS_COLOROP, D9TOP_BUMPENVMAP);
    dev->SetFVF(D9FVF_XYZRHW | D9FVF_DIFFUSE);
    // Five floats fill the 20 bytes of a vertex: four for the transformed position and one in the
    // place of the 32-bit colour.
    float v[3][5] = {};
    // The second draw repeats the first and must add no note.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(dev->DrawPrimitiveUP(D9PT_TRIANGLELIST, 1, v, 20), D9_OK);
    EXPECT_EQ(g_notes.size(), 4u);
    // The values stay readable.
    EXPECT_EQ(RS(D9RS_CLIPPLANEENABLE), 3u);
    EXPECT_EQ(RS(150), 2u);
}

// Walks the device from lost, through ready for reset, to working again, and checks what Present,
// TestCooperativeLevel and Reset answer at each step.
TEST_F(DeviceTest, LossAndResetFollowTheDirect3DRules)
{
    D9VertexBuffer* dynamic = nullptr;
    ASSERT_EQ(dev->CreateVertexBuffer(64, D9USAGE_DYNAMIC | D9USAGE_WRITEONLY, 0, D9POOL_DEFAULT,
                                      &dynamic, nullptr),
              D9_OK);
    // Moved off its default of 1, so that the end of the test can tell restored defaults from
    // states that were merely kept.
    dev->SetRenderState(D9RS_LIGHTING, 0);
    EXPECT_EQ(dev->TestCooperativeLevel(), D9_OK);
    EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D9_OK);

    D9DebugSetLost(dev, D9ERR_DEVICELOST);
    EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D9ERR_DEVICELOST);
    EXPECT_EQ(dev->TestCooperativeLevel(), D9ERR_DEVICELOST);
    // While the device is still lost, even a Reset with good parameters only reports the loss.
    EXPECT_EQ(dev->Reset(&params), D9ERR_DEVICELOST);

    D9DebugSetLost(dev, D9ERR_DEVICENOTRESET);
    EXPECT_EQ(dev->TestCooperativeLevel(), D9ERR_DEVICENOTRESET);
    // Present keeps answering DEVICELOST in this state; only TestCooperativeLevel tells that a
    // reset is now possible.
    EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D9ERR_DEVICELOST);
    // A default-pool buffer still alive: the reset is refused.
    EXPECT_EQ(dev->Reset(&params), D9ERR_INVALIDCALL);
    // The refused reset changes nothing, so it can be tried again once the buffer is released.
    EXPECT_EQ(dev->TestCooperativeLevel(), D9ERR_DEVICENOTRESET);
    // One the game let go of but that is still set on the device does not hold the reset up.
    D9VertexBuffer* bound = nullptr;
    ASSERT_EQ(dev->CreateVertexBuffer(64, D9USAGE_DYNAMIC | D9USAGE_WRITEONLY, 0, D9POOL_DEFAULT,
                                      &bound, nullptr),
              D9_OK);
    dev->SetStreamSource(0, bound, 0, 16);
    // Leaves the device's stream binding as the only holder of this buffer, so Reset has to drop
    // its own bindings before it judges which default-pool resources are alive.
    bound->Release();
    dynamic->Release();
    EXPECT_EQ(dev->Reset(&params), D9_OK);
    D9VertexBuffer* stream = nullptr;
    uint32_t offset = 0, stride = 0;
    EXPECT_EQ(dev->GetStreamSource(0, &stream, &offset, &stride), D9_OK);
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(dev->TestCooperativeLevel(), D9_OK);
    EXPECT_EQ(RS(D9RS_LIGHTING), 1u); // back to the defaults
    EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D9_OK);
}

// A failed mode change turns a working device into one that waits for a reset. The caller can then
// recover by calling Reset again with a size the screen accepts.
TEST_F(DeviceTest, ResetToASizeTheScreenRefusesLeavesTheDeviceResettable)
{
    D9DebugRejectBackBuffer(320, 200);
    D9PresentParams bad = MakeParams(320, 200);
    bad.Windowed = 0;
    EXPECT_EQ(dev->Reset(&bad), D9ERR_INVALIDCALL);
    EXPECT_EQ(dev->TestCooperativeLevel(), D9ERR_DEVICENOTRESET);
    D9PresentParams good = MakeParams(800, 600);
    good.Windowed = 0;
    EXPECT_EQ(dev->Reset(&good), D9_OK);
    // The viewport follows the new back buffer without a call to SetViewport.
    D9Viewport vp;
    dev->GetViewport(&vp);
    EXPECT_EQ(vp.Width, 800u);
    EXPECT_EQ(dev->TestCooperativeLevel(), D9_OK);
}

TEST_F(DeviceTest, ABoundTextureLivesUntilTheDeviceLetsGo)
{
    D9Texture* tex = nullptr;
    ASSERT_EQ(dev->CreateTexture(8, 8, 0, 0, D9FMT_A8R8G8B8, D9POOL_MANAGED, &tex, nullptr), D9_OK);
    dev->SetTexture(1, tex);
    // Release returns the count that remains, here the one reference the device took in
    // SetTexture.
    EXPECT_EQ(tex->Release(), 1u); // the device still holds it
    D9Texture* got = nullptr;
    dev->GetTexture(1, &got);
    ASSERT_EQ(got, tex);
    // Asking for 0 levels builds the full chain: 8, 4, 2 and 1 texels wide, so four levels.
    EXPECT_EQ(got->GetLevelCount(), 4u);
    got->Release();
    dev->SetTexture(1, nullptr); // the last reference goes: freed (the sanitizer checks)
}

TEST_F(DeviceTest, LocksHandOutTheCpuCopy)
{
    D9VertexBuffer* vb = MakeTriangleBuffer(D9FVF_XYZ, 3);
    void* p = nullptr;
    // Offset 12 and length 12 select the second of the three vertices.
    ASSERT_EQ(vb->Lock(12, 12, &p, 0), D9_OK);
    float one[3] = {1, 2, 3};
    memcpy(p, one, 12);
    ASSERT_EQ(vb->Unlock(), D9_OK);
    // A later lock reads what was written, even of a write-only buffer.
    ASSERT_EQ(vb->Lock(0, 0, &p, D9LOCK_READONLY), D9_OK);
    // The write began at byte 12, which is float 3, so floats 3 to 5 hold 1, 2, 3 and float 4 is
    // 2.
    EXPECT_EQ(((float*)p)[4], 2.0f);
    vb->Unlock();
    // The buffer has 36 bytes and this range would end at 42. The refused lock nulls the pointer
    // and leaves the buffer unlocked, so the Unlock that follows is refused as well.
    EXPECT_EQ(vb->Lock(30, 12, &p, 0), D9ERR_INVALIDCALL);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(vb->Unlock(), D9ERR_INVALIDCALL);
    vb->Release();

    D9Texture* tex = nullptr;
    ASSERT_EQ(dev->CreateTexture(64, 32, 0, 0, D9FMT_A8R8G8B8, D9POOL_MANAGED, &tex, nullptr),
              D9_OK);
    // The longer side decides: 64, 32, 16, 8, 4, 2, 1 makes seven levels. The height reaches 1 a
    // level earlier and stays there.
    ASSERT_EQ(tex->GetLevelCount(), 7u);
    D9SurfaceDesc desc;
    tex->GetLevelDesc(6, &desc);
    EXPECT_EQ(desc.Width, 1u);
    EXPECT_EQ(desc.Height, 1u);
    tex->GetLevelDesc(1, &desc);
    EXPECT_EQ(desc.Width, 32u);
    EXPECT_EQ(desc.Height, 16u);
    D9LockedRect lr;
    // Left 2, top 3, right 4, bottom 5, the last two exclusive. pBits then points at texel (2, 3),
    // while the pitch stays that of the whole level, 64 x 4 = 256 bytes.
    D9WinRect r = {2, 3, 4, 5};
    ASSERT_EQ(tex->LockRect(0, &lr, &r, 0), D9_OK);
    EXPECT_EQ(lr.Pitch, 256);
    *(uint32_t*)lr.pBits = 0xFF00FF00u;
    tex->UnlockRect(0);
    ASSERT_EQ(tex->LockRect(0, &lr, nullptr, D9LOCK_READONLY), D9_OK);
    // Locked whole, the same texel is found at row 3, column 2, which is index 194.
    EXPECT_EQ(((uint32_t*)lr.pBits)[3 * 64 + 2], 0xFF00FF00u);
    tex->UnlockRect(0);
    // The right edge of 65 is one past the width of 64.
    D9WinRect outside = {60, 0, 65, 4};
    EXPECT_EQ(tex->LockRect(0, &lr, &outside, 0), D9ERR_INVALIDCALL);
    // The seven levels are numbered 0 to 6.
    EXPECT_EQ(tex->LockRect(7, &lr, nullptr, 0), D9ERR_INVALIDCALL);
    tex->Release();
}

// Made-up textures (lightmaps, capture tiles, the shadow disc) rely on reading zero where
// nothing was written, whichever level and however little was written.
TEST_F(DeviceTest, TextureLevelsReadZeroWhereNothingWasWritten)
{
    D9Texture* tex = nullptr;
    ASSERT_EQ(dev->CreateTexture(8, 4, 0, 0, D9FMT_A8R8G8B8, D9POOL_MANAGED, &tex, nullptr), D9_OK);
    D9LockedRect lr;
    // Covers the single texel at column 1, row 2, which is index 2 x 8 + 1 = 17 when the whole
    // level is read back.
    D9WinRect one = {1, 2, 2, 3};
    ASSERT_EQ(tex->LockRect(0, &lr, &one, 0), D9_OK);
    *(uint32_t*)lr.pBits = 0xFF123456u;
    tex->UnlockRect(0);
    ASSERT_EQ(tex->LockRect(0, &lr, nullptr, D9LOCK_READONLY), D9_OK);
    for (int i = 0; i < 8 * 4; i++)
        EXPECT_EQ(((uint32_t*)lr.pBits)[i], i == 2 * 8 + 1 ? 0xFF123456u : 0u) << i;
    tex->UnlockRect(0);
    // Level 2 of an 8 by 4 texture is 2 by 1, hence the two texels checked. Nothing was ever
    // written to it.
    ASSERT_EQ(tex->LockRect(2, &lr, nullptr, D9LOCK_READONLY), D9_OK);
    EXPECT_EQ(((uint32_t*)lr.pBits)[0] | ((uint32_t*)lr.pBits)[1], 0u);
    tex->UnlockRect(2);
    tex->Release();
    // A 16-bit level of odd width: its rows end inside a word.
    ASSERT_EQ(dev->CreateTexture(3, 3, 1, 0, D9FMT_A4R4G4B4, D9POOL_MANAGED, &tex, nullptr), D9_OK);
    ASSERT_EQ(tex->LockRect(0, &lr, nullptr, 0), D9_OK);
    // Three texels of two bytes each: rows are packed and not padded to four bytes, so the level
    // is 3 x 6 = 18 bytes.
    EXPECT_EQ(lr.Pitch, 6);
    for (int i = 0; i < 18; i++) EXPECT_EQ(((uint8_t*)lr.pBits)[i], 0) << i;
    // Writes the level to its last byte, so a memory checker would notice storage shorter than the
    // pitch promises.
    memset(lr.pBits, 0xFF, 18);
    tex->UnlockRect(0);
    tex->Release();
}

TEST_F(DeviceTest, ALevelTakesWholeTexelsWithoutACopy)
{
    D9Texture* tex = nullptr;
    ASSERT_EQ(dev->CreateTexture(8, 4, 0, 0, D9FMT_X8R8G8B8, D9POOL_MANAGED, &tex, nullptr), D9_OK);
    // Level 1 of an 8 by 4 texture is 4 by 2, so it takes exactly eight texels.
    D9Texels texels(4 * 2);
    for (size_t i = 0; i < texels.size(); i++) texels[i] = 0xFF000000u | (uint32_t)i;
    // Remembered before the handover. Finding the same address in the lock below proves that the
    // storage itself moved into the texture.
    const uint32_t* given = texels.data();
    ASSERT_EQ(tex->TakeLevelTexels(1, &texels), D9_OK);
    EXPECT_TRUE(texels.empty());
    D9LockedRect lr;
    ASSERT_EQ(tex->LockRect(1, &lr, nullptr, D9LOCK_READONLY), D9_OK);
    EXPECT_EQ(lr.pBits, (const void*)given);
    EXPECT_EQ(lr.Pitch, 16);
    // Row 1, column 3 of a level four texels wide is index 7, and each texel carries its index in
    // the low bits.
    EXPECT_EQ(((uint32_t*)lr.pBits)[1 * 4 + 3], 0xFF000007u);
    // Refused: while the level is locked, a count other than the level's, a level that is not
    // there; the texels stay with the caller.
    D9Texels four(4 * 2, 0xFFu);
    // The eight texels fit this level, so the open lock is the only ground for refusal.
    EXPECT_EQ(tex->TakeLevelTexels(1, &four), D9ERR_INVALIDCALL);
    tex->UnlockRect(1);
    D9Texels wrong(4 * 3, 0xFFu);
    EXPECT_EQ(tex->TakeLevelTexels(1, &wrong), D9ERR_INVALIDCALL);
    EXPECT_EQ(wrong.size(), 12u);
    // The chain is 8x4, 4x2, 2x1, 1x1, so level 3 is the last.
    EXPECT_EQ(tex->TakeLevelTexels(4, &four), D9ERR_INVALIDCALL);
    EXPECT_EQ(tex->TakeLevelTexels(0, nullptr), D9ERR_INVALIDCALL);
    tex->Release();
    // Only 32-bit levels take texels.
    ASSERT_EQ(dev->CreateTexture(2, 2, 1, 0, D9FMT_A4R4G4B4, D9POOL_MANAGED, &tex, nullptr), D9_OK);
    // Four texels is the right count for 2 by 2, which leaves the 16-bit format as the only ground
    // for refusal.
    D9Texels small(4, 0u);
    EXPECT_EQ(tex->TakeLevelTexels(0, &small), D9ERR_INVALIDCALL);
    tex->Release();
}

struct StrideCase
{
    uint32_t fvf, stride;
};

// Needs no device, since the stride is worked out from the format code alone.
TEST(VertexFormat, StridesOfTheFormatsTheGameDraws)
{
    // A stride is the sum of its parts. 0x312 is position 12, normal 12 and three texture
    // coordinate pairs 24, which gives 48; 0x352 adds a 4-byte colour for 52. A format without a
    // position gives 0.
    const StrideCase cases[] = {
        {0x102, 20}, // blit quads
        {0x044, 20}, // filled rectangles
        {0x144, 28}, // font text
        {0x142, 24}, // effect quads
        {0x312, 48}, // models
        {0x352, 52}, // level vertices
        {D9FVF_XYZ | D9FVF_TEX1 | D9FVF_TEXCOORDSIZE3(0), 24},
        {D9FVF_NORMAL | D9FVF_TEX1, 0}, // no position
    };
    for (const StrideCase& c : cases) EXPECT_EQ(D9FVFStride(c.fvf), c.stride) << std::hex << c.fvf;
}

TEST_F(DeviceTest, DrawsReadOnlyInsideTheirBuffers)
{
    D9VertexBuffer* vb = MakeTriangleBuffer(D9FVF_XYZ, 4);
    D9IndexBuffer* ib = nullptr;
    ASSERT_EQ(dev->CreateIndexBuffer(12, 0, D9FMT_INDEX16, D9POOL_MANAGED, &ib, nullptr), D9_OK);
    uint16_t* idx = nullptr;
    ib->Lock(0, 0, (void**)&idx, 0);
    // Six 16-bit indices fill the 12 bytes with two triangles, (0, 1, 2) and (1, 2, 3), over the
    // four vertices.
    idx[0] = 0, idx[1] = 1, idx[2] = 2, idx[3] = 1, idx[4] = 2, idx[5] = 3;
    ib->Unlock();
    dev->SetFVF(D9FVF_XYZ);
    EXPECT_EQ(dev->DrawPrimitive(D9PT_TRIANGLELIST, 0, 1), D9ERR_INVALIDCALL); // no stream yet
    dev->SetStreamSource(0, vb, 0, 12);
    dev->SetIndices(ib);
    // Starting at vertex 1 reads 1 to 3, which just fits. Starting at 2, as the next line does,
    // would read vertex 4 of a buffer that ends at 3.
    EXPECT_EQ(dev->DrawPrimitive(D9PT_TRIANGLELIST, 1, 1), D9_OK);
    EXPECT_EQ(dev->DrawPrimitive(D9PT_TRIANGLELIST, 2, 1), D9ERR_INVALIDCALL);
    // A strip of two triangles needs only four vertices, where a list would need six.
    EXPECT_EQ(dev->DrawPrimitive(D9PT_TRIANGLESTRIP, 0, 2), D9_OK);
    EXPECT_EQ(dev->DrawPrimitive(D9PT_TRIANGLELIST, 0, 0), D9ERR_INVALIDCALL);
    EXPECT_EQ(dev->DrawPrimitive(9, 0, 1), D9ERR_INVALIDCALL);
    // Indexed: the base vertex moves every index; the indices decide what is read.
    EXPECT_EQ(dev->DrawIndexedPrimitive(D9PT_TRIANGLELIST, 0, 0, 4, 0, 2), D9_OK);
    EXPECT_EQ(dev->DrawIndexedPrimitive(D9PT_TRIANGLELIST, 1, 0, 3, 0, 1), D9_OK);
    // Indices 3 to 5 are 1, 2, 3, and the base of 1 makes them 2, 3, 4, so the last one is past
    // the vertex buffer.
    EXPECT_EQ(dev->DrawIndexedPrimitive(D9PT_TRIANGLELIST, 1, 0, 3, 3, 1), D9ERR_INVALIDCALL);
    // Here the index buffer runs out: two triangles from index 3 need indices 3 to 8, and it holds
    // six in all.
    EXPECT_EQ(dev->DrawIndexedPrimitive(D9PT_TRIANGLELIST, 0, 0, 4, 3, 2), D9ERR_INVALIDCALL);
    // A vertex count smaller than the indices need does not hide a read past the end.
    EXPECT_EQ(dev->DrawIndexedPrimitive(D9PT_TRIANGLELIST, 1, 0, 1, 3, 1), D9ERR_INVALIDCALL);
    const std::vector<D9DrawRecord>& draws = D9RecordDraws(dev);
    // Only the accepted calls are recorded: the list from vertex 1, the strip, and the first two
    // indexed draws. The last of these is draws[3].
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_EQ(draws[3].baseVertex, 1);
    EXPECT_EQ(draws[3].minIndex, 0u);
    EXPECT_EQ(draws[3].numVertices, 3u);
    EXPECT_EQ(draws[3].stream0, vb);
    EXPECT_EQ(draws[3].indices, ib);
    vb->Release();
    ib->Release();
}

TEST_F(DeviceTest, UserPointerDrawsUnsetStreamAndIndicesAndKeepTheirVertices)
{
    D9VertexBuffer* vb = MakeTriangleBuffer(D9FVF_XYZRHW | D9FVF_DIFFUSE, 4);
    dev->SetStreamSource(0, vb, 0, 20);
    dev->SetFVF(D9FVF_XYZRHW | D9FVF_DIFFUSE);
    dev->SetRenderState(D9RS_CULLMODE, D9CULL_NONE);
    // Laid out as the format asks: 16 bytes of transformed position and a 4-byte colour, 20 in
    // all.
    struct V
    {
        float x, y, z, rhw;
        uint32_t c;
    } quad[4] = {{0, 0, 0, 1, 0x80000000u},
                 {0, 9, 0, 1, 0x80000000u},
                 {9, 9, 0, 1, 0x80000000u},
                 {9, 0, 0, 1, 0x80000000u}};
    ASSERT_EQ(dev->DrawPrimitiveUP(D9PT_TRIANGLEFAN, 2, quad, sizeof(V)), D9_OK);
    // Starts as a pointer that is not null, so the null read back must have been written by the
    // getter.
    D9VertexBuffer* s0 = (D9VertexBuffer*)1;
    uint32_t off = 1, stride = 1;
    dev->GetStreamSource(0, &s0, &off, &stride);
    EXPECT_EQ(s0, nullptr);
    // The record holds the render states as they were at the draw and its own copy of the
    // vertices, 4 x 20 = 80 bytes.
    const D9DrawRecord& d = D9RecordDraws(dev).back();
    EXPECT_TRUE(d.userPointer);
    EXPECT_EQ(d.fvf, (uint32_t)(D9FVF_XYZRHW | D9FVF_DIFFUSE));
    EXPECT_EQ(d.rs[D9RS_CULLMODE], (uint32_t)D9CULL_NONE);
    ASSERT_EQ(d.vertices.size(), sizeof quad);
    EXPECT_EQ(memcmp(d.vertices.data(), quad, sizeof quad), 0);
    // Four vertices are passed, so the valid indices are 0 to 3 and the 4 is refused.
    uint16_t bad[3] = {0, 1, 4};
    EXPECT_EQ(dev->DrawIndexedPrimitiveUP(D9PT_TRIANGLELIST, 0, 4, 1, bad, D9FMT_INDEX16, quad,
                                          sizeof(V)),
              D9ERR_INVALIDCALL);
    vb->Release();
}

TEST_F(DeviceTest, ClearsStayInsideTheViewportAndSurviveThePresent)
{
    D9Viewport vp = {10, 10, 20, 20, 0, 1};
    ASSERT_EQ(dev->SetViewport(&vp), D9_OK);
    // The viewport covers 10 to 29 on both axes and the rectangle 0 to 14, so only pixels 10 to 14
    // are filled. Of the pixels read below, 12 lies in both, 5 only in the rectangle and 16 only
    // in the viewport.
    D9Rect r = {0, 0, 15, 15};
    ASSERT_EQ(dev->Clear(1, &r, D9CLEAR_TARGET, 0xFF0000FFu, 1.0f, 0), D9_OK);
    EXPECT_EQ(dev->Clear(0, nullptr, D9CLEAR_STENCIL, 0, 1.0f, 0),
              D9ERR_INVALIDCALL); // D16 has no stencil
    dev->Present(nullptr, nullptr, nullptr, nullptr);
    D9Surface* shot = nullptr;
    ASSERT_EQ(
        dev->CreateOffscreenPlainSurface(640, 480, D9FMT_A8R8G8B8, D9POOL_SCRATCH, &shot, nullptr),
        D9_OK);
    ASSERT_EQ(dev->GetFrontBufferData(0, shot), D9_OK);
    D9LockedRect lr;
    shot->LockRect(&lr, nullptr, D9LOCK_READONLY);
    const uint32_t* px = (const uint32_t*)lr.pBits;
    EXPECT_EQ(px[12 * 640 + 12], 0xFF0000FFu);
    EXPECT_EQ(px[5 * 640 + 5], 0xFF000000u);   // outside the viewport
    EXPECT_EQ(px[16 * 640 + 16], 0xFF000000u); // outside the rectangle
    shot->UnlockRect();
    shot->Release();
    std::vector<uint32_t> kinds;
    for (const D9RecordEvent& e : D9RecordEvents(dev)) kinds.push_back(e.kind);
    // The refused stencil clear leaves no event behind.
    EXPECT_EQ(kinds, (std::vector<uint32_t>{D9REC_CLEAR, D9REC_PRESENT}));
}

// What comes between a present and the read of the front buffer.
enum AfterPresent
{
    kNothing,
    kDepthClear,
    kColourClear,
    kDraw
};

// One row of the test below: whether the device keeps a copy of the presented frame, what happens
// after the present, and what a read must then give.
struct FrontCase
{
    bool copy;
    AfterPresent after;
    bool readable; // the presented frame comes back; else the read is refused
};

TEST_F(DeviceTest, TheFrontBufferIsThePresentedFrameOrRefusedOnceDrawnOverWithoutACopy)
{
    // Without a copy, a read works only as long as the colour is untouched. A depth clear leaves
    // it alone, so that row stays readable.
    const FrontCase cases[] = {
        {true, kNothing, true},  {true, kColourClear, true}, {true, kDraw, true},
        {false, kNothing, true}, {false, kDepthClear, true}, {false, kColourClear, false},
        {false, kDraw, false},
    };
    D9VertexBuffer* vb = MakeTriangleBuffer(D9FVF_XYZ, 3);
    dev->SetFVF(D9FVF_XYZ);
    dev->SetStreamSource(0, vb, 0, 12);
    D9Surface* shot = nullptr;
    ASSERT_EQ(
        dev->CreateOffscreenPlainSurface(640, 480, D9FMT_A8R8G8B8, D9POOL_SCRATCH, &shot, nullptr),
        D9_OK);
    // Returns the result of the read and hands out one pixel; the clears fill the whole target, so
    // any position would do. The pixel is checked only where the read is expected to succeed.
    auto front = [&](D9Color* out)
    {
        D9Result r = dev->GetFrontBufferData(0, shot);
        D9LockedRect lr;
        shot->LockRect(&lr, nullptr, D9LOCK_READONLY);
        *out = ((const uint32_t*)lr.pBits)[100 * 640 + 100];
        shot->UnlockRect();
        return r;
    };
    for (const FrontCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "copy " << c.copy << " after " << c.after);
        D9SetFrontCopy(dev, c.copy);
        // Each round starts from red, so nothing from the round before can pass for this round's
        // frame.
        ASSERT_EQ(dev->Clear(0, nullptr, D9CLEAR_TARGET, 0xFFFF0000u, 1.0f, 0), D9_OK);
        dev->Present(nullptr, nullptr, nullptr, nullptr);
        if (c.after == kDepthClear) dev->Clear(0, nullptr, D9CLEAR_ZBUFFER, 0, 1.0f, 0);
        if (c.after == kColourClear) dev->Clear(0, nullptr, D9CLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
        if (c.after == kDraw)
        {
            ASSERT_EQ(dev->DrawPrimitive(D9PT_TRIANGLELIST, 0, 1), D9_OK);
        }
        D9Color px = 0;
        if (c.readable)
        {
            EXPECT_EQ(front(&px), D9_OK);
            EXPECT_EQ(px, 0xFFFF0000u);
        }
        else
        {
            EXPECT_EQ(front(&px), D9ERR_INVALIDCALL);
        }
        // The next present is readable again, whatever came before.
        dev->Present(nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(front(&px), D9_OK);
        // The second present shows what the back buffer holds by then: blue after the colour
        // clear, otherwise still red, because presenting did not discard the contents.
        EXPECT_EQ(px, c.after == kColourClear ? 0xFF0000FFu : 0xFFFF0000u);
    }
    shot->Release();
    vb->Release();
}

TEST_F(DeviceTest, ResourcesOutlivingTheDeviceAreSafe)
{
    D9VertexBuffer* vb = MakeTriangleBuffer(D9FVF_XYZ, 3);
    // Binding gives the device a reference of its own, which it has to drop when it goes.
    dev->SetStreamSource(0, vb, 0, 12);
    dev->Release();
    // Keeps TearDown from releasing the device a second time.
    dev = nullptr;
    void* p = nullptr;
    EXPECT_EQ(vb->Lock(0, 0, &p, 0), D9_OK); // the CPU copy is still there
    vb->Unlock();
    // A count of 0 shows that the test held the last reference and the device had given up the one
    // from the stream.
    EXPECT_EQ(vb->Release(), 0u);
}

} // namespace
