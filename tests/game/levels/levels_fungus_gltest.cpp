// The Fungus caves on GL as a player sees them: the start room, the
// corridor with its ZudodAzid and gates, and the room of each fungus kind:
// the guard's patrol, the shooter, the spy's hall, the smug one, the
// musketeer between its pillars, the guard to freeze and its plate, ShroomPa's
// cave.
#include "levels_testing.h"

namespace
{
class FungusGL : public LevelGL
{
};
} // namespace

TEST_F(FungusGL, EveryPlaceShowsItsRoomAndItsFungus)
{
    StartLevel("fungus");
    Frames(250);
    EXPECT_GT(Colours(readback.Read("fungus_start", true)), 8);
    ASSERT_NE(Current(), nullptr);
    ShotsShowTheLevel({
        {"fungus_corridor_zudod", {0, -120, 0, 90}, 10},
        {"fungus_patrol", {-100, 0, 0, 180}, 10},
        {"fungus_shooter", {100, 0, 0, 0}, 10},
        {"fungus_spy_hall", {-100, 368, 0, 180}, 10},
        {"fungus_smug", {100, 368, 0, 0}, 10},
        {"fungus_musketeer", {-100, 688, 0, 180}, 10},
        {"fungus_freeze_plate", {100, 688, 0, 0}, 10},
        {"fungus_cave", {0, 1090, 0, 90}, 10},
    });
}
