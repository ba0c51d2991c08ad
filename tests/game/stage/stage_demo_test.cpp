// The demo's stages as the run folder holds them: a stage per level of the
// game in its order, every level of "levels.cfg" names a map that loads and
// has a description, every stage picture loads, and so do the level dots and
// the head-up display's pictures at their default paths, the empty slot's a
// real JPEG. Winning each stage's levels in turn opens the next stage, up to
// the last.
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>

#include "../world/world_testing.h"
#include "game/stage/stage.h"
#include "gfx/2d/texture.h"
#include "gfx/core/gfx_device.h"
#include "gfx/scene/instance.h"
#include "platform/core/config.h"
#include "platform/core/ini.h"
#include "sys/files/files.h"

namespace
{

// The level of each stage, in the order the game is played.
const char* const kStageMaps[] = {"workshop.bsp", "garden.bsp", "machines.bsp", "fungus.bsp",
                                  "catter.bsp"};

class StageDemoTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        ASSERT_TRUE(AssembleDemoRun(dir.path()));
    }
    void TearDown() override
    {
        StageListFree();
        WorldTest::TearDown();
    }
};

TEST_F(StageDemoTest, EveryLevelLoadsWithItsDescriptionAndThePicturesAreThere)
{
    StageListLoad("Main\\levels.cfg", nullptr);
    ASSERT_EQ(StageList.size(), std::size(kStageMaps));
    EXPECT_TRUE(Log().empty()) << Log()[0];
    for (int s = 0; s < (int)StageList.size(); ++s)
    {
        EXPECT_NE(StageList[s].mapImage, nullptr) << "stage " << s << "'s picture";
        ASSERT_EQ(StageGetLevelCount(s), 1) << "stage " << s;
        EXPECT_EQ(StageGetLevelMap(s, 0), std::string("Main\\Maps\\") + kStageMaps[s]);
        for (int l = 0; l < StageGetLevelCount(s); ++l)
        {
            SCOPED_TRACE(testing::Message() << "stage " << s << " level " << l);
            const char* map = StageGetLevelMap(s, l);
            ASSERT_NE(map, nullptr);
            EXPECT_STRNE(StageGetLevelTitle(s, l), "");
            float x, y;
            StageGetLevelPos(s, l, &x, &y);
            GFXSize screen = GFXGetScreenSize();
            EXPECT_TRUE(x > 0 && x < screen.width && y > 0 && y < screen.height);
            ASSERT_TRUE(world->MapLoad(map)) << map;
            EXPECT_NE(world->GetDescription(), nullptr) << map;
        }
    }
    for (int dot = 0; dot < 3; ++dot)
    {
        std::string path = "Main\\Textures\\Stages\\dot_" + std::to_string(dot) + ".tga";
        Texture* t = TextureCreate(0, path.c_str(), false, 0);
        EXPECT_NE(t, nullptr) << path;
        if (t) TextureRelease(&t);
    }
    // The default [HUD] pictures, and the goal picture.
    ASSERT_TRUE(WriteFile(dir / "defaults.cfg", ConfigDefaultText));
    IniFile* cfg = IniOpen((dir / "defaults.cfg").c_str());
    std::string blank;
    ASSERT_TRUE(IniGetString(cfg, "HUD", "blank", blank));
    std::string bytes;
    ASSERT_TRUE(SysFileReadAll(("Main\\" + blank).c_str(), bytes)) << blank;
    EXPECT_EQ(bytes.substr(0, 3), "\xFF\xD8\xFF") << "a JPEG";
    world->hud.Load(cfg);
    EXPECT_NE(world->hud.blankImage, nullptr);
    EXPECT_NE(world->hud.selectImage, nullptr);
    EXPECT_NE(world->hud.ouchImage, nullptr);
    EXPECT_NE(world->hud.healthImage, nullptr);
    EXPECT_NE(InstanceFromHandle(&world->hud.marker), nullptr) << "the marker model";
    IniClose(&cfg);
    Texture* goal = TextureCreate(0, "Main\\Textures\\Misc\\goal.tga", false, 0);
    EXPECT_NE(goal, nullptr);
    if (goal) TextureRelease(&goal);
}

// Every place of the game has its own tune, and every tune is there: the title's (the main
// menu's), the hub's, each stage's level's and the credits'.
TEST_F(StageDemoTest, EachPlaceHasATuneOfItsOwn)
{
    std::vector<std::pair<std::string, std::string>> tunes; // place, music file
    IniFile* title = IniOpen("Main\\Data\\menu_main.ini");
    ASSERT_NE(title, nullptr);
    std::string music;
    ASSERT_TRUE(IniGetString(title, "special", "music", music));
    IniClose(&title);
    tunes.push_back({"the title", "Main\\" + music});
    StageListLoad("Main\\levels.cfg", nullptr);
    std::vector<std::string> places = {"Main\\Maps\\cloud.bsp", "Main\\Maps\\credits.bsp"};
    for (int s = 0; s < (int)StageList.size(); ++s)
        for (int l = 0; l < StageGetLevelCount(s); ++l) places.push_back(StageGetLevelMap(s, l));
    for (const std::string& map : places)
    {
        ASSERT_TRUE(world->MapLoad(map.c_str())) << map;
        tunes.push_back({map, world->musicFile});
    }
    for (size_t i = 0; i < tunes.size(); ++i)
    {
        std::string bytes;
        EXPECT_TRUE(SysFileReadAll(tunes[i].second.c_str(), bytes)) << tunes[i].second;
        EXPECT_EQ(bytes.substr(0, 4), "RIFF") << tunes[i].second;
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(tunes[i].second, tunes[j].second)
                << tunes[i].first << " and " << tunes[j].first;
    }
}

// A new profile opens the first level only; each won level opens the next stage's, so no level
// of the file stands in the way of the rest of the game.
TEST_F(StageDemoTest, WinningEachStageInTurnOpensTheNextUpToTheLast)
{
    IniFile* profile = IniOpenBytes((dir / "p.ini").c_str(), "[stage_0]\nlevel_0=0\n");
    ASSERT_NE(profile, nullptr);
    StageListLoad("Main\\levels.cfg", profile);
    ASSERT_EQ(StageList.size(), std::size(kStageMaps));
    EXPECT_EQ(StageGetLevelStatus(0, 0), STAGE_OPEN);
    for (int s = 1; s < (int)StageList.size(); ++s)
        EXPECT_EQ(StageGetLevelStatus(s, 0), STAGE_LOCKED) << "stage " << s;
    for (int s = 0; s < (int)StageList.size(); ++s)
    {
        SCOPED_TRACE(testing::Message() << "stage " << s);
        ASSERT_EQ(StageGetLevelStatus(s, 0), STAGE_OPEN);
        for (int l = 0; l < StageGetLevelCount(s); ++l) StageCompleteLevel(profile, s, l);
        EXPECT_TRUE(StageIsComplete(s));
        if (s + 1 < (int)StageList.size())
        {
            EXPECT_EQ(StageList[s + 1].status, STAGE_OPEN);
            EXPECT_EQ(IniGetInt(profile, ("stage_" + std::to_string(s + 1)).c_str(), "level_0"), 0);
        }
    }
    IniClose(&profile);
}

} // namespace
