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
        {"workshop_trench_lever", {30, 250, 0, 90}, 10},
        {"workshop_trench_steps", {-60, 368, -48, 180}, 30},
        {"workshop_doorway_crate", {30, 470, 0, 100}, 10},
        {"workshop_loft_lift_ledge", {-120, 660, 0, 35}, 10},
        {"workshop_loft_door", {-110, 700, 0, 160}, 10},
        {"workshop_hanging_crate", {-60, 640, 0, 135}, 10},
    });
}
