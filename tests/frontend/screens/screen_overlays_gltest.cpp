// Screen images and dialogs on GL as the World draws them over the level: a
// dialog half open and fully open with its typed text, and a picture faded in
// to half its alpha over a green backdrop. With KK_FRAME_DIR set the frames are
// saved there as PNG files.
#include "frontend/screens/screendialog.h"
#include "frontend/screens/screenimage.h"
#include "game/world/world.h"
#include "gfx/2d/font.h"
#include "gfx/2d/texture.h"
#include "gfx/core/gfx_device.h"
#include "support/engine.h"
#include "support/gl_device.h"

#include <memory>

namespace
{

const int kW = 640, kH = 480;
const D9Color kGround = 0xFF206020;

struct Rgb
{
    int r, g, b;
};

class OverlaysOnGL : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestGraphicsOptions o;
        o.gl = o.popup = true;
        o.width = kW, o.height = kH;
        graphics = std::make_unique<TestGraphics>(o);
        ASSERT_TRUE(graphics->Ready());
        ASSERT_TRUE(WriteFile(dir / "Main/picture.tga", TgaPicture(8, 8, 0xFFE0C020, 32, true)));
        ASSERT_TRUE(WriteFile(dir / "Main/backdrop.tga", TgaPicture(8, 8, 0xFF202080, 32, true)));
        world = new World();
        CurrentWorld = world;
        back.Attach(GFXDevice(), kW, kH);
    }
    void TearDown() override
    {
        back.Detach();
        delete world;
        graphics.reset();
    }
    // One frame of the World's 2D layer over a plain backdrop.
    void Draw(const char* name)
    {
        GFXClear(0, nullptr, kGround);
        GFXBeginScene();
        world->Display();
        GFXEndScene();
        px = back.Read(name);
        GFXUpdate(nullptr, nullptr, nullptr);
    }
    Rgb At(int x, int y) const
    {
        uint32_t p = px[y * kW + x];
        return {(int)(p >> 16 & 0xFF), (int)(p >> 8 & 0xFF), (int)(p & 0xFF)};
    }
    // Rows of the column x whose blue stands out: the backdrop's.
    int BackdropRows(int x) const
    {
        int rows = 0;
        for (int y = 0; y < kH; ++y)
            if (At(x, y).b > 60) ++rows;
        return rows;
    }
    // Light pixels inside a rectangle: the text.
    int Light(int x0, int y0, int x1, int y1) const
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (At(x, y).r > 180 && At(x, y).g > 180) ++n;
        return n;
    }

    FakeClock clock;
    TempDir dir{true};
    std::unique_ptr<TestGraphics> graphics;
    World* world = nullptr;
    GLReadback back;
    std::vector<uint32_t> px;
};

TEST_F(OverlaysOnGL, ADialogHalfAndFullyOpenWithItsText)
{
    Texture* tex = TextureCreate(0, "Main\\backdrop.tga", false, 0);
    ASSERT_NE(tex, nullptr);
    ScreenDialog* d = new ScreenDialog(tex, 0.1f, 0.6f, 0.9f, 0.9f);
    TextureRelease(&tex);
    world->AddDialog(d);
    d->SetFont("Comic Sans", 0.04f, 0);
    ASSERT_NE(d->font, nullptr);
    d->SetText("Welcome to the islands.");
    d->Open();
    clock.AdvanceMs(500);
    d->Update();
    Draw("dialog_half_open");
    // Half the box's 144 rows, about the centre line at 360; no text yet.
    EXPECT_NEAR(BackdropRows(kW / 2), 72, 3);
    EXPECT_GT(At(kW / 2, 360).b, 60);
    EXPECT_LT(At(kW / 2, 300).b, 60);
    EXPECT_EQ(Light(64, 288, 576, 432), 0);

    clock.AdvanceMs(600);
    d->Update();
    for (int i = 0; i < 30; ++i)
    {
        clock.AdvanceMs(60);
        d->Update();
    }
    ASSERT_TRUE(d->IsTextDone());
    Draw("dialog_open_text");
    EXPECT_NEAR(BackdropRows(kW / 2 + 200), 144, 3);
    EXPECT_GT(Light(64, 288, 576, 432), 100) << "the typed text";
}

TEST_F(OverlaysOnGL, APictureAtHalfItsAlpha)
{
    Texture* tex = TextureCreate(0, "Main\\picture.tga", false, 0);
    ASSERT_NE(tex, nullptr);
    ScreenImage* image = new ScreenImage(tex, 0.25f, 0.25f, 0.75f, 0.75f, 255, 255, 255, 255);
    TextureRelease(&tex);
    world->AddImage(image);
    Draw("image_hidden");
    EXPECT_EQ(At(kW / 2, kH / 2).r, 0x20);
    image->SetStatus(SCREENIMAGE_FADEIN);
    clock.AdvanceMs(500);
    world->Update();
    Draw("image_half_faded");
    // Halfway: the colour is half the base colour at half alpha, over the green.
    Rgb c = At(kW / 2, kH / 2);
    EXPECT_GT(c.r, 0x30);
    EXPECT_LT(c.r, 0xC0);
    EXPECT_EQ(At(10, 10).g, 0x60); // outside the picture
    clock.AdvanceMs(600);
    world->Update();
    Draw("image_shown");
    EXPECT_NEAR(At(kW / 2, kH / 2).r, 0xE0, 2);
    EXPECT_NEAR(At(kW / 2, kH / 2).g, 0xC0, 2);
}

} // namespace
