// The Machines played through as a player plays it, on the whole shell frame by
// frame with the player's keys, from its recorded route: the Captain behind his
// shield down the turret corridor, Para gliding through the gas, a geyser up to
// the cog's balcony, KeyKeyKiv up the metal face and through the baby's door,
// ChiKiv's beam over the pit, KivVatar's fireball on the far button and the
// teleport it wakes, the baby home and the cog kept in the profile; and both
// pits left by their steps.
#include "levels_testing.h"

#include "game/entities/creatures/kivkiv.h"
#include "game/entities/items/item.h"
#include "game/entities/mapobjects/volumes.h"
#include "sys/files/files.h"

namespace
{

class MachinesPlay : public LevelPlay
{
protected:
    void SetUp() override
    {
        StartLevel("machines");
        NewPlayer("MACHINES");
        // Entered from the hub, as a player does: the won level leads back there.
        CurrentWorld->returnMap = "Main\\Maps\\cloud.bsp";
    }
    float MapZ(const char* name)
    {
        Entity* e = IDPoolGet<Entity>(EntityFind(name));
        return e ? MapPoint(e->GetPosition()).z : -1e9f;
    }
    KivKiv* Kind(const char* name) { return IDPoolGet<KivKiv>(EntityFind(name)); }
};

// The route played at each pace, from the level's start.
class MachinesRoute : public LevelAtPace<MachinesPlay>
{
};

} // namespace

TEST_P(MachinesRoute, TheLevelIsPlayedThroughWithTheKindsAbilities)
{
    LevelRoute route("machines.route");
    SoundRecorder sounds;

    ASSERT_TRUE(RouteTo(route, "turrets_crossed"));
    EXPECT_STREQ(Current()->GetSubTypeName(), "CaptainKivKiv");
    EXPECT_EQ(Current()->hp, 3) << "unhurt behind the shield";
    EXPECT_GT(sounds.Count(28), 0) << "the turrets fired";
    vec3 p = MapPoint(Current()->GetPosition());
    EXPECT_LT(p.x, -380) << "on the button";
    ASSERT_TRUE(RouteTo(route, "gate_1_open"));
    EXPECT_NEAR(MapZ("gate_1"), 190, 0.5);

    ASSERT_TRUE(RouteTo(route, "para_taken"));
    EXPECT_STREQ(Current()->GetSubTypeName(), "ParaKivKiv");
    ASSERT_TRUE(RouteTo(route, "gas_crossed"));
    EXPECT_EQ(Current()->hp, 3) << "the gas spares the glider";
    EXPECT_NEAR(MapZ("gate_2"), 190, 0.5);

    ASSERT_TRUE(RouteTo(route, "cog_found"));
    EXPECT_STREQ(Current()->GetSubTypeName(), "KeyKeyKiv");
    EXPECT_NEAR(Height(), 128, 0.5) << "carried up onto the balcony";
    EXPECT_EQ(IDPoolGet<Entity>(EntityFind("machines_cog")), nullptr) << "picked up";
    EXPECT_EQ(CurrentWorld->collectionsFound, 1);

    ASSERT_TRUE(RouteTo(route, "climbed"));
    EXPECT_NEAR(Height(), 96, 0.5) << "on the ledge's top";
    ASSERT_TRUE(RouteTo(route, "baby_carried"));
    EXPECT_GT(MapZ("baby_door"), 180) << "the door slid up";
    EXPECT_GT(sounds.Count(15), 0) << "KeyKeyKiv's use";
    EXPECT_TRUE(Kind("KeyKeyKiv")->IsCarrying());
    EXPECT_EQ(IDPoolGet<Entity>(EntityFind("BabyKivKiv")), nullptr) << "in KeyKeyKiv's arms";

    ASSERT_TRUE(RouteTo(route, "item_pulled"));
    EXPECT_STREQ(Current()->GetSubTypeName(), "ChiKiv");
    EXPECT_EQ(IDPoolGet<Entity>(EntityFind("love")), nullptr) << "drawn over the pit, picked up";
    EXPECT_NEAR(Height(), 0, 0.5) << "never in the pit";

    ASSERT_TRUE(RouteTo(route, "far_button"));
    EXPECT_STREQ(Current()->GetSubTypeName(), "KivVatar");
    Entity* pad = IDPoolGet<Entity>(EntityFind("tele_over"));
    ASSERT_NE(pad, nullptr);
    EXPECT_FALSE(pad->flags & EF_INACTIVE) << "woken by the far button's script";
    ASSERT_TRUE(RouteTo(route, "teleported"));
    p = MapPoint(Current()->GetPosition());
    EXPECT_NEAR(p.x, 0, 2) << "at the pad's far point";
    EXPECT_NEAR(p.y, 920, 2);

    ASSERT_TRUE(RouteTo(route, "rescued"));
    EXPECT_STREQ(Current()->GetSubTypeName(), "KeyKeyKiv");
    EXPECT_FALSE(Kind("KeyKeyKiv")->IsCarrying()) << "the baby went home";
    EXPECT_EQ(CurrentWorld->hud.GetGoalCount(), 1);
    EXPECT_TRUE(CurrentWorld->flags & WF_NOINPUT) << "the victory screen";

    ASSERT_TRUE(RouteTo(route, "hub"));
    EXPECT_EQ(CurrentWorld->mapPath, "Main\\Maps\\cloud.bsp") << "back at the hub";
    const std::string saved = ReadFile(shell.Dir() / "Save/MACHINES.ini");
    EXPECT_NE(saved.find("[collection]\nmachines_cog=1\n"), std::string::npos) << saved;
}
INSTANTIATE_TEST_SUITE_P(Paces, MachinesRoute, ::testing::ValuesIn(kRoutePaces), RoutePaceName);

// A creature that falls into either pit walks out of it by its steps: up the north room's
// steps in the near half of its pit onto their top, at the near floor's height, and south off
// them onto the near floor; up the item pit's steps onto its west floor.
TEST_F(MachinesPlay, EachPitIsLeftByItsSteps)
{
    WalkEach(
        {
            {"out of the north pit by its steps", {0, 834, -48, 180}, 350, 0, -184, 832, -181, 836},
            {"off the steps' top onto the near floor",
             {-168, 834, 0, 270},
             100,
             0,
             -170,
             770,
             -166,
             790},
            {"out of the item pit by its steps", {280, 420, -48, 180}, 300, 0, 95, 418, 105, 422},
        },
        30);
}

// The near pad lies under a lid until the far button is hit: a creature walking at it meets
// the lid and stays on this side of the pit.
TEST_F(MachinesPlay, TheNearPadIsCoveredUntilTheFarButtonIsHit)
{
    PlaceAt({60, 768, 0, 0});
    Hold(TKEY_UP, 100);
    Frames(100);
    vec3 p = MapPoint(Current()->GetPosition());
    EXPECT_LT(p.x, 100) << "stopped by the lid";
    EXPECT_LT(p.y, 820) << "on the near side";
}

// A helper taken at its station does what only it can: Tug pushes the crate onto the live
// floor, which breaks it; Tinker's wrench throws the lever, which wakes the bolt for its three
// seconds with one thunderclap.
TEST_F(MachinesPlay, TheHelpersBreakTheCrateOnTheLiveFloorAndWakeTheBolt)
{
    SoundRecorder sounds;
    PlaceAt({-150, -290, 0, 270});
    Hold(TKEY_UP, 40);
    Frames(30);
    ASSERT_STREQ(Current()->GetSubTypeName(), "KivKivTug");
    ASSERT_NE(IDPoolGet<Entity>(EntityFind("crate")), nullptr);
    PlaceAt({170, 176, 0, 0});
    for (int i = 0; i < 12 && IDPoolGet<Entity>(EntityFind("crate")); ++i)
    {
        Hold(TKEY_UP, 30);
        Hold(TKEY_A, 2);
        Frames(60);
    }
    EXPECT_EQ(IDPoolGet<Entity>(EntityFind("crate")), nullptr) << "broken on the live floor";
    EXPECT_EQ(Current()->hp, 3) << "Tug kept off the live floor";

    PlaceAt({-110, -290, 0, 270});
    Hold(TKEY_UP, 40);
    Frames(30);
    ASSERT_STREQ(Current()->GetSubTypeName(), "TinkerKiv");
    Entity* bolt = IDPoolGet<Entity>(EntityFind("bolt"));
    ASSERT_NE(bolt, nullptr);
    EXPECT_TRUE(bolt->flags & EF_INACTIVE);
    PlaceAt({-120, 744, 0, 180});
    Hold(TKEY_UP, 60); // up to the lever
    Hold(TKEY_A, 2);
    Frames(100);
    EXPECT_FALSE(bolt->flags & EF_INACTIVE) << "woken by the lever";
    EXPECT_EQ(sounds.Count(43), 1);
    Frames(350);
    EXPECT_TRUE(bolt->flags & EF_INACTIVE) << "asleep again after its three seconds";
    EXPECT_EQ(sounds.Count(43), 1);
}

// The way into the turret corridor is marked for a player walking up the corridor from the
// start room along its west half: a plate before the opening with the shield's sign on it, shown
// as the creature crosses it; turned west there, it walks in under the opening's metal lintel, and
// the turrets, asleep until then, wake as it steps in.
TEST_F(MachinesPlay, TheWayIntoTheTurretCorridorIsSignedAndWalkedIn)
{
    Sign* sign = IDPoolGet<Sign>(EntityFind("sign_shield"));
    ASSERT_NE(sign, nullptr) << "the shield's sign";
    Entity* turret = IDPoolGet<Entity>(EntityFind("turret_middle"));
    ASSERT_NE(turret, nullptr);
    EXPECT_TRUE(turret->flags & EF_INACTIVE) << "asleep while nobody is in their corridor";
    PlaceAt({-30, -170, 0, 90});
    bool shown = false;
    shell.Key(TKEY_UP, true);
    for (int i = 0; i < 150; ++i) // up to the opening's middle
    {
        shell.Frame(kFrame);
        shown = shown || sign->shown;
    }
    shell.Key(TKEY_UP, false);
    EXPECT_TRUE(shown) << "seen on the way north";
    EXPECT_TRUE(turret->flags & EF_INACTIVE) << "still asleep in the main corridor";
    Frames(20);
    Hold(TKEY_LEFT, 52); // a quarter turn, west
    Hold(TKEY_UP, 150);
    Frames(20);
    vec3 p = MapPoint(Current()->GetPosition());
    EXPECT_LT(p.x, -70) << "past the opening, in the turret corridor";
    EXPECT_GT(p.y, -112);
    EXPECT_LT(p.y, -48);
    EXPECT_FALSE(turret->flags & EF_INACTIVE) << "awake";
}
