// The Workshop walked as a player walks it, on the whole shell frame by frame
// with the player's keys: the team of four in the yard, the trench of the
// bench room left from its floor by its steps up to the near side only, from
// anywhere in it (over the bridge lying on its floor until the lever raises
// it), its far bank and the loft's ledge too tall to climb, the camera kept in
// the open down in the trench, the loft's button and lift; and the level won
// from its start with the keys alone at 60 and at 30 frames a second.
#include "levels_testing.h"

#include "frontend/menus/menu.h"
#include "game/stage/stage.h"
#include "gfx/scene/model.h"
#include "platform/core/ini.h"

namespace
{

class WorkshopPlay : public LevelPlay
{
protected:
    void SetUp() override { StartLevel("workshop"); }
    // The goal's progress as the HUD counts it: the counter and this frame's goal entities.
    int Progress() { return CurrentWorld->hud.GetGoalCount() + CurrentWorld->hud.goalBonus; }
};

// The level won from its start at each pace, on a player's profile of its own.
class WorkshopRoute : public LevelAtPace<WorkshopPlay>
{
protected:
    void SetUp() override
    {
        LevelAtPace<WorkshopPlay>::SetUp();
        NewPlayer("WORKSHOP");
    }
};

} // namespace

TEST_F(WorkshopPlay, TheTeamOfFourStandsInTheYard)
{
    const char* team[] = {"CaptainKivKiv", "KivKivTug", "TinkerKiv", "KivKivTrample"};
    for (int i = 0; i < 4; ++i)
    {
        Creature* c = IDPoolGet<Creature>(CurrentWorld->GetPlayListSlot(i));
        ASSERT_NE(c, nullptr) << i;
        EXPECT_STREQ(c->GetSubTypeName(), team[i]);
        vec3 p = MapPoint(c->GetPosition());
        EXPECT_NEAR(p.z + c->box.min[1], 0, 0.1) << team[i] << " on the yard's floor";
        EXPECT_LT(p.y, -90) << team[i] << " at the yard's south end";
    }
}

// Walks of a creature from a spot; where it ends: the floor it stands on and how far it got.
TEST_F(WorkshopPlay, TheTrenchIsLeftByItsStepsAndItsBanksAndTheLedgeAreWalls)
{
    WalkEach(
        {
            // From the trench's floor west up the steps in its near half onto their top, at the
            // near side's height; and from there south onto the near side.
            {"out of the trench by its steps", {-40, 352, -48, 180}, 300, 0, -184, 350, -181, 354},
            {"off the steps' top onto the near side, east of the lever",
             {-155, 352, 0, 270},
             100,
             0,
             -157,
             280,
             -153,
             300},
            // From the steps' top north: down into the trench's far half, against the far bank.
            {"off the steps' top against the far bank",
             {-168, 356, 0, 90},
             150,
             -48,
             -170,
             390,
             -166,
             391},
            {"against the far bank from the trench's floor",
             {100, 368, -48, 90},
             150,
             -48,
             80,
             390,
             120,
             391},
            {"against the near bank from the trench's floor",
             {120, 368, -48, 270},
             150,
             -48,
             100,
             345,
             140,
             346},
            // From the trench's east end west, over the bridge lying on its floor, up the steps.
            {"out of the trench's east end by its steps",
             {150, 352, -48, 180},
             700,
             0,
             -184,
             350,
             -181,
             354},
            {"against the ledge's west face", {20, 780, 0, 0}, 150, 0, 54, 779, 55, 781},
            {"against the ledge's south face", {120, 740, 0, 90}, 150, 0, 119, 758, 121, 759},
        },
        30);
}

// Down in the trench, backed into its banks and orbited, the eye stays out of the rock: no
// textured wall stands between it and the creature it looks at.
TEST_F(WorkshopPlay, TheCameraStaysInTheOpenInTheTrench)
{
    int bad = 0;
    auto hold = [&](std::initializer_list<int> keys, int n)
    { HoldWatchingTheCamera(keys, n, bad); };
    PlaceAt({120, 368, -48, 90});
    hold({TKEY_DOWN}, 150);
    hold({TKEY_DOWN, TKEY_LEFT}, 150);
    PlaceAt({120, 368, -48, 0});
    hold({TKEY_B, TKEY_LEFT}, 400);
    hold({TKEY_B, TKEY_UP}, 120);
    EXPECT_EQ(bad, 0);
}

// In the loft a creature steps onto the button by the north wall, which goes down for good and
// sets the lift going; in the corner by the ledge the creature waits for the lift to come down,
// walks south onto it between its rails, rides it up to the ledge and walks off east onto it.
TEST_F(WorkshopPlay, TheLoftsButtonStartsTheLiftThatCarriesACreatureToTheLedge)
{
    Entity* lift = IDPoolGet<Entity>(EntityFind("lift"));
    Entity* button = IDPoolGet<Entity>(EntityFind("liftbutton"));
    ASSERT_NE(lift, nullptr);
    ASSERT_NE(button, nullptr);
    const float rest = MapPoint(lift->GetPosition()).z;
    Frames(100);
    EXPECT_EQ(MapPoint(lift->GetPosition()).z, rest) << "still before the button";
    PlaceAt({-24, 840, 0, 90});
    Hold(TKEY_UP, 60); // onto the button
    Frames(50);
    EXPECT_LT(MapPoint(button->GetPosition()).z, 2 - 1) << "pressed down";
    // Into the corner by the ledge, facing south, to wait for the lift to come down.
    PlaceAt({54, 884, 0, 275});
    float top = -1e9f;
    bool rode = false;
    for (int i = 0; i < 1500 && !rode; ++i)
    {
        shell.Frame(kFrame);
        float z = MapPoint(lift->GetPosition()).z;
        top = std::max(top, z);
        // Once the lift is back down at its foot, step on.
        if (z < rest + 0.5f && top > rest + 50)
        {
            Hold(TKEY_UP, 60);
            rode = true;
        }
    }
    ASSERT_TRUE(rode) << "the lift went up and came down again";
    EXPECT_LT(MapPoint(Current()->GetPosition()).y, 864) << "on the lift";
    EXPECT_NEAR(Height(), 6, 0.5);
    // Up with it after its wait, then round to face east and off onto the ledge.
    int frames = 0;
    for (; frames < 800 && Height() < 63.5f; ++frames) shell.Frame(kFrame);
    EXPECT_NEAR(Height(), 64, 1.0) << "carried up to the ledge's height";
    EXPECT_GT(frames, 300) << "after its wait";
    Hold(TKEY_LEFT, 50);
    Hold(TKEY_UP, 100);
    Frames(30);
    EXPECT_GT(MapPoint(Current()->GetPosition()).x, 70);
    EXPECT_NEAR(Height(), 64, 0.5) << "on the ledge";
}

// The route of tests/data/levels/workshop.route, from the level's start with the player's keys
// only: Tug pushes the crate onto the plate and the gate slides open; Tinker's wrench throws the
// lever and the bridge rises out of the trench; Trample's stomp breaks the crate in the loft's
// doorway into its pieces, and Trample steps onto the loft's button, which starts the lift; each
// of the four rides the lift up to the ledge and goes home there, and with the fourth home the
// HUD's goal is full, the victory opens and the level is done in the profile.
TEST_P(WorkshopRoute, TheLevelIsPlayedThroughWithTheKindsAbilities)
{
    LevelRoute route("workshop.route");
    Entity* crate = IDPoolGet<Entity>(EntityFind("crate"));
    Entity* plate = IDPoolGet<Entity>(EntityFind("plate"));
    Entity* gate = IDPoolGet<Entity>(EntityFind("gate"));
    Entity* lever = IDPoolGet<Entity>(EntityFind("lever"));
    Entity* bridge = IDPoolGet<Entity>(EntityFind("bridge"));
    Entity* button = IDPoolGet<Entity>(EntityFind("liftbutton"));
    ASSERT_TRUE(crate && plate && gate && lever && bridge && button);
    ASSERT_EQ(CurrentWorld->hud.goalMax, 4) << "the whole team home";
    const vec3 gateShut = MapPoint(gate->GetPosition());

    ASSERT_TRUE(RouteTo(route, "crate_on_plate"));
    EXPECT_STREQ(Current()->GetSubTypeName(), "KivKivTug");
    vec3 c = MapPoint(crate->GetPosition());
    EXPECT_NEAR(c.x, -96, 0.5) << "pushed straight";
    EXPECT_NEAR(c.y, 76, 6) << "over the plate";
    EXPECT_NEAR(MapPoint(plate->GetPosition()).z, -6, 0.1) << "the plate is down";
    ASSERT_TRUE(RouteTo(route, "gate_open"));
    EXPECT_NEAR(MapPoint(gate->GetPosition()).z, gateShut.z + 62, 0.1) << "up in the wall";

    ASSERT_TRUE(RouteTo(route, "bridge_up"));
    EXPECT_STREQ(Current()->GetSubTypeName(), "TinkerKiv");
    EXPECT_NEAR(MapPoint(lever->GetPosition()).y, 316, 0.1) << "thrown";
    EXPECT_NEAR(MapPoint(bridge->GetPosition()).z, -4, 0.1) << "level with the floor";

    // The crates share their splinters' model: each flying piece holds it once.
    Model* splinter = ModelLoad(0, "Main\\Models\\Props\\crate_debris.ms3d");
    ASSERT_NE(splinter, nullptr);
    const int refs = splinter->refs;
    ASSERT_TRUE(RouteTo(route, "crate_broken"));
    EXPECT_STREQ(Current()->GetSubTypeName(), "KivKivTrample");
    EXPECT_EQ(IDPoolGet<Entity>(EntityFind("doorcrate")), nullptr) << "broken";
    EXPECT_EQ(splinter->refs, refs - 1 + 10) << "into ten flying pieces";
    ModelRelease(&splinter);

    ASSERT_TRUE(RouteTo(route, "lift_started"));
    EXPECT_LT(MapPoint(button->GetPosition()).z, 1) << "the button down";
    vec3 p = MapPoint(Current()->GetPosition());
    EXPECT_GT(p.y, 620) << "over the bridge and into the loft";
    EXPECT_NEAR(Height(), 0, 0.5) << "on the floor, never in the trench";

    // Each kind in turn up the lift and home on the ledge; those home before it stay there.
    const char* kinds[] = {"KivKivTrample", "CaptainKivKiv", "KivKivTug", "TinkerKiv"};
    const char* checks[] = {"trample_home", "captain_home", "tug_home", "tinker_home"};
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(kinds[i]);
        ASSERT_TRUE(RouteTo(route, checks[i]));
        EXPECT_STREQ(Current()->GetSubTypeName(), kinds[i]);
        EXPECT_NEAR(Height(), 64, 0.5) << "on the ledge";
        for (int j = 0; j <= i; ++j)
            EXPECT_TRUE(IDPoolGet<Entity>(EntityFind(kinds[j]))->flags & EF_GOAL) << kinds[j];
        EXPECT_EQ(Progress(), i + 1);
    }
    EXPECT_TRUE(CurrentWorld->hud.IsGoalReached());
    ASSERT_NE(MenuStackGet(0), nullptr);
    EXPECT_EQ(MenuStackGet(0)->title, "menu_victory");
    EXPECT_EQ(IniGetInt(CurrentWorld->profile, "stage_0", "level_0"), STAGE_DONE);
}
INSTANTIATE_TEST_SUITE_P(Paces, WorkshopRoute, ::testing::ValuesIn(kRoutePaces), RoutePaceName);
