// Game commands on entities, map objects, targets and the team against a
// fixture level, as one table of script lines and what they change: lookup
// scope, entityiswpdone's answers, the team's kind guard, activation, targets.
#include <cmath>
#include <functional>

#include "../../gfx/scene/model_fixtures.h"
#include "frontend/screens/screenimage.h"
#include "game/entities/mapobjects/turret.h"
#include "game/entities/mapobjects/volumes.h"
#include "gamecmd_testing.h"
#include "gfx/2d/texture.h"
#include "gfx/scene/model.h"

namespace
{

// Script lines run against a fixture level, and the results are read back from Probes, the list
// that the probe commands fill, or straight from the entities and the World. The larger tests walk
// tables of rows: put the shared fixture back, clear Probes, load the script, run it, compare,
// destroy it. The later tests set up a single situation by hand, some of them stepping the clock
// and EntityUpdateAll for behaviour that takes frames. Fixture, World and Probes live on from row
// to row, so a new row that changes something else needs a matching line in its loop's reset.
struct LineCase
{
    // Appended to the test's declarations, so it can use their variables but must not declare
    // those names again. The loop adds the closing newline, and the text doubles as the trace
    // label of a failure.
    const char* script;
    // Expected contents of Probes, in order. Empty means "not compared", not "nothing probed": the
    // targetadd row leaves it empty and reads Probes[0] in its check, because the expected number
    // comes from the fixture.
    std::vector<std::string> probes;
    // Called after the probes are compared and before the script is destroyed. The lambdas capture
    // nothing and reach the fixture through a base class pointer, so the members they use have to
    // be public there.
    std::function<void(GameScriptLevelTest*)> check; // what else it changed, or null
};

using GameScriptEntitiesTest = GameScriptLevelTest;

TEST_F(GameScriptEntitiesTest, ScriptLinesAndTheirEffects)
{
    // The starting values are markers that show whether a command wrote its output. A row that
    // expects "7" or "unchanged" states that the variable was left alone, and 1 from vector3getx
    // after a failed targetget is the x that v began with.
    const char* decl = "int a ( 7 )\nfloat f ( 7.0 )\nstring t ( \"unchanged\" )\n"
                       "vector3 v ( 1.0, 2.0, 3.0 )\n";
    const LineCase cases[] = {
        // Lookup scope: a Doodad is a mover, seen only by the commands that search both lists.
        {"entityavailable ( \"doodad\", a )\nprobe_i ( a )", {"1"}, nullptr},
        {"entityavailable ( \"BUTTON\", a )\nprobe_i ( a )", {"1"}, nullptr},
        {"entityavailable ( \"nobody\", a )\nprobe_i ( a )", {"0"}, nullptr},
        {"entitygettypename ( \"doodad\", t )\nprobe_s ( t )", {"object"}, nullptr},
        {"entitygettypename ( \"foe\", t )\nprobe_s ( t )", {"enemy"}, nullptr},
        {"entitygettypename ( \"nobody\", t )\nprobe_s ( t )", {"unchanged"}, nullptr},
        {"entitygetsubtypename ( \"button\", t )\nprobe_s ( t )", {"dumbass"}, nullptr},
        {"entitypolldeath ( \"doodad\" )",
         {},
         [](GameScriptLevelTest* t) { EXPECT_FALSE(t->doodad->flags & EF_DEAD); }},
        {"entitypolldeath ( \"item\" )",
         {},
         [](GameScriptLevelTest* t) { EXPECT_TRUE(t->item->flags & EF_DEAD); }},
        {"creatureteleport ( \"doodad\", \"spot\" )",
         {},
         [](GameScriptLevelTest* t) { EXPECT_EQ(t->doodad->position.x, 20.0f); }},
        {"creatureteleport ( \"button\", \"spot\" )",
         {},
         [](GameScriptLevelTest* t)
         {
             // Height is left out of the comparison; the row pins the place on the ground plane
             // alone.
             EXPECT_EQ(t->button->position.x, t->spot.x);
             EXPECT_EQ(t->button->position.z, t->spot.z);
         }},
        {"creatureteleport ( \"button\", \"nowhere\" )",
         {},
         [](GameScriptLevelTest* t) { EXPECT_EQ(t->button->position.x, 10.0f); }},
        // entityiswpdone answers 1 for everything that follows no path, always written.
        {"entityiswpdone ( \"doodad\", a )\nprobe_i ( a )", {"1"}, nullptr},
        {"entityiswpdone ( \"button\", a )\nprobe_i ( a )", {"1"}, nullptr},
        {"entityiswpdone ( \"item\", a )\nprobe_i ( a )", {"1"}, nullptr},
        {"entityiswpdone ( \"kiv\", a )\nprobe_i ( a )", {"1"}, nullptr},
        {"entityiswpdone ( \"nobody\", a )\nprobe_i ( a )", {"1"}, nullptr},
        // Activation: objects only, any non-zero value activates.
        {"objectactivate ( \"button\", 0 )\nobjectisactive ( \"button\", a )\nprobe_i ( a )",
         {"0"},
         [](GameScriptLevelTest* t) { EXPECT_TRUE(t->button->flags & EF_INACTIVE); }},
        {"objectactivate ( \"button\", 0 )\nobjectactivate ( \"button\", 5 )\n"
         "objectisactive ( \"button\", a )\nprobe_i ( a )",
         {"1"},
         nullptr},
        {"objectactivate ( \"foe\", 0 )\nobjectisactive ( \"foe\", a )\nprobe_i ( a )",
         {"7"},
         [](GameScriptLevelTest* t) { EXPECT_FALSE(t->foe->flags & EF_INACTIVE); }},
        {"objectactivate ( \"doodad\", 0 )\nobjectisactive ( \"doodad\", a )\nprobe_i ( a )",
         {"7"},
         nullptr},
        // The team takes Kiv-Kivs only.
        {"kivkivcurrentset ( \"foe\" )\nkivkivcurrentgettypename ( t )\nprobe_s ( t )",
         {"CaptainKivKiv"},
         nullptr},
        {"kivkivcurrentset ( \"button\" )\nkivkivaddtoplaylist ( \"foe\" )",
         {},
         [](GameScriptLevelTest* t)
         {
             // Both refusals are checked in one go: the button did not become the current one, and
             // the foe got no slot.
             EXPECT_TRUE(ObjectIDEqual(CurrentWorld->GetCurrent(), t->kiv->id));
             // Starts at 1 because the reset puts the kiv in slot 0.
             for (int i = 1; i < WORLD_PLAYLIST_SIZE; ++i)
                 EXPECT_FALSE(IDPoolGetObject(&CurrentWorld->playList[i])) << i;
         }},
        {"kivkivcurrentset ( \"baby\" )\nkivkivcurrentgettypename ( t )\nprobe_s ( t )",
         {"BabyKivKiv"},
         nullptr},
        {"kivkivaddtoplaylist ( \"baby\" )\nint on\nkivkivonplaylist ( \"BabyKivKiv\", on )\n"
         "probe_i ( on )\nkivkivonplaylist ( \"ZudodAzid\", on )\nprobe_i ( on )",
         {"1", "0"},
         nullptr},
        // Targets: the first of a name; a missing one leaves the vector as it was.
        {"targetget ( \"nowhere\", v )\nvector3getx ( f, v )\nprobe_f ( f )", {"1"}, nullptr},
        {"targetadd ( \"spot\", v )\ntargetget ( \"spot\", v )\nvector3getz ( f, v )\n"
         "probe_f ( f )",
         {},
         [](GameScriptLevelTest* t) { EXPECT_EQ(Probes[0], std::to_string((int)t->spot.z)); }},
        {"targetset ( \"spot\", v )\nvector3 w\ntargetget ( \"spot\", w )\nvector3gety ( f, w )\n"
         "probe_f ( f )",
         {"2"},
         nullptr},
        // Facing a target; one on the entity's own place changes nothing.
        {"entitysetdir ( \"button\", \"look\" )",
         {},
         [](GameScriptLevelTest* t)
         {
             // Pins that the new direction has length 1, with a small tolerance for rounding. It
             // does not pin which way the button looks.
             vec3 d = t->button->GetDirection();
             EXPECT_NEAR(d.x * d.x + d.y * d.y + d.z * d.z, 1.0f, 1e-5f);
         }},
        {"vector3 here ( 10.0, 0.0, 10.0 )\ntargetadd ( \"here\", here )\n"
         "entitysetdir ( \"button\", \"here\" )",
         {},
         [](GameScriptLevelTest* t)
         {
             // The target lies at (10, 0, 10), where the button stands, so the difference is the
             // zero vector and has no direction. The facing from the reset, (0, 0, -1), has to
             // survive.
             vec3 d = t->button->GetDirection();
             EXPECT_EQ(d.x, 0.0f);
             EXPECT_EQ(d.z, -1.0f);
         }},
        // Only a Trigger's own script learns who set it off.
        {"triggergetentity ( t )\nprobe_s ( t )", {"unchanged"}, nullptr},
    };
    for (const LineCase& c : cases)
    {
        SCOPED_TRACE(c.script);
        // Every case on the fixture as it was.
        button->SetPosition({10, 0, 10});
        // The row with a target on the button's own place expects exactly this facing, and the
        // "look" row before it turns the button away.
        button->SetDirection({0, 0, -1});
        // Assigning 0 drops both EF_DEAD, which the entitypolldeath row leaves on the item, and
        // EF_INACTIVE, which the objectactivate rows leave on the button.
        button->flags = doodad->flags = item->flags = foe->flags = 0;
        doodad->SetPosition({20, 0, 20});
        // Emptying the slots comes before the kiv is put back in slot 0; the other way round would
        // leave no team. Without it, a baby added by one row would still be on the list in the
        // next.
        for (ObjectID& slot : world->playList) slot = NULL_OBJECTID;
        world->playList[0] = kiv->id;
        world->currentSlot = 0;
        // erase_if keeps the order of the remaining targets, which matters because a lookup takes
        // the first of a name.
        std::erase_if(world->targets, [](const Target& t) { return t.name == "here"; });
        // Drops what targetadd appended behind the first three, such as a second "spot". Removing
        // "here" first keeps that name out of the three.
        if (world->targets.size() > 3) world->targets.resize(3);
        // The targetset row moves "spot" itself to (1, 2, 3), which cutting the list cannot undo.
        world->SetTarget("spot", spot);
        Probes.clear();
        Script* s = Load(std::string(decl) + c.script + "\n");
        // A failed ASSERT leaves the whole test, so the rows after a script that does not load are
        // not run.
        ASSERT_NE(s, nullptr);
        // Looked at before Run, so that a complaint about this row's text is told apart from what
        // its commands log. The message is fetched only when the count is not zero.
        EXPECT_EQ(ErrorLogCount(), 0) << (ErrorLogCount() ? ErrorLogMessage(0) : "");
        Run(s);
        if (!c.probes.empty())
        {
            EXPECT_EQ(Probes, c.probes);
        }
        if (c.check) c.check(this);
        Destroy(s);
    }
}

// These rows change hit points, effects and path followers, which the loop of the first table does
// not put back; hence a table with its own reset.
TEST_F(GameScriptEntitiesTest, CreaturesAndTheirPaths)
{
    const char* decl = "int a ( 7 )\n";
    const LineCase cases[] = {
        {"creaturehit ( \"foe\", 2 )",
         {},
         [](GameScriptLevelTest* t) { EXPECT_EQ(t->foe->hp, 3); }},
        {"creaturehit ( \"doodad\", 2 )\ncreaturehit ( \"nobody\", 2 )", {}, nullptr},
        {"creaturesethitpoint ( \"kiv\", 0 )",
         {},
         [](GameScriptLevelTest* t)
         {
             EXPECT_EQ(t->kiv->hp, 0);
             EXPECT_FALSE(t->kiv->flags & EF_DEAD) << "it lives until its next damage";
         }},
        {"creaturesethitpoint ( \"button\", 0 )", {}, nullptr},
        {"creatureteleport ( \"foe\", \"spot\" )",
         {},
         [](GameScriptLevelTest* t) {
             // The button in the first table is at the target as soon as the script has run. For a
             // creature the row looks at the effect alone and says nothing about its position.
             EXPECT_EQ(t->foe->GetEffectType(), CREATURE_EFFECT_TELEPORT) << "the teleport's fade";
         }},
        {"creatureteleport ( \"foe\", \"nowhere\" )",
         {},
         [](GameScriptLevelTest* t) { EXPECT_EQ(t->foe->GetEffectType(), CREATURE_EFFECT_NONE); }},
        {"kivkivcurrentteleport ( \"spot\" )",
         {},
         [](GameScriptLevelTest* t)
         { EXPECT_EQ(t->kiv->GetEffectType(), CREATURE_EFFECT_TELEPORT); }},
        // A path by name with its mode and direction; any non-zero value is backward.
        {"entitysetwp ( \"kiv\", \"fly\", \"repeat\", 5 )",
         {},
         [](GameScriptLevelTest* t)
         {
             // Inside a lambda a failed ASSERT returns from the lambda only: it guards the reads
             // through the pointer below, and the loop goes on to the next row.
             ASSERT_NE(t->kiv->path.follower, nullptr);
             EXPECT_EQ(t->kiv->path.follower->mode, WAYPOINT_REPEAT);
             EXPECT_TRUE(t->kiv->path.follower->backward);
         }},
        // An unknown path keeps the follower; its mode and direction still change.
        {"entitysetwp ( \"kiv\", \"fly\", \"repeat\", 1 )\n"
         "entitysetwp ( \"kiv\", \"nopath\", \"sideways\", 0 )",
         {},
         [](GameScriptLevelTest* t)
         {
             ASSERT_NE(t->kiv->path.follower, nullptr);
             // The first statement set WAYPOINT_REPEAT and backward, so finding neither here
             // proves that the second one wrote both. A mode word such as "sideways", which is not
             // known, comes out as WAYPOINT_STOPATEND.
             EXPECT_EQ(t->kiv->path.follower->mode, WAYPOINT_STOPATEND);
             EXPECT_FALSE(t->kiv->path.follower->backward);
         }},
        {"entitysetwp ( \"kiv\", \"nopath\", \"repeat\", 1 )",
         {},
         [](GameScriptLevelTest* t) { EXPECT_EQ(t->kiv->path.follower, nullptr); }},
        {"entitysetwp ( \"button\", \"fly\", \"repeat\", 1 )", {}, nullptr},
        {"entityiswpdone ( \"kiv\", a )\nprobe_i ( a )", {"1"}, nullptr}, // no follower
    };
    vec3 first = IDPoolGet<WaypointPath>(world->FindWaypointPath("fly"))->points[0].position;
    for (const LineCase& c : cases)
    {
        SCOPED_TRACE(c.script);
        // With 5 to start from, the creaturehit row's 2 leaves the 3 it expects.
        kiv->hp = foe->hp = 5;
        kiv->flags &= ~EF_DEAD;
        // The effect of a teleport would otherwise still be there when the "nowhere" row expects
        // CREATURE_EFFECT_NONE.
        kiv->SetEffect(nullptr);
        foe->SetEffect(nullptr);
        // A follower outlives the script that set it. The lone "nopath" row expects none at all,
        // and the last row needs the kiv without one.
        kiv->path.Release();
        foe->path.Release();
        foe->SetPosition(first);
        Probes.clear();
        Script* s = Load(std::string(decl) + c.script + "\n");
        ASSERT_NE(s, nullptr);
        Run(s);
        if (!c.probes.empty())
        {
            EXPECT_EQ(Probes, c.probes);
        }
        if (c.check) c.check(this);
        Destroy(s);
    }
}

// Hit points a shared level's script sets or heals are kept to what a creature holds, each
// creature's first count beyond it said once.
TEST_F(GameScriptEntitiesTest, HitPointsFromScriptsAreKeptToTheirRange)
{
    // The order of the rows matters. The kiv's first count out of range is 2147483647 and is
    // logged; the negative ones after it are clamped to 0 in silence. The foe has its own first
    // time, so 100 followed by 1000 gives one line, not two.
    const struct
    {
        const char* script;
        bool onFoe; // the creature looked at: the foe, else the kiv
        int32_t hp;
        int said; // lines of "creaturesethitpoint" in the log
    } cases[] = {
        {"creaturesethitpoint ( \"kiv\", 5 )", false, 5, 0},
        {"creaturesethitpoint ( \"kiv\", 99 )", false, CREATURE_HP_MAX, 0},
        {"creaturesethitpoint ( \"kiv\", 2147483647 )", false, CREATURE_HP_MAX, 1},
        {"creaturesethitpoint ( \"kiv\", -2147483648 )", false, 0, 0}, // the kiv was said
        {"creaturesethitpoint ( \"kiv\", -1 )", false, 0, 0},
        {"creaturesethitpoint ( \"foe\", 100 )\ncreaturesethitpoint ( \"foe\", 1000 )", true,
         CREATURE_HP_MAX, 1},
        // A hit of a negative amount heals, no further.
        {"creaturesethitpoint ( \"kiv\", 3 )\ncreaturehit ( \"kiv\", -2147483648 )", false,
         CREATURE_HP_MAX, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.script);
        // Makes the count of lines belong to this row. It does not make a creature that was
        // already reported count as new, which the rows with negative values rely on.
        ErrorLogClear();
        // Hit points are not reset here, so a row has to set those of the creature it looks at
        // before anything else.
        kiv->flags = foe->flags = 0;
        kiv->SetEffect(nullptr);
        Script* s = Load(std::string(c.script) + "\n");
        ASSERT_NE(s, nullptr);
        Run(s);
        EXPECT_EQ((c.onFoe ? foe : kiv)->hp, c.hp);
        int said = 0;
        // Counts by the command named as the context, so lines logged by other commands do not
        // disturb the number.
        for (int i = 0; i < ErrorLogCount(); ++i)
            said += std::string(ErrorLogContext(i)) == "creaturesethitpoint";
        EXPECT_EQ(said, c.said);
        Destroy(s);
    }
}

// Shows what the answer depends on. After Advance the position decides: 0.001 beside the point
// left gives 0, exactly on it gives 1. Without Advance the mode decides: the same 0.001 gives 1
// for WAYPOINT_STOPATEND and 0 for WAYPOINT_REPEAT.
TEST_F(GameScriptEntitiesTest, EntityIsWpDoneAnswersZeroOnlyOnTheWayBetweenPoints)
{
    ObjectID fly = world->FindWaypointPath("fly");
    vec3 first = IDPoolGet<WaypointPath>(fly)->points[0].position;
    struct Case
    {
        const char* what;
        bool advanced; // travelling from the first point to the second
        bool onPoint;  // standing exactly on the first point
        int mode;
        int answer;
    };
    const Case cases[] = {
        {"on its way", true, false, WAYPOINT_STOPATEND, 0},
        {"on its way, standing on the point left", true, true, WAYPOINT_STOPATEND, 1},
        {"standing at a point for good", false, false, WAYPOINT_STOPATEND, 1},
        {"on a repeating path, which never ends", false, false, WAYPOINT_REPEAT, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Has to come before the mode and Advance, which go through the follower that it provides.
        kiv->path.Follow(fly);
        kiv->path.follower->mode = c.mode;
        if (c.advanced) kiv->path.follower->Advance();
        // The offset is tiny on purpose: a position test with a tolerance of 0.001 or more would
        // take the kiv for standing on the point and fail the first row.
        kiv->SetPosition(c.onPoint ? first : vec3{first.x + 0.001f, first.y, first.z});
        Probes.clear();
        // Starting from 7 tells a written 0 from an output that was not touched.
        Script* s = Load("int a ( 7 )\nentityiswpdone ( \"kiv\", a )\nprobe_i ( a )\n");
        ASSERT_NE(s, nullptr);
        Run(s);
        EXPECT_EQ(Probes, (std::vector<std::string>{std::to_string(c.answer)}));
        Destroy(s);
    }
}

TEST_F(GameScriptEntitiesTest, ADeadCreatureTakesNoHit)
{
    foe->flags |= EF_DEAD;
    // Taken before the run, since a hit that got through could add a corpse. The second hit's 9 is
    // more than the foe's 5 hit points, so it would be a deadly one.
    size_t corpses = world->corpses.size();
    Script* s = Load("creaturehit ( \"foe\", 1 )\ncreaturehit ( \"foe\", 9 )\n");
    ASSERT_NE(s, nullptr);
    Run(s);
    EXPECT_EQ(foe->hp, 5);
    EXPECT_EQ(world->corpses.size(), corpses);
    foe->flags &= ~EF_DEAD;
}

TEST_F(GameScriptEntitiesTest, NoBabyIsSpawnedWithoutACarriedOne)
{
    // A Kiv-Kiv that carries nothing, an enemy and a name of nothing change nothing.
    Script* s = Load("kivkivdetachandspawnbaby ( \"kiv\" )\nkivkivdetachandspawnbaby ( \"foe\" )\n"
                     "kivkivdetachandspawnbaby ( \"nobody\" )\n");
    ASSERT_NE(s, nullptr);
    // Counted after Load, so that anything loading the script adds to the pool is in both numbers
    // and only the run is measured.
    int objects = IDPoolLiveCount();
    Run(s);
    EXPECT_EQ(IDPoolLiveCount(), objects);
    EXPECT_FALSE(kiv->IsCarrying());
}

TEST_F(GameScriptEntitiesTest, TheKindNameTableIsNotReadPastItsEnd)
{
    // A Kiv-Kiv whose kind is not one of the twelve (as a bad definition might give).
    Entity* odd = Make(ENTITY_KIVKIV, 13, "odd", {0, 0, 0});
    // Writes the slot directly instead of going through a script command, so that the odd kind is
    // what kivkivcurrentgettypename meets. Finding no name for it, the command has to leave t as
    // it was.
    world->playList[0] = odd->id;
    Script* s = Load("string t ( \"unchanged\" )\nkivkivcurrentgettypename ( t )\nprobe_s ( t )\n");
    ASSERT_NE(s, nullptr);
    Run(s);
    EXPECT_EQ(Probes, (std::vector<std::string>{"unchanged"}));
}

TEST_F(GameScriptEntitiesTest, TriggerGetEntityAnswersNothingToOtherMapObjects)
{
    // A Button runs the script: it is no Trigger, so nothing is written.
    ScriptOwner owner = {SCRIPTOWNER_MAPOBJECT, button->id};
    // The owner's type is the same one that a Trigger's script has, so the command can tell the
    // button from a Trigger only by looking up the id.
    Script* s = Load("string t ( \"unchanged\" )\ntriggergetentity ( t )\nprobe_s ( t )\n", &owner);
    ASSERT_NE(s, nullptr);
    Run(s, &owner);
    EXPECT_EQ(Probes, (std::vector<std::string>{"unchanged"}));
    Destroy(s);
}

TEST_F(GameScriptEntitiesTest, TriggerGetEntityNamesWhatSetTheTriggerOff)
{
    const std::string scene = dir / "trig.scn";
    // The script is the block between [who_begin] and [who_end]; SetScript below picks it by the
    // name "who".
    ASSERT_TRUE(WriteFile(scene, "[who_begin]\nstring t ( \"unchanged\" )\n"
                                 "triggergetentity ( t )\nprobe_s ( t )\n[who_end]\n"));
    Trigger* trigger = new Trigger();
    trigger->name = "portal";
    trigger->SetScript(scene.c_str(), "who");
    ASSERT_NE(nullptr, trigger->script);
    // The script runs within the collision itself: the probe is there without any update in
    // between.
    trigger->OnCollide(foe, nullptr);
    EXPECT_EQ(Probes, (std::vector<std::string>{"foe"}));
    // The entity gone, the trigger names nobody.
    trigger->SetAllowMultiple(true);
    // Makes the kiv the one that set the trigger off, so that deleting it leaves the trigger with
    // the id of something that no longer exists.
    trigger->OnCollide(kiv, nullptr);
    delete kiv;
    // The fixture would otherwise keep a pointer to the deleted entity.
    kiv = nullptr;
    Script* s =
        Load("string t ( \"unchanged\" )\ntriggergetentity ( t )\nprobe_s ( t )\n", nullptr);
    ScriptOwner owner = {SCRIPTOWNER_MAPOBJECT, trigger->id};
    // The second collision may have run the trigger's own script, which probes as well; only the
    // answer after the deletion is to be compared.
    Probes.clear();
    Run(s, &owner);
    EXPECT_EQ(Probes, (std::vector<std::string>{"unchanged"}));
    Destroy(s);
}

TEST_F(GameScriptEntitiesTest, AScriptWakesALightningThatThenSwitchesItselfOff)
{
    Lightning* bolt = new Lightning();
    bolt->name = "bolt";
    bolt->flags |= EF_INACTIVE;
    bolt->SetDeactivateDelay(500);
    // Written as BOLT here and bolt in the next statement: the name is found without regard to
    // case.
    Script* s = Load("int a ( 7 )\nobjectactivate ( \"BOLT\", 1 )\nobjectisactive ( \"bolt\", a )\n"
                     "probe_i ( a )\n");
    Run(s);
    EXPECT_EQ(Probes, (std::vector<std::string>{"1"}));
    // 60 frames of 10 ms make 600 ms, which passes the 500 ms delay with some room.
    for (int i = 0; i < 60; ++i)
    {
        clock.AdvanceMs(10);
        FrameDelta = 10;
        EntityUpdateAll();
    }
    EXPECT_TRUE(bolt->flags & EF_INACTIVE) << "off by itself after its 500 ms";
    Probes.clear();
    // Lets the same loaded script run from its start again, including the declaration of a.
    ScriptReset(s);
    Run(s);
    EXPECT_EQ(Probes, (std::vector<std::string>{"1"})) << "and woken again";
    Destroy(s);
}

TEST_F(GameScriptEntitiesTest, ASignsPictureIsAScreenImageThatFadesInWhenShownAndGoesWithIt)
{
    // The width of 64 is what the expected left edge further down is worked out from.
    ASSERT_TRUE(WriteFile(dir / "Main/Textures/sign.tga", TgaPicture(64, 32, 0xFF808080)));
    EntityDef def;
    EntityKeyAdd(&def, "ID", "board");
    EntityKeyAdd(&def, "image", "Textures\\sign.tga");
    // The fourth number is the opacity, found again as the image's alpha of 200.
    EntityKeyAdd(&def, "color", "255 255 255 200");
    ASSERT_EQ(1, WorldEntityLoadSign(world, world->level, &def));
    Sign* sign = IDPoolGet<Sign>(EntityFind("board"));
    ASSERT_NE(nullptr, sign);
    ScreenImage* image = IDPoolGet<ScreenImage>(sign->image);
    ASSERT_NE(nullptr, image);
    ASSERT_EQ(1u, world->images.size());
    EXPECT_TRUE(ObjectIDEqual(world->images[0], sign->image)) << "kept by the World";
    EXPECT_EQ(SCREENIMAGE_HIDDEN, image->status);
    EXPECT_EQ(200, image->alpha);
    // The picture is centred on a screen 640 wide: half of its 64 is 32, so it begins at 320 - 32
    // = 288, and 288 / 640 = 0.45 of the width.
    EXPECT_FLOAT_EQ((320 - 32) / 640.0f, image->left);
    sign->Show(true);
    EXPECT_EQ(SCREENIMAGE_FADEIN, image->status);
    // Copied because the sign's own field cannot be read once the sign is deleted.
    ObjectID id = sign->image;
    delete sign;
    EXPECT_EQ(nullptr, IDPoolGetObject(&id)) << "the picture goes with its sign";
    // The World's list is looked at after an update, by which time it must have let go of the
    // deleted image's id.
    world->Update();
    EXPECT_TRUE(world->images.empty());
}

TEST_F(GameScriptEntitiesTest, AScriptActivatesATurretThatThenFires)
{
    ASSERT_TRUE(WriteFile(dir / "Main/Models/shot.ms3d", Ms3dFixture::Triangle1().Bytes()));
    ASSERT_TRUE(WriteFile(dir / "Main/Textures/trail.tga", TgaPicture(8, 8, 0xFFFFFFFF)));
    Turret* gun = new Turret();
    gun->name = "gun";
    gun->flags |= EF_INACTIVE; // bActive 0
    gun->SetPosition({100, 0, 100});
    gun->SetProjModel(ModelLoad(0, "Main\\Models\\shot.ms3d"));
    gun->SetFXTexture(TextureCreate(0, "Main\\Textures\\trail.tga", false, 0));
    gun->SetSpeed(100);
    gun->SetDelay(100);
    ASSERT_TRUE(gun->shotModel && gun->trail);
    // Each shot in flight holds one reference of the turret's shot model.
    auto shots = [&] { return gun->shotModel->refs; };
    // Moves the clock and FrameDelta by the same 10 ms before each update, so that the two
    // measures of time agree.
    auto frames = [&](int n)
    {
        for (int i = 0; i < n; ++i)
        {
            clock.AdvanceMs(10);
            FrameDelta = 10;
            EntityUpdateAll();
        }
    };
    // These 300 ms also let the turret's delay of 100 ms run out, which is why the first shot
    // after waking does not have to wait.
    frames(30);
    EXPECT_EQ(0, shots()) << "asleep until a script wakes it";
    Script* s = Load("objectactivate ( \"gun\", 1 )\n");
    Run(s);
    // Another 300 ms: a shot at the start, one about 100 ms and one about 200 ms later make 3, and
    // a fourth would fall just after the last frame.
    frames(30);
    EXPECT_EQ(3, shots()) << "at once, its period long over, then one every 100 ms";
    Destroy(s);
}

} // namespace
