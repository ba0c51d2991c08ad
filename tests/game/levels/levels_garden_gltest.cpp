// The Garden on GL as a player sees it: the lawn with the crate and its bed of
// flowers, the ravine's narrow gap, the steps up to the ledge and the wide
// middle below it, the whip's post, the home pads across the ravine.
#include "levels_testing.h"

#include "game/entities/creatures/kinds_leap.h"
#include "game/entities/projectiles/shots.h"
#include "gfx/2d/texture.h"
#include "gfx/scene/model.h"

namespace
{
class GardenGL : public LevelGL
{
protected:
    // Pixels of a frame that a test of their colour picks out.
    static int Count(const std::vector<uint32_t>& px, bool (*pick)(uint32_t))
    {
        int n = 0;
        for (uint32_t c : px) n += pick(c);
        return n;
    }
    // Pixels that differ between two frames by more than a trace of noise.
    static int Changed(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
    {
        int n = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            n += (a[i] & 0xE0E0E0) != (b[i] & 0xE0E0E0);
        return n;
    }
    static int R(uint32_t c) { return (c >> 16) & 0xFF; }
    static int G(uint32_t c) { return (c >> 8) & 0xFF; }
    static int B(uint32_t c) { return c & 0xFF; }
    Creature* Kind(const char* name) { return IDPoolGet<Creature>(EntityFind(name)); }
    // The next creature of the team chosen (D), the camera settled behind it.
    void SelectNext()
    {
        shell.Key(TKEY_D, true);
        Frames(1);
        shell.Key(TKEY_D, false);
        Frames(30);
    }
};
} // namespace

// Each place seen from behind a creature standing there after a short walk toward what the
// place is about: every frame shows the garden, not one colour.
TEST_F(GardenGL, EveryPlaceShowsTheGardenAndItsObjects)
{
    StartLevel("garden");
    Frames(250);
    EXPECT_GT(Colours(readback.Read("garden_start", true)), 8);
    ASSERT_NE(Current(), nullptr);
    ShotsShowTheLevel({
        {"garden_crate_flowers", {160, -90, 0, 90}, 10},
        {"garden_gap", {-170, 160, 0, 90}, 10},
        {"garden_ledge_steps", {0, -80, 0, 90}, 10},
        {"garden_ledge_top", {0, 200, 64, 90}, 10},
        {"garden_post", {176, 170, 0, 90}, 10},
        {"garden_ravine_floor", {-40, 300, -48, 0}, 10},
        {"garden_pads", {0, 470, 0, 90}, 10},
        {"garden_sign", {-200, 170, 0, 90}, 10},
    });
}

// A sign read: HopKivHop walks into the jump sign by the narrow gap and its picture fades in
// over the garden; a while after Hop steps back out of it, the picture is gone again.
TEST_F(GardenGL, TheJumpSignIsReadWhileHopStandsInIt)
{
    StartLevel("garden");
    ASSERT_STREQ(Current()->GetSubTypeName(), "HopKivHop");
    const std::vector<uint32_t> before = Shot("garden_sign_before", {-200, 150, 0, 90}, 1);
    shell.Key(TKEY_UP, true);
    Frames(50); // up to the sign's post, inside its volume
    shell.Key(TKEY_UP, false);
    Frames(150);
    const std::vector<uint32_t> read = readback.Read("garden_sign_read", true);
    EXPECT_GT(Changed(before, read), 640 * 480 / 8) << "the picture over the garden";
    shell.Key(TKEY_DOWN, true);
    Frames(60); // back out of it
    shell.Key(TKEY_DOWN, false);
    Frames(250);
    const std::vector<uint32_t> gone = readback.Read("garden_sign_gone", true);
    EXPECT_GT(Changed(read, gone), 640 * 480 / 8) << "faded out";
    EXPECT_GT(Colours(gone), 8);
}

// The FrostKiv, stopped on its stroll by the hedge, breathes its frost across the lawn: a
// stream of white-blue frost runs out ahead of it, seen by Hop from behind the stream's
// side; the stream is gone once the FrostKiv stops.
TEST_F(GardenGL, TheFrostKivsStreamOfFrost)
{
    StartLevel("garden");
    FrostKiv* frost = IDPoolGet<FrostKiv>(EntityFind("FrostKiv"));
    ASSERT_NE(frost, nullptr);
    frost->path.Release();
    LevelPutAt(frost, {-190, -20, 0, 0});
    // The frost is a white-blue: bright, with more blue than red.
    auto icy = [](uint32_t c) { return B(c) > 220 && G(c) > 210 && B(c) > R(c) + 8; };
    const std::vector<uint32_t> before = Shot("garden_frost_before", {-150, -110, 0, 90}, 1);
    for (int i = 0; i < 120; ++i)
    {
        frost->OnMessage(MSG_ACTION, 1, 0);
        Frames(1);
    }
    ASSERT_NE(IDPoolGetObject(&frost->beam), nullptr) << "the beam out";
    const std::vector<uint32_t> stream = readback.Read("garden_frost_stream", true);
    EXPECT_GT(Count(stream, icy), Count(before, icy) + 40) << "frost particles";
    frost->OnMessage(MSG_ACTION, 2, 0);
    Frames(150);
    EXPECT_EQ(IDPoolGetObject(&frost->beam), nullptr);
    const std::vector<uint32_t> after = readback.Read("garden_frost_after", true);
    EXPECT_LT(Count(after, icy), Count(stream, icy));
}

// LoopKivLoop at the ravine's east edge lashes its whip at the post: the frame of the lash
// flying out over the ravine, then of Loop pulled across, and Loop standing by the post.
TEST_F(GardenGL, TheWhipCatchesThePostAndPullsLoopAcross)
{
    StartLevel("garden");
    SelectNext();
    SelectNext();
    ASSERT_STREQ(Current()->GetSubTypeName(), "LoopKivLoop");
    const std::vector<uint32_t> before = Shot("garden_whip_before", {172, 236, 0, 90}, 1);
    shell.Key(TKEY_A, true);
    Frames(2);
    shell.Key(TKEY_A, false);
    int frames = 0;
    for (; frames < 200 && Current()->GetState() != 10; ++frames) Frames(1);
    Frames(18);
    const std::vector<uint32_t> lash = readback.Read("garden_whip_lash", true);
    EXPECT_GT(Changed(before, lash), 200) << "the lash and the pose";
    for (; frames < 400 && Current()->GetState() != 11; ++frames) Frames(1);
    ASSERT_EQ(Current()->GetState(), 11) << "caught the post";
    Frames(12);
    readback.Read("garden_whip_grapple", true);
    Frames(120);
    const std::vector<uint32_t> across = readback.Read("garden_whip_across", true);
    EXPECT_GT(Colours(across), 8);
    vec3 p = MapPoint(Current()->GetPosition());
    EXPECT_GT(p.y, 288 - 9.5f) << "across";
    EXPECT_NEAR(p.z + Current()->box.min[1], 0, 0.5) << "on the far lawn";
}

// A fireball flown over the lawn in front of the camera leaves its trail of fire behind it.
TEST_F(GardenGL, AFireballsTrailOverTheLawn)
{
    StartLevel("garden");
    const std::vector<uint32_t> before = Shot("garden_trail_before", {100, 40, 0, 90}, 1);
    auto fiery = [](uint32_t c) { return R(c) > 200 && R(c) > B(c) + 80; };
    // Flown by the ParaKivKiv standing by, which faces east.
    Creature* para = Kind("ParaKivKiv");
    ASSERT_NE(para, nullptr);
    para->SetDirection({1, 0, 0});
    Model* model = ModelLoad(0, "Main\\Models\\Misc\\fireball.ms3d");
    Texture* fire = TextureCreate(0, "Main\\Textures\\FX\\fire_trail.tga", false, 0);
    ASSERT_TRUE(model && fire);
    new Fireball(para->GetHandle(), {60, 14, -130}, 60, model, fire, 6, 255, 140, 40, false, 0, -1);
    TextureRelease(&fire);
    ModelRelease(&model);
    Frames(50);
    const std::vector<uint32_t> trail = readback.Read("garden_trail", true);
    EXPECT_GT(Count(trail, fiery), Count(before, fiery) + 40) << "the fire and its trail";
}
