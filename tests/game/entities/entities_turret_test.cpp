// The Turret blocks of a compiled level read into their settings.
#include "entities_loaders_testing.h"
#include "game/entities/turret.h"

// Reads two Turret blocks into one TurretSettings, so the second read must also replace what the
// first left: the paths go back to empty, speed and delay to 0, and the colour becomes (10, 255,
// 255).
TEST_F(LoadersTest, Turrets)
{
    TurretSettings t;
    WorldEntityReadTurret(world, Def("Turret", 0), &t);
    EXPECT_TRUE(t.inactive);
    EXPECT_EQ("Main\\Models\\shot.ms3d", t.shotModel);
    EXPECT_EQ("Main\\Textures\\trail.tga", t.trailTexture);
    ExpectColor({255, 0, 128}, t.trailColor);
    EXPECT_EQ(200, t.shotSpeed);
    EXPECT_EQ(1000, t.delay);
    WorldEntityReadTurret(world, Def("Turret", 1), &t);
    EXPECT_FALSE(t.inactive);
    EXPECT_EQ("", t.shotModel);
    EXPECT_EQ("", t.trailTexture);
    ExpectColor({10, 255, 255}, t.trailColor);
    EXPECT_EQ(0, t.shotSpeed);
    EXPECT_EQ(0, t.delay) << "a turret without delay fires at 0 ms";
}
