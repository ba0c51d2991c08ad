// The volumes' blocks of a compiled level read into their settings: geysers,
// teleports, signs at their pictures' size, triggers, goals, ouch fields and
// lightning bolts bounded by their boxes.
#include "entities_loaders_testing.h"
#include "game/entities/steak.h"
#include "game/entities/volumes.h"

TEST_F(LoadersTest, GeysersAndTeleports)
{
    GeyserSettings g;
    WorldEntityReadGeyser(world, Def("Geyser", 0), &g);
    EXPECT_EQ(2000, g.onDelay);
    EXPECT_EQ(1000, g.offDelay);
    EXPECT_EQ(300, g.upSpeed);
    EXPECT_EQ("Main\\Textures\\steam.tga", g.texture);
    ExpectColor({1, 2, 3}, g.color);
    WorldEntityReadGeyser(world, Def("Geyser", 1), &g);
    EXPECT_EQ(2000, g.onDelay);
    EXPECT_EQ(0, g.offDelay);
    EXPECT_EQ(0, g.upSpeed) << "1e300 is beyond a float";
    EXPECT_EQ("", g.texture);
    ExpectColor({255, 255, 255}, g.color);
    EXPECT_LT(GeyserSettings().onDelay, 0) << "without onDelay it is on for good";

    struct Case
    {
        int n;
        bool teleports;
        vec3 destination;
        const char* texture;
        std::vector<int> color;
    } teleports[] = {
        {0, true, {100, 50, 0}, "Main\\Textures\\ring.tga", {10, 20, 30}},
        {1, true, {0, 0, 0}, "", {255, 255, 255}},
        {2, false, {0, 0, 0}, "", {255, 255, 255}},
    };
    for (const Case& c : teleports)
    {
        SCOPED_TRACE(c.n);
        TeleportSettings s;
        WorldEntityReadTeleport(world, Def("Teleport", c.n), &s);
        EXPECT_EQ(c.teleports, s.teleports);
        ExpectVec(c.destination, s.destination);
        EXPECT_EQ(c.texture, s.texture);
        ExpectColor(c.color, s.color);
    }
}

TEST(SignPlacement, ThePictureIsCentredAtItsOwnSizeOnA640By480Screen)
{
    struct Case
    {
        int w, h;
        float l, t, r, b; // in pixels of 640 x 480
    } cases[] = {
        {200, 101, 220, 190, 420, 291}, // the halves are whole pixels: 101 / 2 is 50
        {256, 128, 192, 176, 448, 304},  {640, 480, 0, 0, 640, 480}, {1, 1, 320, 240, 321, 241},
        {1024, 16, -192, 232, 832, 248}, // wider than the screen: it overhangs both sides
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        SignSettings s;
        SignPlacement(c.w, c.h, &s);
        EXPECT_FLOAT_EQ(c.l / 640, s.left);
        EXPECT_FLOAT_EQ(c.t / 480, s.top);
        EXPECT_FLOAT_EQ(c.r / 640, s.right);
        EXPECT_FLOAT_EQ(c.b / 480, s.bottom);
    }
}

TEST_F(LoadersTest, SignsArePlacedAtTheirPicturesSize)
{
    // The picture of 200 x 101 pixels is a texture of 256 x 128, the size its placement takes.
    struct Case
    {
        int n;
        const char* image;
        bool hasImage;
        std::vector<int> color;
        float l, t, r, b;
    } cases[] = {
        {0, "Main\\Textures\\sign.tga", true, {10, 20, 30, 40}, 192, 176, 448, 304},
        {1, "", false, {255, 255, 255, 255}, 0, 0, 0, 0},
        {2, "Main\\Textures\\missing.tga", false, {1, 2, 255, 255}, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.n);
        SignSettings s;
        WorldEntityReadSign(world, Def("Sign", c.n), &s);
        EXPECT_EQ(c.image, s.image);
        EXPECT_EQ(c.hasImage, s.hasImage);
        ExpectColor(c.color, s.color);
        EXPECT_FLOAT_EQ(c.l / 640, s.left);
        EXPECT_FLOAT_EQ(c.t / 480, s.top);
        EXPECT_FLOAT_EQ(c.r / 640, s.right);
        EXPECT_FLOAT_EQ(c.b / 480, s.bottom);
    }
}

TEST_F(LoadersTest, TriggersGoalsAndSteaks)
{
    TriggerSettings t;
    WorldEntityReadTrigger(world, Def("Trigger", 0), &t);
    EXPECT_TRUE(t.once);
    EXPECT_TRUE(t.allowMultiple);
    EXPECT_EQ("trig1", t.script);
    EXPECT_EQ("Main\\Maps\\all.scn", t.sceneFile);
    WorldEntityReadTrigger(world, Def("Trigger", 1), &t);
    EXPECT_FALSE(t.once);
    EXPECT_FALSE(t.allowMultiple) << "only exactly 1 allows multiple runs";
    EXPECT_EQ("", t.script);

    struct Case
    {
        int n;
        int type;
        const char *target, *name;
    } goals[] = {
        {0, 1, "baby_1", "goal_baby_1"},
        {1, -1, "none", "goal"},
        {2, 3, "enemy_boss", "goal_enemy_boss"},
    };
    for (const Case& c : goals)
    {
        SCOPED_TRACE(c.n);
        GoalSettings s;
        WorldEntityReadGoal(world, Def("Goal", c.n), &s);
        EXPECT_EQ(c.type, s.type);
        EXPECT_EQ(c.target, s.target);
        EXPECT_EQ(c.name, s.name);
    }
    SteakSettings steak;
    WorldEntityReadSteak(world, Def("Steak", 0), &steak);
}

TEST_F(LoadersTest, OuchFieldsShowTheirGasOnlyForBGasOne)
{
    struct Case
    {
        int n;
        int hit;
        bool gas;
        const char* texture;
        std::vector<int> color;
    } cases[] = {
        {0, 1, false, "", {255, 255, 255}},
        {1, 3, true, "Main\\Textures\\gas.tga", {1, 2, 3}},
        {2, 0, true, "", {255, 255, 255}}, // hurts as gas, shows nothing
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.n);
        OuchFieldSettings s;
        WorldEntityReadOuchField(world, Def("OuchField", c.n), &s);
        EXPECT_EQ(c.hit, s.hitAmount);
        EXPECT_EQ(c.gas, s.gas);
        EXPECT_EQ(c.texture, s.texture);
        ExpectColor(c.color, s.color);
    }
}

TEST_F(LoadersTest, LightningBoltsAreBoundedByTheirBox)
{
    MapObjectPlacement at;
    WorldEntityReadPlacement(world->level, Def("Lightning", 0), &at);
    LightningSettings s;
    WorldEntityReadLightning(world, Def("Lightning", 0), at, &s);
    EXPECT_EQ(3000, s.deactivateDelay);
    EXPECT_EQ("Main\\Textures\\bolt.tga", s.texture);
    ExpectColor({200, 220, 255}, s.color);
    EXPECT_EQ(8, s.size);
    EXPECT_EQ(10, s.particleCount);
    EXPECT_EQ(5u, s.pointCount);
    EXPECT_EQ(500, s.fadeTime);
    EXPECT_EQ(200, s.moveTime);
    // The brush spans map x 200..264, y 300..316, z 0..128: in the level x 200..264, y 0..128,
    // z -316..-300.
    const float lo[3] = {200, 0, -316}, hi[3] = {264, 128, -300};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(lo[i], s.boxMin[i], 1e-3) << i;
        EXPECT_NEAR(hi[i], s.boxMax[i], 1e-3) << i;
    }

    WorldEntityReadPlacement(world->level, Def("Lightning", 1), &at);
    WorldEntityReadLightning(world, Def("Lightning", 1), at, &s);
    EXPECT_EQ(0, s.deactivateDelay) << "a missing delay is 0 ms";
    EXPECT_EQ(0u, s.pointCount) << "a negative count is none, not four thousand million";
    ExpectColor({255, 255, 255}, s.color);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s.boxMin[i], s.boxMax[i]);
    EXPECT_EQ(3, s.boxMin[1]);
}
