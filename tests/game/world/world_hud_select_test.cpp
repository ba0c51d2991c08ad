// The selection marker in play: a change of the current creature with C or D
// puts the marker over the newly current one.
#include "../entities/entities_testing.h"
#include "game/world/hud.h"

namespace
{

class HudSelectTest : public CreatureTest
{
protected:
    void SetUp() override
    {
        CreatureTest::SetUp();
        EntitySetDownSpeed(0);
        ASSERT_TRUE(
            WriteFile(dir / "Main/Models/Misc/select.ms3d", Ms3dFixture::Triangle1().Bytes()));
        IniFile cfg;
        IniSetString(&cfg, "HUD", "selectMDL", "Models\\Misc\\select.ms3d");
        IniSetString(&cfg, "HUD", "selectDelay", "3000");
        world->hud.Load(&cfg);
        ASSERT_NE(InstanceFromHandle(&world->hud.marker), nullptr);
        InputStart();
        for (int i = 0; i < 2; ++i)
        {
            team[i] = Spawn(KivKivTypeName(i), {i * 100.0f, 0, 0});
            ASSERT_NE(team[i], nullptr);
            ASSERT_TRUE(world->AddToPlayList(team[i]->GetHandle()));
        }
    }
    // The creature the marker stands on, or null.
    KivKiv* Marked()
    {
        ModelInstance* m = InstanceFromHandle(&world->hud.marker);
        if (!m || InstanceIsHidden(m)) return nullptr;
        for (KivKiv* k : team)
            for (ModelInstance* c : k->GetModel()->children)
                if (c == m) return k;
        return nullptr;
    }
    KivKiv* team[2] = {};
};

TEST_F(HudSelectTest, TheMarkerFollowsTheSelection)
{
    Step();
    EXPECT_EQ(Marked(), nullptr);
    Step({{TKEY_D, true}});
    Step({{TKEY_D, false}});
    ASSERT_EQ(world->currentSlot, 1);
    EXPECT_EQ(Marked(), team[1]);
    Step({{TKEY_C, true}});
    Step({{TKEY_C, false}});
    ASSERT_EQ(world->currentSlot, 0);
    EXPECT_EQ(Marked(), team[0]);
    // It fades away after selectDelay.
    for (int i = 0; i < 31; ++i) Step({}, 100);
    EXPECT_EQ(Marked(), nullptr);
}

} // namespace
