// The walking level of the demo on the whole shell, frame by frame on the
// fixed clock with the player's keys: the team in its start room walks at its
// speed, a wall stops it and it slides along, the low stairs climb and the
// tall ones stop it, it falls off the ledge and stands again, turns, runs,
// and the player switches creature with the camera gliding after; the walker
// outside the team goes along its path.
#include "world_playthrough.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace
{

// Heights of the walking level (map units): a creature's position stands 12 over its floor.
const float kStand = 12;

class WalkLevelPlay : public ShellPlay
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(shell.Ready());
        // The demo "Main" as make run assembles it, in the shell's working folder.
        ASSERT_TRUE(AssembleDemoRun(shell.Dir().path()));
        ASSERT_TRUE(FileExists(shell.Dir() / "Main/Maps/walk.bsp"));
        Start("Main\\Maps\\walk.bsp");
    }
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

} // namespace

TEST_F(WalkLevelPlay, TheTeamStandsInTheStartRoomAndWalksAtItsSpeed)
{
    World* w = CurrentWorld;
    const char* team[] = {"CaptainKivKiv", "KivKivTug", "TinkerKiv", "HopKivHop"};
    for (int i = 0; i < 4; ++i)
    {
        Creature* c = IDPoolGet<Creature>(w->GetPlayListSlot(i));
        ASSERT_NE(c, nullptr) << i;
        EXPECT_STREQ(c->GetSubTypeName(), team[i]);
        EXPECT_NEAR(MapPoint(c->GetPosition()).z, kStand, 0.1) << team[i] << " on its feet";
        EXPECT_LE(c->GetState(), 2) << team[i] << " idle";
        EXPECT_NE(c->GetModel(), nullptr);
    }
    // The Tug, second in the row, walks ahead up the room.
    Hold(TKEY_D, 1);
    Creature* c = Current();
    ASSERT_STREQ(c->GetSubTypeName(), "KivKivTug");
    vec3 start = MapPoint(c->GetPosition());
    Press(TKEY_UP, true);
    Frames(98);
    EXPECT_EQ(c->GetState(), CREATURE_STATE_WALK);
    Press(TKEY_UP, false); // a second
    vec3 end = MapPoint(c->GetPosition());
    EXPECT_NEAR(end.y - start.y, c->movespd, 1.5) << "movespd x time";
    EXPECT_NEAR(end.x, start.x, 0.01);
    Frames(10);
    EXPECT_LE(c->GetState(), 2) << "idle again";
}

TEST_F(WalkLevelPlay, TheRoomsWallStopsAndSlides)
{
    Place(-150, 100, kStand + 1);
    Hold(TKEY_UP, 300);
    Creature* c = Current();
    vec3 p = MapPoint(c->GetPosition());
    EXPECT_NEAR(p.y, 192 - 9.5f, 0.5) << "stopped at the wall";
    c->SetDirection({0.7071f, 0, -0.7071f});
    float x = p.x;
    Hold(TKEY_UP, 50);
    p = MapPoint(c->GetPosition());
    EXPECT_GT(p.x - x, 10) << "slides along the wall toward the corridor";
    EXPECT_NEAR(p.y, 192 - 9.5f, 0.5);
}

TEST_F(WalkLevelPlay, LowStairsClimbAndTallOnesStop)
{
    Place(-192, 490, kStand + 1);
    float top = HoldTrackingHeight(TKEY_UP, 400);
    EXPECT_NEAR(top, 30 + kStand, 0.5) << "up to the fifth step";
    Place(192, 490, kStand + 1);
    Hold(TKEY_UP, 200);
    vec3 p = MapPoint(Current()->GetPosition());
    EXPECT_NEAR(p.y, 520 - 9.5f, 1.0) << "the first tall step is a wall";
    EXPECT_NEAR(p.z, kStand, 0.5);
}

TEST_F(WalkLevelPlay, OffTheLedgeThroughTheAirToIdle)
{
    Place(0, 820, 48 + kStand + 1);
    Creature* c = Current();
    EXPECT_NEAR(MapPoint(c->GetPosition()).z, 48 + kStand, 0.5) << "on the ledge";
    Press(TKEY_UP, true);
    bool air = false;
    for (int i = 0; i < 200 && !air; ++i)
    {
        shell.Frame(kFrame);
        air = c->GetState() == CREATURE_STATE_AIR;
    }
    Press(TKEY_UP, false);
    EXPECT_TRUE(air) << "past the edge";
    EXPECT_GT(MapPoint(c->GetPosition()).y, 860);
    Frames(100);
    EXPECT_NEAR(MapPoint(c->GetPosition()).z, kStand, 0.5) << "down below";
    EXPECT_LE(c->GetState(), 2) << "idle on landing";
}

TEST_F(WalkLevelPlay, LeftTurnsAndUpTwiceRuns)
{
    Creature* c = Current();
    Hold(TKEY_LEFT, 50);
    float turned = atan2f(-c->GetDirection().x, -c->GetDirection().z);
    EXPECT_NEAR(turned, c->rotspd * 0.5f, 0.05f) << "to the left at its turn speed";
    Place(-150, -150, kStand + 1); // beside the pillar, clear of the others
    Press(TKEY_UP, true);
    Press(TKEY_UP, false);
    Press(TKEY_UP, true);
    EXPECT_TRUE(c->flags & EF_RUN);
    float y = MapPoint(c->GetPosition()).y;
    Frames(50);
    EXPECT_NEAR(MapPoint(c->GetPosition()).y - y, c->movespd * RunScale * 0.5f, 2) << "runs";
    Press(TKEY_UP, false);
    EXPECT_FALSE(c->flags & EF_RUN);
}

TEST_F(WalkLevelPlay, SwitchingCreatureMovesTheCamera)
{
    World* w = CurrentWorld;
    // A creature standing settles by a hair every frame, and the camera's glide starts again
    // toward it each time: it closes in by a part of the way each frame.
    Frames(300);
    Creature* first = Current();
    EXPECT_NEAR(w->view.target.x, first->GetPosition().x, 0.5);
    Hold(TKEY_D, 1);
    Creature* second = Current();
    ASSERT_NE(second, first);
    shell.Frame(kFrame);
    EXPECT_GT(fabsf(w->view.target.x - second->GetPosition().x), 1) << "on its way";
    Frames(300);
    EXPECT_NEAR(w->view.target.x, second->GetPosition().x, 0.5) << "there";
    Hold(TKEY_C, 1);
    EXPECT_EQ(Current(), first) << "and back";
}

TEST_F(WalkLevelPlay, TheWalkerGoesAlongItsPathAndBack)
{
    Creature* npc = IDPoolGet<Creature>(EntityFind("ChiKiv"));
    ASSERT_NE(npc, nullptr);
    EXPECT_FALSE(CurrentWorld->IsOnPlayList("ChiKiv"));
    float farthest = -1e9f, back = 1e9f;
    for (int i = 0; i < 1800; ++i)
    {
        shell.Frame(kFrame);
        float x = MapPoint(npc->GetPosition()).x;
        farthest = std::max(farthest, x);
        if (farthest > 219) back = std::min(back, x);
    }
    EXPECT_NEAR(farthest, 220, 0.5) << "to the far end";
    EXPECT_LT(back, 0) << "and back past the middle";
    EXPECT_NEAR(MapPoint(npc->GetPosition()).y, 912, 0.5);
}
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
