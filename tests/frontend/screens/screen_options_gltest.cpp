// The options screens on GL in a window: a player's way through them from the
// title, every screen and both lightings of the hub behind the graphics screen
// read back (saved as PNG files when KK_FRAME_DIR is set).
#include "frontend/screens/screen_options_testing.h"
#include "support/gl_device.h"

#include <set>

namespace
{

// Distinct colours on a coarse grid: a black or flat frame has few.
int Colours(const std::vector<uint32_t>& px, int w, int h)
{
    std::set<uint32_t> seen;
    for (int y = 4; y < h; y += 16)
        for (int x = 4; x < w; x += 16) seen.insert(px[y * w + x] & 0xF0F0F0);
    return (int)seen.size();
}

class OptionsScreensOnGL : public OptionsScreens
{
};

TEST_F(OptionsScreensOnGL, EveryOptionsScreenAndBothLightingsAreSeen)
{
    Attach("Kiv Pad");
    Start(OptionsConfig(false));
    GLReadback readback(GFXDevice(), 640, 480);
    std::vector<std::pair<std::string, std::vector<uint32_t>>> shots;
    PlayThrough(
        [&](const char* name) {
            shots.emplace_back(name, readback.Read(("options_" + std::string(name)).c_str(), true));
        });
    ASSERT_EQ(7u, shots.size());
    for (const auto& [name, px] : shots) EXPECT_GT(Colours(px, 640, 480), 8) << name;
    // The new key acts on the title.
    Choose(1, OKEY_Q);
    EXPECT_EQ("menu_new", Top());
}

} // namespace
