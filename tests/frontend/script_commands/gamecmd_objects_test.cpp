// Game commands on the map objects themselves: a Platform's and a Doodad's
// paths from scene scripts, activation of each kind, and a Button's own
// script, which waits for nothing and learns no trigger's entity.
#include "game/entities/mapobjects/block.h"
#include "game/entities/mapobjects/movers.h"
#include "game/entities/mapobjects/switches.h"
#include "gamecmd_testing.h"

#include <functional>

namespace
{

class GameScriptObjectsTest : public GameScriptLevelTest
{
protected:
    void SetUp() override
    {
        GameScriptLevelTest::SetUp();
        lift = Place(new Platform(), "lift", {0, 0, 0});
        bird = Place(new Doodad(), "bird", {0, 0, 0});
        press = Place(new Button(), "press", {0, 0, 0});
        lever = Place(new Lever(), "lever", {0, 0, 0});
        crate = Place(new class Block(), "crate", {0, 0, 0});
    }
    // The script of the lines, run to its end as a scene runs it; what it probed.
    std::vector<std::string> RunLines(const std::string& lines)
    {
        Probes.clear();
        Script* s = Load("int a ( 7 )\n" + lines + "\n");
        EXPECT_NE(s, nullptr);
        if (!s) return {};
        Run(s);
        Destroy(s);
        return Probes;
    }

public:
    Platform* lift = nullptr;
    Doodad* bird = nullptr;
    Button* press = nullptr;
    Lever* lever = nullptr;
    class Block* crate = nullptr;
};

} // namespace

TEST_F(GameScriptObjectsTest, PlatformsAndDoodadsTakeTheirPathsFromScripts)
{
    struct Case
    {
        const char* lines;
        std::vector<std::string> probes;
        std::function<void(GameScriptObjectsTest*)> check;
    } cases[] = {
        {"entitysetwp ( \"lift\", \"fly\", \"backtrace\", 3 )",
         {},
         [](GameScriptObjectsTest* t)
         {
             ASSERT_NE(nullptr, t->lift->path.follower);
             EXPECT_EQ(WAYPOINT_BACKTRACE, t->lift->path.follower->mode);
             EXPECT_TRUE(t->lift->path.follower->backward);
         }},
        {"entitysetwp ( \"bird\", \"fly\", \"repeat\", 0 )",
         {},
         [](GameScriptObjectsTest* t)
         {
             ASSERT_NE(nullptr, t->bird->path.follower);
             EXPECT_EQ(WAYPOINT_REPEAT, t->bird->path.follower->mode);
         }},
        // On a path that never ends a platform off its point is not done; a doodad is never
        // waited for.
        {"entitysetwp ( \"lift\", \"fly\", \"repeat\", 0 )\n"
         "entitysetwp ( \"bird\", \"fly\", \"repeat\", 0 )\n"
         "entityiswpdone ( \"lift\", a )\nprobe_i ( a )\n"
         "entityiswpdone ( \"bird\", a )\nprobe_i ( a )",
         {"0", "1"},
         nullptr},
        {"entitysetwp ( \"lift\", \"fly\", \"stopatend\", 0 )\n"
         "platformsetwpmode ( \"lift\", \"repeat\" )\nplatformwpbackward ( \"lift\", 1 )\n"
         "platformiswpbackward ( \"lift\", a )\nprobe_i ( a )\n"
         "platformwpbackward ( \"lift\", 2 )\nplatformiswpbackward ( \"lift\", a )\nprobe_i ( a )",
         {"1", "0"},
         [](GameScriptObjectsTest* t)
         { EXPECT_EQ(WAYPOINT_REPEAT, t->lift->path.follower->mode); }},
        // The platform commands know only platforms.
        {"entitysetwp ( \"bird\", \"fly\", \"stopatend\", 0 )\n"
         "platformsetwpmode ( \"bird\", \"repeat\" )\nplatformwpbackward ( \"bird\", 1 )\n"
         "platformiswpbackward ( \"bird\", a )\nprobe_i ( a )",
         {"7"},
         [](GameScriptObjectsTest* t)
         {
             EXPECT_EQ(WAYPOINT_STOPATEND, t->bird->path.follower->mode);
             EXPECT_FALSE(t->bird->path.follower->backward);
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.lines);
        lift->path.Release();
        bird->path.Release();
        lift->SetPosition({1, 2, 3}); // off the path's points
        std::vector<std::string> probes = RunLines(c.lines);
        if (!c.probes.empty())
        {
            EXPECT_EQ(c.probes, probes);
        }
        if (c.check) c.check(this);
    }
}

TEST_F(GameScriptObjectsTest, EveryKindIsActivatedAndDeactivatedButDoodadsAreNotReached)
{
    Entity* objects[] = {lift, press, lever, crate};
    for (Entity* e : objects)
    {
        SCOPED_TRACE(e->name);
        const std::string name = "\"" + e->name + "\"";
        EXPECT_EQ((std::vector<std::string>{"0", "1"}),
                  RunLines("objectactivate ( " + name + ", 0 )\nobjectisactive ( " + name +
                           ", a )\nprobe_i ( a )\nobjectactivate ( " + name +
                           ", 5 )\nobjectisactive ( " + name + ", a )\nprobe_i ( a )"));
        EXPECT_FALSE(e->flags & EF_INACTIVE);
    }
    // Doodads live among the movers, which objectactivate does not search.
    RunLines("objectactivate ( \"bird\", 0 )");
    EXPECT_FALSE(bird->flags & EF_INACTIVE);
}

TEST_F(GameScriptObjectsTest, AButtonsScriptWaitsForNothingAndLearnsNoTriggersEntity)
{
    std::string scene = dir / "Main/Maps/room.scn";
    ASSERT_TRUE(WriteFile(scene, "[on_begin]\nstring t ( \"unchanged\" )\nwait ( 5000 )\n"
                                 "waitbtn ( 5000 )\ntriggergetentity ( t )\nprobe_s ( t )\n"
                                 "[on_end]\n"));
    press->SetSwitchScript(true, scene.c_str(), "on");
    ASSERT_NE(nullptr, press->onScript);
    Probes.clear();
    EXPECT_TRUE(press->RunSwitchScript(true));
    EXPECT_EQ((std::vector<std::string>{"unchanged"}), Probes);
    // Finished within the cap: nothing logged.
    for (int i = 0; i < ErrorLogCount(); ++i)
        EXPECT_STRNE("Object Script Step Cap", ErrorLogContext(i));
}
