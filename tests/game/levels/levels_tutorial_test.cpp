// The tutorial walked as a player walks it, on the whole shell frame by frame
// with the player's keys: the camera kept in the open with the creature backed
// into the meadow's corners, against the shut gate and in the garden; and the
// crate on the plate, held in its pit however often Tug pushes on, with the
// gate risen all the way, so that the way home never shuts again.
#include "levels_testing.h"

namespace
{

class TutorialPlay : public LevelPlay
{
protected:
    void SetUp() override { StartLevel("tutorial_basic"); }
};

} // namespace

TEST_F(TutorialPlay, TheCameraStaysInTheOpenAgainstTheWallsAndTheGate)
{
    int bad = 0;
    const struct
    {
        const char* name;
        LevelSpot at;
    } spots[] = {
        {"the meadow's south-west corner, facing north", {-170, -170, 0, 90}},
        {"the meadow's north-east corner, facing south", {170, 170, 0, 270}},
        {"before the shut gate, facing south", {0, 170, 0, 270}},
        {"the garden's north-west corner, facing south", {-170, 380, 0, 270}},
    };
    for (const auto& s : spots)
    {
        SCOPED_TRACE(s.name);
        PlaceAt(s.at);
        HoldWatchingTheCamera({TKEY_DOWN}, 150, bad); // backed into the wall
        HoldWatchingTheCamera({TKEY_DOWN, TKEY_LEFT}, 150, bad);
        PlaceAt(s.at);
        HoldWatchingTheCamera({TKEY_DOWN}, 60, bad);
        HoldWatchingTheCamera({TKEY_B, TKEY_LEFT}, 400, bad); // the camera round the creature
        HoldWatchingTheCamera({TKEY_B, TKEY_UP}, 120, bad);
        HoldWatchingTheCamera({TKEY_B, TKEY_DOWN}, 240, bad);
    }
    EXPECT_EQ(bad, 0);
}

// Tug pushes the crate onto the plate and goes on pushing: the crate stays in the plate's pit,
// the plate stays down and the gate rises all the way.
TEST_F(TutorialPlay, TheGateOpensForGoodOnceTheCrateIsOnThePlate)
{
    Entity* crate = IDPoolGet<Entity>(EntityFind("crate"));
    Entity* plate = IDPoolGet<Entity>(EntityFind("plate"));
    Entity* gate = IDPoolGet<Entity>(EntityFind("gate"));
    ASSERT_TRUE(crate && plate && gate);
    const float shut = MapPoint(gate->GetPosition()).z;
    shell.Key(TKEY_D, true); // Tug
    Frames(1);
    shell.Key(TKEY_D, false);
    Frames(1);
    ASSERT_STREQ(Current()->GetSubTypeName(), "KivKivTug");
    PlaceAt({-96, -70, 0, 90});
    for (int push = 0; push < 14; ++push)
    {
        shell.Key(TKEY_UP, true);
        Frames(30);
        shell.Key(TKEY_UP, false);
        shell.Key(TKEY_A, true);
        Frames(2);
        shell.Key(TKEY_A, false);
        Frames(60);
    }
    EXPECT_NEAR(MapPoint(crate->GetPosition()).y, 76, 6) << "held over the plate";
    EXPECT_LT(MapPoint(crate->GetPosition()).z, 16) << "sunk with it";
    Frames(200);
    EXPECT_NEAR(MapPoint(plate->GetPosition()).z, -6, 0.1) << "the plate stays down";
    EXPECT_NEAR(MapPoint(gate->GetPosition()).z, shut + 62, 0.1) << "up in the wall";
}
