// The volumes' blocks of a compiled level read into their settings: geysers,
// teleports, signs at their pictures' size, triggers, goals, ouch fields and
// lightning bolts bounded by their boxes.
#include "entities_loaders_testing.h"
#include "entities_mapobject_testing.h"
#include "entities_testing.h"
#include "game/entities/steak.h"
#include "game/entities/volumes.h"
#include "game/slots/imagecalls.h"
#include "support/engine.h"

#include <algorithm>

// One GeyserSettings is read twice, so what the second block lacks or cannot give must replace the
// values of the first, as the empty texture and the white colour show.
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
        // Needed beside the destination: blocks 1 and 2 both read (0, 0, 0), yet only block 1
        // teleports.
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

// Needs no level, as SignPlacement works from the two sizes alone. Left is 320 minus half the
// width and top 240 minus half the height, halved as integers: 200 x 101 starts at 320 - 100 = 220
// and 240 - 50 = 190 and ends at 420 and 291.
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
        // The settings hold fractions of the screen: pixel 220 is 220 / 640 = 0.34375.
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
        // Tells whether there is a picture to show, not whether one was named: missing.tga keeps
        // its path in image but has no picture, and its rectangle stays 0.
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
    // Read into the same object again, so the flags and script of the first trigger must be
    // replaced, not left standing.
    WorldEntityReadTrigger(world, Def("Trigger", 1), &t);
    EXPECT_FALSE(t.once);
    EXPECT_FALSE(t.allowMultiple) << "only exactly 1 allows multiple runs";
    EXPECT_EQ("", t.script);

    struct Case
    {
        int n;
        int type;
        // The name is goal_ followed by the target; a target of none gives plain goal.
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
        // New for each block, so a value seen here is either read or a default, never left from
        // the block before.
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
    // Read first, as the lightning reader takes its box from the placement.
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
    // The placement's box is relative to its position, but the lightning settings hold level
    // coordinates.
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
    // With no extent in its placement, the box shrinks to a single point, here at height 3.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s.boxMin[i], s.boxMax[i]);
    EXPECT_EQ(3, s.boxMin[1]);
}

// ---- The volumes at work: creatures walked in and out, a frame at a time ----

// Creatures of the test model beside volumes made in place, whose scripts may call
// "count ( n )", and the sounds asked for.
class VolumesTest : public CreatureTest
{
protected:
    // The base is set up first. The counters are cleared because a script command fills them and
    // they would keep the counts of an earlier test.
    void SetUp() override
    {
        CreatureTest::SetUp();
        ScriptCountTotal = 0;
        ScriptCountOwners.clear();
        ScriptRegisterCommand("count", "int", TestCount);
        ScriptRegisterCommand("hold", "int", TestHold);
    }
    void TearDown() override
    {
        // The sign test's table of picture calls is a local that is already gone, so it is
        // unhooked before the volumes are destroyed. The entities in turn go before the base class
        // drops the models.
        ImageCallsSet(nullptr);
        EntityDestroyAllLists();
        CreatureTest::TearDown();
    }
    // A volume of 64 units a side round the point.
    template <class T> T* Volume(vec3 at = {0, 0, 0}, float half = 32)
    {
        // Not deleted by the caller: EntityDestroyAllLists clears it away, within a test or in
        // TearDown.
        T* v = new T();
        v->SetPosition(at);
        for (int i = 0; i < 3; ++i)
        {
            v->box.min[i] = -half;
            v->box.max[i] = half;
        }
        return v;
    }
    // Writes the script file and returns its name in the form the volumes are given. There is one
    // file only, so a second call replaces the first; sections needed together go into one text.
    std::string Scene(const std::string& text)
    {
        WriteFile(dir / "Main/Maps/test.scn", text);
        return "Main\\Maps\\test.scn";
    }
    // The creature stands at the place for one frame (gravity has not moved it away yet).
    void StandAt(Entity* e, vec3 at)
    {
        // Speed gathered in earlier frames would carry the creature off the place within the
        // frame, so it is cleared.
        e->SetVelocity({0, 0, 0});
        e->SetPosition(at);
        Frame();
    }

    SoundRecorder sounds;
};

// The volume reaches 32 units from its centre and the creature's box 8, so at z 100 there are 60
// units between them.
const vec3 kInside = {0, 0, 0}, kOutside = {0, 0, 100}; // 100 units off: neighbours still

// Each case walks one creature in and out, a place per frame, and compares how often the script
// ran. Normally a run needs an entry; with multiple, each frame inside is a run; EF_ONCE limits
// both to one.
TEST_F(VolumesTest, ATriggerRunsOncePerEntryOnceInALevelOrOnEveryStep)
{
    const std::string scene = Scene(SceneSection("trig", "count ( 1 )\n"));
    struct Case
    {
        const char* name;
        bool once, multiple;
        std::vector<bool> inside; // frame by frame
        int runs;
    } cases[] = {
        {"one entry", false, false, {true, true, true}, 1},
        {"out and in again", false, false, {true, false, true, true, false, true}, 3},
        {"once in the level", true, false, {true, false, true, false, true}, 1},
        {"every step inside", false, true, {true, true, false, true}, 3},
        {"every step, once", true, true, {true, true, true}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScriptCountTotal = 0;
        Trigger* t = Volume<Trigger>();
        t->SetScript(scene.c_str(), "trig");
        if (c.once) t->flags |= EF_ONCE;
        t->SetAllowMultiple(c.multiple);
        // Begins outside with a frame of its own, so the first true in the list is a real entry.
        KivKiv* k = Spawn("CaptainKivKiv", kOutside);
        Frame();
        for (bool in : c.inside) StandAt(k, in ? kInside : kOutside);
        // In, out, in, in, out, in has three entries and gives 3; with multiple, in, in, out, in
        // has three frames inside and gives 3 too.
        EXPECT_EQ(c.runs, ScriptCountTotal);
        // Otherwise this case's trigger and creature would still be there to run the script in the
        // next one.
        EntityDestroyAllLists();
    }
}

TEST_F(VolumesTest, ATriggerRunsUnderItsOwnHandleAndItsWaitingScriptIsCapped)
{
    const std::string scene =
        Scene(SceneSection("trig", "count ( 1 )\n") + SceneSection("loop", "hold ( 1 )\n"));
    Trigger* t = Volume<Trigger>();
    t->SetScript(scene.c_str(), "trig");
    KivKiv* k = Spawn("CaptainKivKiv", kInside);
    Frame();
    ASSERT_EQ(1u, ScriptCountOwners.size());
    EXPECT_EQ(SCRIPTOWNER_MAPOBJECT, ScriptCountOwners[0].kind);
    EXPECT_TRUE(ObjectIDEqual(t->id, ScriptCountOwners[0].object));
    // A statement that never finishes does not hold the frame: the step cap ends it.
    Trigger* held = Volume<Trigger>({200, 0, 0});
    held->SetScript(scene.c_str(), "loop");
    StandAt(k, {200, 0, 0});
    // Still 1: the creature has left the first trigger, and the loop script does not count.
    EXPECT_EQ(1, ScriptCountTotal);
    // The loop script leaves no count, so the creature remembered here is the sign that the second
    // trigger was entered.
    EXPECT_TRUE(ObjectIDEqual(k->id, held->GetEntity()));
}

// The pads reach x -32..32 and 48..112, 16 units apart, so each creature stands on one pad while
// the other has it as a neighbour. A flag set by one pad must survive the other's look at the same
// creature.
TEST_F(VolumesTest, HomePadsFlagTheCreaturesOnThemAndSideBySideBothCount)
{
    world->hud.SetGoalMax(2);
    Goal* a = Volume<Goal>({0, 0, 0});
    Goal* b = Volume<Goal>({80, 0, 0}); // its neighbour: the broad phase pairs them all
    a->SetType(GOAL_KIVKIVHOME);
    b->SetType(GOAL_KIVKIVHOME);
    KivKiv* k1 = Spawn("CaptainKivKiv", {0, 0, 0});
    KivKiv* k2 = Spawn("KivKivTug", {80, 0, 0});
    for (int i = 0; i < 3; ++i)
    {
        // Put back before each frame, so falling does not take them off their pads.
        k1->SetPosition({0, 0, 0});
        k2->SetPosition({80, 0, 0});
        Frame();
    }
    EXPECT_TRUE(k1->flags & EF_GOAL);
    EXPECT_TRUE(k2->flags & EF_GOAL) << "the other pad's neighbour message took its flag";
    Frame();
    EXPECT_EQ(2, EntityGoalCount());
    EXPECT_TRUE(world->hud.IsGoalReached());
    // Off the pad, the flag goes with the next step.
    StandAt(k1, {0, 0, 200});
    EXPECT_FALSE(k1->flags & EF_GOAL);
    EXPECT_TRUE(k2->flags & EF_GOAL);
}

TEST_F(VolumesTest, AGatherGoalTakesOnlyItsOwnEntityByItsExactName)
{
    Goal* g = Volume<Goal>();
    g->SetType(GOAL_GATHER);
    g->SetTarget("crate_1");
    Entity* wrong = new Entity(ENTITY_OBJECT, MAPOBJECT_BLOCK);
    // Differs only in the capital C: a gather goal compares exactly, unlike a destroy goal.
    wrong->name = "Crate_1";
    wrong->box.max[0] = wrong->box.max[1] = wrong->box.max[2] = 4;
    Frame();
    EXPECT_FALSE(g->occupied);
    EXPECT_FALSE(wrong->flags & EF_GOAL);
    // Nothing moves; the new name alone makes the goal take it.
    wrong->name = "crate_1";
    Frame();
    EXPECT_TRUE(g->occupied);
    EXPECT_TRUE(wrong->flags & EF_GOAL);
    wrong->SetPosition({0, 0, 100});
    Frame();
    EXPECT_FALSE(g->occupied);
    EXPECT_FALSE(wrong->flags & EF_GOAL);
}

TEST_F(VolumesTest, ARescueGoalTakesACarriedBabyAndCountsIt)
{
    Goal* g = Volume<Goal>({0, 0, 0});
    g->SetType(GOAL_RESCUE);
    KivKiv* empty = Spawn("CaptainKivKiv", kInside);
    Frame();
    EXPECT_EQ(0, world->hud.GetGoalCount()) << "nothing carried, nothing counted";
    // Far from the goal, so the carrying can be set up before the first touch.
    KivKiv* carrier = Spawn("KivKivTug", {0, 0, 300});
    carrier->Carry(Spawn("BabyKivKiv", {0, 0, 400}), 9);
    ASSERT_TRUE(carrier->IsCarrying());
    StandAt(carrier, kInside);
    EXPECT_EQ(1, world->hud.GetGoalCount());
    EXPECT_FALSE(carrier->IsCarrying());
    // The delivered baby leaves one entry in exits; the asserts stop the test before a missing
    // entry or model is used.
    ASSERT_EQ(1u, world->exits.size());
    ASSERT_NE(nullptr, world->exits[0]->model);
    EXPECT_EQ(5, world->exits[0]->exitState);
    StandAt(carrier, kInside);
    EXPECT_EQ(1, world->hud.GetGoalCount()) << "one baby, one count";
    (void)empty;
}

TEST_F(VolumesTest, ADestroyGoalCountsOnceWhenItsEntityIsGoneAndRemovesItself)
{
    Goal* g = Volume<Goal>({0, 0, 500});
    g->SetType(GOAL_DESTROY);
    g->SetTarget("enemy_boss");
    Creature* boss = new Creature(ENTITY_ENEMY, 0);
    boss->name = "Enemy_Boss"; // the name is looked for without regard to case
    // Kept apart because g may no longer be used once the goal has removed itself; the id then
    // finds nothing.
    ObjectID goal = g->id;
    Frame();
    Frame();
    EXPECT_EQ(0, world->hud.GetGoalCount());
    boss->flags |= EF_DEAD;
    Frame(); // the boss goes
    Frame(); // the goal sees it gone
    EXPECT_EQ(1, world->hud.GetGoalCount());
    Frame();
    EXPECT_EQ(nullptr, IDPoolGetObject(&goal));
    EXPECT_EQ(1, world->hud.GetGoalCount());
    EXPECT_TRUE(Log().empty());

    // Without ID it watches nothing and never counts; a name of nothing counts at once, said.
    Goal* idle = Volume<Goal>({0, 0, 800});
    idle->SetType(GOAL_DESTROY);
    Goal* typo = Volume<Goal>({0, 0, 900});
    typo->SetType(GOAL_DESTROY);
    typo->SetTarget("enemy_bos");
    Frame();
    Frame();
    // One from the boss and one from typo; idle adds none.
    EXPECT_EQ(2, world->hud.GetGoalCount());
    EXPECT_FALSE(idle->flags & EF_DEAD);
    EXPECT_EQ((std::vector<std::string>{"Goal: Destroy goal watches no entity: enemy_bos"}), Log());
}

// The sign's picture as the game asks for it: made once, then shown and hidden.
static std::vector<int> g_imageShows; // 1 show, 0 hide
static ObjectID _FakeImageCreate(Texture*, float, float, float, float, const uint8_t*)
{
    // A fixed id, the same one the test gives its sign, so that _FakeImageShow can recognise it.
    return ObjectID{7, 7};
}
static void _FakeImageShow(const ObjectID& id, bool on)
{
    if (id.index == 7) g_imageShows.push_back(on ? 1 : 0);
}

TEST_F(VolumesTest, ASignShowsWhileTheCurrentCreatureTouchesItAndFadesAfter)
{
    const ImageCalls calls = {_FakeImageCreate, _FakeImageShow};
    ImageCallsSet(&calls);
    g_imageShows.clear();
    Sign* s = Volume<Sign>();
    s->SetImage(ObjectID{7, 7});
    KivKiv* other = Spawn("KivKivTug", kInside);
    KivKiv* current = Spawn("CaptainKivKiv", {0, 0, 300});
    // The first in the list becomes the one under control, so the order of these two lines
    // matters.
    world->AddToPlayList(current->id);
    world->AddToPlayList(other->id);
    ASSERT_TRUE(ObjectIDEqual(world->GetCurrent(), current->id));
    StandAt(other, kInside);
    StandAt(other, kInside);
    EXPECT_EQ(0, std::count(g_imageShows.begin(), g_imageShows.end(), 1))
        << "a creature not under control shows nothing";
    other->SetPosition({0, 0, 600});
    g_imageShows.clear();
    StandAt(current, kInside); // its update hides what is not shown, then the touch shows it
    StandAt(current, kInside);
    // The first frame hides, then shows on touch; the second finds the sign touched already and
    // only shows it again.
    EXPECT_EQ((std::vector<int>{0, 1, 1}), g_imageShows) << "shown while touched";
    g_imageShows.clear();
    StandAt(current, {0, 0, 300}); // the update still sees the last touch
    EXPECT_TRUE(g_imageShows.empty());
    StandAt(current, {0, 0, 300});
    // The second frame away hides it, once: hiding comes a frame late because the touch is noted
    // after the sign's update.
    EXPECT_EQ(std::vector<int>{0}, g_imageShows);
}
