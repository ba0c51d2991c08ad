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

// The fungi at their attacks as the player meets them in their rooms: the spy's beam sweeping
// its hall and the spike it raises under a creature it finds, the shooter's spit flying down its
// room, the smug one's gas around a creature beside it, the musketeer's shot with its flash.
TEST_F(FungusGL, TheFungiAttackInTheirRooms)
{
    StartLevel("fungus");
    Frames(100);
    ASSERT_NE(Current(), nullptr);
    const struct
    {
        const char* frame;
        LevelSpot at;
        int wait;  // frames before the frame is taken
        bool hurt; // or until the creature is hurt, then a few frames
    } attacks[] = {
        {"fungus_spy_beam", {-90, 368, 0, 180}, 120, false},
        {"fungus_spy_spike", {-300, 400, 0, 180}, 600, true},
        {"fungus_shooter_spit", {120, 30, 0, 0}, 200, false},
        {"fungus_smug_gas", {262, 368, 0, 0}, 120, false},
        {"fungus_musketeer_shot", {-90, 688, 0, 180}, 150, false},
    };
    for (const auto& a : attacks)
    {
        SCOPED_TRACE(a.frame);
        Creature* c = Current();
        c->hp = c->maxhp; // one creature sees every room
        LevelPutAt(c, a.at);
        for (int i = 0; i < a.wait && !(a.hurt && c->hp < c->maxhp); ++i) Frames(1);
        if (a.hurt)
        {
            EXPECT_LT(c->hp, c->maxhp) << "found and hurt";
            Frames(6);
        }
        EXPECT_GT(Colours(readback.Read(a.frame, true)), 8) << "the room, not one colour";
    }
}
