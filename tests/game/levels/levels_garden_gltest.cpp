// The Garden on GL as a player sees it: the lawn with the crate and its bed of
// flowers, the ravine's narrow gap, the steps up to the ledge and the wide
// middle below it, the whip's post, the home pads across the ravine.
#include "levels_testing.h"

namespace
{
class GardenGL : public LevelGL
{
};
} // namespace

// Each place seen from behind a creature standing there after a short walk toward what the
// place is about: every frame shows the garden, not one colour.
TEST_F(GardenGL, EveryPlaceShowsTheGardenAndItsObjects)
{
    StartLevel("garden");
    Frames(250);
    EXPECT_GT(Colours(readback.Read("garden_start", true)), 8);
    ASSERT_NE(Current(), nullptr);
    ShotsShowTheLevel({
        {"garden_crate_flowers", {160, -90, 0, 90}, 10},
        {"garden_gap", {-170, 160, 0, 90}, 10},
        {"garden_ledge_steps", {0, -80, 0, 90}, 10},
        {"garden_ledge_top", {0, 200, 64, 90}, 10},
        {"garden_post", {176, 170, 0, 90}, 10},
        {"garden_ravine_floor", {-40, 300, -48, 0}, 10},
        {"garden_pads", {0, 470, 0, 90}, 10},
        {"garden_sign", {-200, 170, 0, 90}, 10},
    });
}
