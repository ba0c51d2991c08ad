// The stage list over the game state's life: a level given on the command line
// plays with the list read without a profile (every stage locked), and leaving
// the state frees it.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "../game_levels.h"
#include "game/flow/flow.h"
#include "game/stage/stage.h"
#include "game/world/world.h"
#include "gfx/2d/transition.h"
#include "platform/core/config.h"
#include "script/script.h"

namespace
{

TEST(StageFlow, ALevelOfTheCommandLinePlaysWithEveryStageLocked)
{
    TestShell shell("[audio]\nenable=0\n[game]\nlevelList=levels.cfg\n");
    ASSERT_TRUE(shell.Ready());
    const std::vector<uint8_t>& bytes = CompiledMap(MapFixtureRoom());
    ASSERT_TRUE(
        WriteFile(shell.Dir() / "Main/Maps/a.bsp", std::string(bytes.begin(), bytes.end())));
    ASSERT_TRUE(WriteFile(shell.Dir() / "Main/levels.cfg",
                          "[stage_0]\nlevel_0=\"Maps\\a.bsp\",\"A\",0.5,0.5\n[stage_1]\n"
                          "level_0=\"Maps\\b.bsp\",\"B\",0.5,0.5\n"));
    StartupFlags |= FLAG_MAP;
    MapArgPath = "Main\\Maps\\a.bsp";
    GameStateSet(GS_GAME);
    ASSERT_NE(CurrentWorld, nullptr);
    EXPECT_EQ(CurrentWorld->GetProfile(), nullptr);
    EXPECT_FALSE(StartupFlags & FLAG_MAP);
    ASSERT_EQ(StageList.size(), 2u);
    for (int s = 0; s < 2; ++s)
    {
        EXPECT_EQ(StageList[(size_t)s].status, STAGE_LOCKED);
        EXPECT_EQ(StageGetLevelStatus(s, 0), STAGE_LOCKED);
    }
    EXPECT_STREQ(StageGetLevelMap(0, 0), "Main\\Maps\\a.bsp");
    shell.Leave();
    EXPECT_TRUE(StageList.empty());
}

} // namespace
