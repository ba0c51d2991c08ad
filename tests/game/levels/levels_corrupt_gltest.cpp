// The Corrupt crater on GL as a player sees it: the CorrupKiv growing in the
// start scene, which the intro's camera shows, standing behind its green field, the glow gathering
// at its palm while it charges, and the ring on the ground where a meteor will land. Each is set
// beside the same view without it, so that it shows.
#include "game/entities/enemies/corrupkiv.h"
#include "levels_testing.h"

namespace
{
class CorruptGL : public LevelGL
{
protected:
    CorrupKiv* Boss() { return IDPoolGet<CorrupKiv>(EntityFind("corrupkiv")); }
    // Samples of two frames that differ clearly.
    static int Differ(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
    {
        int n = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); i += 7)
        {
            int d = 0;
            for (int s : {0, 8, 16})
                d += std::abs((int)((a[i] >> s) & 0xFF) - (int)((b[i] >> s) & 0xFF));
            n += d > 40;
        }
        return n;
    }
    // The boss held still at a lower point, the creature before it looking at it.
    void Face(CorrupKiv* boss, float bx, float by)
    {
        boss->OnMessage(MSG_BEHAVIOR, CORRUPKIV_DORMANT, 0);
        boss->SetPosition({bx, 46, -by});
        LevelPutAt(Current(), {bx, by + 150, 0, 270});
        Frames(80);
    }
};
} // namespace

TEST_F(CorruptGL, TheGrowthTheFieldTheChargeGlowAndTheMeteorRingShow)
{
    StartLevel("corrupt");
    // The intro's frame two seconds in: the camera on the boss growing, its purple body a good
    // part of the frame.
    int purple = 0;
    for (int y = 4; y < 480; y += 24)
        for (int x = 4; x < 640; x += 24)
        {
            const uint32_t c = sceneFrame[y * 640 + x];
            const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
            purple += b > g + 60 && r > g + 20;
        }
    EXPECT_GT(purple, 30) << "the intro shows the boss";
    CorrupKiv* boss = Boss();
    ASSERT_NE(boss, nullptr);
    ASSERT_NE(Current(), nullptr);
    Current()->hp = 50;

    Face(boss, -256, -256);
    boss->SetForceField(true);
    Frames(120); // faded in
    std::vector<uint32_t> field = readback.Read("corrupt_field", true);
    EXPECT_GT(Colours(field), 8) << "the level, not one colour";
    boss->SetForceField(false);
    Frames(1);
    boss->fighting = false; // it stays down for the next frame
    Frames(250);            // the burst gone
    std::vector<uint32_t> bare = readback.Read("corrupt_no_field", true);
    EXPECT_GT(Differ(field, bare), 200) << "the field shows round the boss";

    boss->OnMessage(MSG_BEHAVIOR, CORRUPKIV_FIREBALL, 0);
    Frames(60); // charging, the glow gathered
    ASSERT_EQ(boss->GetState(), CORRUPKIV_ANIM_CHARGE);
    std::vector<uint32_t> charge = readback.Read("corrupt_charge", true);
    Face(boss, -256, -256);
    EXPECT_GT(Differ(charge, readback.Read("corrupt_still", true)), 30) << "the glow at its palm";

    // A meteor called down on the creature out in the open: its ring on the ground.
    LevelPutAt(Current(), {-100, -150, 0, 135});
    Frames(80);
    std::vector<uint32_t> before = readback.Read("corrupt_open", true);
    boss->OnMessage(MSG_BEHAVIOR, CORRUPKIV_METEORS, 0);
    Frames(125); // the first meteor at 1200 ms, its ring growing
    std::vector<uint32_t> ring = readback.Read("corrupt_meteor_ring", true);
    boss->OnMessage(MSG_BEHAVIOR, CORRUPKIV_DORMANT, 0);
    EXPECT_GT(Differ(ring, before), 30) << "the ring and the meteor";
}
