// The Workshop on GL as a player sees it: the yard with its crate, plate and
// gate, the bench room's trench and lever, the steps out of the trench, the
// loft's lift, ledge, door and hanging crate.
#include "levels_testing.h"

namespace
{
class WorkshopGL : public LevelGL
{
};
} // namespace

// Each place seen from behind a creature standing there after a short walk toward what the
// place is about: every frame shows the room, not one colour.
TEST_F(WorkshopGL, EveryPlaceShowsItsRoomAndItsObjects)
{
    StartLevel("workshop");
    Frames(250);
    EXPECT_GT(Colours(readback.Read("workshop_start", true)), 8);
    ASSERT_NE(Current(), nullptr);
    ShotsShowTheLevel({
        {"workshop_crate_plate_gate", {-60, -140, 0, 100}, 10},
        {"workshop_trench_lever", {-120, 240, 0, 125}, 10},
        {"workshop_trench_steps", {-60, 368, -48, 180}, 30},
        {"workshop_doorway_crate", {30, 470, 0, 100}, 10},
        {"workshop_loft_lift_ledge", {-120, 660, 0, 35}, 10},
        {"workshop_loft_door", {-110, 700, 0, 160}, 10},
        {"workshop_hanging_crate", {-60, 640, 0, 135}, 10},
    });
}

// The route on GL: the frame of the gate slid open over the crate on its plate, Tinker at the
// thrown lever, the frames of the doorway's crate breaking into flying pieces, then settled;
// Trample in the loft's corner by the ledge, and home on the ledge after the lift.
TEST_F(WorkshopGL, TheOpenGateAndTheBrokenCratesPieces)
{
    StartLevel("workshop");
    LevelRoute route("workshop.route");
    ASSERT_TRUE(RouteTo(route, "gate_open"));
    EXPECT_GT(Colours(readback.Read("workshop_gate_open", true)), 8);
    ASSERT_TRUE(RouteTo(route, "bridge_up"));
    EXPECT_GT(Colours(readback.Read("workshop_bridge_up", true)), 8);
    ASSERT_TRUE(RouteTo(route, "crate_broken"));
    std::vector<uint32_t> flying = readback.Read("workshop_crate_pieces", true);
    EXPECT_GT(Colours(flying), 8);
    Frames(150);
    std::vector<uint32_t> settled = readback.Read("workshop_crate_pieces_settled", true);
    int changed = 0;
    for (size_t i = 0; i < flying.size(); ++i) changed += flying[i] != settled[i];
    EXPECT_GT(changed, 200) << "the pieces moved";
    ASSERT_TRUE(RouteTo(route, "lift_started"));
    EXPECT_GT(Colours(readback.Read("workshop_loft_corner", true)), 8);
    ASSERT_TRUE(RouteTo(route, "trample_home"));
    EXPECT_GT(Colours(readback.Read("workshop_ledge_home", true)), 8);
}
