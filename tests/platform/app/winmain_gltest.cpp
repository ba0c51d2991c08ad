// The shell's screens on GL: the loading image, a start-up line and the
// frame rate in the main font, drawn again after the device was lost and reset.
// With KK_FRAME_DIR set the frames are saved there as PNG files.
#include "game/flow/flow.h"
#include "gfx/2d/font.h"
#include "gfx/2d/texture.h"
#include "gfx/core/gfx_device.h"
#include "platform/app/app.h"
#include "support/gl_device.h"
#include "support/testing.h"
#include "sys/d3dx/d3dximage.h"
#include "sys/window/syswindow.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace
{
const int kW = 640, kH = 480;
const uint32_t kLeft = 0xE08020, kRight = 0x2040C0; // the two halves of the loading image

class ShellScreens : public ::testing::Test
{
protected:
    TempDir dir{true};
    SysWindow* window = nullptr;
    GLReadback readback;
    std::vector<uint32_t> px;
    int lineHeight = 0;

    void SetUp() override
    {
        D9SetBackend(D9BACKEND_GL);
        D9SetPresentPacing(0);
        D9XImage image;
        image.width = 256;
        image.height = 128;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 256; ++x)
                image.pixels.push_back(0xFF000000u | (x < 128 ? kLeft : kRight));
        std::filesystem::create_directories(dir / "Main");
        ASSERT_EQ(D9XImageSaveFile((dir / "Main/load.tga").c_str(), image, D9XIFF_TGA), 1);
        window = SysWindowCreate("shell screens", SYSWS_POPUP, 0, 0, kW, kH, nullptr);
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(GFXInit(window, nullptr), 1);
        readback.Attach(GFXDevice(), kW, kH);
        MainFont = FontCreate("Arial", 12, 0);
        ASSERT_NE(MainFont, nullptr);
        int size[2];
        FontGetExtent(MainFont, "X", size);
        lineHeight = size[1];
        LoadingScreenSetImage(TextureCreate(0, "Main\\load.tga", false, 0));
        ASSERT_NE(LoadingScreenGetImage(), nullptr);
    }
    void TearDown() override
    {
        ShowFPS = false;
        AppFreeScreens();
        readback.Detach();
        GFXShutdown();
        SysWindowDestroy(window);
    }
    uint32_t At(int x, int y) const { return px[y * kW + x]; }
    // Near-white pixels inside a box: the glyphs of a line of text.
    int TextPixels(int x0, int y0, int x1, int y1) const
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
            {
                uint32_t c = At(x, y);
                n += ((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) > 200 && (c & 0xFF) > 200;
            }
        return n;
    }
    // The loading screen with a start-up line, then one frame of the loop with the frame rate.
    void DrawScreens(const char* line, const char* name)
    {
        LoadingScreenDraw();
        LoadingScreenText("%s", line);
        ShowFPS = true;
        AppDrawFrame(60);
        px = readback.Read(name);
    }
    void ExpectScreens()
    {
        // The image centred: 256 x 128 from (192, 176).
        EXPECT_EQ(At(200, 240), kLeft);
        EXPECT_EQ(At(440, 240), kRight);
        EXPECT_EQ(At(190, 240), 0u) << "left of the image";
        EXPECT_EQ(At(320, 170), 0u) << "above the image";
        // The line at the bottom left, the frame rate at the top left, white on black.
        EXPECT_GT(TextPixels(0, kH - lineHeight, 200, kH), 40);
        EXPECT_EQ(TextPixels(300, kH - lineHeight, kW, kH), 0) << "a short line";
        EXPECT_GT(TextPixels(0, 0, 60, lineHeight), 15);
        EXPECT_EQ(TextPixels(100, 0, kW, lineHeight), 0);
    }
};

TEST_F(ShellScreens, TheLoadingScreenAndTheFrameRateSurviveADeviceReset)
{
    GFXClear(0, nullptr, 0);
    DrawScreens("Initializing Script Engine...", "shell_before_reset");
    ExpectScreens();

    // Lost at a present, reset at the next frame's check, as in the main loop.
    D9DebugSetLost(GFXDevice(), D9ERR_DEVICENOTRESET);
    EXPECT_EQ(GFXUpdate(nullptr, nullptr, nullptr), 1);
    EXPECT_FALSE(GFXCheckDevice());
    EXPECT_EQ(GFXDevice()->TestCooperativeLevel(), D9_OK);
    ASSERT_NE(LoadingScreenGetImage()->texture, nullptr) << "loaded again from its file";

    GFXClear(0, nullptr, 0);
    px = readback.Read("shell_reset_cleared");
    EXPECT_EQ(At(200, 240), 0u) << "what follows is drawn anew";
    DrawScreens("Initializing Data File Stuff...", "shell_after_reset");
    ExpectScreens();
}

} // namespace
