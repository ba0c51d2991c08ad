// The World's settings from "game.cfg" and the frame's gates: a pause stops
// everything, no input stops the level clock, and the current World is the
// one the entities see.
#include "platform/core/config.h"
#include "world_testing.h"

#include <cmath>

namespace
{

class WorldLifeTest : public WorldTest
{
protected:
    void TearDown() override
    {
        ConfigSetPath("");
        WorldTest::TearDown();
    }
};

} // namespace

TEST_F(WorldLifeTest, TheCameraAndFallSettingsComeFromTheUsersConfiguration)
{
    WriteFile(dir / "game.cfg", "[game]\nviewrotX=-90\nviewrotY=0\nviewrotZ=0\nviewdist=120\n"
                                "viewspd=2\ndownspd=300\nhurtInvulDelay=1500\n");
    ConfigSetPath((dir / "game.cfg").c_str());
    World w;
    EXPECT_EQ(120, w.viewDistance);
    EXPECT_EQ(2, w.viewSpeed);
    EXPECT_EQ(1500, HurtInvulDelay);
    // (0, 0, 1) pitched by -90 degrees points up.
    EXPECT_NEAR(0, w.defaultCameraDir.z, 1e-5);
    EXPECT_NEAR(1, std::fabs(w.defaultCameraDir.y), 1e-5);
    EXPECT_EQ(w.defaultCameraDir.y, w.cameraOffset.y);
    EXPECT_EQ("none", w.musicFile);
    EXPECT_EQ("none", w.returnMap);
    EXPECT_TRUE(w.IsPlayListEmpty());
    EXPECT_EQ(world, CurrentWorld) << "a second World does not take over";
}

TEST_F(WorldLifeTest, WithoutAConfigurationTheSettingsAreZero)
{
    ConfigSetPath((dir / "missing.cfg").c_str());
    World w;
    EXPECT_EQ(0, w.viewDistance);
    EXPECT_EQ(0, w.defaultCameraDir.z);
}

TEST_F(WorldLifeTest, APauseHoldsEverythingAndNoInputStopsTheLevelClock)
{
    std::string map = Map("room.bsp", MapFixtureRoom());
    ASSERT_TRUE(world->MapLoad(map.c_str()));
    Entity* box = new Entity(ENTITY_OBJECT, 0);
    box->velocity = {1, 0, 0};
    world->flags = WF_PAUSED;
    clock.AdvanceMs(1500);
    world->Update();
    EXPECT_EQ(0, world->levelClock.seconds);
    EXPECT_EQ(1, box->velocity.x) << "no physics step ran";
    world->flags = WF_NOINPUT;
    world->Update();
    EXPECT_EQ(0, world->levelClock.seconds);
    EXPECT_EQ(0, box->velocity.x);
    world->flags = 0;
    clock.AdvanceMs(1000);
    world->Update();
    EXPECT_EQ(1, world->levelClock.seconds);
    EXPECT_EQ(1, world->Display());
    delete box;
}

// However long the player has no control (a title card over a fresh level) or the game is
// paused, the level clock counts from where it stood: 0 on the first frame of play, one second
// a second of play later.
TEST_F(WorldLifeTest, AStoppedLevelClockHoldsItsRunningSecond)
{
    std::string map = Map("room.bsp", MapFixtureRoom());
    for (int stop : {WF_NOINPUT, WF_PAUSED})
    {
        SCOPED_TRACE(stop);
        ASSERT_TRUE(world->MapLoad(map.c_str()));
        world->flags = stop;
        for (int i = 0; i < 2400; ++i)
        {
            clock.AdvanceMs(17);
            world->Update();
        }
        world->flags = 0;
        clock.AdvanceMs(17);
        world->Update();
        EXPECT_EQ(0, world->levelClock.seconds) << "the first frame of play";
        EXPECT_EQ(0, world->levelClock.minutes);
        // The clock's second began with the level, a frame before it was stopped.
        for (int i = 0; i < 54; ++i)
        {
            clock.AdvanceMs(17);
            world->Update();
        }
        EXPECT_EQ(0, world->levelClock.seconds) << "952 ms on the clock";
        for (int i = 0; i < 6; ++i)
        {
            clock.AdvanceMs(17);
            world->Update();
        }
        EXPECT_EQ(1, world->levelClock.seconds) << "1054 ms on the clock";
    }
}
