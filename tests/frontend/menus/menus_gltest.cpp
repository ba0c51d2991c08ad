// The title screen on the demo data, on GL, frame by frame: the game's name
// over it, its model buttons fly in over the hub and stand lit by the menu's
// light with their dark labels on them; DOWN, DOWN, UP move the model cursor
// beside them with the move sound each time. With KK_FRAME_DIR set the frames are saved there
// as PNG files.
#include "frontend/items/menucursor.h"
#include "frontend/items/menusound.h"
#include "frontend/menus/menu.h"
#include "game/flow/flow.h"
#include "game/world/world.h"
#include "gfx/core/gfx_device.h"
#include "platform/core/datafiles.h"
#include "platform/input/input.h"
#include "script/script.h"
#include "support/engine.h"
#include "support/gl_device.h"
#include "sys/audio/sysaudio.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace
{

const char kConfig[] = "[graphics]\nfullscreen=0\nwidth=640\nheight=480\nlightmap=1\n"
                       "[audio]\nenable=0\n[game]\ncloudLevel=Maps\\cloud.bsp\n"
                       "viewrotX=-20\nviewrotY=0\nviewrotZ=0\nviewdist=160\n";

#define DIK_UP 0xC8
#define DIK_DOWN 0xD0

std::vector<uint32_t> s_played;

void _Played(uint32_t sample, uint32_t channel)
{
    if (channel) s_played.push_back(sample);
}

// Pixels of a box of the frame that pass a test.
int Count(const std::vector<uint32_t>& px, int x0, int y0, int x1, int y1,
          const std::function<bool(int, int, int)>& test)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
        {
            uint32_t c = px[y * 640 + x];
            n += test((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
        }
    return n;
}

// The lit face of a button: cyan, far less red than green.
bool Plate(int r, int g, int b)
{
    return g > 150 && b > 150 && r < g - 60;
}
// A label's dark blue letters on a button.
bool Label(int r, int g, int b)
{
    return std::max({r, g, b}) < 110 && b > r + 30 && b > g + 20;
}
// The cursor's red head.
bool Red(int r, int g, int b)
{
    return r > 150 && g < 110 && b < 100 && r > g + 60;
}
// The gold to orange of the game's name.
bool Gold(int r, int g, int b)
{
    return r > 150 && g > 90 && b < 80 && r > g + 30;
}

class TitleScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        INPXKeyboardClear();
        ASSERT_TRUE(shell.StartDemo()); // the game starts on the demo data
        ASSERT_TRUE(FileExists(shell.Dir() / "Main/Data/menu_main.ini"));
        // The model generator's button and cursor, with their states.
        for (const char* f : {"button.ms3d", "button.anm", "cursor.ms3d", "cursor.anm"})
            ASSERT_TRUE(FileExists(shell.Dir() / (std::string("Main/Models/Menu/") + f))) << f;
        ASSERT_EQ(1, SysAudioInit(SYSAUDIO_DEVICE_NOSOUND, 44100, 0, nullptr));
        s_played.clear();
        MenuSoundSetHook(_Played);
        readback.Attach(GFXDevice(), 640, 480);
    }
    void TearDown() override
    {
        readback.Detach();
        shell.Leave();
        MenuSoundSetHook(nullptr);
        SysAudioFree();
    }
    void Press(int key)
    {
        shell.Key(key, true);
        shell.Frame();
        shell.Key(key, false);
        shell.Frame();
    }

    TestShell shell{kConfig, 1, false};
    GLReadback readback;
};

} // namespace

TEST_F(TitleScreen, TheButtonsFlyInOverTheHubAndTheCursorFollowsTheArrows)
{
    GameStateSet(GS_GAME);
    ASSERT_NE(nullptr, CurrentWorld);
    ASSERT_EQ(1, MenuStackCount());
    Menu* title = MenuStackGet(0);
    EXPECT_EQ("menu_main", title->title);
    EXPECT_EQ(MENU_OPENING, title->state);
    ASSERT_EQ(11u, title->items.size()) << "five buttons, their labels and the name";
    ASSERT_NE(nullptr, dynamic_cast<MenuCursor3D*>(title->cursor));
    ASSERT_NE(nullptr, dynamic_cast<MenuCursor3D*>(title->cursor)->instance);
    ASSERT_EQ(1u, title->fonts.size());
    ASSERT_NE(0u, title->samples[1]);

    shell.Frames(15); // a quarter of a second: on their way in
    std::vector<uint32_t> flying = readback.Read("menu_title_flying", true);
    EXPECT_EQ(MENU_OPENING, title->state);
    shell.Frames(75); // the last button's fly takes 1400 ms
    ASSERT_EQ(MENU_IDLE, title->state);
    std::vector<uint32_t> idle = readback.Read("menu_title", true);
    // The name at the top; the first button, lit, where it ends; its label on it; the cursor
    // to its left.
    EXPECT_GT(Count(idle, 128, 7, 512, 79, Gold), 1500) << "the game's name";
    EXPECT_LT(Count(flying, 128, 7, 512, 79, Gold), 300) << "on its way in";
    EXPECT_GT(Count(idle, 240, 108, 400, 150, Plate), 2000) << "a lit button";
    EXPECT_LT(Count(flying, 240, 108, 400, 150, Plate), 100) << "not there yet";
    EXPECT_GT(Count(idle, 250, 118, 392, 146, Label), 250) << "its label";
    EXPECT_LT(Count(flying, 250, 118, 392, 146, Label), 20) << "its label not there yet";
    EXPECT_GT(Count(idle, 190, 117, 226, 149, Red), 300) << "the cursor";
    EXPECT_EQ(1, title->GetSelectedItemId());

    // DOWN, DOWN, UP: the second button, the move sound each time.
    for (int key : {DIK_DOWN, DIK_DOWN, DIK_UP}) Press(key);
    EXPECT_EQ(2, title->GetSelectedItemId());
    EXPECT_EQ((std::vector<uint32_t>{title->samples[1], title->samples[1], title->samples[1]}),
              s_played);
    shell.Frames(40); // the glide's end
    std::vector<uint32_t> moved = readback.Read("menu_title_moved", true);
    EXPECT_GT(Count(moved, 190, 185, 226, 218, Red), 200) << "the cursor at the second";
    EXPECT_LT(Count(moved, 190, 117, 226, 149, Red), 5) << "and gone from the first";
    EXPECT_TRUE(CurrentWorld->flags & WF_NOINPUT) << "the hub plays on under the title";
}
