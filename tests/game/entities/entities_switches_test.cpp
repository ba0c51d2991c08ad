// The Lever and Button blocks of a compiled level read into their settings:
// switched positions from targets or the rest position, scripts, flags.
#include "entities_loaders_testing.h"
#include "game/entities/switches.h"

TEST_F(LoadersTest, LeversAndButtons)
{
    const vec3 up = {10, 30, -20};
    const std::string scene = "Main\\Maps\\all.scn";
    struct SwitchCase
    {
        const char* classname;
        int n;
        bool pushable, once;
        vec3 switched; // (nan, ...): the rest position
        const char *on, *off;
    } switches[] = {
        {"Lever", 0, false, true, up, "lever_on", "lever_off"},
        {"Lever", 1, false, false, {NAN, 0, 0}, "", ""},
        {"Lever", 2, false, false, {NAN, 0, 0}, "", ""},
        {"Button", 0, true, false, up, "btn_on", "btn_off"},
        {"Button", 1, false, false, {NAN, 0, 0}, "", ""},
    };
    for (const SwitchCase& c : switches)
    {
        SCOPED_TRACE(std::string(c.classname) + " " + std::to_string(c.n));
        vec3 rest = Rest(c.classname, c.n);
        vec3 expected = std::isnan(c.switched.x) ? rest : c.switched;
        if (strcmp(c.classname, "Lever") == 0)
        {
            LeverSettings s;
            WorldEntityReadLever(world, Def("Lever", c.n), rest, &s);
            EXPECT_EQ(c.once, s.once);
            ExpectVec(expected, s.switched);
            EXPECT_EQ(scene, s.sceneFile);
            EXPECT_EQ(c.on, s.onScript);
            EXPECT_EQ(c.off, s.offScript);
        }
        else
        {
            ButtonSettings s;
            WorldEntityReadButton(world, Def("Button", c.n), rest, &s);
            EXPECT_EQ(c.pushable, s.pushable);
            EXPECT_EQ(c.once, s.once);
            ExpectVec(expected, s.switched);
            EXPECT_EQ(scene, s.sceneFile);
            EXPECT_EQ(c.on, s.onScript);
            EXPECT_EQ(c.off, s.offScript);
        }
    }
    // The rest positions themselves: a lever by origin, one of a brush model.
    ExpectVec({5, 7, -6}, Rest("Lever", 1));
    ExpectVec({8, 0, 0}, Rest("Button", 1));
}
