// The walking level of the demo, compiled from its source as the build does: it loads, its
// floors are where a creature walks (stairs under and over a KivKiv's step height, a ramp,
// a ledge to fall from), the team stands in its start room and the walker has its path.
#include "gfx/level/qbsp/qbsp.h"
#include "mapc.h"
#include "platform/core/ini.h"
#include "support/engine.h"
#include "support/testing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace
{
std::vector<std::map<std::string, std::string>> blocks;

// Splits an entity block into its keys ("key" "value" lines).
int Collect(const char* text, QBSP*, void*)
{
    std::map<std::string, std::string> keys;
    std::string s = text;
    size_t p = 0;
    while ((p = s.find('"', p)) != std::string::npos)
    {
        size_t e = s.find('"', p + 1), v = s.find('"', e + 1), ve = s.find('"', v + 1);
        if (e == std::string::npos || ve == std::string::npos) break;
        keys[s.substr(p + 1, e - p - 1)] = s.substr(v + 1, ve - v - 1);
        p = ve + 1;
    }
    blocks.push_back(keys);
    return 1;
}

class WalkLevel : public ::testing::Test
{
protected:
    TestGraphics device;
    TempDir dir;
    QBSP* level = nullptr;
    std::string source = getenv("KK_SOURCE_DIR") ? getenv("KK_SOURCE_DIR") : "";

    void SetUp() override
    {
        ASSERT_FALSE(source.empty());
        std::string log;
        std::string bsp = dir / "walk.bsp";
        ASSERT_EQ(MapCompileFile((source + "/data/Main/Maps/walk.map").c_str(), bsp.c_str(),
                                 MapCompileOptions(), &log),
                  1)
            << log;
        EXPECT_EQ(log.find("warning"), std::string::npos) << log;
        blocks.clear();
        level = QBSPLoad(bsp.c_str(), nullptr, Collect, nullptr);
        ASSERT_NE(level, nullptr);
    }
    void TearDown() override { QBSPDestroy(&level); }

    // The height of the floor under a map point (x, y), found from under the lowest ceiling.
    float FloorAt(float x, float y)
    {
        vec3 s = {x, 100, -y}, e = {x, -100, -y};
        HitRecord h;
        QBSPTrace(level, nullptr, nullptr, &s, &e, &h, 1.0f);
        return s.y + (e.y - s.y) * h.fraction;
    }
};

TEST_F(WalkLevel, FloorsStairsRampAndLedgeAreWhereACreatureWalks)
{
    // The KivKivs' step height is their box radius.
    IniFile* ini = IniOpen((source + "/data/Main/Data/CaptainKivKiv.ini").c_str());
    ASSERT_NE(ini, nullptr);
    float step = IniGetFloat(ini, "bound", "radius");
    IniClose(&ini);
    const struct
    {
        const char* where;
        float x, y, floor;
    } spots[] = {
        {"start room", 0, 0, 0},       {"corridor", 0, 320, 0},
        {"room B", 0, 500, 0},         {"low step 1", -192, 530, 6},
        {"low step 5", -192, 660, 30}, {"tall step 1", 192, 530, 16},
        {"tall step 3", 192, 700, 48}, {"ramp, halfway", 0, 656, 24},
        {"ledge", 0, 800, 48},         {"below the ledge", 0, 900, 0},
    };
    for (const auto& s : spots) EXPECT_NEAR(FloorAt(s.x, s.y), s.floor, 0.1f) << s.where;
    // One flight climbs step by step, the other does not.
    float low = FloorAt(-192, 560) - FloorAt(-192, 530);
    float tall = FloorAt(192, 560) - FloorAt(192, 530);
    EXPECT_LT(low, step);
    EXPECT_GT(tall, step);
    // A pillar stands in the start room, across the diagonal from its middle.
    vec3 a = {0, 50, 0}, b = {200, 50, -200};
    HitRecord h;
    QBSPTrace(level, nullptr, nullptr, &a, &b, &h, 1.0f);
    EXPECT_NEAR(h.fraction, 80.0f / 200, 0.01f);
}

TEST_F(WalkLevel, ACreatureFitsThroughTheCorridor)
{
    vec3 mins = {-9.5f, -12, -9.5f}, maxs = {9.5f, 12, 9.5f};
    vec3 s = {0, 14, 0}, e = {0, 14, -540}; // from the start room into room B, short of the ramp
    HitRecord h;
    QBSPTrace(level, &mins, &maxs, &s, &e, &h, 1.0f);
    EXPECT_EQ(h.fraction, 1.0f);
}

TEST_F(WalkLevel, TheTeamStandsInTheStartRoomAndAWalkerHasItsPath)
{
    std::vector<std::string> team;
    int walkers = 0, points = 0, lights = 0, starts = 0;
    for (auto& b : blocks)
    {
        const std::string& c = b["classname"];
        if (c == "KivKiv")
        {
            float x, y, z;
            ASSERT_EQ(sscanf(b["origin"].c_str(), "%f %f %f", &x, &y, &z), 3);
            // Above the floor by more than half its height: it drops onto its feet.
            EXPECT_GT(z - FloorAt(x, y), 12.0f) << b["ID"];
            EXPECT_LT(z - FloorAt(x, y), 24.0f) << b["ID"];
            if (b["bNPC"] == "0")
            {
                team.push_back(b["ID"]);
                EXPECT_LT(y, 192) << b["ID"]; // in the start room
            }
            else
            {
                walkers++;
                EXPECT_EQ(b["waypointID"], "npcpath");
                EXPECT_EQ(b["WPMode"], "backtrace");
            }
        }
        if (c == "Waypoint" && b["ID"] == "npcpath") points++;
        if (c == "Light") lights++;
        if (c == "Start") starts++;
    }
    EXPECT_EQ(team,
              (std::vector<std::string>{"CaptainKivKiv", "KivKivTug", "TinkerKiv", "HopKivHop"}));
    EXPECT_EQ(walkers, 1);
    EXPECT_EQ(points, 3);
    EXPECT_GE(lights, 4);
    EXPECT_EQ(starts, 1);
}
} // namespace
