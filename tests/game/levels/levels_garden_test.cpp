// The Garden walked as a player walks it, on the whole shell frame by frame
// with the player's keys: the team of four on the lawn and the FrostKiv
// strolling outside it; walking creatures that meet the ravine fall in,
// whatever its width, and climb out only by its steps to the lawn; the
// ledge's steps climb to its top; the camera stays in the open; each of Tug's
// pushes carries the crate all the way at 30 and at 60 frames a second; and
// the level is played through from its start to its victory, at 60 and at 30
// frames a second from the same route.
#include "levels_testing.h"

#include "frontend/menus/menu.h"
#include "game/entities/creatures/kinds_push.h"
#include "game/entities/mapobjects/volumes.h"
#include "game/entities/projectiles/boxes.h"
#include "game/stage/stage.h"

namespace
{

class GardenPlay : public LevelPlay
{
protected:
    void SetUp() override { StartLevel("garden"); }
    // The goal's progress as the HUD counts it: the counter and this frame's goal entities.
    int Progress() { return CurrentWorld->hud.GetGoalCount() + CurrentWorld->hud.goalBonus; }
};

} // namespace

TEST_F(GardenPlay, TheTeamOfFourStandsOnTheLawnAndTheFrostKivStrollsOutsideIt)
{
    ASSERT_NO_FATAL_FAILURE(ReadTheTeamsWords());
    const char* team[] = {"HopKivHop", "ParaKivKiv", "LoopKivLoop", "KivKivTug"};
    for (int i = 0; i < 4; ++i)
    {
        Creature* c = IDPoolGet<Creature>(CurrentWorld->GetPlayListSlot(i));
        ASSERT_NE(c, nullptr) << i;
        EXPECT_STREQ(c->GetSubTypeName(), team[i]);
        vec3 p = MapPoint(c->GetPosition());
        EXPECT_NEAR(p.z + c->box.min[1], 0, 0.1) << team[i] << " on the lawn";
        EXPECT_LT(p.y, 0) << team[i];
    }
    Creature* frost = IDPoolGet<Creature>(EntityFind("FrostKiv"));
    ASSERT_NE(frost, nullptr);
    EXPECT_FALSE(CurrentWorld->IsOnPlayList("FrostKiv"));
    float y0 = MapPoint(frost->GetPosition()).y, farthest = y0;
    for (int i = 0; i < 600; ++i)
    {
        shell.Frame(kFrame);
        farthest = std::max(farthest, MapPoint(frost->GetPosition()).y);
    }
    EXPECT_GT(farthest, y0 + 150) << "up its path along the lawn's west side";
}

// Walks from a spot; where each ends: the floor under it and the box it ends in.
TEST_F(GardenPlay, TheRavineIsCrossedByNoWalkerAndLeftByItsStepsAndTheLedgeIsClimbed)
{
    WalkEach(
        {
            {"into the narrow gap", {-170, 200, 0, 90}, 200, -48, -190, 232, -150, 256},
            {"into the whip's stretch", {140, 200, 0, 90}, 200, -48, 120, 240, 160, 288},
            {"off the far lawn beside the post", {150, 330, 0, 270}, 200, -48, 140, 249, 160, 251},
            {"off the ledge's top", {0, 220, 64, 90}, 150, -48, -20, 240, 20, 368},
            {"against the far bank in the middle",
             {-40, 300, -48, 90},
             150,
             -48,
             -41,
             358,
             -39,
             359},
            {"up the steps to the lawn", {80, 290, -48, 270}, 200, 0, 60, 100, 100, 240},
            // The whip's stretch east of those steps has steps of its own, up its near half to
            // the lawn's height at the hedge.
            {"out of the whip's stretch by its steps",
             {120, 252, -48, 0},
             250,
             0,
             245,
             250,
             248,
             254},
            {"up the ledge's steps", {0, -40, 0, 90}, 450, 64, -20, 209, 20, 240},
        },
        60);
}

// Down in the ravine, backed into its banks, under the ledge and up its steps, and in the
// lawn's corners against the hedges, orbited: the eye stays out of the rock and the hedges.
TEST_F(GardenPlay, TheCameraStaysInTheOpenInTheRavineAndByTheHedges)
{
    int bad = 0;
    auto hold = [&](std::initializer_list<int> keys, int n)
    { HoldWatchingTheCamera(keys, n, bad); };
    const LevelSpot spots[] = {
        {-40, 300, -48, 90},  // the middle, facing the far bank
        {-200, 244, -48, 0},  // the narrow gap's floor
        {200, 278, -48, 180}, // under the post
        {0, 250, -48, 270},   // under the ledge's top
        {-240, -240, 0, 45},  // the lawn's corners
        {240, 620, 0, 225},
    };
    for (const LevelSpot& s : spots)
    {
        SCOPED_TRACE(s.x);
        PlaceAt(s);
        hold({TKEY_DOWN}, 150);
        hold({TKEY_DOWN, TKEY_LEFT}, 120);
        hold({TKEY_B, TKEY_LEFT}, 300);
        hold({TKEY_B, TKEY_UP}, 100);
    }
    // Up the ledge's steps, running (UP tapped twice), onto its top, turned and orbited there.
    PlaceAt({0, -40, 0, 90});
    hold({TKEY_UP}, 2);
    hold({TKEY_UP}, 220);
    hold({TKEY_LEFT}, 50);
    EXPECT_NEAR(Height(), 64, 0.5) << "on the top";
    hold({TKEY_B, TKEY_RIGHT}, 300);
    EXPECT_EQ(bad, 0);
}

// Where the walkers fall in, the abilities cross: HopKivHop running and jumping at the narrow
// gap lands on its far side; ParaKivKiv walking off the ledge with A held glides over the
// middle's 128 units onto the far lawn.
TEST_F(GardenPlay, HopJumpsTheGapAndParaGlidesOverTheMiddle)
{
    ASSERT_STREQ(Current()->GetSubTypeName(), "HopKivHop");
    PlaceAt({-170, 226, 0, 90}); // at the edge
    Press(TKEY_UP, true);
    Press(TKEY_UP, false);
    Press(TKEY_UP, true); // a second tap: running
    Hold(TKEY_A, 2);
    Frames(100);
    Press(TKEY_UP, false);
    Frames(50);
    vec3 p = MapPoint(Current()->GetPosition());
    EXPECT_GT(p.y, 256) << "over the gap";
    EXPECT_NEAR(Height(), 0, 0.5) << "on the far lawn";

    Hold(TKEY_D, 1);
    ASSERT_STREQ(Current()->GetSubTypeName(), "ParaKivKiv");
    PlaceAt({0, 225, 64, 90});
    Press(TKEY_UP, true);
    Frames(15);
    Press(TKEY_A, true);
    Frames(400);
    Press(TKEY_A, false);
    Press(TKEY_UP, false);
    Frames(50);
    p = MapPoint(Current()->GetPosition());
    EXPECT_GT(p.y, 368) << "over the middle";
    EXPECT_NEAR(Height(), 0, 0.5) << "on the far lawn";
}

namespace
{

// The level's route at a pace, on a player's profile in a save folder of the test's own, the
// Garden entered as the level select enters it.
class GardenRoute : public LevelAtPace<GardenPlay>
{
protected:
    void SetUp() override
    {
        LevelAtPace<GardenPlay>::SetUp();
        NewPlayer("GARDEN", "garden.bsp");
    }
};

} // namespace

// The route of tests/data/levels/garden.route, from the start with the player's keys only, at
// 60 and at 30 frames a second: Hop jumps the narrow gap and goes home to the west pad, greeted
// on the way; Para glides from the ledge over the middle and goes home to the east pad; Loop's
// whip catches the post and pulls it over the ravine; Tug pushes crate_1 up the lawn into the
// flowers, each push carrying it a whole push, and with the two at home the HUD reaches its
// goal, the victory opens and the level is done in the profile.
TEST_P(GardenRoute, TheGardenIsPlayedThroughToItsVictory)
{
    LevelRoute route("garden.route");
    Entity* crate = IDPoolGet<Entity>(EntityFind("crate_1"));
    Trigger* welcome = IDPoolGet<Trigger>(EntityFind("welcome"));
    ASSERT_TRUE(crate && welcome);
    const ObjectID crateID = crate->GetHandle();
    ASSERT_EQ(CurrentWorld->hud.goalMax, 3);
    auto creature = [](const char* name) { return IDPoolGet<Creature>(EntityFind(name)); };

    ASSERT_TRUE(RouteTo(route, "hop_across"));
    EXPECT_STREQ(Current()->GetSubTypeName(), "HopKivHop");
    vec3 p = MapPoint(Current()->GetPosition());
    EXPECT_GT(p.y, 256 + 9) << "past the gap's far edge";
    EXPECT_NEAR(Height(), 0, 0.5) << "on the far lawn";

    ASSERT_TRUE(RouteTo(route, "hop_home"));
    EXPECT_TRUE(welcome->spent) << "greeted on the way";
    EXPECT_EQ(CurrentWorld->runningScene, nullptr) << "and the greeting over";
    EXPECT_TRUE(Current()->flags & EF_GOAL) << "on the west pad";
    EXPECT_EQ(Progress(), 1);

    ASSERT_TRUE(RouteTo(route, "para_across"));
    EXPECT_STREQ(Current()->GetSubTypeName(), "ParaKivKiv");
    p = MapPoint(Current()->GetPosition());
    EXPECT_GT(p.y, 368 + 9) << "over the middle";
    EXPECT_NEAR(Height(), 0, 0.5) << "on the far lawn, never in the ravine";

    ASSERT_TRUE(RouteTo(route, "para_home"));
    EXPECT_TRUE(Current()->flags & EF_GOAL) << "on the east pad";
    EXPECT_TRUE(creature("HopKivHop")->flags & EF_GOAL) << "Hop still home beside it";
    EXPECT_EQ(Progress(), 2);

    ASSERT_TRUE(RouteTo(route, "loop_across"));
    EXPECT_STREQ(Current()->GetSubTypeName(), "LoopKivLoop");
    p = MapPoint(Current()->GetPosition());
    EXPECT_NEAR(p.x, 176, 9) << "in front of the post";
    EXPECT_GT(p.y, 288 - 9.5f) << "over the ravine's far edge";
    EXPECT_NEAR(Height(), 0, 0.5) << "standing on the far lawn";
    EXPECT_EQ(Current()->GetState(), 0) << "the whip done";

    float last = MapPoint(crate->GetPosition()).y;
    for (int push = 0; push < 6; ++push)
    {
        SCOPED_TRACE(push);
        ASSERT_TRUE(RouteTo(route, "pushed"));
        EXPECT_STREQ(Current()->GetSubTypeName(), "KivKivTug");
        ASSERT_EQ(IDPoolGet<Entity>(crateID), crate) << "the crate still there";
        const vec3 c = MapPoint(crate->GetPosition());
        EXPECT_NEAR(c.x, 160, 0.5) << "pushed straight";
        EXPECT_NEAR(c.z + crate->box.min[1], 0, 0.5) << "on the lawn";
        EXPECT_GT(c.y - last, 20) << "carried a whole push";
        last = c.y;
    }

    ASSERT_TRUE(RouteTo(route, "crate_gathered"));
    ASSERT_EQ(IDPoolGet<Entity>(crateID), crate);
    vec3 c = MapPoint(crate->GetPosition());
    EXPECT_NEAR(c.x, 160, 0.5) << "pushed straight";
    EXPECT_GT(c.y + 16, 120) << "into the flowers";
    EXPECT_LT(c.y - 16, 168);
    EXPECT_TRUE(crate->flags & EF_GOAL);
    EXPECT_EQ(Progress(), 3) << "3/3 on the HUD";
    EXPECT_TRUE(CurrentWorld->hud.IsGoalReached());
    ASSERT_NE(MenuStackGet(0), nullptr);
    EXPECT_EQ(MenuStackGet(0)->title, "menu_victory");
    EXPECT_EQ(StageGetLevelStatus(1, 0), STAGE_DONE) << "done in the profile";
}
INSTANTIATE_TEST_SUITE_P(Paces, GardenRoute, ::testing::ValuesIn(kRoutePaces), RoutePaceName);

// Tug pushes crate_1 up the lawn, six pushes, each played at other frame lengths in turn: 33 ms
// (30 frames a second), then 16 and 17 ms by turns (60 a second). Before each push Tug walks
// up against the crate. The crate stays on the lawn, whole, and every push carries it as far as
// the push box went: all the way, at both frame rates, not by fits and starts.
TEST_F(GardenPlay, EachPushCarriesTheCrateAllTheWayAtThirtyAndAtSixtyFramesASecond)
{
    while (strcmp(Current()->GetSubTypeName(), "KivKivTug") != 0) Hold(TKEY_D, 1);
    KivKivTug* tug = IDPoolGet<KivKivTug>(Current()->GetHandle());
    ASSERT_NE(tug, nullptr);
    PlaceAt({160, -51, 0, 90}); // behind the crate, facing it
    ASSERT_NE(IDPoolGet<Entity>(EntityFind("crate_1")), nullptr);
    float last = MapPoint(IDPoolGet<Entity>(EntityFind("crate_1"))->GetPosition()).y;
    for (int push = 0; push < 6; ++push)
    {
        SCOPED_TRACE(push);
        const std::vector<double> lengths =
            push % 2 ? std::vector<double>{16, 17} : std::vector<double>{33};
        size_t at = 0;
        double pushing = 0; // how long this push's box lasted, in ms
        auto play = [&](double ms)
        {
            for (double t = 0; t < ms;)
            {
                const double length = lengths[at++ % lengths.size()];
                shell.Frame(length);
                t += length;
                for (const ObjectID& id : EntityListHandles())
                    if (IDPoolGet<PushBox>(id)) pushing += length;
            }
        };
        shell.Key(TKEY_UP, true);
        play(800);
        shell.Key(TKEY_UP, false);
        play(100);
        shell.Key(TKEY_A, true);
        play(1);
        shell.Key(TKEY_A, false);
        play(1200);
        Entity* crate = IDPoolGet<Entity>(EntityFind("crate_1"));
        ASSERT_NE(crate, nullptr) << "still there";
        const vec3 c = MapPoint(crate->GetPosition());
        EXPECT_NEAR(c.x, 160, 0.5) << "pushed straight";
        EXPECT_NEAR(c.z + crate->box.min[1], 0, 0.5) << "on the lawn";
        const float travelled = (float)(tug->pushSpd * pushing * 0.001); // the box's way
        EXPECT_GT(travelled, 20) << "a whole push";
        // All but the box's first step (it is made where the crate stands) and its last (the
        // crate rides a step behind it): at most 2.7 units at 33 ms.
        EXPECT_NEAR(c.y - last, travelled, 3.0f) << "carried all the way";
        last = c.y;
    }
}
