// The intro's walking creature on GL, from the demo data: each of its six
// states drawn at the frame's own size shows its whole frame of the picture
// the demo data drew, and nothing of the frames beside it. With KK_FRAME_DIR
// set, each drawn state is saved there as a PNG file.
#include "gfx/2d/sprite.h"
#include "gfx/2d/texture.h"
#include "gfx/core/gfx_device.h"
#include "support/engine.h"
#include "support/gl_device.h"
#include "support/testing.h"
#include "sys/d3dx/d3dximage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// The sprite batch filters linearly and keeps its edges a 64th of a pixel off the pixel
// centres, so a texel at its place takes in a little of its neighbours.
const int kFilterSlack = 10;
// The ground the frames are drawn on: a colour the creature does not have.
const uint32_t kGround = 0x204060;

// The picture's pixel over the ground, as the batch blends it.
uint32_t OverGround(uint32_t argb)
{
    float a = (argb >> 24) / 255.0f;
    uint32_t out = 0;
    for (int shift : {0, 8, 16})
    {
        float c = ((argb >> shift) & 0xFF) * a + ((kGround >> shift) & 0xFF) * (1 - a);
        out |= (uint32_t)(c + 0.5f) << shift;
    }
    return out;
}

} // namespace

TEST(IntroCreature, EachStateDrawsItsWholeFrameOfTheSheet)
{
    TempDir run;
    ASSERT_TRUE(AssembleDemoRun(run.path()));
    TestGraphicsOptions o;
    o.gl = true;
    o.lighting = false;
    TestGraphics graphics(o);
    ASSERT_TRUE(graphics.Ready());
    const std::string picture = run / "Main/logo_scene/zelno.tga";
    D9XImage sheet;
    ASSERT_EQ(1, D9XImageLoadFile(picture.c_str(), &sheet));

    // As the intro loads it: frames per row from the texture, no origin.
    Texture* texture = TextureCreate(0, picture.c_str(), false, 0);
    ASSERT_NE(texture, nullptr);
    Sprite* sprite = SpriteLoad(texture, -1, nullptr, (run / "Main/logo_scene/zelno.spr").c_str());
    TextureRelease(&texture);
    ASSERT_NE(sprite, nullptr);
    ASSERT_EQ(6, sprite->stateCount) << "walk, look, hop, wave, blink and bow";
    uint64_t size = SpriteGetFrameSize(sprite);
    const int w = (int)(size & 0xFFFFFFFF), h = (int)(size >> 32);
    ASSERT_EQ(0, sheet.width % w) << "the picture holds whole frames";
    const int perRow = sheet.width / w;

    GLReadback shot(GFXDevice(), 640, 480);
    const int left = 200, top = 150;
    for (int state = 0; state < sprite->stateCount; ++state)
    {
        ASSERT_EQ(1, SpriteSetState(sprite, state));
        GFXClear(0, nullptr, 0xFF000000u | kGround);
        GFXBeginScene();
        GFXBeginSprite();
        const float at[2] = {(float)left, (float)top};
        SpriteDraw(sprite, at, (float)w, (float)h, nullptr, 0);
        GFXEndSprite();
        GFXEndScene();
        std::vector<uint32_t> px =
            shot.Read(("intro_creature_state_" + std::to_string(state)).c_str());

        // Frame f of the picture: rows of equal frames from its top-left corner.
        const int f = sprite->states[state].first;
        const int fx = f % perRow * w, fy = f / perRow * h;
        ASSERT_LE(fy + h, sheet.height) << "state " << state;
        int shown = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                uint32_t texel = sheet.pixels[(size_t)(fy + y) * sheet.width + fx + x];
                uint32_t want = OverGround(texel), got = px[(top + y) * 640 + left + x];
                shown += (texel >> 24) > 128;
                for (int shift : {0, 8, 16})
                    ASSERT_NEAR((int)((got >> shift) & 0xFF), (int)((want >> shift) & 0xFF),
                                kFilterSlack)
                        << "state " << state << " at " << x << "," << y;
            }
        EXPECT_GT(shown, w * h / 5) << "state " << state << ": the creature is in its frame";
        // Nothing beside the rectangle.
        for (int i = -1; i <= w; ++i)
        {
            EXPECT_EQ(kGround, px[(top - 1) * 640 + left + i]) << state;
            EXPECT_EQ(kGround, px[(top + h) * 640 + left + i]) << state;
        }
        for (int j = 0; j < h; ++j)
        {
            EXPECT_EQ(kGround, px[(top + j) * 640 + left - 1]) << state;
            EXPECT_EQ(kGround, px[(top + j) * 640 + left + w]) << state;
        }
    }
    SpriteDestroy(&sprite);
}
