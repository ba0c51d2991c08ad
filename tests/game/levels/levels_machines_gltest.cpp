// The Machines on GL as a player sees it: the start room with its helpers'
// stations, the corridor and its gates, the turret corridor, the gas room,
// the live floor, the geysers and their balcony, the climbing room with its
// metal and slick faces, the pit room and the north room's lever, pit and pads.
#include "levels_testing.h"

namespace
{
class MachinesGL : public LevelGL
{
};
} // namespace

TEST_F(MachinesGL, EveryPlaceShowsItsRoomAndItsObjects)
{
    StartLevel("machines");
    Frames(250);
    EXPECT_GT(Colours(readback.Read("machines_start", true)), 8);
    ASSERT_NE(Current(), nullptr);
    ShotsShowTheLevel({
        {"machines_stations", {-20, -250, 0, 240}, 10},
        {"machines_corridor_gate", {0, -120, 0, 90}, 10},
        {"machines_turrets", {-100, -80, 0, 180}, 10},
        {"machines_gas", {100, -80, 0, 0}, 10},
        {"machines_live_floor", {100, 176, 0, 0}, 10},
        {"machines_geysers", {-100, 176, 0, 180}, 10},
        {"machines_climb", {-120, 500, 0, 180}, 10},
        {"machines_pit_item", {120, 470, 0, 0}, 10},
        {"machines_north", {0, 740, 0, 90}, 10},
    });
}
