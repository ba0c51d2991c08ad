// Corpses and exit objects on a generated four-frame model: the fade starts
// at the later of 2000 ms and the end of the death state, rises while it
// fades, and an effect without a model ends at once.
#include "../../gfx/scene/model_fixtures.h"
#include "gfx/scene/instance.h"
#include "gfx/scene/model.h"
#include "world_testing.h"

namespace
{

class CorpseTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        WriteFile(dir / "rise.md2", Md2Fixture::Rising(4).Bytes());
        model = ModelLoad(0, (dir / "rise.md2").c_str());
        ASSERT_NE(nullptr, model);
    }
    void TearDown() override
    {
        EntityDestroyAllLists();
        WorldTest::TearDown();
        ModelRelease(&model);
        InstanceDestroyAll();
        ModelDestroyAll();
    }
    // A creature whose state 1 plays the four frames over the given time.
    Entity* Creature(int deathMs)
    {
        std::string anm = "numStates=2\ns=0 e=0 d=0\ns=0 e=3 d=" + std::to_string(deathMs) + "\n";
        WriteFile(dir / "c.anm", anm);
        Entity* e = new Entity(ENTITY_KIVKIV, 0);
        e->SetModel(InstanceCreate(0, model, 0, 0, 0, 1, (dir / "c.anm").c_str()));
        return e;
    }
    // Frames of 100 ms until the first corpse fades: the ms since it was made, and when its
    // death state reached its end.
    double MsToFade(double* endMs)
    {
        double ms = 0;
        *endMs = -1;
        while (!world->corpses.empty() && !world->corpses[0]->fading && ms < 20000)
        {
            clock.AdvanceMs(100);
            FrameDelta = 100;
            ms += 100;
            world->Update();
            if (*endMs < 0 && InstanceIsStateEnd(world->corpses[0]->model)) *endMs = ms;
        }
        return ms;
    }

    Model* model = nullptr;
};

} // namespace

TEST_F(CorpseTest, TheFadeStartsAtTheLaterOfTwoSecondsAndTheDeathsEnd)
{
    // Deaths ending well before, just after and long after the two seconds.
    for (int deathMs : {300, 2700, 4000})
    {
        SCOPED_TRACE(deathMs);
        Entity* e = Creature(deathMs);
        world->AddCorpse(e, 1);
        delete e; // the corpse keeps the model
        double endMs;
        double ms = MsToFade(&endMs);
        ASSERT_GT(endMs, 0);
        // The first frame past 2000 ms, or the frame after the end: the corpses are updated
        // before the models are animated.
        double expected = std::max(2100.0, endMs + 100);
        EXPECT_EQ(expected, ms) << "death state ended at " << endMs;
        ASSERT_EQ(1u, world->corpses.size());
        ModelInstance* inst = world->corpses[0]->model;
        float y = inst->position[1];
        clock.AdvanceMs(2250);
        world->Update();
        EXPECT_NEAR(15 * 0.1f, inst->position[1] - y, 1e-3) << "15 units a second";
        clock.AdvanceMs(2300);
        world->Update();
        EXPECT_TRUE(world->corpses.empty());
    }
    EXPECT_EQ(0, InstanceCount()) << "each corpse let its model go";
}

TEST_F(CorpseTest, WithoutAModelTheyEndAtOnceAndSaySo)
{
    Entity bare(ENTITY_KIVKIV, 0);
    world->AddCorpse(&bare, 7);
    world->AddExitObj(nullptr, 0, 1);
    EXPECT_EQ((std::vector<std::string>{"Corpse: Unable to create object",
                                        "ExitObj: Unable to create object"}),
              Log());
    world->Update();
    EXPECT_TRUE(world->corpses.empty());
    EXPECT_TRUE(world->exits.empty());
}

TEST_F(CorpseTest, AnExitPlaysItsFirstStateThenRisesSpinsAndFades)
{
    Entity* e = Creature(400);
    world->AddExitObj(e->GetModel(), 1, 0);
    delete e;
    ASSERT_EQ(1u, world->exits.size());
    ExitObj* x = world->exits[0];
    int frames = 0;
    while (InstanceGetState(x->model) != 0 && frames++ < 20)
    {
        clock.AdvanceMs(100);
        world->Update();
    }
    EXPECT_GE(frames, 4);
    EXPECT_LE(frames, 8);
    clock.AdvanceMs(2600);
    world->Update();
    EXPECT_TRUE(world->exits.empty());
    // A level clear takes corpses that are still there.
    Entity* d = Creature(400);
    world->AddCorpse(d, 1);
    delete d;
    world->ClearLevel();
    EXPECT_TRUE(world->corpses.empty());
    EXPECT_EQ(0, InstanceCount());
}
