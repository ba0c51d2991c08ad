// The demo levels keep their creatures in: every kind of KivKiv, walked from
// near each edge it can reach on the hub, the tutorial and the walking level
// straight at it, stands afterwards on the level, pressed against the edge (or,
// off a ledge inside a room, on the floor below); and the tutorial's block
// climbs from each side. On the whole shell, frame by frame on the fixed clock
// with the player's keys, on the demo data as make run assembles it.
#include "world_playthrough.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

// One walk (map units, z up): from a point near an edge, toward it, as far as the creature's
// speed takes it in the time; where it must end. The creature's whole box stays inside the area;
// with against set it ends pressed against the area's side it walked toward.
struct EdgeWalk
{
    const char* name;
    float x, y, floor; // the start and the floor under it
    float dx, dy;      // the way it faces
    float reach;       // how far its speed would take it
    float endFloor;    // the floor it stands on at the end
    float minX, minY, maxX, maxY;
    bool against;
};

class DemoEdges : public ShellPlay
{
protected:
    // The level of the demo "Main", with one KivKiv of every kind parked in a row along map y
    // = parkY from map x = parkX, 30 units apart, on a floor at parkZ.
    void StartOn(const char* map, float parkX, float parkY, float parkZ)
    {
        ASSERT_TRUE(shell.AssembleDemo());
        ASSERT_TRUE(FileExists(shell.Dir() / (std::string("Main/Maps/") + map)));
        Start((std::string("Main\\Maps\\") + map).c_str());
        for (int k = 0; k < KIVKIV_TYPE_COUNT; ++k)
        {
            vec3 at = {parkX + 30.0f * k, parkZ + 20, -parkY};
            Creature* c = CurrentWorld->SpawnKivKiv(KivKivTypeName(k), at, nullptr);
            ASSERT_NE(c, nullptr) << KivKivTypeName(k);
            kinds.push_back(c->GetHandle());
            parked.push_back(at);
        }
        Frames(60);
    }

    // Each kind on each walk of the table.
    void WalkEveryKind(const std::vector<EdgeWalk>& walks)
    {
        for (int k = 0; k < KIVKIV_TYPE_COUNT; ++k)
            for (const EdgeWalk& w : walks) ASSERT_NO_FATAL_FAILURE(Walk(k, w));
    }

    void Walk(int kind, const EdgeWalk& w)
    {
        const char* name = KivKivTypeName(kind);
        SCOPED_TRACE(std::string(name) + ", " + w.name);
        ASSERT_TRUE(CurrentWorld->SetCurrent(kinds[kind]));
        Creature* c = Current();
        ASSERT_NE(c, nullptr);
        ASSERT_STREQ(name, c->GetSubTypeName());
        const float stand = -c->box.min[1];
        Place(w.x, w.y, w.floor + stand + 1);
        ASSERT_NEAR(MapPoint(c->GetPosition()).z, w.floor + stand, 0.5) << "on its feet first";
        float length = std::hypot(w.dx, w.dy);
        c->SetDirection({w.dx / length, 0, -w.dy / length});
        top = -1e9f;
        const int frames = (int)std::ceil(w.reach / (c->movespd * kFrame * 0.001f));
        Press(TKEY_UP, true);
        for (int i = 1; i < frames; ++i)
        {
            shell.Frame(kFrame);
            top = std::max(top, MapPoint(c->GetPosition()).z - stand);
        }
        Press(TKEY_UP, false);
        Frames(30);

        vec3 p = MapPoint(c->GetPosition());
        EXPECT_NEAR(p.z, w.endFloor + stand, 0.5) << "standing, not falling";
        EXPECT_LE(c->GetState(), 2) << "idle on its feet";
        // The whole box over the area.
        EXPECT_GE(p.x + c->box.min[0], w.minX - 0.5f);
        EXPECT_LE(p.x + c->box.max[0], w.maxX + 0.5f);
        EXPECT_GE(p.y - c->box.max[2], w.minY - 0.5f);
        EXPECT_LE(p.y - c->box.min[2], w.maxY + 0.5f);
        if (w.against)
        {
            // Right at the side it walked toward: it got there, and no further.
            if (w.dx > 0)
            {
                EXPECT_NEAR(p.x + c->box.max[0], w.maxX, 1.0f);
            }
            if (w.dx < 0)
            {
                EXPECT_NEAR(p.x + c->box.min[0], w.minX, 1.0f);
            }
            if (w.dy > 0)
            {
                EXPECT_NEAR(p.y - c->box.min[2], w.maxY, 1.0f);
            }
            if (w.dy < 0)
            {
                EXPECT_NEAR(p.y - c->box.max[2], w.minY, 1.0f);
            }
        }
        // Back to its place in the row, out of the next one's way.
        c->SetPosition(parked[kind]);
        c->velocity = {0, 0, 0};
        Frames(10);
    }

    std::vector<ObjectID> kinds;
    std::vector<vec3> parked;
    float top = 0; // the highest floor the last walk stood over
};

// One suite a level, so that the three run side by side.
class HubEdges : public DemoEdges
{
};
class TutorialEdges : public DemoEdges
{
};
class WalkLevelEdges : public DemoEdges
{
};

} // namespace

// The island the team stands on: grass at -170 over x -300..300, y 560..980, clipped round
// its edge; the sky all round. The walks keep clear of the six portals, their pillars and
// their sign posts by the edges.
TEST_F(HubEdges, NoKindWalksOffTheIsland)
{
    ASSERT_NO_FATAL_FAILURE(StartOn("cloud.bsp", -165, 800, -170));
    const float z = -170;
    const std::vector<EdgeWalk> walks = {
        {"east", 220, 770, z, 1, 0, 110, z, -300, 560, 300, 980, true},
        {"west", -220, 770, z, -1, 0, 110, z, -300, 560, 300, 980, true},
        {"south", 150, 620, z, 0, -1, 90, z, -300, 560, 300, 980, true},
        {"north", 150, 920, z, 0, 1, 90, z, -300, 560, 300, 980, true},
        {"north-east corner", 250, 940, z, 1, 1, 120, z, -300, 560, 300, 980, true},
        {"south-west corner", -250, 600, z, -1, -1, 120, z, -300, 560, 300, 980, true},
    };
    WalkEveryKind(walks);
}

// The meadow: floor 0 inside walls at x = +-192, y = -352 and 192, a block of three steps of 4 in
// it (x -64..64, y -40..120, its top x -32..32, y -8..88 at 12), the shut gate in the north wall's
// doorway (its face at y 194); the garden behind it (x -192..192, y 208..400), the front of the
// home's little house against its north wall (x -48..48). The kinds are parked in the garden,
// clear of its home pad.
TEST_F(TutorialEdges, TheWallsHoldAndTheBlockClimbsFromEverySide)
{
    ASSERT_NO_FATAL_FAILURE(StartOn("tutorial_basic.bsp", -165, 230, 0));
    const std::vector<EdgeWalk> walls = {
        {"east wall", 150, 60, 0, 1, 0, 72, 0, -192, -352, 192, 192, true},
        {"west wall", -150, 60, 0, -1, 0, 72, 0, -192, -352, 192, 192, true},
        {"south wall", 150, -310, 0, 0, -1, 72, 0, -192, -352, 192, 192, true},
        {"north wall", 150, 150, 0, 0, 1, 72, 0, -192, -352, 192, 192, true},
        {"the shut gate", 0, 150, 0, 0, 1, 72, 0, -192, -352, 192, 194, true},
        {"garden, east wall", 150, 300, 0, 1, 0, 72, 0, -192, 208, 192, 400, true},
        {"garden, west wall", -150, 300, 0, -1, 0, 72, 0, -192, 208, 192, 400, true},
        {"garden, north wall", 150, 360, 0, 0, 1, 72, 0, -192, 208, 192, 400, true},
    };
    WalkEveryKind(walls);
    // Over the block and down the far side, from each side.
    const std::vector<EdgeWalk> block = {
        {"block from the south", 0, -70, 0, 0, 1, 220, 0, -192, -352, 192, 192, false},
        {"block from the north", 0, 175, 0, 0, -1, 240, 0, -192, -352, 192, 192, false},
        {"block from the west", -160, 20, 0, 1, 0, 260, 0, -192, -352, 192, 192, false},
        {"block from the east", 160, 20, 0, -1, 0, 260, 0, -192, -352, 192, 192, false},
    };
    for (int k = 0; k < KIVKIV_TYPE_COUNT; ++k)
        for (const EdgeWalk& w : block)
        {
            ASSERT_NO_FATAL_FAILURE(Walk(k, w));
            EXPECT_NEAR(top, 12, 0.5) << KivKivTypeName(k) << ", " << w.name << ": up on top";
        }
}

// The walking level is closed all round: the start room (x and y inside +-192), the far room
// (x -256..256, y 448..960) and the ledge in it (48 high, x -160..160, y 752..864).
TEST_F(WalkLevelEdges, TheRoomsHoldAndTheLedgeDropsIntoTheRoom)
{
    ASSERT_NO_FATAL_FAILURE(StartOn("walk.bsp", -165, 150, 0));
    const std::vector<EdgeWalk> walks = {
        {"start room, west", -150, -40, 0, -1, 0, 72, 0, -192, -192, 192, 192, true},
        {"start room, east", 150, -40, 0, 1, 0, 72, 0, -192, -192, 192, 192, true},
        {"start room, south", 60, -150, 0, 0, -1, 72, 0, -192, -192, 192, 192, true},
        {"far room, west", -220, 800, 0, -1, 0, 66, 0, -256, 448, 256, 960, true},
        {"far room, east", 220, 800, 0, 1, 0, 66, 0, -256, 448, 256, 960, true},
        {"far room, north", 100, 935, 0, 0, 1, 55, 0, -256, 448, 256, 960, true},
        {"off the ledge, east", 130, 800, 48, 1, 0, 60, 0, -256, 448, 256, 960, false},
        {"off the ledge, west", -130, 800, 48, -1, 0, 60, 0, -256, 448, 256, 960, false},
    };
    WalkEveryKind(walks);
}
