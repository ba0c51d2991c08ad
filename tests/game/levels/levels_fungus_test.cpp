// The Fungus caves on the whole shell: the team of four in the start room,
// the helpers outside it at their stations, a fungus of each kind in its room
// facing the way in, and ShroomPa watched by the level's destroy goal.
#include "levels_testing.h"

namespace
{
class FungusPlay : public LevelPlay
{
protected:
    void SetUp() override { StartLevel("fungus"); }
};
} // namespace

TEST_F(FungusPlay, TheTeamTheHelpersAndAFungusOfEachKindStandInTheirRooms)
{
    const char* team[] = {"CaptainKivKiv", "KivKivTrample", "KivVatar", "FrostKiv"};
    for (int i = 0; i < 4; ++i)
    {
        Creature* c = IDPoolGet<Creature>(CurrentWorld->GetPlayListSlot(i));
        ASSERT_NE(c, nullptr) << i;
        EXPECT_STREQ(c->GetSubTypeName(), team[i]);
    }
    for (const char* helper : {"KivKivTug", "KeyKeyKiv"})
    {
        EXPECT_NE(IDPoolGet<Creature>(EntityFind(helper)), nullptr) << helper;
        EXPECT_FALSE(CurrentWorld->IsOnPlayList(helper)) << helper;
    }
    const struct
    {
        const char* name;
        const char* kind;
        float minX, minY, maxX, maxY; // its room
    } fungi[] = {
        {"zudod", "ZudodAzid", -48, -176, 48, 176},
        {"patrol_guard", "ShroomGuard", -432, -112, -64, 112},
        {"shooter", "ShroomShooter", 64, -112, 432, 112},
        {"spy", "FungaSpy", -496, 240, -64, 496},
        {"smug", "FungaSmug", 64, 240, 432, 496},
        {"musketeer", "FungaMusketeer", -432, 560, -64, 816},
        {"frozen_guard", "ShroomGuard", 64, 560, 432, 816},
        {"shroompa", "ShroomPa", -256, 976, 256, 1296},
    };
    for (const auto& f : fungi)
    {
        SCOPED_TRACE(f.name);
        Creature* e = IDPoolGet<Creature>(EntityFind(f.name));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->type, ENTITY_ENEMY);
        EXPECT_STREQ(e->GetSubTypeName(), f.kind);
        vec3 p = MapPoint(e->GetPosition());
        EXPECT_TRUE(p.x > f.minX && p.x < f.maxX && p.y > f.minY && p.y < f.maxY)
            << "in its room at " << p.x << " " << p.y;
        EXPECT_NEAR(p.z + e->box.min[1], 0, 1) << "on the floor";
    }
    EXPECT_NE(IDPoolGet<Entity>(EntityFind("goal_shroompa")), nullptr) << "the destroy goal";
}
