// The Machines on GL as a player sees it: the start room with its helpers'
// stations, the corridor and its gates, the turret corridor, the gas room,
// the live floor, the geysers and their balcony, the climbing room with its
// metal and slick faces, the pit room and the north room's lever, pit and pads.
#include "levels_testing.h"

#include "game/entities/mapobjects/volumes.h"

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
        {"machines_turret_way_in", {-30, -170, 0, 90}, 50},
        {"machines_gas", {100, -80, 0, 0}, 10},
        {"machines_live_floor", {100, 176, 0, 0}, 10},
        {"machines_geysers", {-100, 176, 0, 180}, 10},
        {"machines_climb", {-120, 500, 0, 180}, 10},
        {"machines_pit_item", {120, 470, 0, 0}, 10},
        {"machines_north", {0, 740, 0, 90}, 10},
    });
}

namespace
{
int Brightness(uint32_t c)
{
    return ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF);
}
// Pixels of the second frame far brighter than in the first, away from the creature in the
// middle of the frame (its idle sway is no effect).
int Brightened(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    int n = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
        {
            if (x > 220 && x < 420 && y > 130 && y < 340) continue;
            const size_t i = (size_t)y * 640 + x;
            n += i < a.size() && i < b.size() && Brightness(b[i]) > Brightness(a[i]) + 120;
        }
    return n;
}
// Pixels of the charge's orange in the second frame that were not in the first.
int NewOrange(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    auto orange = [](uint32_t c)
    {
        const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, bl = c & 0xFF;
        return r > 200 && g > 110 && g < 215 && bl < 150;
    };
    int n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += orange(b[i]) && !orange(a[i]);
    return n;
}
} // namespace

// The machines' effects as a player sees them, each frame set beside one without the effect:
// the turrets' trails down their corridor, the lever's bolt over the north room's pit and
// KivVatar's charge glow.
TEST_F(MachinesGL, TheMachinesEffectsShow)
{
    StartLevel("machines");
    Frames(100);
    auto tap = [&](int key)
    {
        shell.Key(key, true);
        Frames(2);
        shell.Key(key, false);
        Frames(40); // a tap, told from a hold once its time is up
    };
    auto stand = [&](const LevelSpot& s)
    {
        LevelPutAt(Current(), s);
        Frames(100);
    };
    auto entity = [](const char* name) { return IDPoolGet<Entity>(EntityFind(name)); };

    // The Captain behind his shield, looking down the corridor at the turrets firing at him.
    tap(TKEY_A);
    stand({-200, -80, 0, 180});
    Frames(200); // the turrets, woken as he stepped into their corridor, fill it with shots
    std::vector<uint32_t> firing = readback.Read("machines_turret_trails", true);
    for (const char* t : {"turret_south", "turret_middle", "turret_north"})
        entity(t)->flags |= EF_INACTIVE;
    Frames(400); // the last shots fly off and their trails fade
    stand({-200, -80, 0, 180});
    EXPECT_GT(Brightened(readback.Read("machines_turrets_still", true), firing), 50)
        << "the shots and their trails";
    tap(TKEY_A);

    // The always-on geyser's column of puffs and the ring of the pad back across the pit,
    // saved to be looked at beside the others.
    tap(TKEY_D); // KeyKeyKiv
    stand({-200, 320, 0, 180});
    readback.Read("machines_geyser_column", true);
    stand({-60, 932, 0, 180});
    readback.Read("machines_teleport_ring", true);

    // The bolt over the pit, asleep, then woken as the lever's script wakes it.
    stand({0, 800, 0, 90});
    std::vector<uint32_t> asleep = readback.Read("machines_bolt_asleep", true);
    entity("bolt")->flags &= ~EF_INACTIVE;
    Frames(80);
    EXPECT_GT(Brightened(asleep, readback.Read("machines_bolt", true)), 50) << "the bolt";

    // KivVatar's glow gathering at its hand while A is held.
    tap(TKEY_D);
    tap(TKEY_D); // KivVatar
    ASSERT_STREQ(Current()->GetSubTypeName(), "KivVatar");
    stand({-200, -80, 0, 180}); // the stilled turret corridor, where nothing else moves
    std::vector<uint32_t> calm = readback.Read("machines_kivvatar_calm", true);
    shell.Key(TKEY_A, true);
    Frames(50);
    EXPECT_GT(NewOrange(calm, readback.Read("machines_charge_glow", true)), 10) << "the glow";
    shell.Key(TKEY_A, false);
    Frames(2);
}
