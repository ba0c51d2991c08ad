// The tutorial on GL as a player sees it: the meadow from the start, the low
// block's steps, the crate, the plate and the gate, the gate risen over the
// crate on its plate, and the garden behind it with the acorn and the home pad.
#include "levels_testing.h"

namespace
{
class TutorialGL : public LevelGL
{
};
} // namespace

// Each place seen from behind a creature standing there after a short walk toward what the place
// is about; then the route to the open gate and the garden seen through it.
TEST_F(TutorialGL, EveryPlaceShowsTheMeadowAndItsLessons)
{
    StartLevel("tutorial_basic");
    Frames(250);
    EXPECT_GT(Colours(readback.Read("tutorial_start", true)), 8);
    ASSERT_NE(Current(), nullptr);
    ShotsShowTheLevel({
        {"tutorial_steps", {0, -70, 0, 90}, 40},
        {"tutorial_crate_plate", {-140, -120, 0, 60}, 10},
        {"tutorial_block_top", {0, 40, 12, 90}, 10},
        {"tutorial_west_wall", {-120, 0, 0, 180}, 30},
        {"tutorial_south_corner", {150, -310, 0, 315}, 30},
    });
    LevelRoute route("tutorial.route");
    ASSERT_TRUE(RouteTo(route, "gate_open"));
    EXPECT_GT(Colours(readback.Read("tutorial_gate_open", true)), 8);
    ShotsShowTheLevel({
        {"tutorial_through_the_gate", {0, 150, 0, 90}, 30},
        {"tutorial_garden_acorn_home", {0, 215, 0, 90}, 10},
        {"tutorial_garden_across", {120, 300, 0, 200}, 10},
    });
}
