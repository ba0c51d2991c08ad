// The walking level in the game on its demo data, on GL: it loads from the assembled run
// folder, lit, under the sky, and is drawn. With KK_FRAME_DIR set the frames are saved there
// as PNG files.
#include "frontend/script_commands/gamecommands.h"
#include "game/entity/entity.h"
#include "game/flow/flow.h"
#include "game/world/world.h"
#include "gfx/core/gfx_device.h"
#include "platform/core/config.h"
#include "platform/core/datafiles.h"
#include "platform/core/errorlog.h"
#include "platform/core/idpool.h"
#include "platform/input/input.h"
#include "script/script.h"
#include "support/engine.h"
#include "support/gl_device.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace
{
// The game's own settings for the camera, the fall and the HUD, the hub replaced by the level.
const char kConfig[] = "[graphics]\nfullscreen=0\nwidth=640\nheight=480\nlightmap=1\n"
                       "[audio]\nenable=0\n[game]\ncloudLevel=Maps\\walk.bsp\n"
                       "viewrotX=-20\nviewrotY=0\nviewrotZ=0\nviewdist=160\nviewspd=3\n"
                       "downspd=300\nhurtInvulDelay=2000\nrunScale=2\n"
                       "loadImg=Textures\\Misc\\loading.tga\n"
                       "[HUD]\nstartX=0.0234375\nstartY=0.80833\nendX=0.121875\nendY=0.939583\n"
                       "space=0.03125\nselectMDL=Models\\Misc\\select.ms3d\nselectDelay=3000\n"
                       "selectRotSpd=4\n";

int Colours(const std::vector<uint32_t>& px, int w, int h)
{
    std::set<uint32_t> seen;
    for (int y = 4; y < h; y += 24)
        for (int x = 4; x < w; x += 24) seen.insert(px[y * w + x] & 0xF0F0F0);
    return (int)seen.size();
}

template <const char* config> class DemoRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        INPXKeyboardClear();
        ASSERT_TRUE(shell.StartDemo()); // the game starts on the demo data
        ASSERT_TRUE(FileExists(shell.Dir() / "Main/Maps/walk.bsp"));
        ASSERT_TRUE(FileExists(shell.Dir() / "Main/Models/KivKiv/CaptainKivKiv.ms3d"));
        ASSERT_TRUE(FileExists(shell.Dir() / "Main/Textures/Portraits/CaptainKivKiv.tga"));
        ASSERT_GE(DataFileCount(), 21); // the creatures, and the menus' files beside them
        ErrorLogClear();
        readback.Attach(GFXDevice(), 640, 480);
    }
    void TearDown() override { readback.Detach(); }

    TestShell shell{config, 1, false};
    GLReadback readback;
};

using WalkLevelShown = DemoRun<kConfig>;

// The same settings with the hub as it stands in the game.
const char kHubConfig[] = "[graphics]\nfullscreen=0\nwidth=640\nheight=480\nlightmap=1\n"
                          "[audio]\nenable=0\n[game]\ncloudLevel=Maps\\cloud.bsp\n"
                          "viewrotX=-20\nviewrotY=0\nviewrotZ=0\nviewdist=160\nviewspd=3\n"
                          "downspd=300\nhurtInvulDelay=2000\nrunScale=2\n"
                          "loadImg=Textures\\Misc\\loading.tga\n";
using HubShown = DemoRun<kHubConfig>;
} // namespace

TEST_F(WalkLevelShown, TheLevelLoadsAndIsDrawn)
{
    GameStateSet(GS_INTRO);
    shell.Frames(30);
    shell.Key(57, true); // Space skips the intro
    shell.Frame();
    shell.Key(57, false);
    ASSERT_EQ(GS_GAME, CurrentGameState);
    ASSERT_NE(nullptr, CurrentWorld);
    EXPECT_NE(nullptr, CurrentWorld->level);
    EXPECT_STREQ("Two rooms, a corridor, stairs, a ramp and a ledge: where every KivKiv learns "
                 "to walk.\n",
                 CurrentWorld->GetDescription());
    shell.Frames(60 * 3);
    std::vector<uint32_t> frame = readback.Read("walk_level", true);
    EXPECT_GT(Colours(frame, 640, 480), 8) << "walls, floors and light";
    // The hall from its door: the low stairs on the left, the tall ones on the right, the ramp
    // up to the ledge in the middle and the walker beyond.
    CurrentWorld->view.SetLoc({0, 110, -470});
    CurrentWorld->view.SetTarget({0, 10, -760});
    CurrentWorld->view.Update();
    GFXClear(0, nullptr, 0xFF000000);
    GFXBeginScene();
    CurrentWorld->Display();
    GFXEndScene();
    std::vector<uint32_t> hall = readback.Read("walk_hall");
    EXPECT_GT(Colours(hall, 640, 480), 8);
}

TEST_F(WalkLevelShown, EveryFileTheDefinitionFilesNameIsInTheRunFolder)
{
    // Written as the game reads them: "Main\" + the value, the case as it stands.
    int files = 0, named = 0;
    for (const auto& e : std::filesystem::directory_iterator(shell.Dir() / "Main/Data"))
    {
        if (e.path().extension() != ".ini") continue;
        // The menus' files are checked too; the count is of the creatures' and the items'
        // definitions.
        if (e.path().filename().string().rfind("menu_", 0) != 0) files++;
        std::ifstream in(e.path());
        std::string line;
        while (std::getline(in, line))
        {
            size_t eq = line.find('=');
            if (eq == std::string::npos || line.find('\\') == std::string::npos) continue;
            std::string value = line.substr(eq + 1);
            for (char& c : value)
                if (c == '\\') c = '/';
            named++;
            EXPECT_TRUE(FileExists(shell.Dir() / ("Main/" + value))) << e.path() << ": " << line;
        }
    }
    EXPECT_EQ(files,
              21 + 4); // the creatures; love, care, the Machines' cog and the tutorial's acorn
    EXPECT_GT(named, 21 * 2);
}

TEST_F(WalkLevelShown, TheTeamWalksIntoTheCorridor)
{
    // As "-map walk.bsp" starts the game, here from the intro skipped with Space.
    MapArgPath = "Main\\Maps\\walk.bsp";
    StartupFlags |= FLAG_MAP;
    GameStateSet(GS_INTRO);
    shell.Frames(30);
    shell.Key(57, true);
    shell.Frame();
    shell.Key(57, false);
    ASSERT_EQ(GS_GAME, CurrentGameState);
    shell.Frames(60 * 2); // loaded, faded in, the team dropped onto its feet
    ASSERT_NE(nullptr, CurrentWorld);
    // The level's start scene flies the camera and talks; a button ends each wait for one.
    for (int i = 0; i < 60 * 40 && CurrentWorld->runningScene; ++i)
    {
        shell.Key(44, i % 30 == 0); // Z: the A button
        shell.Frame();
    }
    shell.Key(44, false);
    ASSERT_EQ(nullptr, CurrentWorld->runningScene) << "the start scene ended";
    shell.Frames(60);
    // The demo has no in-game pause screen yet: the menu engine notes its missing file once.
    for (int i = 0; i < ErrorLogCount(); i++)
        if (std::string(ErrorLogMessage(i)) != "No menu file for menu_pause_ingame")
            ADD_FAILURE() << ErrorLogContext(i) << ": " << ErrorLogMessage(i);
    Entity* e = IDPoolGet<Entity>(CurrentWorld->GetCurrent());
    ASSERT_NE(nullptr, e);
    vec3 start = e->GetPosition();
    // ChiKiv, outside the team, walks its path along the far wall of the hall.
    Entity* walker = IDPoolGet<Entity>(EntityFind("ChiKiv"));
    ASSERT_NE(nullptr, walker);
    vec3 from = walker->GetPosition();
    EXPECT_NEAR(from.z, -912.0f, 1.0f);
    EXPECT_NEAR(start.y, 12.0f, 1.0f) << "standing on the floor, its feet at the box's floor";
    readback.Read("walk_play_start", true);
    const int kUp = 200;
    shell.Key(kUp, true);
    shell.Frames(60);
    readback.Read("walk_play_walking", true);
    readback.Read("walk_play_walking_back");
    shell.Frames(30);
    shell.Key(kUp, false);
    shell.Frames(2);
    vec3 end = e->GetPosition();
    // Facing the corridor (map +y, the game's -z) it walks about its speed for 1.5 s.
    EXPECT_LT(end.z, start.z - 40.0f);
    EXPECT_NEAR(end.x, start.x, 2.0f);
    EXPECT_NEAR(end.y, 12.0f, 1.0f);
    readback.Read("walk_play_walked", true);
    vec3 to = walker->GetPosition();
    // Which way depends on where the start scene left it on its path there and back.
    EXPECT_GT(std::fabs(to.x - from.x), 40.0f) << "along its path by the far wall";
    EXPECT_NEAR(to.z, -912.0f, 1.0f);
    EXPECT_NEAR(to.y, 12.0f, 1.0f);
}

TEST_F(HubShown, TheTeamStandsOnTheHub)
{
    GameStateSet(GS_INTRO);
    shell.Frames(30);
    shell.Key(57, true); // Space skips the intro
    shell.Frame();
    shell.Key(57, false);
    ASSERT_EQ(GS_GAME, CurrentGameState);
    ASSERT_NE(nullptr, CurrentWorld);
    EXPECT_TRUE(CurrentWorld->flags & WF_NOINPUT);
    shell.Frames(60 * 3);
    // The four of the hub stand on its grass, their feet on it (its top is at map z -170).
    int standing = 0;
    for (int i = 0; i < 4; i++)
        if (Entity* e = IDPoolGet<Entity>(CurrentWorld->GetPlayListSlot(i)))
        {
            EXPECT_NEAR(e->GetPosition().y, -170.0f + 12.0f, 1.0f) << e->GetSubTypeName();
            standing++;
        }
    EXPECT_EQ(standing, 4);
    for (int i = 0; i < ErrorLogCount(); i++)
        ADD_FAILURE() << ErrorLogContext(i) << ": " << ErrorLogMessage(i);
    readback.Read("hub_team", true);
}
