// The demo data's scenes on their own levels: the hub's start scene flies the
// camera round its path behind the title, the hub's portals open the level
// select on their stages, everything on the hub stays within the draw
// distance, the walking level greets the team, and the credits type their
// lines over a flight.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>

#include "frontend/items/menuitem.h"
#include "frontend/menus/menu.h"
#include "frontend/screens/screendialog.h"
#include "frontend/screens/screenimage.h"
#include "game/entities/mapobjects/volumes.h"
#include "game/entity/waypoint.h"
#include "game/stage/stage.h"
#include "gamecmd_testing.h"
#include "gfx/level/camera.h"
#include "gfx/level/qbsp/qbsp_file.h"
#include "platform/core/config.h"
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
    // The demo's level select and stage list in this test's "Main".
    void LevelSelectData()
    {
        const char* source = getenv("KK_SOURCE_DIR");
        ASSERT_NE(source, nullptr);
        const std::string data = std::string(source) + "/data/Main/";
        ASSERT_TRUE(WriteFile(dir / "Main/Data/Menus/menu_level_select.ini",
                              ReadFile(data + "Data/menu_level_select.ini")));
        ASSERT_TRUE(WriteFile(dir / "Main/levels.cfg", ReadFile(data + "levels.cfg")));
        DataFileClear();
        DataFileRegisterAll("Main\\Data", "*.ini");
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

// The profiles in the test's own "Save" and the demo's stage list, for the life of the object.
struct ProgressPaths
{
    explicit ProgressPaths(const std::string& save) : folder(ProfileFolderPath), list(LevelListPath)
    {
        ProfileFolderPath = save;
        LevelListPath = "Main\\levels.cfg";
    }
    ~ProgressPaths()
    {
        ProfileFolderPath = folder;
        LevelListPath = list;
    }
    std::string folder, list;
};

// A creature of the Captain's size standing at a map spot (map units, z up), facing a map way.
KivKiv* Walker(float x, float y, float dx, float dy)
{
    KivKiv* walker = new KivKiv(KIVKIV_CAPTAIN);
    walker->SetPosition({x, -150, -y});
    walker->box = {};
    walker->box.radius = 8;
    const float lo[3] = {-8, -16, -8}, hi[3] = {8, 16, 8};
    std::copy(lo, lo + 3, walker->box.min);
    std::copy(hi, hi + 3, walker->box.max);
    walker->movespd = 60;
    walker->SetDirection({dx, 0, -dy});
    return walker;
}

// Each stage's portal, walked into from the home island the way a player comes to it, opens
// the level select on that stage (a player with every stage open); standing in it does not
// open it again.
TEST_F(DemoScenes, WalkingIntoEachPortalOpensTheLevelSelectOnItsStage)
{
    ASSERT_NO_FATAL_FAILURE(LevelSelectData());
    std::string every;
    for (int n = 0; n < 6; ++n) every += "[stage_" + std::to_string(n) + "]\nlevel_0=0\n";
    ASSERT_TRUE(WriteFile(dir / "Save/ALL.ini", every));
    ProgressPaths paths(dir / "Save");
    ASSERT_EQ(1, world->ProfileLoad("ALL"));
    Level("cloud");
    struct Case
    {
        float x, y, dx, dy; // where the walker starts and the way it walks
    };
    const Case cases[] = {{0, 680, 0, -1}, {-180, 660, -1, 0}, {-180, 880, -1, 0},
                          {0, 860, 0, 1},  {180, 880, 1, 0},   {180, 660, 1, 0}};
    for (int n = 0; n < 6; ++n)
    {
        SCOPED_TRACE(testing::Message() << "portal " << n);
        ASSERT_TRUE(world->MapLoad("Main\\Maps\\cloud.bsp"));
        Trigger* portal = IDPoolGet<Trigger>(EntityFind(("portal_" + std::to_string(n)).c_str()));
        ASSERT_NE(portal, nullptr);
        ASSERT_NE(portal->script, nullptr) << "its section of cloud.scn";
        for (int f = 0; f < 10; ++f) world->Update();
        ASSERT_EQ(world->runningScene, nullptr);
        const Case& c = cases[n];
        KivKiv* walker = Walker(c.x, c.y, c.dx, c.dy);
        CurrentStage = 9;
        CurrentLevel = 7;
        int frames = 0;
        for (; frames < 300 && MenuStackCount() == 0; ++frames)
        {
            clock.AdvanceMs(1000.0 / 60);
            walker->MoveForward(1);
            world->Update();
        }
        ASSERT_EQ(MenuStackCount(), 1) << "after " << frames << " frames";
        EXPECT_EQ(MenuStackGet(0)->title, "menu_level_select");
        EXPECT_GT(frames, 30) << "not before the creature got there";
        EXPECT_EQ(CurrentStage, n);
        EXPECT_EQ(CurrentLevel, 0) << "the stage's first level";
        EXPECT_TRUE(ObjectIDEqual(portal->GetEntity(), walker->id));
        if (n < (int)StageList.size())
        {
            clock.AdvanceMs(1000.0 / 60);
            MenuUpdateAll();
            const char* title =
                (const char*)MenuStackGet(0)->SendItemMessage(1000, ITEMMSG_GETTEXT, 0, 0);
            EXPECT_STREQ(title, StageGetLevelTitle(n, 0)) << "the stage's level shown";
        }
        MenuDestroyAll();
        world->flags &= ~WF_NOINPUT;
        for (int f = 0; f < 30; ++f)
        {
            clock.AdvanceMs(1000.0 / 60);
            world->Update();
        }
        EXPECT_EQ(MenuStackCount(), 0) << "standing in it";
    }
    StageListFree();
    DataFileClear();
}

// With a player's progress, each portal lets the walker in only when its stage's first level is
// not locked: the portals of the stages still locked open no level select, and each portal
// agrees with the dot that its level select would show.
TEST_F(DemoScenes, APortalLetsTheTeamInOnlyWhenItsStageIsOpen)
{
    ASSERT_NO_FATAL_FAILURE(LevelSelectData());
    ProgressPaths paths(dir / "Save");
    Level("cloud");
    struct Progress
    {
        const char* name;
        const char* text;
        std::vector<bool> open; // by stage
    };
    const Progress players[] = {
        {"FIRST", "[stage_0]\nlevel_0=0\n", {true, false, false, false, false, false}},
        {"THIRD",
         "[stage_0]\nlevel_0=1\n[stage_1]\nlevel_0=1\n[stage_2]\nlevel_0=0\n",
         {true, true, true, false, false, false}},
    };
    struct Case
    {
        float x, y, dx, dy;
    };
    const Case cases[] = {{0, 680, 0, -1}, {-180, 660, -1, 0}, {-180, 880, -1, 0},
                          {0, 860, 0, 1},  {180, 880, 1, 0},   {180, 660, 1, 0}};
    for (const Progress& p : players)
    {
        ASSERT_TRUE(WriteFile(dir / ("Save/" + std::string(p.name) + ".ini"), p.text));
        for (int n = 0; n < 6; ++n)
        {
            SCOPED_TRACE(testing::Message() << p.name << ", portal " << n);
            ASSERT_TRUE(world->MapLoad("Main\\Maps\\cloud.bsp"));
            ASSERT_EQ(1, world->ProfileLoad(p.name));
            world->SpawnTeam(); // the entities learn what the profile opens
            ASSERT_EQ(p.open[n], StageGetLevelStatus(n, 0) != STAGE_LOCKED);
            for (int f = 0; f < 10; ++f) world->Update();
            const Case& c = cases[n];
            KivKiv* walker = Walker(c.x, c.y, c.dx, c.dy);
            for (int f = 0; f < 300 && MenuStackCount() == 0; ++f)
            {
                clock.AdvanceMs(1000.0 / 60);
                walker->MoveForward(1);
                world->Update();
            }
            EXPECT_EQ(p.open[n] ? 1 : 0, MenuStackCount());
            MenuDestroyAll();
            world->flags &= ~WF_NOINPUT;
        }
    }
    StageListFree();
    DataFileClear();
}

// Nothing the title's flight or the player's camera sees on the hub lies beyond the draw
// distance: every drawn face of the level is within it from every eye, so no island appears
// or vanishes as the camera turns or flies. The eyes: the title's round, and the player's
// camera all round a creature anywhere on the home island.
TEST_F(DemoScenes, EverythingOnTheHubStaysWithinTheDrawDistanceOfEveryEye)
{
    ASSERT_TRUE(WriteFile(dir / "Main/Data/Menus/menu_main.ini", "[main]\ncursorType=0\n"));
    DataFileClear();
    DataFileRegisterAll("Main\\Data", "*.ini");
    MenuActivate(MenuGetIndex("menu_main"));
    Level("cloud");
    ASSERT_TRUE(world->MapLoad("Main\\Maps\\cloud.bsp"));
    // Eyes in map units, z up.
    std::vector<vec3> eyes;
    for (int f = 0; f < 60 * 20; ++f)
    {
        clock.AdvanceMs(1000.0 / 60);
        world->Update();
        if (f > 60 && f % 5 == 0)
            eyes.push_back({world->view.eye.x, -world->view.eye.z, world->view.eye.y});
    }
    MenuDestroyAll();
    DataFileClear();
    const float kIsland[4] = {-290, 570, 290, 970}, kFloor = -170;
    for (float x = kIsland[0]; x <= kIsland[2]; x += 29)
        for (float y = kIsland[1]; y <= kIsland[3]; y += 25)
            for (int a = 0; a < 16; ++a)
            {
                float yaw = a * 0.3926991f;
                eyes.push_back({x + 150 * cosf(yaw), y + 150 * sinf(yaw), kFloor + 16 + 55});
            }
    // The compiled level's leaves and the faces each holds.
    std::string bsp = ReadFile(dir / "Main/Maps/cloud.bsp");
    ASSERT_GE(bsp.size(), sizeof(BSPFileHeader));
    BSPFileHeader header;
    memcpy(&header, bsp.data(), sizeof header);
    auto lump = [&](int i, size_t record)
    {
        const BSPFileLump& l = header.lumps[i];
        EXPECT_TRUE(l.offset >= 0 && l.length >= 0 && (size_t)l.offset + l.length <= bsp.size());
        return std::make_pair(bsp.data() + l.offset, (size_t)l.length / record);
    };
    auto [leafBytes, leafCount] = lump(BSP_LUMP_LEAVES, sizeof(BSPFileLeaf));
    auto [faceBytes, leafFaceCount] = lump(BSP_LUMP_LEAFFACES, 4);
    // Per face, the centres of the leaves that hold it.
    std::map<int32_t, std::vector<vec3>> centres;
    for (size_t i = 0; i < leafCount; ++i)
    {
        BSPFileLeaf leaf;
        memcpy(&leaf, leafBytes + i * sizeof leaf, sizeof leaf);
        vec3 c = {(leaf.mins[0] + leaf.maxs[0]) * 0.5f, (leaf.mins[1] + leaf.maxs[1]) * 0.5f,
                  (leaf.mins[2] + leaf.maxs[2]) * 0.5f};
        for (int k = 0; k < leaf.leafFaceCount; ++k)
        {
            ASSERT_LT((size_t)(leaf.firstLeafFace + k), leafFaceCount);
            int32_t face;
            memcpy(&face, faceBytes + (size_t)(leaf.firstLeafFace + k) * 4, 4);
            centres[face].push_back(c);
        }
    }
    ASSERT_GT(centres.size(), 50u) << "the islands' faces";
    ASSERT_GT(eyes.size(), 1000u);
    for (const auto& [face, leaves] : centres)
    {
        float worst = 0; // the farthest that the nearest leaf holding the face gets from an eye
        vec3 at = {};
        for (const vec3& eye : eyes)
        {
            float nearest = 1e9f;
            for (const vec3& c : leaves) nearest = std::min(nearest, Distance(eye, c));
            if (nearest > worst) worst = nearest, at = eye;
        }
        EXPECT_LT(worst, CAMERA_DRAW_DISTANCE)
            << "face " << face << " seen from " << at.x << " " << at.y << " " << at.z;
    }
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
    auto typed = [&](size_t n)
    {
        return until(
            [&]
            {
                if (d->IsTextDone() && !d->fullText.empty() &&
                    (lines.empty() || lines.back() != d->fullText))
                    lines.push_back(d->fullText);
                return lines.size() == n;
            },
            60 * 10);
    };
    ASSERT_GT(typed(1), 0);
    EXPECT_NE(d->font, nullptr);
    // Each line stays until a button is pressed.
    for (int i = 0; i < 300; ++i) frame();
    EXPECT_EQ(d->fullText, lines[0]) << "the first line, still read";
    frame({{TEST_KEY_ENTER, true}});
    frame({{TEST_KEY_ENTER, false}});
    ASSERT_GT(typed(2), 0);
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
    ErrorLogClear(); // the map's sky and music are not in this folder, and are told
    ASSERT_TRUE(WriteFile(dir / "credits.scn", ReadFile(maps + "Credits_The_Makers.scn")));
    ScriptOwner credits = {SCRIPTOWNER_CREDITS, NULL_OBJECTID};
    Script* s = ScriptLoad(&credits, (dir / "credits.scn").c_str(), nullptr, nullptr);
    ASSERT_NE(s, nullptr) << (Log().empty() ? "" : Log()[0]);
    EXPECT_EQ(ErrorLogCount(), 0);
    std::vector<std::string> lines;
    float minX = 0, maxX = 0;
    int frames = 0;
    while (ScriptStep(&credits, s) != SCRIPT_END && frames < 60 * 60)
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
    EXPECT_LT(frames, 60 * 60) << "the credits end, to begin again";
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines.front(), "Kiv-Kiv Quorbel");
    EXPECT_EQ(lines.back(), "Thank you for playing!");
    // The packages whose data the game takes, each with its licence.
    const char* const packages[][2] = {{"openarena-data", "GNU GPL version 2 or later"},
                                       {"openarena-081-textures", "GNU GPL version 2 or later"},
                                       {"fonts-comic-neue", "SIL Open Font License 1.1"},
                                       {"fonts-liberation2", "SIL Open Font License 1.1"},
                                       {"fonts-dejavu-core", "Bitstream Vera fonts licence"}};
    for (const auto& [package, licence] : packages)
    {
        auto line = std::find_if(lines.begin(), lines.end(),
                                 [&](const std::string& l)
                                 { return l.find(package) != std::string::npos; });
        ASSERT_NE(line, lines.end()) << package;
        EXPECT_NE(line->find(licence), std::string::npos) << *line;
    }
    EXPECT_GT(maxX, 200.0f) << "the camera flies round the island";
    EXPECT_LT(minX, -200.0f);
    ScriptDestroy(&credits, &s);
}

} // namespace
