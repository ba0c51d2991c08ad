// kivkivdetachandspawnbaby on creatures with models: the baby a Kiv-Kiv carries
// becomes a creature again at its home, wearing the model that was carried.
#include "frontend/script_commands/gamecommands.h"
#include "game/entities/entities_testing.h"

namespace
{

class GameScriptBabyTest : public CreatureTest
{
protected:
    void SetUp() override
    {
        CreatureTest::SetUp();
        ASSERT_EQ(GameScriptFunctionsInit(), 1);
    }
    void RunScript(const std::string& text)
    {
        std::string path = dir / "baby.scn";
        ASSERT_TRUE(WriteFile(path, text));
        Script* s = ScriptLoad(&world->sceneOwner, path.c_str(), nullptr, nullptr);
        ASSERT_NE(s, nullptr);
        while (ScriptStep(&world->sceneOwner, s) != SCRIPT_END)
        {
        }
        ScriptDestroy(&world->sceneOwner, &s);
    }
};

TEST_F(GameScriptBabyTest, TheCarriedBabyIsSetDownAtItsHome)
{
    KivKiv* carrier = Spawn("CaptainKivKiv", {0, 0, 0});
    KivKiv* baby = Spawn("BabyKivKiv", {100, 0, 100});
    ASSERT_TRUE(carrier && baby);
    baby->home = {120, 0, 140};
    carrier->Carry(baby, 0);
    ASSERT_TRUE(carrier->IsCarrying());
    GFXHandle carried = carrier->carried;
    EntityUpdateAll(); // the hugged baby is gone
    ASSERT_EQ(IDPoolGet<Creature>(EntityFind("BabyKivKiv")), nullptr);

    RunScript("kivkivdetachandspawnbaby ( \"CaptainKivKiv\" )\n");
    EXPECT_FALSE(carrier->IsCarrying());
    Creature* again = IDPoolGet<Creature>(EntityFind("BabyKivKiv"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->subtype, KIVKIV_BABY);
    EXPECT_EQ(again->GetPosition().x, 120.0f);
    EXPECT_EQ(again->GetPosition().z, 140.0f);
    EXPECT_EQ(again->home.z, 140.0f);
    EXPECT_EQ(again->GetModel(), InstanceFromHandle(&carried)) << "the carried model itself";

    // Again: nothing is carried now, so nothing more is made.
    int objects = IDPoolLiveCount();
    RunScript("kivkivdetachandspawnbaby ( \"CaptainKivKiv\" )\n");
    EXPECT_EQ(IDPoolLiveCount(), objects);
}

} // namespace
