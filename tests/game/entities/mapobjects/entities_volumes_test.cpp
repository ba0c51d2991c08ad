// The volumes' blocks of a compiled level read into their settings: geysers,
// teleports, signs at their pictures' size, triggers, goals, ouch fields and
// lightning bolts bounded by their boxes.
#include "../entities_loaders_testing.h"
#include "../entities_testing.h"
#include "entities_mapobject_testing.h"
#include "game/entities/mapobjects/steak.h"
#include "game/entities/mapobjects/volumes.h"
#include "game/slots/imagecalls.h"
#include "game/stage/stage.h"
#include "gfx/2d/texture.h"
#include "platform/core/ini.h"
#include "support/engine.h"

#include <algorithm>

// One GeyserSettings takes both reads, so the second also shows that a missing key is written back
// to its default: offDelay falls from 1000 to 0 and the texture from a path to an empty string.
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
    // A negative on delay is the sign for a geyser without phases;
    // AGeyserLiftsWhileOnAndRestsWhileOff sets -1 by hand and sees it lift throughout.
    EXPECT_LT(GeyserSettings().onDelay, 0) << "without onDelay it is on for good";

    // The second and third blocks both end with a zero destination, so the destination alone
    // cannot tell them apart. The teleports flag does: true still sends to the origin, false sends
    // nowhere. ATeleportSendsCreaturesToItsDestinationAfterTheFade plays both out.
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

// The corner is half the screen less half the picture, with the halves cut to whole pixels: for
// 200 x 101, left is 320 - 100 = 220 and top is 240 - 50 = 190. Right and bottom add the full
// size, 220 + 200 = 420 and 190 + 101 = 291, so the odd pixel falls on the bottom side.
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
        // The settings hold fractions of the screen, not pixels, so the table's values are divided
        // by 640 across and 480 down before they are compared.
        EXPECT_FLOAT_EQ(c.l / 640, s.left);
        EXPECT_FLOAT_EQ(c.t / 480, s.top);
        EXPECT_FLOAT_EQ(c.r / 640, s.right);
        EXPECT_FLOAT_EQ(c.b / 480, s.bottom);
    }
}

// With a picture of 256 x 128 the rectangle is the one from SignPlacement's own test, 192, 176,
// 448, 304. Where the picture is not found, the settings keep its name, but hasImage is false and
// the rectangle stays zero.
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
        // A rectangle of its own is no key of a sign's: the picture stays centred at its size.
        {3, "Main\\Textures\\sign.tga", true, {255, 255, 255, 255}, 192, 176, 448, 304},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.n);
        // Fresh settings for each case: a rectangle left over from an earlier sign would otherwise
        // hide a reader that fails to place the next one.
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
    // Read into twice on purpose. The second block must turn both flags back to false and empty
    // the script name that the first one filled in.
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

    // The goal's name is built from its target, "goal_" before it, as in goal_baby_1; the target
    // "none" gives plain "goal". Other tests find the loaded goals by these names through
    // EntityFind, so a change of the pattern breaks them too.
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
    // hitAmount and gas are read independently of the picture: the third block has gas with a hit
    // of 0 and no texture, and the first, without gas, keeps an empty texture and white.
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

// The bolt's box comes from the placement, so WorldEntityReadPlacement has to fill it in before
// WorldEntityReadLightning is called with it. Both are read again for the second block.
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
    // Map z becomes level y, and map y becomes level z with its sign turned. The turn swaps the
    // ends: y 300..316 gives z -316..-300, so the lower bound comes from the map's upper one.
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
    // The second block's box has no extent: both corners are the same point. Its y of 3 shows that
    // the point is taken from the placement and is not just a zeroed box.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s.boxMin[i], s.boxMax[i]);
    EXPECT_EQ(3, s.boxMin[1]);
}

// ---- The volumes at work: creatures walked in and out, a frame at a time ----

// Creatures of the test model beside volumes made in place, whose scripts may call
// "count ( n )", and the sounds asked for.
class VolumesTest : public CreatureTest
{
protected:
    // The count and the list of owners are globals that outlive a test, so they are cleared before
    // the script commands that change them are registered.
    void SetUp() override
    {
        CreatureTest::SetUp();
        ScriptCountTotal = 0;
        ScriptCountOwners.clear();
        ScriptRegisterCommand("count", "int", TestCount);
        ScriptRegisterCommand("hold", "int", TestHold);
    }
    // A test's ImageCalls table is a local of its body and gone by now, so it is unset first,
    // before the entities are destroyed. The entities in turn go before the base fixture they live
    // in.
    void TearDown() override
    {
        ImageCallsSet(nullptr);
        EntityDestroyAllLists();
        CreatureTest::TearDown();
    }
    // A volume of 64 units a side round the point.
    template <class T> T* Volume(vec3 at = {0, 0, 0}, float half = 32)
    {
        // Made with a bare new and left to EntityDestroyAllLists. A test that loops over cases
        // calls that at the end of each pass, or the volume of one case would still stand at the
        // origin and act in the next.
        T* v = new T();
        v->SetPosition(at);
        for (int i = 0; i < 3; ++i)
        {
            v->box.min[i] = -half;
            v->box.max[i] = half;
        }
        return v;
    }
    // Writes the scene on disk and returns the game's path to the same file. Each call overwrites
    // the last one, so a test that needs several sections joins them into one text, and it must do
    // so before SetScript is given the path.
    std::string Scene(const std::string& text)
    {
        WriteFile(dir / "Main/Maps/test.scn", text);
        return "Main\\Maps\\test.scn";
    }
    // The creature stands at the place for one frame (gravity has not moved it away yet).
    void StandAt(Entity* e, vec3 at)
    {
        // The speed gained by falling in the previous frame is cleared as well as the place. Left
        // alone it would add up over repeated calls and carry the creature off the spot within the
        // frame.
        e->SetVelocity({0, 0, 0});
        e->SetPosition(at);
        Frame();
    }

    // Records pile up through a whole test. One that counts per case, as the lightning's does, has
    // to call Clear at the start of each case.
    SoundRecorder sounds;
};

const vec3 kInside = {0, 0, 0}, kOutside = {0, 0, 100}; // 100 units off: neighbours still

// An entry is a frame inside that follows one outside: true, false, true, true, false, true has
// three. With multiple runs the frames inside count instead, so true, true, false, true also gives
// three. EF_ONCE outranks both and leaves one run.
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
        // The total is shared by the cases, so it starts again from zero in each.
        ScriptCountTotal = 0;
        Trigger* t = Volume<Trigger>();
        t->SetScript(scene.c_str(), "trig");
        if (c.once) t->flags |= EF_ONCE;
        t->SetAllowMultiple(c.multiple);
        KivKiv* k = Spawn("CaptainKivKiv", kOutside);
        // One frame with the creature outside comes before the table's frames, so that the first
        // true in a row is a real entry and not the state the trigger started with.
        Frame();
        for (bool in : c.inside) StandAt(k, in ? kInside : kOutside);
        EXPECT_EQ(c.runs, ScriptCountTotal);
        EntityDestroyAllLists();
    }
}

// A trigger whose level is still locked (a portal to a stage not yet open) runs nothing for
// what enters it, until the profile opens it; the level stays open in the stage list as the
// profile says, and its dot with it.
TEST_F(VolumesTest, ATriggerOfALockedLevelLetsNobodyIn)
{
    const std::string scene = Scene(SceneSection("trig", "count ( 1 )\n"));
    ASSERT_TRUE(WriteFile(dir / "Main/levels.cfg", "[stage_0]\nlevel_0=\"a.bsp\",\"A\",0.5,0.5\n"
                                                   "[stage_1]\nlevel_0=\"b.bsp\",\"B\",0.5,0.5\n"));
    // The profile names level 0 of stage 0 and says nothing of stage 1. That leaves the second
    // stage locked, which the assertion below confirms before the cases rely on it.
    IniFile* profile = IniOpenBytes("P.ini", "[stage_0]\nlevel_0=0\n");
    ASSERT_NE(nullptr, profile);
    StageListLoad("Main\\levels.cfg", profile);
    ASSERT_EQ(STAGE_LOCKED, StageGetLevelStatus(1, 0));
    struct Case
    {
        int stage; // the trigger's StageReq is level 0 of it
        bool runs;
    } cases[] = {{0, true}, {1, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stage);
        ScriptCountTotal = 0;
        Trigger* t = Volume<Trigger>();
        t->SetScript(scene.c_str(), "trig");
        t->SetStageReq(c.stage, 0);
        KivKiv* k = Spawn("CaptainKivKiv", kOutside);
        // The triggers are matched against the profile here, so this comes after SetStageReq and
        // before the first frame in which the creature could enter.
        EntityAvailabilityAllLists(profile);
        Frame();
        StandAt(k, kInside);
        // A second frame inside must add nothing, since multiple runs are not allowed: the open
        // trigger still counts 1.
        StandAt(k, kInside);
        EXPECT_EQ(c.runs ? 1 : 0, ScriptCountTotal);
        EntityDestroyAllLists();
    }
    // The stage opened: the same portal lets the team in.
    StageUnlockLevel(profile, 1, 0);
    // The loop destroyed its triggers, so the opened level is tried with a new one, matched again
    // against the profile that StageUnlockLevel has just changed.
    ScriptCountTotal = 0;
    Trigger* t = Volume<Trigger>();
    t->SetScript(scene.c_str(), "trig");
    t->SetStageReq(1, 0);
    KivKiv* k = Spawn("CaptainKivKiv", kOutside);
    EntityAvailabilityAllLists(profile);
    Frame();
    StandAt(k, kInside);
    EXPECT_EQ(1, ScriptCountTotal);
    EntityDestroyAllLists();
    // Torn down in the reverse order of use: the entities, then the stage list loaded with the
    // profile, then the profile itself.
    StageListFree();
    IniClose(&profile);
}

TEST_F(VolumesTest, ATriggerRunsUnderItsOwnHandleAndItsWaitingScriptIsCapped)
{
    // Both sections go into one text because a second call of Scene would replace the first.
    const std::string scene =
        Scene(SceneSection("trig", "count ( 1 )\n") + SceneSection("loop", "hold ( 1 )\n"));
    Trigger* t = Volume<Trigger>();
    t->SetScript(scene.c_str(), "trig");
    KivKiv* k = Spawn("CaptainKivKiv", kInside);
    Frame();
    // The count command notes who ran it. The owner is the trigger's own id, of the map object
    // kind, and not the creature that walked in.
    ASSERT_EQ(1u, ScriptCountOwners.size());
    EXPECT_EQ(SCRIPTOWNER_MAPOBJECT, ScriptCountOwners[0].kind);
    EXPECT_TRUE(ObjectIDEqual(t->id, ScriptCountOwners[0].object));
    // A statement that never finishes does not hold the frame: the step cap ends it.
    Trigger* held = Volume<Trigger>({200, 0, 0});
    held->SetScript(scene.c_str(), "loop");
    StandAt(k, {200, 0, 0});
    // Still 1: the first trigger does not run on being left, and the waiting section counts
    // nothing. That this line is reached at all shows the frame came back.
    EXPECT_EQ(1, ScriptCountTotal);
    EXPECT_TRUE(ObjectIDEqual(k->id, held->GetEntity()));
}

TEST_F(VolumesTest, HomePadsFlagTheCreaturesOnThemAndSideBySideBothCount)
{
    // Two goals are needed, so IsGoalReached below is true only if both pads count.
    world->hud.SetGoalMax(2);
    Goal* a = Volume<Goal>({0, 0, 0});
    Goal* b = Volume<Goal>({80, 0, 0}); // its neighbour: the broad phase pairs them all
    a->SetType(GOAL_KIVKIVHOME);
    b->SetType(GOAL_KIVKIVHOME);
    KivKiv* k1 = Spawn("CaptainKivKiv", {0, 0, 0});
    KivKiv* k2 = Spawn("KivKivTug", {80, 0, 0});
    // Both creatures are placed before a single frame. StandAt runs a frame per call, so using it
    // here would let one creature fall while the other is being placed.
    for (int i = 0; i < 3; ++i)
    {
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

// The match minds upper and lower case: Crate_1 inside the volume leaves the goal empty, crate_1
// fills it. The destroy goal's lookup does not mind case, so the two must not be made to share one
// comparison unawares.
TEST_F(VolumesTest, AGatherGoalTakesOnlyItsOwnEntityByItsExactName)
{
    Goal* g = Volume<Goal>();
    g->SetType(GOAL_GATHER);
    g->SetTarget("crate_1");
    Entity* wrong = new Entity(ENTITY_OBJECT, MAPOBJECT_BLOCK);
    wrong->name = "Crate_1";
    wrong->box.max[0] = wrong->box.max[1] = wrong->box.max[2] = 4;
    Frame();
    EXPECT_FALSE(g->occupied);
    EXPECT_FALSE(wrong->flags & EF_GOAL);
    // The entity has not moved since it was refused. The name is compared anew in the next step,
    // so no fresh entry into the volume is needed.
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
    // Set up 300 units from the goal, so that the baby is in hand before the carrier first touches
    // it.
    KivKiv* carrier = Spawn("KivKivTug", {0, 0, 300});
    carrier->Carry(Spawn("BabyKivKiv", {0, 0, 400}), 9);
    ASSERT_TRUE(carrier->IsCarrying());
    StandAt(carrier, kInside);
    EXPECT_EQ(1, world->hud.GetGoalCount());
    EXPECT_FALSE(carrier->IsCarrying());
    // The rescued baby is no longer carried but moves to the world's list of exits, and must keep
    // its model there. A second visit by the same carrier then finds nothing to hand over.
    ASSERT_EQ(1u, world->exits.size());
    ASSERT_NE(nullptr, world->exits[0]->model);
    EXPECT_EQ(5, world->exits[0]->exitState);
    StandAt(carrier, kInside);
    EXPECT_EQ(1, world->hud.GetGoalCount()) << "one baby, one count";
    (void)empty;
}

TEST_F(VolumesTest, ADestroyGoalCountsOnceWhenItsEntityIsGoneAndRemovesItself)
{
    // 500 units from the boss at the origin: this kind of goal watches for a name and needs no
    // touch.
    Goal* g = Volume<Goal>({0, 0, 500});
    g->SetType(GOAL_DESTROY);
    g->SetTarget("enemy_boss");
    Creature* boss = new Creature(ENTITY_ENEMY, 0);
    boss->name = "Enemy_Boss"; // the name is looked for without regard to case
    // The handle is kept because the goal removes itself after counting. From then on g may point
    // at freed memory, while looking up the id gives null.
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

    // Without ID it watches nothing and never counts; a name of nothing never counts either
    // (no block made it: nothing was beaten), said once.
    Goal* idle = Volume<Goal>({0, 0, 800});
    idle->SetType(GOAL_DESTROY);
    Goal* typo = Volume<Goal>({0, 0, 900});
    typo->SetType(GOAL_DESTROY);
    typo->SetTarget("enemy_bos");
    // Three frames with the unknown name must leave one message in the log, not three. The goal
    // without a target adds none, and the count stays at the boss's 1.
    Frame();
    Frame();
    Frame();
    EXPECT_EQ(1, world->hud.GetGoalCount());
    EXPECT_FALSE(idle->flags & EF_DEAD);
    EXPECT_FALSE(typo->flags & EF_DEAD);
    EXPECT_EQ((std::vector<std::string>{"Goal: Destroy goal watches no entity: enemy_bos"}), Log());
}

// The sign's picture as the game asks for it: made once, then shown and hidden.
static std::vector<int> g_imageShows; // 1 show, 0 hide
static ObjectID _FakeImageCreate(Texture*, float, float, float, float, const uint8_t*)
{
    // A fixed handle that no pool made. Its index, 7, is what the fake show function looks for, so
    // calls for other pictures are not recorded.
    return ObjectID{7, ~0ull - 7};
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
    // The handle is given to the sign directly, so the test needs neither a picture nor the
    // loader; _FakeImageCreate is just there to complete the table.
    s->SetImage(ObjectID{7, ~0ull - 7});
    KivKiv* other = Spawn("KivKivTug", kInside);
    KivKiv* current = Spawn("CaptainKivKiv", {0, 0, 300});
    // The creature added first becomes the current one, although it was spawned second. The
    // assertion guards this, as the rest of the test depends on who is in control.
    world->AddToPlayList(current->id);
    world->AddToPlayList(other->id);
    ASSERT_TRUE(ObjectIDEqual(world->GetCurrent(), current->id));
    StandAt(other, kInside);
    StandAt(other, kInside);
    // Just the shows are counted: hides are expected here, since nobody in control touches the
    // sign.
    EXPECT_EQ(0, std::count(g_imageShows.begin(), g_imageShows.end(), 1))
        << "a creature not under control shows nothing";
    other->SetPosition({0, 0, 600});
    g_imageShows.clear();
    StandAt(current, kInside); // its update hides what is not shown, then the touch shows it
    StandAt(current, kInside);
    // In the first frame the update hides (0) and then the touch shows (1). In the second the
    // update finds that touch and hides nothing, so the new touch adds just another 1.
    EXPECT_EQ((std::vector<int>{0, 1, 1}), g_imageShows) << "shown while touched";
    g_imageShows.clear();
    StandAt(current, {0, 0, 300}); // the update still sees the last touch
    EXPECT_TRUE(g_imageShows.empty());
    StandAt(current, {0, 0, 300});
    // The hide comes one frame late: the first frame outside uses up the last touch, the second
    // finds none and records a single 0.
    EXPECT_EQ(std::vector<int>{0}, g_imageShows);
}

TEST_F(VolumesTest, OuchFieldsHurtCreaturesAndBreakBlocksAndGasSparesTheGlider)
{
    enum What
    {
        KIV,
        GLIDER,
        ENEMY,
        BLOCK
    };
    struct Case
    {
        bool gas;
        What what;
        bool harmed; // hurt, or for a block broken
    } cases[] = {
        {false, KIV, true}, {false, GLIDER, true}, {false, ENEMY, true}, {false, BLOCK, true},
        {true, KIV, true},  {true, GLIDER, false}, {true, ENEMY, false}, {true, BLOCK, false},
    };
    // A plain field harms all four kinds, gas just the creature on foot. The glider is the same
    // CaptainKivKiv with EF_PASS set, so that flag alone makes the difference.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.gas) + " " + std::to_string(c.what));
        OuchField* f = Volume<OuchField>();
        f->SetHitAmount(1);
        f->SetGas(c.gas);
        Entity* e = nullptr;
        if (c.what == BLOCK)
        {
            e = new Entity(ENTITY_OBJECT, MAPOBJECT_BLOCK);
            e->box.max[0] = e->box.max[1] = e->box.max[2] = 4;
        }
        else if (c.what == ENEMY)
        {
            Creature* foe = new Creature(ENTITY_ENEMY, 0);
            foe->box.max[0] = foe->box.max[1] = foe->box.max[2] = 4;
            // Three hit points, like the spawned creature's, so one expectation fits both: a hit
            // of 1 leaves 2, no hit leaves 3.
            foe->hp = foe->maxhp = 3;
            e = foe;
        }
        else
        {
            e = Spawn("CaptainKivKiv", kInside);
            if (c.what == GLIDER) e->flags |= EF_PASS;
        }
        // The id is taken before the frames run, because a broken block is deleted and e must not
        // be used afterwards. For a block, the id no longer being found is the result itself.
        ObjectID id = e->id;
        StandAt(e, kInside);
        Frame(); // a broken block goes in the update after
        Creature* creature = IDPoolGet<Creature>(id);
        if (c.what == BLOCK)
            EXPECT_EQ(c.harmed, IDPoolGetObject(&id) == nullptr);
        else
        {
            ASSERT_NE(nullptr, creature);
            EXPECT_EQ(c.harmed ? 2 : 3, creature->hp);
        }
        EntityDestroyAllLists();
    }
}

TEST_F(VolumesTest, AnOuchFieldsHitsAreSpacedByTheHurtBlink)
{
    OuchField* f = Volume<OuchField>();
    f->SetHitAmount(1);
    KivKiv* k = Spawn("CaptainKivKiv", kInside);
    std::vector<int> hp;
    // Steps of 10 ms match the length of a frame, so ms follows the game's time. Samples at 0,
    // 500, 1000, 1500, 2000 and 2500 give six values: the first hit takes 3 to 2 at once, the next
    // lands after the sample at 2000 and shows as 1 at 2500.
    for (int ms = 0; ms <= 2500; ms += 10)
    {
        StandAt(k, kInside);
        if (ms % 500 == 0) hp.push_back(k->hp);
    }
    // One hit at once, the next when the 2000 ms of the blink are over.
    EXPECT_EQ((std::vector<int>{2, 2, 2, 2, 2, 1}), hp);
}

TEST_F(VolumesTest, AGeyserLiftsWhileOnAndRestsWhileOff)
{
    struct Case
    {
        double onMs, offMs;
        std::vector<bool> lifting; // every 500 ms from 240 ms on
    } cases[] = {
        {-1, 1000, {true, true, true, true, true, true, true}},
        {2000, 1000, {true, true, true, true, false, false, true}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.onMs);
        Geyser* g = Volume<Geyser>();
        g->SetUpSpeed(300);
        g->SetOnDelay(c.onMs);
        g->SetOffDelay(c.offMs);
        KivKiv* k = Spawn("CaptainKivKiv", kInside);
        std::vector<bool> lifting;
        // Each pass plays two frames of 10 ms, hence the step of 20. Samples fall at 240, 740,
        // 1240 and 1740, inside the 2000 ms on; at 2240 and 2740, inside the 1000 ms off; and at
        // 3240, when it is on again.
        for (int ms = 0; ms < 3500; ms += 20)
        {
            k->SetVelocity({0, 0, 0});
            k->SetPosition(kInside);
            Frame();
            // Read between the two frames, so that just the second one is measured: 300 units a
            // second over 10 ms is 3 units, a little above the 2.9 asked for.
            const float before = k->position.y;
            Frame();
            // Touched in one physics step, lifted by the next update: 300 x 10 ms, whatever
            // gravity would do.
            if (ms % 500 == 240) lifting.push_back(k->position.y - before > 2.9f);
        }
        EXPECT_EQ(c.lifting, lifting);
        EntityDestroyAllLists();
    }
}

// The part of a frame past the end of one phase belongs to the next: the cycle keeps its length
// at any frame length.
TEST_F(VolumesTest, AGeysersCycleKeepsItsLengthAtAnyFrameLength)
{
    for (double ms : {10.0, 33.0, 45.0})
    {
        SCOPED_TRACE(ms);
        Geyser* g = Volume<Geyser>();
        g->SetUpSpeed(300);
        g->SetOnDelay(300);
        g->SetOffDelay(200);
        int switches = 0;
        bool off = g->off;
        for (double played = 0; played < 10000; played += ms)
        {
            Frame(ms);
            if (g->off != off) ++switches;
            off = g->off;
        }
        // A cycle of 300 + 200 ms fits twenty times into 10 s, with two switches in each. If the
        // rest of a frame were dropped, frames of 45 ms would stretch the phases to 315 and 225 ms
        // and give about 37 switches, outside the tolerance of 1.
        EXPECT_NEAR(switches, 40, 1) << "on and off twenty times in ten seconds";
        EntityDestroyAllLists();
    }
}

TEST_F(VolumesTest, AGeysersColumnSwitchesWithItsPhases)
{
    WriteFile(dir / "Main/Textures/steam.tga", TgaPicture(8, 8, 0xFFFFFFFF));
    Texture* steam = TextureCreate(0, "Main\\Textures\\steam.tga", false, 0);
    ASSERT_NE(nullptr, steam);
    Geyser* g = Volume<Geyser>();
    g->SetUpSpeed(300);
    g->SetOnDelay(2000);
    g->SetOffDelay(3000);
    g->SetFX(steam, 255, 255, 255);
    // The test gives up its own reference straight away; the column has to go on without it, as
    // the checks below show.
    TextureRelease(&steam);
    ASSERT_TRUE(FXIsActive(g->fx));
    // 201 frames are 2010 ms, just past the on phase. With the next 200 it is 4010 ms, still
    // within the 3000 ms off, and the last 110 bring it to 5110 ms, on again since 5000.
    for (int i = 0; i < 201; ++i) Frame();
    EXPECT_TRUE(g->off);
    for (int i = 0; i < 200; ++i) Frame(); // the last particles die out
    EXPECT_FALSE(FXIsActive(g->fx)) << "switched off, dormant";
    for (int i = 0; i < 110; ++i) Frame();
    EXPECT_FALSE(g->off);
    EXPECT_TRUE(FXIsActive(g->fx));
    // The handle is copied because the geyser is deleted next, and the effect must be asked after
    // without it. The 200 frames give the particles already in the air time to die.
    FXHandle fx = g->fx;
    delete g;
    for (int i = 0; i < 200; ++i) Frame();
    EXPECT_FALSE(FXExists(fx)) << "the column ends with its geyser";
}

// Without a target the creature still goes, to the origin; with a target of no point it stays on
// the pad at 300. A solid block at the destination also keeps it at 300.
TEST_F(VolumesTest, ATeleportSendsCreaturesToItsDestinationAfterTheFade)
{
    struct Case
    {
        const char* name;
        bool sends;
        vec3 destination;
        bool blocked; // something solid stands there
        vec3 end;
    } cases[] = {
        {"to its target", true, {500, 0, 0}, false, {500, 0, 0}},
        {"without target", true, {0, 0, 0}, false, {0, 0, 0}},
        {"a target of no point", false, {0, 0, 0}, false, {300, 0, 0}},
        {"onto something solid", true, {500, 0, 0}, true, {300, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Teleport* t = Volume<Teleport>({300, 0, 0});
        t->SetDestination(c.destination);
        t->sends = c.sends;
        if (c.blocked)
        {
            Entity* wall = new Entity(ENTITY_OBJECT, MAPOBJECT_BLOCK);
            wall->SetPosition(c.destination);
            wall->box.min[0] = wall->box.min[1] = wall->box.min[2] = -16;
            wall->box.max[0] = wall->box.max[1] = wall->box.max[2] = 16;
        }
        Creature* foe = new Creature(ENTITY_ENEMY, 0);
        foe->box.max[0] = foe->box.max[1] = foe->box.max[2] = 4;
        foe->SetPosition({300, 0, 0});
        Frame();
        for (int i = 0; i < 60; ++i)
        {
            // Cleared every frame so that gravity does not pull the creature off the pad during
            // the fade. Just x is compared at the end, so a small drop does no harm.
            foe->SetVelocity({0, 0, 0});
            Frame();
        }
        EXPECT_NEAR(c.end.x, foe->position.x, 1e-3);
        // Standing on the pad it tries again and again while the way is blocked.
        if (!c.blocked)
        {
            // The fade effect is gone from the creature after its 60 frames. A blocked one is left
            // out because it keeps starting over and may be in the middle of a fade.
            EXPECT_EQ(nullptr, foe->effect) << "faded out and in again";
        }
        EntityDestroyAllLists();
    }
}

// A bolt of two points over the object's box.
static FXLightningParams BoltParams(Texture* texture)
{
    // Zeroed first, so boxMin stays 0 and the box runs from 0 to 32 on each axis. The fade of 100
    // ms is short enough to end within the 30 frames the tests wait.
    FXLightningParams p = {};
    p.texture = texture;
    p.r = p.g = p.b = 255;
    p.size = 4;
    p.boxMax[0] = p.boxMax[1] = p.boxMax[2] = 32;
    p.pointCount = 2;
    p.fadeTime = 100;
    p.moveTime = 100;
    return p;
}

TEST_F(VolumesTest, ALightningShowsOnceActivatedAndSwitchesItselfOffAfterItsDelay)
{
    WriteFile(dir / "Main/Textures/bolt.tga", TgaPicture(8, 8, 0xFFFFFFFF));
    Texture* bolt = TextureCreate(0, "Main\\Textures\\bolt.tga", false, 0);
    ASSERT_NE(nullptr, bolt);
    struct Case
    {
        const char* name;
        bool effect;
        bool placedActive;
        double loadMs; // between the delay's setting and the first update
        int sounds;
    } cases[] = {
        {"activated by a script", true, false, 0, 1},
        {"placed active after a slow load", true, true, 5000, 1},
        {"without a bolt, unheard", false, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        sounds.Clear();
        Lightning* l = Volume<Lightning>({0, 500, 0});
        if (!c.placedActive) l->flags |= EF_INACTIVE; // bActive 0
        l->SetDeactivateDelay(3000);
        if (c.effect) l->SetFX(BoltParams(bolt));
        // Time passes without an update, as during a slow load. Those 5000 ms exceed the delay of
        // 3000, so a delay counted from when it was set would switch the bolt off in its first
        // frame.
        clock.AdvanceMs(c.loadMs);
        if (!c.placedActive)
        {
            for (int i = 0; i < 20; ++i) Frame();
            EXPECT_EQ(0, sounds.Count(43)) << "inactive: nothing";
            l->flags &= ~EF_INACTIVE; // a script activates it
        }
        for (int i = 0; i < 20; ++i) Frame();
        EXPECT_EQ(c.sounds, sounds.Count(43));
        if (c.effect)
        {
            EXPECT_TRUE(FXIsActive(l->fx));
        }
        EXPECT_FALSE(l->flags & EF_INACTIVE);
        for (int i = 0; i < 280; ++i) Frame();
        EXPECT_FALSE(l->flags & EF_INACTIVE) << "2.8 s on";
        // These bring the time since activation to 330 frames, 3.3 s. The case without a bolt
        // makes no sound but must switch itself off just the same.
        for (int i = 0; i < 30; ++i) Frame();
        EXPECT_TRUE(l->flags & EF_INACTIVE) << "off by itself after 3 s";
        EXPECT_EQ(c.sounds, sounds.Count(43));
        EntityDestroyAllLists();
    }
    TextureRelease(&bolt);
}

TEST_F(VolumesTest, ALightningOfNegativeDelayStaysOnAndOneActivatedAgainWaitsForItsFade)
{
    WriteFile(dir / "Main/Textures/bolt.tga", TgaPicture(8, 8, 0xFFFFFFFF));
    Texture* bolt = TextureCreate(0, "Main\\Textures\\bolt.tga", false, 0);
    Lightning* on = Volume<Lightning>({0, 500, 0});
    on->SetDeactivateDelay(-1);
    on->SetFX(BoltParams(bolt));
    // Set at another height than the first bolt, y 900 against 500, because the sounds share one
    // number and just their position tells whose they are.
    Lightning* again = Volume<Lightning>({0, 900, 0});
    again->SetDeactivateDelay(100);
    again->SetFX(BoltParams(bolt));
    TextureRelease(&bolt);
    for (int i = 0; i < 30; ++i) Frame();
    ASSERT_TRUE(again->flags & EF_INACTIVE);
    // One sound from each bolt. The one with a delay of 100 ms has already switched itself off
    // within these 300 ms.
    EXPECT_EQ(2, sounds.Count(43));
    again->flags &= ~EF_INACTIVE; // at once, while its bolt still fades out
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(3, sounds.Count(43)) << "shown again once the earlier bolt died out";
    for (int i = 0; i < 500; ++i) Frame();
    // The bolt with the negative delay is still on after some 5.6 s, and the count below shows
    // that it sounded just once, as it never had to be shown again.
    EXPECT_FALSE(on->flags & EF_INACTIVE);
    EXPECT_EQ(1, std::count_if(sounds.Sounds().begin(), sounds.Sounds().end(),
                               [](const SoundRecord& r) { return r.n == 43 && r.pos.y == 500; }));
}

// The loader of the block, given an ID so that the object it makes can be found.
template <class T>
static T* LoadNamed(LoadersTest* t, int (*loader)(World*, QBSP*, const EntityDef*),
                    const EntityDef* def, const char* id)
{
    // A copy, so the definition shared by the fixture's tests keeps its own ID.
    EntityDef named = *def;
    for (EntityKeyValue& kv : named.pairs)
        if (kv.key == "ID") kv.value = id;
    // Added even when the loop above has replaced an ID. Both pairs then hold the same value, so
    // it does not matter which of them the loader finds.
    EntityKeyAdd(&named, "ID", id);
    EXPECT_EQ(1, loader(CurrentWorld, CurrentWorld->level, &named));
    T* made = IDPoolGet<T>(EntityFind(id));
    EXPECT_NE(nullptr, made) << id;
    (void)t;
    return made;
}

TEST_F(LoadersTest, TheVolumesLoadersMakeTheirClassesFromTheirSettings)
{
    Trigger* t = LoadNamed<Trigger>(this, WorldEntityLoadTrigger, Def("Trigger", 0), "t0");
    ASSERT_NE(nullptr, t);
    EXPECT_TRUE(t->flags & EF_ONCE);
    EXPECT_TRUE(t->allowMultiple);
    EXPECT_EQ(nullptr, t->script) << "all.scn holds no trig1";
    EXPECT_TRUE(t->flags & EF_NONSOLID);

    // Found without calling a loader here: the goals and the steak already exist under the names
    // their blocks gave them.
    Goal* g = IDPoolGet<Goal>(EntityFind("goal_baby_1"));
    ASSERT_NE(nullptr, g) << "the goal is named after what it watches";
    EXPECT_EQ(GOAL_RESCUE, g->type);
    EXPECT_EQ("baby_1", g->watched);
    ASSERT_NE(nullptr, IDPoolGet<Goal>(EntityFind("goal")));
    EXPECT_EQ(-1, IDPoolGet<Goal>(EntityFind("goal"))->type);
    EXPECT_NE(nullptr, IDPoolGet<Steak>(EntityFind("post")));

    Geyser* on = LoadNamed<Geyser>(this, WorldEntityLoadGeyser, Def("Geyser", 0), "g0");
    Geyser* half = LoadNamed<Geyser>(this, WorldEntityLoadGeyser, Def("Geyser", 1), "g1");
    ASSERT_TRUE(on && half);
    EXPECT_FALSE(on->alwaysOn);
    EXPECT_EQ(2000, on->onTimer.period);
    EXPECT_EQ(1000, on->offTimer.period);
    EXPECT_EQ(300, on->upSpeed);
    EXPECT_EQ(0, half->offTimer.period) << "a missing offDelay is 0 ms";

    Teleport* nowhere =
        LoadNamed<Teleport>(this, WorldEntityLoadTeleport, Def("Teleport", 2), "p2");
    Teleport* dest = LoadNamed<Teleport>(this, WorldEntityLoadTeleport, Def("Teleport", 0), "p0");
    ASSERT_TRUE(nowhere && dest);
    EXPECT_FALSE(nowhere->sends);
    EXPECT_TRUE(dest->sends);
    ExpectVec({100, 50, 0}, dest->destination);

    OuchField* gas =
        LoadNamed<OuchField>(this, WorldEntityLoadOuchField, Def("OuchField", 2), "o2");
    ASSERT_NE(nullptr, gas);
    EXPECT_TRUE(gas->gas);

    Lightning* bolt =
        LoadNamed<Lightning>(this, WorldEntityLoadLightning, Def("Lightning", 0), "l0");
    ASSERT_NE(nullptr, bolt);
    EXPECT_EQ(3000, bolt->deactivate.period);
    EXPECT_FALSE(bolt->neverOff);
    EXPECT_FALSE(FXExists(bolt->fx)) << "its texture is not there";
}

TEST_F(LoadersTest, ASignWithAPictureMakesItsScreenImageAndOneWithoutMakesNone)
{
    // Static, so that the lambda can count in it without capturing anything.
    static int made = 0;
    const ImageCalls calls = {
        [](Texture* picture, float l, float t, float r, float b, const uint8_t* rgba) -> ObjectID
        {
            made++;
            EXPECT_NE(nullptr, picture);
            EXPECT_FLOAT_EQ(192.0f / 640, l);
            EXPECT_FLOAT_EQ(176.0f / 480, t);
            EXPECT_FLOAT_EQ(448.0f / 640, r);
            EXPECT_FLOAT_EQ(304.0f / 480, b);
            EXPECT_EQ(40, rgba[3]);
            return ObjectID{9, ~0ull - 9};
        },
        nullptr};
    ImageCallsSet(&calls);
    Sign* with = LoadNamed<Sign>(this, WorldEntityLoadSign, Def("Sign", 0), "s0");
    Sign* without = LoadNamed<Sign>(this, WorldEntityLoadSign, Def("Sign", 1), "s1");
    // Unset before the ASSERT below, which returns from the test when it fails and would leave the
    // table pointing at a local that is gone.
    ImageCallsSet(nullptr);
    ASSERT_TRUE(with && without);
    // Two signs are loaded but one image is asked for. The first sign keeps the handle the fake
    // returned, index 9, and the sign without a picture keeps the null one.
    EXPECT_EQ(1, made);
    EXPECT_EQ(9u, with->image.index);
    EXPECT_TRUE(ObjectIDEqual(NULL_OBJECTID, without->image));
}
