// A walk through a small compiled level on the whole shell, frame by frame on
// the fixed clock, the player's keys injected: walking, a wall that stops and
// slides, a stair that climbs and a step too tall, a ledge, turning, running,
// switching creature with the camera following, and a creature on its path.
#include "world_playthrough.h"

#include <gtest/gtest.h>

namespace
{

// The level (map units, z up; the creatures walk toward +y, the game's -z). The floor is at
// 0; every creature's box is 16 wide and 32 high, its radius (the step it climbs) 8.
//  - x 0..200: open floor up to the wall at y = 512;
//  - x 300..400: stairs of 6 from y = 200, three steps 40 deep;
//  - x 500..600: a step of 16 from y = 200;
//  - x 700..800: a ledge 64 high up to y = 250;
//  - x 900: a path from y = 100 to y = 250 walked by a creature outside the team.
std::string WalkFixture()
{
    std::string brushes = MapBrushBox(300, 200, 0, 400, 240, 6, "test/step") +
                          MapBrushBox(300, 240, 0, 400, 280, 12, "test/step") +
                          MapBrushBox(300, 280, 0, 400, 320, 18, "test/step") +
                          MapBrushBox(500, 200, 0, 600, 300, 16, "test/step") +
                          MapBrushBox(700, 0, 0, 800, 250, 64, "test/step");
    auto kiv = [](const char* id, const char* origin, const std::string& more)
    {
        return MapEntityText(MapKey("classname", "KivKiv") + MapKey("ID", id) +
                             MapKey("origin", origin) + more);
    };
    auto point = [](int index, const char* origin)
    {
        return MapEntityText(MapKey("classname", "Waypoint") + MapKey("ID", "npcpath") +
                             MapKey("Index", std::to_string(index)) + MapKey("origin", origin));
    };
    return MapEntityText(MapKey("classname", "worldspawn"),
                         MapRoomBrushes(0, 0, 0, 1024, 512, 256) + brushes) +
           kiv("CaptainKivKiv", "100 100 16", MapKey("bNPC", "0")) +
           kiv("KivKivTug", "150 100 16", MapKey("bNPC", "0")) +
           kiv("ChiKiv", "900 100 16",
               MapKey("bNPC", "1") + MapKey("waypointID", "npcpath") +
                   MapKey("WPMode", "backtrace")) +
           point(0, "900 100 16") + point(1, "900 250 16");
}

class PlayThrough : public ShellPlay
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(shell.Ready());
        const TempDir& dir = shell.Dir();
        WriteFile(dir / "Main/Models/kiv.ms3d", CreatureModelFixture().Bytes());
        std::string anm = "numStates=10\n";
        for (int s = 0; s < 10; ++s)
            anm += "s=" + std::to_string(2 * s) + " e=" + std::to_string(2 * s + 1) + " d=200\n";
        WriteFile(dir / "Main/Models/kiv.anm", anm);
        for (int k = 0; k < KIVKIV_TYPE_COUNT; ++k)
            WriteFile(dir / (std::string("Main/Data/") + KivKivTypeName(k) + ".ini"),
                      CreatureDefinition());
        const std::vector<uint8_t>& bytes = CompiledMap(WalkFixture());
        WriteFile(dir / "Main/Maps/walkfixture.bsp", std::string(bytes.begin(), bytes.end()));
        Start("Main\\Maps\\walkfixture.bsp");
    }
};

} // namespace

TEST_F(PlayThrough, UpWalksAtTheCreaturesSpeed)
{
    Creature* c = Current();
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->GetSubTypeName(), "CaptainKivKiv");
    vec3 start = MapPoint(c->GetPosition());
    EXPECT_NEAR(start.z, 16, 0.1) << "standing on the floor";
    EXPECT_LE(c->GetState(), 2) << "idle";
    Press(TKEY_UP, true);
    Frames(98);
    EXPECT_EQ(c->GetState(), CREATURE_STATE_WALK);
    Press(TKEY_UP, false); // one second of walking
    vec3 end = MapPoint(c->GetPosition());
    EXPECT_NEAR(end.y - start.y, c->movespd * 1.0, 1.5) << "movespd x time";
    EXPECT_NEAR(end.x, start.x, 0.01);
    EXPECT_NEAR(end.z, 16, 0.1);
    int walking = 0;
    for (int i = 0; i < 60; ++i)
    {
        shell.Frame(kFrame);
        walking += c->GetState() > 2;
    }
    EXPECT_EQ(walking, 0) << "idle at once, and it stays idle";
}

TEST_F(PlayThrough, AWallStopsAndSlides)
{
    Place(100, 400, 16);
    Hold(TKEY_UP, 200);
    Creature* c = Current();
    vec3 p = MapPoint(c->GetPosition());
    EXPECT_NEAR(p.y, 512 - 8, 0.5) << "stopped at the wall";
    // Turned toward the wall at an angle, it slides along it.
    c->SetDirection({0.7071f, 0, -0.7071f});
    float x = p.x;
    Hold(TKEY_UP, 50);
    p = MapPoint(c->GetPosition());
    EXPECT_GT(p.x - x, 20) << "slides along the wall";
    EXPECT_NEAR(p.y, 512 - 8, 0.5);
}

TEST_F(PlayThrough, StairsClimbAndATallStepStops)
{
    Place(350, 150, 16);
    Hold(TKEY_UP, 200);
    vec3 p = MapPoint(Current()->GetPosition());
    EXPECT_GT(p.y, 320) << "up the three steps and beyond";
    EXPECT_NEAR(p.z, 16, 0.5) << "down again past the top";

    Place(350, 290, 16);
    EXPECT_NEAR(MapPoint(Current()->GetPosition()).z, 18 + 16, 0.5) << "on the top step";

    Place(550, 150, 16);
    Hold(TKEY_UP, 200);
    p = MapPoint(Current()->GetPosition());
    EXPECT_NEAR(p.y, 200 - 8, 0.5) << "the step of 16 is a wall";
    EXPECT_NEAR(p.z, 16, 0.5);
}

TEST_F(PlayThrough, OffTheLedgeInTheAirThenIdleOnLanding)
{
    Place(750, 200, 64 + 16);
    Creature* c = Current();
    Press(TKEY_UP, true);
    bool air = false;
    for (int i = 0; i < 100 && !air; ++i)
    {
        shell.Frame(kFrame);
        air = c->GetState() == CREATURE_STATE_AIR;
    }
    EXPECT_TRUE(air) << "past the edge";
    Press(TKEY_UP, false);
    EXPECT_GT(MapPoint(c->GetPosition()).y, 250);
    Frames(60);
    EXPECT_NEAR(MapPoint(c->GetPosition()).z, 16, 0.5) << "down on the floor";
    EXPECT_LE(c->GetState(), 2) << "idle on landing";
}

TEST_F(PlayThrough, LeftTurnsAndUpTwiceRuns)
{
    Creature* c = Current();
    Hold(TKEY_LEFT, 50); // half a second
    float turned = atan2f(-c->GetDirection().x, -c->GetDirection().z);
    EXPECT_NEAR(turned, c->rotspd * 0.5f, 0.03f) << "to the left at its turn speed";

    c->SetDirection({0, 0, -1});
    Press(TKEY_UP, true);
    Press(TKEY_UP, false);
    Press(TKEY_UP, true);
    EXPECT_TRUE(c->flags & EF_RUN);
    float y = MapPoint(c->GetPosition()).y;
    Frames(50);
    EXPECT_NEAR(MapPoint(c->GetPosition()).y - y, c->movespd * RunScale * 0.5f, 2) << "running";
    Press(TKEY_UP, false);
    EXPECT_FALSE(c->flags & EF_RUN);
}

TEST_F(PlayThrough, SwitchingCreatureMovesTheCamera)
{
    Frames(60);
    World* w = CurrentWorld;
    Creature* first = Current();
    EXPECT_NEAR(w->view.target.x, first->GetPosition().x, 0.5);
    Hold(TKEY_D, 1);
    Creature* second = Current();
    ASSERT_NE(second, first);
    EXPECT_STREQ(second->GetSubTypeName(), "KivKivTug");
    shell.Frame(kFrame);
    EXPECT_LT(w->view.target.x, second->GetPosition().x - 1) << "on its way";
    Frames(60);
    EXPECT_NEAR(w->view.target.x, second->GetPosition().x, 0.5) << "there";
    // Only the new one walks now.
    float before = MapPoint(first->GetPosition()).y;
    Hold(TKEY_UP, 30);
    EXPECT_NEAR(MapPoint(first->GetPosition()).y, before, 0.01);
}

TEST_F(PlayThrough, TheCreatureOutsideTheTeamWalksItsPath)
{
    Creature* npc = IDPoolGet<Creature>(EntityFind("ChiKiv"));
    ASSERT_NE(npc, nullptr);
    EXPECT_FALSE(CurrentWorld->IsOnPlayList("ChiKiv"));
    float farthest = 0, back = 1e9f;
    for (int i = 0; i < 400; ++i)
    {
        shell.Frame(kFrame);
        float y = MapPoint(npc->GetPosition()).y;
        farthest = std::max(farthest, y);
        if (farthest > 249) back = std::min(back, y);
    }
    EXPECT_NEAR(farthest, 250, 0.5) << "to the far point";
    EXPECT_LT(back, 150) << "and back again";
    EXPECT_NEAR(MapPoint(npc->GetPosition()).x, 900, 0.5);
}
