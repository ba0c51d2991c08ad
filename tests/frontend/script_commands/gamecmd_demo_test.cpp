// The demo data's scenes on their own levels: the hub's start scene flies the
// camera round its path behind the title, the walking level greets the team,
// and the credits type their lines over a flight.
#include <cmath>
#include <cstdlib>
#include <functional>

#include "frontend/menus/menu.h"
#include "frontend/screens/screendialog.h"
#include "frontend/screens/screenimage.h"
#include "game/entities/volumes.h"
#include "game/entity/waypoint.h"
#include "game/stage/stage.h"
#include "gamecmd_testing.h"
#include "platform/core/datafiles.h"

namespace
{

class DemoScenes : public FrontendTest
{
protected:
    // A level of the demo data compiled into this test's "Main", with its scene file.
    void Level(const char* name)
    {
        const char* source = getenv("KK_SOURCE_DIR");
        ASSERT_NE(source, nullptr);
        std::string base = std::string(source) + "/data/Main/Maps/" + name;
        std::string map = ReadFile(base + ".map");
        ASSERT_FALSE(map.empty()) << base;
        Map((std::string(name) + ".bsp").c_str(), map);
        ASSERT_TRUE(
            WriteFile(dir / ("Main/Maps/" + std::string(name) + ".scn"), ReadFile(base + ".scn")));
    }
};

float Distance(const vec3& a, const vec3& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                     (a.z - b.z) * (a.z - b.z));
}

TEST_F(DemoScenes, TheHubsStartSceneFliesRoundItsPathBehindTheTitle)
{
    // The title on the menu stack, as the game shows it over the hub.
    ASSERT_TRUE(WriteFile(dir / "Main/Data/Menus/menu_main.ini", "[main]\ncursorType=0\n"));
    DataFileClear();
    DataFileRegisterAll("Main\\Data", "*.ini");
    MenuActivate(MenuGetIndex("menu_main"));
    ASSERT_EQ(MenuStackCount(), 1);
    Level("cloud");
    ASSERT_TRUE(world->MapLoad("Main\\Maps\\cloud.bsp"));
    ASSERT_NE(world->runningScene, nullptr) << "the Start block names the scene";
    WaypointPath* path = IDPoolGet<WaypointPath>(world->FindWaypointPath("titlecam"));
    ASSERT_NE(path, nullptr);
    ASSERT_EQ(path->points.size(), 5u);
    vec3 look;
    ASSERT_TRUE(world->GetTarget("titlelook", &look));
    std::vector<float> nearest(path->points.size(), 1e9f);
    int frames = 0;
    // Two rounds and more while the title stays; then it goes, and the flight ends with the round.
    for (; frames < 60 * 35; ++frames)
    {
        clock.AdvanceMs(1000.0 / 60);
        world->Update();
        for (size_t i = 0; i < path->points.size(); ++i)
            nearest[i] = std::min(nearest[i], Distance(world->view.eye, path->points[i].position));
        if (frames > 150)
        {
            EXPECT_LT(Distance(world->view.target, look), 1.0f) << frames;
        }
    }
    EXPECT_NE(world->runningScene, nullptr) << "it flies for as long as the title is shown";
    for (size_t i = 0; i < nearest.size(); ++i) EXPECT_LT(nearest[i], 1.0f) << "point " << i;
    MenuDestroyAll();
    for (int f = 0; f < 60 * 16 && world->runningScene; ++f)
    {
        clock.AdvanceMs(1000.0 / 60);
        world->Update();
    }
    EXPECT_EQ(world->runningScene, nullptr) << "the title gone, the round is the last";
    DataFileClear();
}

TEST_F(DemoScenes, WithoutTheTitleTheHubsSceneEndsAtOnce)
{
    Level("cloud");
    ASSERT_TRUE(world->MapLoad("Main\\Maps\\cloud.bsp"));
    ASSERT_NE(world->runningScene, nullptr);
    for (int f = 0; f < 10; ++f) world->Update();
    EXPECT_EQ(world->runningScene, nullptr) << "back from a level the player goes on at once";
}

TEST_F(DemoScenes, WalkingIntoTheHubsStagePortalRunsItsSectionOncePerEntry)
{
    Level("cloud");
    ASSERT_TRUE(world->MapLoad("Main\\Maps\\cloud.bsp"));
    Trigger* portal = IDPoolGet<Trigger>(EntityFind("stage_portal"));
    ASSERT_NE(portal, nullptr);
    ASSERT_NE(portal->script, nullptr) << "the stage_portal section of cloud.scn";
    for (int f = 0; f < 10; ++f) world->Update();
    ASSERT_EQ(world->runningScene, nullptr);
    // A creature of the Captain's size where the team stands, walking south at its pace.
    KivKiv* walker = new KivKiv(KIVKIV_CAPTAIN);
    walker->SetPosition({0, -150, -720});
    walker->box = {};
    walker->box.radius = 8;
    const float lo[3] = {-8, -16, -8}, hi[3] = {8, 16, 8};
    std::copy(lo, lo + 3, walker->box.min);
    std::copy(hi, hi + 3, walker->box.max);
    walker->movespd = 60;
    walker->SetDirection({0, 0, 1});
    CurrentStage = 3;
    auto walk = [&](bool on)
    {
        clock.AdvanceMs(1000.0 / 60);
        if (on) walker->MoveForward(1);
        world->Update();
    };
    int frames = 0;
    for (; frames < 300 && CurrentStage != 0; ++frames) walk(true);
    EXPECT_EQ(CurrentStage, 0) << "setstagelevel ( 0, -1 ) ran";
    EXPECT_GT(frames, 60) << "not before the creature got there";
    EXPECT_NEAR(walker->position.z, -608 - 8, 2) << "at the portal's edge";
    EXPECT_TRUE(ObjectIDEqual(portal->GetEntity(), walker->id));
    // Standing in it does not run it again.
    CurrentStage = 3;
    for (int f = 0; f < 30; ++f) walk(false);
    EXPECT_EQ(CurrentStage, 3);
}

TEST_F(DemoScenes, TheWalkingLevelsStartSceneGreetsThenHandsOver)
{
    Level("walk");
    ASSERT_TRUE(world->MapLoad("Main\\Maps\\walk.bsp"));
    ASSERT_NE(world->runningScene, nullptr) << "the Start block names the scene";
    auto frame = [&](std::initializer_list<std::pair<int, bool>> keys = {})
    {
        clock.AdvanceMs(1000.0 / 60);
        Input(keys);
        world->Update();
    };
    auto until = [&](const std::function<bool()>& condition, int limit)
    {
        for (int f = 1; f <= limit; ++f)
        {
            frame();
            if (condition()) return f;
        }
        return -1;
    };
    ScreenDialog* d = nullptr;
    frame();
    frame();
    vec3 start = world->view.eye; // placed by the scene's first statements
    EXPECT_GT(until([&] { return !world->dialogs.empty(); }, 60 * 6), 60 * 3) << "the glide";
    EXPECT_GT(Distance(world->view.eye, start), 50.0f);
    d = IDPoolGet<ScreenDialog>(world->dialogs[0]);
    ASSERT_NE(d, nullptr);
    std::vector<std::string> lines;
    ASSERT_GT(until(
                  [&]
                  {
                      if (d->IsTextDone() && !d->fullText.empty() &&
                          (lines.empty() || lines.back() != d->fullText))
                          lines.push_back(d->fullText);
                      return lines.size() == 2;
                  },
                  60 * 10),
              0);
    EXPECT_NE(d->font, nullptr);
    // It waits for a button.
    for (int i = 0; i < 120; ++i) frame();
    EXPECT_TRUE(world->images.empty());
    frame({{TEST_KEY_ENTER, true}});
    frame({{TEST_KEY_ENTER, false}});
    ASSERT_GT(until([&] { return !world->images.empty(); }, 60 * 2), 0);
    ScreenImage* p = IDPoolGet<ScreenImage>(world->images[0]);
    ASSERT_NE(p, nullptr); // its picture is drawn by the demo data's tool, not here
    EXPECT_GT(until([&] { return p->status == SCREENIMAGE_SHOWN; }, 120), 0);
    EXPECT_GT(until([&] { return p->status == SCREENIMAGE_HIDDEN; }, 200), 0);
    EXPECT_GT(until([&] { return world->runningScene == nullptr; }, 60), 0) << "handed over";
    EXPECT_EQ(world->view.glideTimer.period, 500.0);
}

TEST_F(DemoScenes, TheCreditsTypeTheirLinesInADialogOverACameraFlight)
{
    const char* source = getenv("KK_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    std::string maps = std::string(source) + "/data/Main/Maps/";
    Map("credits.bsp", ReadFile(maps + "credits.map"));
    ASSERT_TRUE(world->MapLoad("Main\\Maps\\credits.bsp"));
    ASSERT_TRUE(WriteFile(dir / "credits.scn", ReadFile(maps + "Credits_The_Makers.scn")));
    ScriptOwner credits = {SCRIPTOWNER_CREDITS, NULL_OBJECTID};
    Script* s = ScriptLoad(&credits, (dir / "credits.scn").c_str(), nullptr, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(ErrorLogCount(), 0);
    std::vector<std::string> lines;
    float minX = 0, maxX = 0;
    int frames = 0;
    while (ScriptStep(&credits, s) != SCRIPT_END && frames < 60 * 40)
    {
        clock.AdvanceMs(1000.0 / 60);
        world->Update();
        ++frames;
        minX = std::min(minX, world->view.eye.x);
        maxX = std::max(maxX, world->view.eye.x);
        if (world->dialogs.empty()) continue;
        ScreenDialog* d = IDPoolGet<ScreenDialog>(world->dialogs[0]);
        if (d && d->IsTextDone() && !d->fullText.empty() &&
            (lines.empty() || lines.back() != d->fullText))
            lines.push_back(d->fullText);
    }
    EXPECT_LT(frames, 60 * 40) << "the credits end, to begin again";
    EXPECT_EQ(lines, (std::vector<std::string>{"Kiv-Kiv Quorbel", "Made with care by its makers",
                                               "Thank you for playing!"}));
    EXPECT_GT(maxX, 200.0f) << "the camera flies round the island";
    EXPECT_LT(minX, -200.0f);
    ScriptDestroy(&credits, &s);
}

} // namespace
