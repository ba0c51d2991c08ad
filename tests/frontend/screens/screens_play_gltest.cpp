// The round of play on the demo data, on GL: the hub and the level darkened
// under their pauses, the game over and the victory over the level.
#include "gfx/core/gfx_device.h"
#include "screens_play.h"
#include "support/gl_device.h"

#include <set>

namespace
{

// Distinct colours over a grid of the frame, and its mean brightness (0 to 255).
struct FrameLook
{
    int colours = 0;
    double brightness = 0;
};

FrameLook Look(const std::vector<uint32_t>& px, int w, int h)
{
    std::set<uint32_t> seen;
    double sum = 0;
    int n = 0;
    for (int y = 4; y < h; y += 16)
        for (int x = 4; x < w; x += 16)
        {
            uint32_t p = px[y * w + x];
            seen.insert(p & 0xF0F0F0);
            sum += ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) / 3.0;
            ++n;
        }
    return {(int)seen.size(), n ? sum / n : 0};
}

class PlayRoundOnGL : public PlayRound
{
protected:
    void SetUp() override
    {
        PlayRound::SetUp();
        readback.Attach(GFXDevice(), 640, 480);
    }
    void TearDown() override
    {
        readback.Detach();
        PlayRound::TearDown();
    }
    void Shot(const char* name) override
    {
        looks.push_back(Look(readback.Read(name, true), 640, 480));
        names.push_back(name);
    }

    GLReadback readback;
    std::vector<FrameLook> looks;
    std::vector<std::string> names;
};

TEST_F(PlayRoundOnGL, ThePausesDarkenTheLevelAndVictoryAndGameOverShowOverIt)
{
    Play();
    ASSERT_EQ((std::vector<std::string>{"30_hub", "31_hub_paused", "32_level", "33_level_paused",
                                        "34_game_over", "35_victory", "36_hub_again",
                                        "37_hub_again_paused"}),
              names);
    for (size_t i = 0; i < looks.size(); ++i)
        EXPECT_GT(looks[i].colours, 8) << names[i] << ": a picture, not a blank frame";
    // Each pause lies darkened over the place it stopped.
    for (size_t i : {0u, 2u, 6u})
        EXPECT_LT(looks[i + 1].brightness, 0.75 * looks[i].brightness) << names[i + 1];
}

} // namespace
