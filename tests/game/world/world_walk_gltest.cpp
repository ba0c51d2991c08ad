// The walking level on GL with the player's keys and the game's own settings:
// the team in its start room under the head-up display,
// a creature walking up to the corridor with the camera behind it, turning,
// the next creature chosen with the camera gliding over, down the ledge.
// With KK_FRAME_DIR set the frames are saved there as PNG files.
#include "../entities/entities_testing.h"
#include "frontend/script_commands/gamecommands.h"
#include "game/flow/flow.h"
#include "game/world/world.h"
#include "gfx/core/gfx_device.h"
#include "platform/core/config.h"
#include "script/script.h"
#include "support/engine.h"
#include "support/gl_device.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

namespace
{

// Pixels that differ between two frames.
int Changed(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    int n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
    return n;
}

class WalkLevelGL : public ::testing::Test
{
protected:
    void SetUp() override
    {
        INPXKeyboardClear();
        ASSERT_TRUE(shell.StartDemo()); // the game starts on the demo data
        ASSERT_TRUE(FileExists(shell.Dir() / "Main/Maps/walk.bsp"));
        readback.Attach(GFXDevice(), 640, 480);
        shell.Frame(10);
        StartupFlags |= FLAG_MAP;
        MapArgPath = "Main\\Maps\\walk.bsp";
        GameStateSet(GS_GAME);
        ASSERT_NE(CurrentWorld, nullptr);
    }
    void TearDown() override { readback.Detach(); }
    void Frames(int n) { shell.Frames(n, 10); }
    void Press(int key, bool down)
    {
        shell.Key(key, down);
        shell.Frame(10);
    }

    TestShell shell{WindowedSilentConfig(), 1, false};
    GLReadback readback;
};

} // namespace

TEST_F(WalkLevelGL, TheTeamWalksAndTheCameraFollows)
{
    Frames(30);
    // The level's start scene flies the camera and talks; a button ends each wait for one.
    for (int i = 0; i < 4000 && CurrentWorld->runningScene; ++i)
    {
        if (i == 200) readback.Read("walk_scene", true);
        shell.Key(TKEY_A, i % 50 == 0);
        shell.Frame(10);
    }
    shell.Key(TKEY_A, false);
    ASSERT_EQ(CurrentWorld->runningScene, nullptr) << "the start scene ended";
    Frames(250); // the camera settles behind the first creature
    std::vector<uint32_t> start = readback.Read("walk_start", true);
    EXPECT_GT(GLFrameColours(start, 640, 480), 8) << "floor, walls, sky and creatures";

    Press(TKEY_UP, true);
    Frames(150);
    std::vector<uint32_t> walked = readback.Read("walk_walking", true);
    Press(TKEY_UP, false);
    EXPECT_GT(Changed(start, walked), 640 * 480 / 10) << "the room went by";

    Press(TKEY_LEFT, true);
    Frames(40);
    Press(TKEY_LEFT, false);
    Frames(60);
    readback.Read("walk_turned", true);

    Press(TKEY_D, true);
    Press(TKEY_D, false);
    Frames(8);
    readback.Read("walk_switching", true);
    Frames(80);
    std::vector<uint32_t> next = readback.Read("walk_next_creature", true);
    EXPECT_GT(GLFrameColours(next, 640, 480), 8);

    // The next one walks up into the corridor, then the camera goes round it.
    Press(TKEY_UP, true);
    Frames(700);
    std::vector<uint32_t> far = readback.Read("walk_corridor", true);
    Press(TKEY_UP, false);
    EXPECT_GT(GLFrameColours(far, 640, 480), 8);
    Press(TKEY_B, true);
    Press(TKEY_LEFT, true);
    Frames(150);
    readback.Read("walk_orbit", true);
    Press(TKEY_LEFT, false);
    Press(TKEY_B, false);
}

// The camera where it used to show the inside of a creature or the outside of the level: the
// creature backed against a wall, backed into a corner, and orbited down into the floor. Each
// frame shows the room and the creature, never one colour.
TEST_F(WalkLevelGL, TheCameraAgainstWallsShowsTheRoom)
{
    Frames(30);
    for (int i = 0; i < 4000 && CurrentWorld->runningScene; ++i)
    {
        shell.Key(TKEY_A, i % 50 == 0);
        shell.FrameUnseen(10);
    }
    shell.Key(TKEY_A, false);
    ASSERT_EQ(CurrentWorld->runningScene, nullptr);
    Creature* c = IDPoolGet<Creature>(CurrentWorld->GetCurrent());
    ASSERT_NE(c, nullptr);
    struct
    {
        const char* frame;
        vec3 at, facing; // game coordinates
        std::vector<int> keys;
        int frames;
    } shots[] = {
        {"camera_wall_behind", {0, 13, 150}, {0, 0, -1}, {TKEY_DOWN}, 200},
        {"camera_corner_behind", {150, 13, 150}, {-0.7071f, 0, -0.7071f}, {TKEY_DOWN}, 200},
        {"camera_along_wall", {180, 13, 0}, {0, 0, -1}, {TKEY_DOWN}, 250},
        {"camera_orbit_floor", {0, 13, -100}, {0, 0, -1}, {TKEY_B, TKEY_UP}, 120},
        {"camera_ramp", {0, 13, -500}, {0, 0, -1}, {TKEY_UP}, 330},
    };
    for (const auto& s : shots)
    {
        SCOPED_TRACE(s.frame);
        c->SetPosition(s.at);
        c->SetDirection(s.facing);
        c->velocity = {0, 0, 0};
        Frames(80);
        for (int k : s.keys) shell.Key(k, true);
        Frames(s.frames);
        std::vector<uint32_t> px = readback.Read(s.frame, true);
        for (int k : s.keys) shell.Key(k, false);
        Frames(2);
        EXPECT_GT(GLFrameColours(px, 640, 480), 8) << "the room, not one colour";
    }
}
