/*
 * Draws images, rectangles, billboards and ground quads, then compares the vertices, constants and
 * device states the device recorded for each draw with worked-out values. D9RecordClear empties
 * the record before each looped case, so the draws read afterwards belong to that case. Sprite
 * blits go between GFXBeginSprite and GFXEndSprite and may wait in a batch, so their final draws
 * are read after the end call. The fixture shares one 32 x 16 image among the tests, and the last
 * test drives the batch with short step strings to check what may be merged and what must keep its
 * order.
 */
#include "gfx/2d/font.h"
#include "gfx/2d/texture.h"
#include "gfx/level/camera.h"
#include "gfx2d_fixture.h"
#include "sys/d3dx/d3dx.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

struct BlitTest : Gfx2DTest
{
    Texture* tex = nullptr; // 32 x 16
    void SetUp() override
    {
        // The base fixture comes up before the image is made, and in TearDown the image goes
        // before the base, the reverse order.
        Gfx2DTest::SetUp();
        tex = TextureCreateCustom(0, "img", 32, 16, 1, 0, GFXFMT_A8R8G8B8);
        ASSERT_NE(tex, nullptr);
    }
    void TearDown() override
    {
        TextureRelease(&tex);
        Gfx2DTest::TearDown();
    }
    // The four corners of the last sprite drawn: top-left, top-right, bottom-right, bottom-left.
    std::vector<D9XSprite::Vertex> Corners()
    {
        // Needs at least one recorded draw, which the callers assert first, and that draw should
        // hold a single sprite. A sprite is two triangles of three vertices, so indices 0, 1, 2
        // and 5 give the four distinct corners and the other two repeat corners.
        const D9DrawRecord& d = Draws().back();
        const D9XSprite::Vertex* v = (const D9XSprite::Vertex*)d.vertices.data();
        return {v[0], v[1], v[2], v[5]};
    }
};

TEST_F(BlitTest, ANaturalSizeBlitCoversItsPixelsWhateverTheAngleIsNear)
{
    struct Case
    {
        const char* name;
        float angle;
    } cases[] = {{"angle 0", 0}, {"tiny angle", 1e-6f}};
    for (const Case& k : cases)
    {
        D9RecordClear(dev);
        GFXBeginSprite();
        EXPECT_EQ(TextureBlt(tex, 100, 50, nullptr, nullptr, k.angle), 1);
        GFXEndSprite();
        ASSERT_EQ(Draws().size(), 1u) << k.name;
        std::vector<D9XSprite::Vertex> c = Corners();
        // The image keeps its own size: 100 + 32 = 132 across and 50 + 16 = 66 down. The tiny
        // angle must give the same corners as no angle at all, within the tolerance.
        const float want[4][2] = {{100, 50}, {132, 50}, {132, 66}, {100, 66}};
        for (int i = 0; i < 4; i++)
        {
            // Sprite corners are stored half a pixel up and left, so 100, 50 becomes 99.5, 49.5.
            // Direct3D 9 puts pixel centres at whole coordinates, and the shift makes texels fall
            // exactly on pixels instead of between them.
            EXPECT_NEAR(c[i].x, want[i][0] - 0.5f, 1e-3) << k.name << " corner " << i;
            EXPECT_NEAR(c[i].y, want[i][1] - 0.5f, 1e-3) << k.name << " corner " << i;
            EXPECT_EQ(c[i].color, 0xFFFFFFFFu);
        }
    }
}

TEST_F(BlitTest, StretchedBlitsScaleTheSourceAndTurnAboutTheirCentre)
{
    // The left half of the 32 wide image, so its right edge is at u = 16 / 32 = 0.5.
    D9WinRect half = {0, 0, 16, 16};
    D9Color tint = 0x80FF0000;
    struct Case
    {
        const char* name;
        // The size on screen in pixels, not a factor: 64 wide from x = 10 ends at 74.
        float w, h;
        const D9WinRect* src;
        float angle;
        // The half turn swaps the two corners, because the centre (10 + 16, 20 + 8) = (26, 28)
        // stays put and the corner at (10, 20) goes to (42, 36).
        float tl[2], br[2]; // where the texture's top-left and bottom-right corners go
        float u1;
    } cases[] = {
        {"unscaled", 32, 16, nullptr, 0, {10, 20}, {42, 36}, 1},
        {"doubled", 64, 32, nullptr, 0, {10, 20}, {74, 52}, 1},
        {"half the source to 40 x 40", 40, 40, &half, 0, {10, 20}, {50, 60}, 0.5f},
        {"half a turn", 32, 16, nullptr, (float)M_PI, {42, 36}, {10, 20}, 1},
    };
    for (const Case& k : cases)
    {
        D9RecordClear(dev);
        GFXBeginSprite();
        TextureBltStretch(tex, 10, 20, k.w, k.h, k.src, &tint, k.angle);
        GFXEndSprite();
        ASSERT_EQ(Draws().size(), 1u) << k.name;
        std::vector<D9XSprite::Vertex> c = Corners();
        // Adding 0.5 takes out the half-pixel shift, so the table can hold whole coordinates.
        EXPECT_NEAR(c[0].x + 0.5f, k.tl[0], 1e-3) << k.name;
        EXPECT_NEAR(c[0].y + 0.5f, k.tl[1], 1e-3) << k.name;
        EXPECT_NEAR(c[2].x + 0.5f, k.br[0], 1e-3) << k.name;
        EXPECT_NEAR(c[2].y + 0.5f, k.br[1], 1e-3) << k.name;
        EXPECT_FLOAT_EQ(c[2].u, k.u1) << k.name;
        EXPECT_EQ(c[0].color, tint);
    }
}

TEST_F(BlitTest, FilledRectanglesDrawUntexturedUnculledAndPutBothBack)
{
    // A bound texture and a culling mode other than the one the fill uses, so that a fill which
    // failed to put them back would show at the end.
    dev->SetTexture(0, tex->texture);
    dev->SetRenderState(D9RS_CULLMODE, D9CULL_CCW);
    D9WinRect r = {10, 20, 110, 70};
    GFXFillRect(&r, 0x80000000);
    ASSERT_EQ(Draws().size(), 1u);
    const D9DrawRecord& d = Draws()[0];
    EXPECT_EQ(d.primitiveType, (uint32_t)D9PT_TRIANGLEFAN);
    EXPECT_EQ(d.primitiveCount, 2u);
    EXPECT_EQ(d.fvf, (uint32_t)(D9FVF_XYZRHW | D9FVF_DIFFUSE));
    EXPECT_EQ(d.textures[0], nullptr);
    EXPECT_EQ(d.rs[D9RS_CULLMODE], (uint32_t)D9CULL_NONE);
    struct V
    {
        float x, y, z, rhw;
        D9Color c;
    };
    const V* v = (const V*)d.vertices.data();
    // Top-left, bottom-left, bottom-right, top-right: counter-clockwise on screen, which
    // D9CULL_CCW would drop, hence no culling during the fill. Unlike the sprites, these corners
    // have no half-pixel shift.
    const float want[4][2] = {{10, 20}, {10, 70}, {110, 70}, {110, 20}};
    for (int i = 0; i < 4; i++)
    {
        EXPECT_EQ(v[i].x, want[i][0]);
        EXPECT_EQ(v[i].y, want[i][1]);
        EXPECT_EQ(v[i].c, 0x80000000u);
    }
    D9Texture* bound = nullptr;
    dev->GetTexture(0, &bound);
    EXPECT_EQ(bound, tex->texture);
    // GetTexture hands out a reference of its own, which has to be given back.
    if (bound) bound->Release();
    EXPECT_EQ(RS(D9RS_CULLMODE), (uint32_t)D9CULL_CCW);
}

TEST_F(BlitTest, A3DBlitSetsTheShaderConstantsAndUnbindsAfterwards)
{
    D9Vector3 at = {1, 2, 3};
    float color[4] = {0.5f, 0.25f, 1, 0.75f};
    D9Matrix view, wvp, want;
    D9XMatrixTranslation(&view, 0, 0, -10);
    GFXViewProj = view; // as a camera leaves it
    TextureBltBillboard(tex, &at, 2, color);
    ASSERT_EQ(Draws().size(), 1u);
    const D9DrawRecord& d = Draws()[0];
    EXPECT_EQ(d.primitiveType, (uint32_t)D9PT_TRIANGLEFAN);
    EXPECT_EQ(d.primitiveCount, 2u);
    EXPECT_NE(d.shader, nullptr);
    EXPECT_NE(d.decl, nullptr);
    // Five floats of 4 bytes: a position and one pair of texture coordinates.
    EXPECT_EQ(d.stride, 20u);
    EXPECT_EQ(d.textures[0], tex->texture);
    // c0..c3: (world x view-projection) transposed; the world scales by 2 and moves to (1, 2, 3).
    D9Matrix world = {{{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {1, 2, 3, 1}}};
    // Row vectors: the world matrix comes first and its last row is the move. Transposing puts the
    // move in the fourth column, so the z offset is read at [2][3]: 3 - 10 = -7.
    D9XMatrixMultiply(&wvp, &world, &view);
    D9XMatrixTranspose(&want, &wvp);
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++) EXPECT_FLOAT_EQ(d.vsConst[r][c], want.m[r][c]) << r << "," << c;
    EXPECT_FLOAT_EQ(d.vsConst[2][3], -7) << "z 3 moved by -10";
    for (int c = 0; c < 4; c++) EXPECT_FLOAT_EQ(d.vsConst[4][c], color[c]);
    // Starts as a non-null dummy, as do the stream and texture below, so a null afterwards can
    // only have been written by the getter. The declaration starts null for the opposite check.
    D9VertexShader* vs = (D9VertexShader*)1;
    dev->GetVertexShader(&vs);
    EXPECT_EQ(vs, nullptr);
    D9VertexBuffer* stream = (D9VertexBuffer*)1;
    uint32_t offset, stride;
    dev->GetStreamSource(0, &stream, &offset, &stride);
    EXPECT_EQ(stream, nullptr);
    D9Texture* bound = (D9Texture*)1;
    dev->GetTexture(0, &bound);
    EXPECT_EQ(bound, nullptr);
    D9VertexDeclaration* decl = nullptr;
    dev->GetVertexDeclaration(&decl);
    EXPECT_NE(decl, nullptr) << "the declaration stays";
    if (decl) decl->Release();

    // A null colour is opaque white.
    TextureBltBillboard(tex, &at, 1, nullptr);
    for (int c = 0; c < 4; c++) EXPECT_FLOAT_EQ(Draws().back().vsConst[4][c], 1.0f);
}

TEST_F(BlitTest, TheBillboardFacesTheView)
{
    struct V
    {
        float x, y, z, u, v;
    };
    struct Case
    {
        const char* name;
        float yaw;
        float corners[4][3];
    } cases[] = {
        {"looking along -z", 0, {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}},
        {"turned a quarter", (float)M_PI / 2, {{0, -1, -1}, {0, -1, 1}, {0, 1, 1}, {0, 1, -1}}},
    };
    for (const Case& k : cases)
    {
        D9Matrix view;
        D9XMatrixRotationY(&view, k.yaw);
        dev->SetTransform(D9TS_VIEW, &view);
        // Rebuilds the shared quad from the view transform set on the device, so it must follow
        // SetTransform and precede the blit.
        TextureUpdateBillboard();
        D9RecordClear(dev);
        D9Vector3 at = {0, 0, 0};
        TextureBltBillboard(tex, &at, 1, nullptr);
        std::vector<V> v = BufferVertices<V>(Draws()[0], 4);
        // v is 1 at the bottom corners and 0 at the top ones, which keeps the image upright.
        const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        for (int i = 0; i < 4; i++)
        {
            EXPECT_NEAR(v[i].x, k.corners[i][0], 1e-5) << k.name << " " << i;
            EXPECT_NEAR(v[i].y, k.corners[i][1], 1e-5) << k.name << " " << i;
            EXPECT_NEAR(v[i].z, k.corners[i][2], 1e-5) << k.name << " " << i;
            EXPECT_EQ(v[i].u, uv[i][0]);
            EXPECT_EQ(v[i].v, uv[i][1]);
        }
    }
}

// The camera turns the billboard as it is applied: after each turn a billboard ahead is a
// square across the line of sight, the same distance from the eye at all four corners.
TEST_F(BlitTest, ABillboardDrawnAfterTheCameraTurnsFacesTheEye)
{
    struct V
    {
        float x, y, z, u, v;
    };
    struct Turn
    {
        int yaw, pitch;
    } turns[] = {{0, 0}, {90, 0}, {37, 20}, {-120, -45}, {200, 70}};
    D9Vector3 eye = {3, 1, -2};
    Camera* cam = CameraCreate(&eye, 0, 0, 0);
    ASSERT_NE(cam, nullptr);
    const float size = 2;
    for (const Turn& t : turns)
    {
        // CameraTurn takes the change, while the table holds the angles to reach: with the camera
        // at 37, 20, the turn to -120, -45 passes -157 and -65.
        CameraTurn(cam, t.yaw - cam->yaw, t.pitch - cam->pitch, 0);
        CameraApply(cam);
        D9RecordClear(dev);
        // Ten units from the eye along the line of sight, which is why every corner is expected at
        // z = -10 below.
        D9Vector3 at = {eye.x + 10 * cam->direction.x, eye.y + 10 * cam->direction.y,
                        eye.z + 10 * cam->direction.z};
        TextureBltBillboard(tex, &at, size, nullptr);
        ASSERT_EQ(Draws().size(), 1u);
        std::vector<V> v = BufferVertices<V>(Draws()[0], 4);
        // Each corner in the camera's own frame: x right, y up, -z ahead.
        const float sx[4] = {-1, 1, 1, -1}, sy[4] = {-1, -1, 1, 1};
        for (int i = 0; i < 4; i++)
        {
            // The vertex buffer holds the quad unscaled and around the origin; size and position
            // reach the draw as constants, so they are applied here by hand.
            D9Vector3 world = {at.x + size * v[i].x, at.y + size * v[i].y, at.z + size * v[i].z};
            D9Vector3 seen;
            D9XVec3TransformCoord(&seen, &world, &cam->view);
            EXPECT_NEAR(seen.x, sx[i] * size, 1e-3) << t.yaw << "/" << t.pitch << " corner " << i;
            EXPECT_NEAR(seen.y, sy[i] * size, 1e-3) << t.yaw << "/" << t.pitch << " corner " << i;
            EXPECT_NEAR(seen.z, -10, 1e-3) << t.yaw << "/" << t.pitch << " corner " << i;
        }
    }
    CameraDestroy(&cam);
}

TEST_F(BlitTest, GroundQuadsLeaveTheMipFilterAsTheyFoundIt)
{
    // Set to something other than the filter used for the ground draw, so that the last read shows
    // the old value was put back.
    dev->SetSamplerState(0, D9SAMP_MIPFILTER, D9TEXF_LINEAR);
    D9Vector3 at = {5, 0, -5};
    TextureBltGround(tex, &at, 3);
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws()[0].samp[0][D9SAMP_MIPFILTER], (uint32_t)D9TEXF_NONE);
    EXPECT_FLOAT_EQ(Draws()[0].world.m[0][0], 3);
    EXPECT_FLOAT_EQ(Draws()[0].world.m[3][0], 5);
    EXPECT_FLOAT_EQ(Draws()[0].world.m[3][2], -5);
    uint32_t mip = 0;
    dev->GetSamplerState(0, D9SAMP_MIPFILTER, &mip);
    EXPECT_EQ(mip, (uint32_t)D9TEXF_LINEAR);
    for (int c = 0; c < 4; c++) EXPECT_FLOAT_EQ(Draws()[0].vsConst[4][c], 1.0f);
}

// Blits wait in the batch while nothing else reaches the device: consecutive ones share a draw,
// and whatever else comes between them is drawn after the blits before it and before those after.
TEST_F(BlitTest, ConsecutiveBlitsShareADrawAndEverythingElseKeepsItsPlace)
{
    Texture* other = TextureCreateCustom(0, "other", 8, 8, 1, 0, GFXFMT_A8R8G8B8);
    Font* font = FontCreate("Arial", 16, 0);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(font, nullptr);
    // a: a stretched blit of the image, r: a turned one at natural size, b: a blit of another
    // image; f: a filled rectangle, t: a line of text, l: the image locked and written,
    // d: a render state set on the device, s: a sampler state set.
    // Draws: a texture and its number of images ("a3"), or "f" or "t".
    struct Case
    {
        const char* name;
        // One letter per call, run in order inside a single sprite batch. In "alaa" the first blit
        // must be drawn before the image is written, or it would show the new pixels; the two
        // after it share a draw, giving a1, a2.
        const char* steps;
        std::vector<std::string> draws;
    } cases[] = {
        {"one image four times", "aaaa", {"a4"}},
        {"turned and stretched alike", "araa", {"a4"}},
        {"another image between", "aaba", {"a2", "b1", "a1"}},
        {"a filled rectangle between", "aafa", {"a2", "f", "a1"}},
        {"text between", "atab", {"a1", "t", "a1", "b1"}},
        {"the image written between", "alaa", {"a1", "a2"}},
        {"a render state between", "ada", {"a1", "a1"}},
        {"a sampler state between", "asa", {"a1", "a1"}},
    };
    D9WinRect box = {0, 0, 20, 20};
    for (const Case& k : cases)
    {
        D9RecordClear(dev);
        GFXBeginSprite();
        int blits = 0;
        for (const char* c = k.steps; *c; c++)
        {
            switch (*c)
            {
                case 'a': TextureBltStretch(tex, 10, 10, 64, 32, nullptr, nullptr, 0); break;
                // Angle and size are worked into the vertices, so this blit can share a draw with
                // 'a'.
                case 'r': TextureBlt(tex, 40, 10, nullptr, nullptr, 0.5f); break;
                case 'b': TextureBlt(other, 5, 5, nullptr, nullptr, 0); break;
                case 'f': GFXFillRect(&box, 0xFF00FF00); break;
                case 't': FontPrint(font, 10, 40, 0xFFFFFFFF, "Stage 1"); break;
                case 'l':
                {
                    int pitch = 0;
                    uint8_t* bits = nullptr;
                    ASSERT_EQ(TextureLock(tex, 0, nullptr, 0, &pitch, &bits), 1) << k.name;
                    bits[0] = 0xFF;
                    TextureUnlock(tex, 0);
                    break;
                }
                // Set on the device itself and not through a GFX helper, and the waiting blits
                // must still go out first.
                case 'd': GFXDevice()->SetRenderState(D9RS_CULLMODE, D9CULL_CW); break;
                case 's': GFXSetSamplerState(0, D9SAMP_MAGFILTER, D9TEXF_POINT); break;
            }
            // A blit may rightly stay in the batch, so it is counted and the check is left to the
            // next step of another kind.
            if (*c == 'a' || *c == 'r' || *c == 'b')
            {
                blits++;
                continue;
            }
            // Every blit made before this step is drawn by now.
            int drawn = 0;
            // Two triangles make one image. Matching on the two textures leaves out text and
            // filled rectangles.
            for (const D9DrawRecord& d : Draws())
                if (d.textures[0] == tex->texture || d.textures[0] == other->texture)
                    drawn += (int)d.primitiveCount / 2;
            EXPECT_EQ(drawn, blits) << k.name << " at '" << *c << "'";
        }
        // Ending the batch draws what still waits, so the list of draws is complete from here on.
        GFXEndSprite();
        std::vector<std::string> got;
        for (const D9DrawRecord& d : Draws())
        {
            // Text is told from a filled rectangle by having some other texture bound, where the
            // rectangle has none.
            if (d.textures[0] == tex->texture)
                got.push_back("a" + std::to_string(d.primitiveCount / 2));
            else if (d.textures[0] == other->texture)
                got.push_back("b" + std::to_string(d.primitiveCount / 2));
            else
                got.push_back(d.textures[0] ? "t" : "f");
        }
        EXPECT_EQ(got, k.draws) << k.name;
    }
    FontDestroy(&font);
    TextureRelease(&other);
}
