// Walking on the whole shell, frame by frame on the fixed clock with the
// player's keys injected, on two levels: a small level compiled by the test
// and the demo's walking level. On each the team stands and walks at its
// speed, a wall stops it and it slides along, low stairs climb and a tall
// step stops it, it falls off a ledge and stands again, turns, runs, the
// player switches creature with the camera gliding after, and the creature
// outside the team walks its path and back.
#include "world_playthrough.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{

// The small level (map units, z up; the creatures walk toward +y, the game's -z). The floor is
// at 0; every creature's box is 16 wide and 32 high, its radius (the step it climbs) 8.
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

const float kNone = NAN; // a check the level does not make

struct Point
{
    float x, y, z;
};

// One level and where its walls, stairs, ledge and path stand. Points are map units (z up);
// heights are a creature's position, which stands `stand` over its floor.
struct WalkLevel
{
    const char* name;
    bool demo; // the demo's walking level, else the compiled small one
    const char* map;
    float stand;
    const char* team[4]; // the team's first slots in order (null: not checked)
    int walker;          // the slot of the creature that walks first (D presses)
    int idleWithin;      // frames after the key is let go until it is idle
    // A wall ahead: where the walk starts, how long, the y it stops at, the slide along it.
    Point wallFrom;
    int wallFrames;
    float wallStop, slideMin;
    // Stairs: the walk up them, the top stood on, where it ends (beyond y, on the floor again).
    Point stairsFrom;
    int stairsFrames;
    float stairsTop, stairsBeyond, stairsEndZ;
    Point topStep; // placed here, it stands on the top step (stairsTop)
    // A step too tall: the walk, the y it stops at.
    Point tallFrom;
    float tallStop, tallSlack;
    // A ledge: the start on it, its height, the frames to leave it, the y past its edge, the
    // frames to land.
    Point ledgeFrom;
    float ledgeHeight;
    int airWithin;
    float pastEdge;
    int landFrames;
    float turnSlack;
    Point runFrom;                       // clear of the others
    int settleFrames;                    // for the camera's glide to arrive
    const char* npc;                     // outside the team, on a backtrace path
    bool npcAlongX;                      // its path runs along x (else y)
    float npcFar, npcBackBelow, npcSide; // far end, back below, the other coordinate
    int npcFrames;
};

const WalkLevel kLevels[] = {
    {"SmallLevel",
     false,
     "Main\\Maps\\walkfixture.bsp",
     16,
     {"CaptainKivKiv", "KivKivTug"},
     0,
     0,
     {100, 400, 16},
     200,
     512 - 8,
     20,
     {350, 150, 16},
     200,
     18 + 16,
     320,
     16,
     {350, 290, 16},
     {550, 150, 16},
     200 - 8,
     0.5f,
     {750, 200, 64 + 16},
     64,
     100,
     250,
     60,
     0.03f,
     {100, 100, 16},
     60,
     "ChiKiv",
     false,
     250,
     150,
     900,
     400},
    {"DemoWalkLevel",
     true,
     "Main\\Maps\\walk.bsp",
     12,
     {"CaptainKivKiv", "KivKivTug", "TinkerKiv", "HopKivHop"},
     1,
     10,
     {-150, 100, 13},
     300,
     192 - 9.5f,
     10,
     {-192, 490, 13},
     400,
     30 + 12,
     kNone,
     kNone,
     {kNone, kNone, kNone},
     {192, 490, 13},
     520 - 9.5f,
     1.0f,
     {0, 820, 48 + 12 + 1},
     48,
     200,
     860,
     100,
     0.05f,
     {-150, -150, 13},
     300,
     "ChiKiv",
     true,
     220,
     0,
     912,
     1800},
};

class WalkPlay : public ShellPlay, public ::testing::WithParamInterface<WalkLevel>
{
protected:
    void SetUp() override
    {
        const WalkLevel& l = GetParam();
        const TempDir& dir = shell.Dir();
        if (l.demo)
        {
            // The demo "Main" as make run assembles it, in the shell's working folder.
            ASSERT_TRUE(AssembleDemoRun(dir.path()));
        }
        else
        {
            WriteFile(dir / "Main/Models/kiv.ms3d", CreatureModelFixture().Bytes());
            // The shared states and three of a kind's own, as the captain's shield has.
            std::string anm = "numStates=12\n";
            for (int s = 0; s < 12; ++s)
                anm += "s=" + std::to_string(2 * (s % 10)) +
                       " e=" + std::to_string(2 * (s % 10) + 1) + " d=200\n";
            WriteFile(dir / "Main/Models/kiv.anm", anm);
            for (int k = 0; k < KIVKIV_TYPE_COUNT; ++k)
                WriteFile(dir / (std::string("Main/Data/") + KivKivTypeName(k) + ".ini"),
                          CreatureDefinition("", k == KIVKIV_CAPTAIN ? "[special]\nblockState=9\n"
                                                                       "blockStandState=10\n"
                                                                       "blockMoveState=11\n"
                                                                       "blockMoveSpd=25\n"
                                                                     : ""));
            const std::vector<uint8_t>& bytes = CompiledMap(WalkFixture());
            WriteFile(dir / "Main/Maps/walkfixture.bsp", std::string(bytes.begin(), bytes.end()));
        }
        Start(l.map);
    }
    void PlaceAt(const Point& p) { Place(p.x, p.y, p.z); }
    // Every frame of a held key, the highest the current creature stood.
    float HoldTrackingHeight(int key, int frames)
    {
        float top = -1e9f;
        Press(key, true);
        for (int i = 1; i < frames; ++i)
        {
            shell.Frame(kFrame);
            top = std::max(top, MapPoint(Current()->GetPosition()).z);
        }
        Press(key, false);
        return top;
    }
};

// The demo's walking level alone, for what only its rooms hold: a ramp up to a ledge, a room to
// stand in, walls and corners for the camera. A creature's position stands 12 over its floor.
const float kStand = 12;

class WalkLevelPlay : public ShellPlay
{
protected:
    void SetUp() override
    {
        // The demo "Main" as make run assembles it, in the shell's working folder.
        ASSERT_TRUE(shell.AssembleDemo());
        ASSERT_TRUE(FileExists(shell.Dir() / "Main/Maps/walk.bsp"));
        Start("Main\\Maps\\walk.bsp");
    }
};

} // namespace

TEST_P(WalkPlay, TheTeamStandsAndWalksAtItsSpeed)
{
    const WalkLevel& l = GetParam();
    World* w = CurrentWorld;
    for (int i = 0; i < 4 && l.team[i]; ++i)
    {
        Creature* c = IDPoolGet<Creature>(w->GetPlayListSlot(i));
        ASSERT_NE(c, nullptr) << i;
        EXPECT_STREQ(c->GetSubTypeName(), l.team[i]);
        EXPECT_NEAR(MapPoint(c->GetPosition()).z, l.stand, 0.1) << l.team[i] << " on its feet";
        EXPECT_LE(c->GetState(), 2) << l.team[i] << " idle";
        EXPECT_NE(c->GetModel(), nullptr);
    }
    for (int i = 0; i < l.walker; ++i) Hold(TKEY_D, 1);
    Creature* c = Current();
    ASSERT_NE(c, nullptr);
    ASSERT_STREQ(c->GetSubTypeName(), l.team[l.walker]);
    vec3 start = MapPoint(c->GetPosition());
    Press(TKEY_UP, true);
    Frames(98);
    EXPECT_EQ(c->GetState(), CREATURE_STATE_WALK);
    Press(TKEY_UP, false); // one second of walking
    vec3 end = MapPoint(c->GetPosition());
    EXPECT_NEAR(end.y - start.y, c->movespd * 1.0, 1.5) << "movespd x time";
    EXPECT_NEAR(end.x, start.x, 0.01);
    EXPECT_NEAR(end.z, l.stand, 0.1);
    Frames(l.idleWithin);
    int walking = 0;
    for (int i = 0; i < 60; ++i)
    {
        shell.Frame(kFrame);
        walking += c->GetState() > 2;
    }
    EXPECT_EQ(walking, 0) << "idle, and it stays idle";
}

TEST_P(WalkPlay, AWallStopsAndSlides)
{
    const WalkLevel& l = GetParam();
    PlaceAt(l.wallFrom);
    Hold(TKEY_UP, l.wallFrames);
    Creature* c = Current();
    vec3 p = MapPoint(c->GetPosition());
    EXPECT_NEAR(p.y, l.wallStop, 0.5) << "stopped at the wall";
    // Turned toward the wall at an angle, it slides along it.
    c->SetDirection({0.7071f, 0, -0.7071f});
    float x = p.x;
    Hold(TKEY_UP, 50);
    p = MapPoint(c->GetPosition());
    EXPECT_GT(p.x - x, l.slideMin) << "slides along the wall";
    EXPECT_NEAR(p.y, l.wallStop, 0.5);
}

TEST_P(WalkPlay, StairsClimbAndATallStepStops)
{
    const WalkLevel& l = GetParam();
    PlaceAt(l.stairsFrom);
    float top = HoldTrackingHeight(TKEY_UP, l.stairsFrames);
    EXPECT_NEAR(top, l.stairsTop, 0.5) << "up to the top step";
    vec3 p = MapPoint(Current()->GetPosition());
    if (!std::isnan(l.stairsBeyond))
    {
        EXPECT_GT(p.y, l.stairsBeyond) << "up the steps and beyond";
    }
    if (!std::isnan(l.stairsEndZ))
    {
        EXPECT_NEAR(p.z, l.stairsEndZ, 0.5) << "down again past the top";
    }
    if (!std::isnan(l.topStep.x))
    {
        PlaceAt(l.topStep);
        EXPECT_NEAR(MapPoint(Current()->GetPosition()).z, l.stairsTop, 0.5) << "on the top step";
    }

    PlaceAt(l.tallFrom);
    Hold(TKEY_UP, 200);
    p = MapPoint(Current()->GetPosition());
    EXPECT_NEAR(p.y, l.tallStop, l.tallSlack) << "the tall step is a wall";
    EXPECT_NEAR(p.z, l.stand, 0.5);
}

TEST_P(WalkPlay, OffTheLedgeInTheAirThenIdleOnLanding)
{
    const WalkLevel& l = GetParam();
    PlaceAt(l.ledgeFrom);
    Creature* c = Current();
    EXPECT_NEAR(MapPoint(c->GetPosition()).z, l.ledgeHeight + l.stand, 0.5) << "on the ledge";
    Press(TKEY_UP, true);
    bool air = false;
    for (int i = 0; i < l.airWithin && !air; ++i)
    {
        shell.Frame(kFrame);
        air = c->GetState() == CREATURE_STATE_AIR;
    }
    Press(TKEY_UP, false);
    EXPECT_TRUE(air) << "past the edge";
    EXPECT_GT(MapPoint(c->GetPosition()).y, l.pastEdge);
    Frames(l.landFrames);
    EXPECT_NEAR(MapPoint(c->GetPosition()).z, l.stand, 0.5) << "down on the floor";
    EXPECT_LE(c->GetState(), 2) << "idle on landing";
}

TEST_P(WalkPlay, LeftTurnsAndUpTwiceRuns)
{
    const WalkLevel& l = GetParam();
    Creature* c = Current();
    Hold(TKEY_LEFT, 50); // half a second
    float turned = atan2f(-c->GetDirection().x, -c->GetDirection().z);
    EXPECT_NEAR(turned, c->rotspd * 0.5f, l.turnSlack) << "to the left at its turn speed";

    PlaceAt(l.runFrom); // facing map +y again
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

TEST_P(WalkPlay, SwitchingCreatureMovesTheCamera)
{
    const WalkLevel& l = GetParam();
    World* w = CurrentWorld;
    Frames(l.settleFrames);
    Creature* first = Current();
    EXPECT_NEAR(w->view.target.x, first->GetPosition().x, 0.5);
    Hold(TKEY_D, 1);
    Creature* second = Current();
    ASSERT_NE(second, first);
    EXPECT_STREQ(second->GetSubTypeName(), l.team[1]);
    shell.Frame(kFrame);
    // The camera looks at the new one at once, and the eye glides over from behind the first.
    float gap = fabsf(second->GetPosition().x - first->GetPosition().x);
    EXPECT_NEAR(w->view.target.x, second->GetPosition().x, 0.5) << "looking at the new one";
    EXPECT_GT(fabsf(w->view.eye.x - w->view.eyeDest.x), 1) << "the eye on its way";
    EXPECT_LT(fabsf(w->view.eye.x - first->GetPosition().x), gap) << "toward the new one";
    Frames(l.settleFrames);
    EXPECT_NEAR(w->view.target.x, second->GetPosition().x, 0.5) << "there";
    EXPECT_NEAR(w->view.eye.x, w->view.eyeDest.x, 0.5);
    // Only the new one walks now.
    float before = MapPoint(first->GetPosition()).y;
    Hold(TKEY_UP, 30);
    EXPECT_NEAR(MapPoint(first->GetPosition()).y, before, 0.01);
    Hold(TKEY_C, 1);
    EXPECT_EQ(Current(), first) << "and back";
}

TEST_P(WalkPlay, TheCreatureOutsideTheTeamWalksItsPathAndBack)
{
    const WalkLevel& l = GetParam();
    Creature* npc = IDPoolGet<Creature>(EntityFind(l.npc));
    ASSERT_NE(npc, nullptr);
    EXPECT_FALSE(CurrentWorld->IsOnPlayList(l.npc));
    auto along = [&](const vec3& p) { return l.npcAlongX ? p.x : p.y; };
    float farthest = -1e9f, back = 1e9f;
    for (int i = 0; i < l.npcFrames; ++i)
    {
        shell.Frame(kFrame);
        float v = along(MapPoint(npc->GetPosition()));
        farthest = std::max(farthest, v);
        if (farthest > l.npcFar - 1) back = std::min(back, v);
    }
    EXPECT_NEAR(farthest, l.npcFar, 0.5) << "to the far end";
    EXPECT_LT(back, l.npcBackBelow) << "and back again";
    vec3 p = MapPoint(npc->GetPosition());
    EXPECT_NEAR(l.npcAlongX ? p.y : p.x, l.npcSide, 0.5);
}

INSTANTIATE_TEST_SUITE_P(Levels, WalkPlay, ::testing::ValuesIn(kLevels),
                         [](const ::testing::TestParamInfo<WalkLevel>& info)
                         { return std::string(info.param.name); });

// The ramp (48 up over 192, 14 degrees) walked and run up to its ledge at the pace of the
// flat floor, on the creature's feet all the way.
TEST_F(WalkLevelPlay, TheRampIsWalkedAndRunUpToItsLedge)
{
    for (bool run : {false, true})
    {
        SCOPED_TRACE(run ? "running" : "walking");
        Place(0, 500, kStand + 1);
        Frames(30); // a press now is no second tap of the last one
        Creature* c = Current();
        if (run)
        {
            Press(TKEY_UP, true);
            Press(TKEY_UP, false);
        }
        Press(TKEY_UP, true);
        ASSERT_EQ(run, (c->flags & EF_RUN) != 0);
        const float pace = c->movespd * (run ? RunScale : 1) * (float)kFrame / 1000;
        const float y0 = MapPoint(c->GetPosition()).y;
        // To the ramp's top at y = 752 and 10 units onto the ledge, as far as on a floor.
        const int frames = (int)((762 - y0) / pace) + 1;
        bool feet = true;
        for (int i = 0; i < frames; ++i)
        {
            shell.Frame(kFrame);
            if (feet && c->GetState() != CREATURE_STATE_WALK)
                ADD_FAILURE() << "state " << c->GetState() << " at frame " << i << " at "
                              << MapPoint(c->GetPosition()).y;
            feet = feet && c->GetState() == CREATURE_STATE_WALK;
        }
        Press(TKEY_UP, false);
        vec3 p = MapPoint(c->GetPosition());
        EXPECT_GT(p.y, 752 + 9.5f) << "onto the ledge in the time of the flat floor";
        EXPECT_NEAR(p.z, 48 + kStand, 0.5) << "standing on it";
        EXPECT_TRUE(feet) << "walking all the way, never in the air";
    }
}

// The team standing in its room for 10 s, in frames of uneven lengths as the game runs them,
// keeps its places to the last bit, frame after frame; so a change of creature glides the
// camera over in its half second and it stops there.
TEST_F(WalkLevelPlay, StandingCreaturesRestExactlyAndTheCameraArrivesInItsDelay)
{
    World* w = CurrentWorld;
    vec3 last[WORLD_PLAYLIST_SIZE];
    for (int i = 0; i < WORLD_PLAYLIST_SIZE; ++i)
        last[i] = IDPoolGet<Creature>(w->GetPlayListSlot(i))->GetPosition();
    for (int frame = 0; frame < 1000; ++frame)
    {
        shell.Frame(frame % 3 ? 16 : 17);
        for (int i = 0; i < WORLD_PLAYLIST_SIZE; ++i)
        {
            Creature* c = IDPoolGet<Creature>(w->GetPlayListSlot(i));
            const vec3 p = c->GetPosition();
            ASSERT_TRUE(p.x == last[i].x && p.y == last[i].y && p.z == last[i].z)
                << c->GetSubTypeName() << " moved at frame " << frame << " by " << p.y - last[i].y;
            ASSERT_TRUE(c->IsAtRest());
            last[i] = p;
        }
    }
    EXPECT_TRUE(w->view.IsDone()) << "the camera came to rest too";
    Hold(TKEY_D, 1);
    Creature* next = Current();
    const vec3 p = next->GetPosition();
    Frames(20);
    EXPECT_FALSE(w->view.IsDone()) << "on its way";
    Frames(31); // 510 ms after the press
    EXPECT_TRUE(w->view.IsDone()) << "there in its delay";
    EXPECT_EQ(p.x, w->view.target.x);
    EXPECT_EQ(p.z, w->view.target.z);
}

// The camera along a walk that backs the creature into a wall, into a corner and along a wall
// seen edge on, then orbits it into the floor and round: at every frame the eye is out of the
// creature's box (and the near plane's unit around it) and in the open, with no textured wall
// between it and the point it looks at.
TEST_F(WalkLevelPlay, TheCameraStaysInTheLevelAndOutOfTheCreature)
{
    World* w = CurrentWorld;
    QBSP* level = w->level;
    int frames = 0;
    auto check = [&](const char* where)
    {
        Creature* c = Current();
        const vec3 e = w->view.eye, p = c->GetPosition();
        const float n = 1; // the near plane
        bool inside = e.x > p.x + c->box.min[0] - n && e.x < p.x + c->box.max[0] + n &&
                      e.y > p.y + c->box.min[1] - n && e.y < p.y + c->box.max[1] + n &&
                      e.z > p.z + c->box.min[2] - n && e.z < p.z + c->box.max[2] + n;
        const vec3 mins = {-n, -n, -n}, maxs = {n, n, n};
        HitRecord h;
        QBSPTrace(level, &mins, &maxs, &w->view.target, &e, &h, 1.0f);
        bool walled = h.fraction < 1.0f && QBSPGetTexture(level, h.surface);
        ++frames;
        if (inside || walled)
            ADD_FAILURE() << where << ", frame " << frames << ": eye " << e.x << " " << e.y << " "
                          << e.z << (inside ? " inside the creature" : " behind a wall");
        return !inside && !walled;
    };
    auto hold = [&](std::initializer_list<int> keys, int n, const char* where)
    {
        for (int k : keys) shell.Key(k, true);
        bool ok = true;
        for (int i = 0; i < n && ok; ++i)
        {
            shell.Frame(kFrame);
            ok = check(where);
        }
        for (int k : keys) shell.Key(k, false);
        shell.Frame(kFrame);
        check(where);
    };
    Place(0, -150, kStand + 1);
    hold({TKEY_DOWN}, 200, "backed into the south wall");
    EXPECT_LT(MapPoint(Current()->GetPosition()).y, -170) << "against it";
    hold({TKEY_DOWN, TKEY_LEFT}, 150, "turning against it");
    Place(150, -150, kStand + 1);
    Current()->SetDirection({-0.7071f, 0, -0.7071f}); // the corner behind
    hold({TKEY_DOWN}, 200, "backed into the corner");
    Place(180, 0, kStand + 1);
    hold({TKEY_DOWN}, 250, "backing along the east wall");
    Place(0, 100, kStand + 1);
    hold({TKEY_B, TKEY_UP}, 120, "orbited down into the floor");
    hold({TKEY_B, TKEY_LEFT}, 400, "orbited round");
    Place(150, 150, kStand + 1);
    hold({TKEY_B, TKEY_UP, TKEY_LEFT}, 400, "orbited down and round in a corner");
}
