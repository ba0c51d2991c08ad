// The CorrupKiv: its definition file, the states scenes set, the growth, the
// teleports between its points, what hurts it and what turns back off its
// field, the field's return and fade, the suckerball's pull and its looping
// sound, the meteors under a roof and under open sky, and the fireballs.
#include "entities_enemy_testing.h"
#include "game/entities/enemies/corrupkiv.h"
#include "game/entities/mapobjects/volumes.h"
#include "game/entities/projectiles/boxes.h"
#include "game/entities/projectiles/shots.h"
#include "gfx/scene/instance.h"
#include "gfx/scene/model.h"
#include "sys/d3dx/d3dximage.h"
#include "sys/files/files.h"

#include <algorithm>
#include <cstdlib>
#include <set>

namespace
{
// The palm the fireballs leave from, on a boss at the origin facing -z.
const vec3 kPalm = {6, 10, -8};

// Fifty frames of 10 ms: its states end after three frames of 90 ms.
const std::string kFight = "[fireball]\nmodel=Models\\enemy.ms3d\nspd=100\nradius=4\nmax=2\n"
                           "angleMin=0\nangleMax=0\nbounceMax=3\ndelay=50\nchargeDelay=100\n"
                           "[suckerball]\nspd=60\ndelay=200\n"
                           "[meteor]\nspd1=200\nradius1=5\ndelay1=100\nspd2=300\nradius2=6\n"
                           "delay2=50\nmax2=3\n"
                           "[forcefield]\nmodel=Models\\field.ms3d\nactivateDelay=500\n"
                           "growDelay=200\n"
                           "[gas]\nsize=4\nbound=20,20,20\n"
                           "[kivkivquorbel]\nscale=2\ndelay=400\n"
                           "[pattern_0]\nfireball=1\nsuckerball=1\n[pattern_1]\nfireball=2\n"
                           "[pattern_2]\nsuckerball=1\n";
} // namespace

// The test's own level lent to the World for a scope, taken back however the test ends.
struct LevelLent
{
    // The world borrows the level and does not own it. Declare this after the CompiledLevel it
    // lends from: locals are destroyed in reverse order, so the loan then ends while the level
    // still exists.
    LevelLent(World* w, QBSP* level) : world(w) { world->level = level; }
    ~LevelLent()
    {
        // Entities first, while the world still has the level they were living in, and then the
        // pointer.
        EntityDestroyAllLists();
        world->level = nullptr;
    }
    World* world;
};

// The room with a canopy over its corner (64, -64), a picture for each texture named; the
// others, the roof among them, have none.
QBSP* CanopyRoom(CompiledLevel* room, std::initializer_list<const char*> pictures)
{
    D9XImage image;
    image.width = image.height = 8;
    // One value for each of the 8 x 8 pixels; the count must follow width and height if they
    // change.
    image.pixels.assign(64, 0xFF808080);
    // The empty file is overwritten below when "canopy" is among the pictures, as it is for both
    // callers.
    WriteFile(room->Dir() / "Main/test/canopy.tga", ""); // the folder for the pictures
    // The pictures must be on disk before the level is loaded. A picture that cannot be saved
    // gives null, which the callers assert on.
    for (const char* t : pictures)
        if (!D9XImageSaveFile((room->Dir() / ("Main/test/" + std::string(t) + ".tga")).c_str(),
                              image, D9XIFF_TGA))
            return nullptr;
    // The box is in map axes, where the third one is height: it covers x 0 to 128 and z 0 to -128
    // in the world, from 128 to 144 up. A creature at y = 40 below it has the canopy between
    // itself and the sky.
    return room->Load(MapFixtureRoom(MapBrushBox(0, 0, 128, 128, 128, 144, "test/canopy")), true);
}

// Gives the boss a model with a palm joint, a field model with its own animation file and a sound
// list long enough for its numbers. The helpers then make the boss and send it touches directly,
// so a test can see one reaction without flying a shot into it.
class CorrupKivTest : public EnemyKindTest
{
protected:
    void SetUp() override
    {
        EnemyKindTest::SetUp();
        Ms3dFixture f = EnemyModelFixture();
        Ms3dFixture::Joint palm;
        palm.name = "r_palm";
        palm.position[0] = kPalm.x, palm.position[1] = kPalm.y, palm.position[2] = kPalm.z;
        // Added at the end, so that the joints already in the fixture keep their numbers.
        f.joints.push_back(palm);
        WriteFile(dir / "Main/Models/corrupkiv.ms3d", f.Bytes());
        WriteFile(dir / "Main/Models/field.ms3d", EnemyModelFixture().Bytes());
        // Two states of ten frames each. The test of the definition file switches the field to
        // state 1 to show that this file was read.
        WriteFile(dir / "Main/Models/field.anm", "numStates=2\ns=0 e=9 d=50\ns=10 e=19 d=50\n");
        // Its sounds run to 45; the suck (39) and the flights (36) loop.
        std::string list;
        for (int n = 0; n < 46; ++n)
            list += "[sound_" + std::to_string(n) +
                    "]\nfile=Sounds\\tone.wav\nmaxSample=8\nb3D=1\n" +
                    (n == 39 || n == 36 ? "bLoop=1\n" : "bLoop=0\n");
        WriteFile(dir / "Main/sounds.cfg", list);
        KivKivSoundLoad("Main\\sounds.cfg");
        // Stops here if the list was not read in full, since the counts of sounds in the tests
        // would otherwise fail for no visible reason.
        ASSERT_EQ(46, KivKivSoundCount());
        std::srand(11);
    }

    // The boss from the given sections, with [special] idle and pattern delays.
    CorrupKiv* MakeBoss(const std::string& sections, vec3 at = {0, 0, 0},
                        const std::string& special = "idleDelay=100\npatternDelay=50\n")
    {
        // Three hit points match the three patterns of kFight, and the growth test reckons with
        // this box, 16 up and 8 to the sides. The special text stands right under its header, so
        // it must hold plain keys and end with a line break before the sections follow.
        Definition("CorrupKiv",
                   "[main]\nmaxhp=3\nmodel=Models\\corrupkiv.ms3d\nanifile=Models\\enemy.anm\n"
                   "rotspd=2\n[bound]\nminx=-8\nminy=-16\nminz=-8\nmaxx=8\nmaxy=16\nmaxz=8\n"
                   "radius=8\n[special]\n" +
                       special + sections);
        EnemySettings s;
        s.type = ENEMY_CORRUPKIV;
        s.typeName = "CorrupKiv";
        s.position = at;
        Enemy* e = WorldEntityMakeEnemy(s);
        // The fatal assertions of GoogleTest work only in functions that return void, so this one
        // notes the failure and returns null, and the tests assert on the result.
        EXPECT_NE(nullptr, e);
        return e ? static_cast<CorrupKiv*>(e) : nullptr;
    }
    // A shot of the owner touching the boss, facing the way given; left for the test to read.
    Fireball* ShotAt(CorrupKiv* c, const Entity* owner, vec3 facing)
    {
        // It has an owner but no models, as it is never drawn. The caller has to mark it dead or
        // clear the lists once it has read the owner and direction.
        Fireball* f = new Fireball(owner->GetHandle(), {0, 0, 10}, 100, nullptr, nullptr, 4, 255, 0,
                                   0, false, 0, -1);
        f->SetDirection(facing);
        c->OnMessage(MSG_COLLIDE, (intptr_t)f, 0);
        return f;
    }
    // A Lightning, lit or not, touching the boss.
    void Bolt(CorrupKiv* c, bool active)
    {
        Lightning* l = new Lightning();
        // Set before the message goes out, since the boss decides during that call whether the
        // bolt is lit.
        if (!active) l->flags |= EF_INACTIVE;
        c->OnMessage(MSG_COLLIDE, (intptr_t)l, 0);
        l->flags |= EF_DEAD;
    }
    // The teleport probes standing for the boss, newest last.
    static std::vector<TeleportProbe*> Probes(const CorrupKiv* c) { return Of<TeleportProbe>(c); }
    // The kind is tested before the cast, so the downcast is valid; T must offer a static IsKind.
    // The order is the one Owned gives.
    template <class T> static std::vector<T*> Of(const Entity* owner)
    {
        std::vector<T*> out;
        for (Projectile* p : Owned(owner))
            if (T::IsKind(p)) out.push_back(static_cast<T*>(p));
        return out;
    }
};

TEST_F(CorrupKivTest, EverySectionOfItsDefinitionFileIsRead)
{
    world->AddTarget("eq", {0, 50, 0});
    world->AddTarget("top_a", {100, 80, 0});
    world->AddTarget("btm_a", {-100, 0, 0});
    CorrupKiv* c = MakeBoss(kFight + "[teleport]\nequatorTarget=eq\ntopNum=2\nteleTop_0=top_a\n"
                                     "teleTop_1=nowhere\nbottomNum=1\nteleBtm_0=btm_a\n");
    ASSERT_NE(nullptr, c);
    EXPECT_EQ(CORRUPKIV_DORMANT, c->state);
    EXPECT_EQ(CORRUPKIV_ANIM_DORMANT, c->GetState());
    // Zero stands for a fireball and 1 for a suckerball, fireballs first, as the counts in the
    // pattern sections give them.
    const std::vector<std::vector<int>> patterns = {{0, 1}, {0, 0}, {1}};
    EXPECT_EQ(patterns, c->patterns);
    EXPECT_NE(nullptr, c->fireballModel);
    EXPECT_EQ(2, c->fireballCount);
    EXPECT_EQ(3, c->fireballBounces);
    // From max2, the shower's own count, while fireballCount above comes from max in the fireball
    // section.
    EXPECT_EQ(3, c->showerCount);
    EXPECT_FLOAT_EQ(2, c->grownScale);
    EXPECT_FLOAT_EQ(50, c->equator);
    ASSERT_EQ(2u, c->topPoints.size());
    EXPECT_TRUE(c->topPoints[0].known);
    EXPECT_FALSE(c->topPoints[1].known) << "resolved when first used";
    // The bottom point has its place from the start because its name exists in the world, unlike
    // the second top point.
    ASSERT_EQ(1u, c->bottomPoints.size());
    EXPECT_FLOAT_EQ(-100, c->bottomPoints[0].at.x);
    ASSERT_NE(nullptr, c->forceField);
    EXPECT_FALSE(c->IsForceFieldUp()) << "down until it has grown";
    EXPECT_EQ(1, InstanceSetState(c->forceField, 1)) << "its states from the file beside it";
    EXPECT_TRUE(FXExists(c->charge)) << "the glow, waiting dormant";
    EXPECT_EQ(1, c->OnMessage(MSG_GRAVITY, 0, 0)) << "dormant, it stands on the ground";
}

TEST_F(CorrupKivTest, NoEquatorAndNoPointsGiveZeroAndEmptyLists)
{
    world->AddTarget("top_a", {100, 80, 0});
    // The target top_a exists, but without topNum and a teleTop key naming it the boss must not
    // take it up.
    CorrupKiv* c = MakeBoss(kFight + "[teleport]\nequatorTarget=nowhere\n");
    ASSERT_NE(nullptr, c);
    EXPECT_FLOAT_EQ(0, c->equator);
    EXPECT_TRUE(c->topPoints.empty());
    EXPECT_TRUE(c->bottomPoints.empty());
}

TEST_F(CorrupKivTest, GrowingFloatsScalesUpAndEndsIdleBehindItsField)
{
    CorrupKiv* c = MakeBoss(kFight);
    ASSERT_NE(nullptr, c);
    ModelInstance* inst = c->GetModel();
    ASSERT_NE(nullptr, inst);
    sounds.Clear();
    c->OnMessage(MSG_BEHAVIOR, CORRUPKIV_GROW, 0);
    EXPECT_EQ(CORRUPKIV_GROW, c->state);
    EXPECT_EQ(0, c->OnMessage(MSG_GRAVITY, 0, 0)) << "it floats while it grows";
    EXPECT_EQ(CORRUPKIV_ANIM_SHOWER, c->GetState());
    // Step is called directly and the clock moved by hand, so the time since the start is exact.
    // Over the 400 ms of the growth the scale passes 1.25, 1.5 and 1.75.
    for (int ms : {100, 200, 300})
    {
        clock.AdvanceMs(100);
        c->Step(false);
        float t = ms / 400.0f;
        EXPECT_NEAR((2 - 1) * t + 1, inst->scale[0], 1e-4) << ms;
        EXPECT_FLOAT_EQ(inst->scale[0], inst->scale[1]);
        EXPECT_FLOAT_EQ(16, c->box.max[1]) << "the box grows only at the end";
    }
    // Now at 410 ms, past the end. The scale must be held at 2; carried on by the same formula it
    // would be 2.025.
    clock.AdvanceMs(110);
    c->Step(false);
    EXPECT_FLOAT_EQ(2, inst->scale[0]);
    // The box is doubled once, when the growth ends: 16 becomes 32, -8 becomes -16 and the radius
    // 8 becomes 16. Scaling it step by step as well would enlarge it again and again.
    EXPECT_FLOAT_EQ(32, c->box.max[1]);
    EXPECT_FLOAT_EQ(-16, c->box.min[0]);
    EXPECT_FLOAT_EQ(16, c->box.radius);
    EXPECT_FLOAT_EQ(2 * 2 * 32, inst->boxMax[1]);
    EXPECT_TRUE(c->IsForceFieldUp());
    EXPECT_EQ(1, sounds.Count(31));
    EXPECT_EQ(CORRUPKIV_IDLE, c->state);
    EXPECT_TRUE(c->fighting);
    EXPECT_EQ(1, c->OnMessage(MSG_GRAVITY, 0, 0)) << "grown, it falls again";
}

TEST_F(CorrupKivTest, TeleportsNeverRepeatAPointAndOneOrNoneDoNotHang)
{
    world->AddTarget("a", {100, 80, 0});
    world->AddTarget("b", {-100, 80, 0});
    world->AddTarget("c", {0, 0, 100});
    CorrupKiv* boss = MakeBoss(kFight + "[teleport]\ntopNum=2\nteleTop_0=a\nteleTop_1=b\n"
                                        "bottomNum=1\nteleBtm_0=c\n");
    ASSERT_NE(nullptr, boss);
    KivKiv* k = Member(0, {0, 10, -50}); // above the equator at 0: the top points
    world->currentSlot = 0;
    // Called directly and without ticks, so the probe is still at the place where it was made and
    // no journey starts between the draws.
    boss->Teleport();
    std::vector<TeleportProbe*> probes = Probes(boss);
    ASSERT_EQ(1u, probes.size());
    // The draw may give either point, so the place expected is taken from the index the boss has
    // noted.
    ExpectVec(boss->lastTeleport == 0 ? vec3{100, 80, 0} : vec3{-100, 80, 0},
              probes[0]->GetPosition());
    std::set<int> used = {boss->lastTeleport};
    for (int i = 0; i < 50; ++i)
    {
        int last = boss->lastTeleport;
        boss->Teleport();
        // With two points this means going back and forth between them. A draw that forgot the
        // last point would repeat it about every second time and fail within the fifty.
        ASSERT_NE(last, boss->lastTeleport) << "draw " << i;
        used.insert(boss->lastTeleport);
    }
    EXPECT_EQ((std::set<int>{0, 1}), used);

    // Below the equator one point: it is taken again and again.
    k->SetPosition({0, -10, -50});
    // With one point the rule against repeating cannot be kept. The draw has to give it up here,
    // or it would search for another point without end.
    for (int i = 0; i < 3; ++i)
    {
        boss->Teleport();
        EXPECT_EQ(0, boss->lastTeleport);
    }
    // No points at all: it stays where it is.
    boss->bottomPoints.clear();
    // This destroys the boss and the creature too, so both pointers are dead from here and new
    // ones are made.
    EntityDestroyAllLists();
    CorrupKiv* alone = MakeBoss(kFight, {5, 0, 5});
    ASSERT_NE(nullptr, alone);
    Member(0, {0, -10, -50});
    world->currentSlot = 0;
    alone->Teleport();
    EXPECT_TRUE(Probes(alone).empty());
    // Still the value from before a first teleport: with an empty list the boss neither draws nor
    // makes a probe.
    EXPECT_EQ(-1, alone->lastTeleport);
}

// Its draws come from the game's seeded generator: the same seed gives the same teleports and
// the runtime's own generator, however seeded, changes none of them.
TEST_F(CorrupKivTest, TheSameSeedGivesTheSameTeleportsAndShuffles)
{
    const char* names[] = {"a", "b", "c", "d", "e"};
    for (int i = 0; i < 5; ++i) world->AddTarget(names[i], {20.0f * i, 80, 0});
    // Makes a fresh boss, seeds both generators and returns what was drawn: twenty teleports, then
    // the three patterns after their shuffle. Two runs can be compared as plain lists.
    auto run = [&](unsigned runtimeSeed)
    {
        CorrupKiv* boss =
            MakeBoss(kFight + "[teleport]\ntopNum=5\nteleTop_0=a\nteleTop_1=b\nteleTop_2=c\n"
                              "teleTop_3=d\nteleTop_4=e\n");
        std::vector<int> drawn;
        // An empty list comes back when the boss could not be made, and the check of the length
        // after the first run catches it.
        if (!boss) return drawn;
        Member(0, {0, 10, -50});
        world->currentSlot = 0;
        // Seeded after the boss and the creature are made, so that draws taken while making them
        // cannot shift the sequence.
        SysSrand(21);
        std::srand(runtimeSeed);
        for (int i = 0; i < 20; ++i)
        {
            boss->Teleport();
            drawn.push_back(boss->lastTeleport);
        }
        for (int hp = 3; hp >= 1; --hp)
        {
            // A reference, since the shuffle works in place on the boss's own list.
            std::vector<int>& p = boss->patterns[3 - hp];
            EnemyShufflePattern(&p);
            drawn.insert(drawn.end(), p.begin(), p.end());
        }
        EntityDestroyAllLists();
        return drawn;
    };
    std::vector<int> first = run(1);
    // Twenty teleports and the patterns of two, two and one entries, 25 in all. Without this check
    // two empty lists would count as equal.
    ASSERT_EQ(first.size(), 20u + 2 + 2 + 1);
    EXPECT_EQ(first, run(2));
    EXPECT_EQ(first, run(1));
    // Merely going back and forth between two points would also repeat from run to run, so more
    // than two different points must turn up.
    EXPECT_GT(std::set<int>(first.begin(), first.begin() + 20).size(), 2u) << "it draws";
}

// Each fireball turns from the way to the creature by an angle of the range, turned as every
// facing of the game turns (positive to the left): a range to one side sends them all that way.
TEST_F(CorrupKivTest, AFireballTurnsAsideWithinItsRangeTheWayFacingsTurn)
{
    for (const AsideRange& r : kAsideRanges)
    {
        SCOPED_TRACE(std::to_string(r.min) + ".." + std::to_string(r.max));
        std::string fight = kFight;
        // The 21 is the length of the text searched for, two keys of ten characters and the line
        // break between them. If kFight changes so that the text is not found, replace throws.
        fight.replace(fight.find("angleMin=0\nangleMax=0"), 21,
                      "angleMin=" + std::to_string(r.min) + "\nangleMax=" + std::to_string(r.max));
        CorrupKiv* boss = MakeBoss(fight);
        ASSERT_NE(nullptr, boss);
        Member(0, {0, 0, -100}); // straight ahead along -z, the facing of yaw 0
        world->currentSlot = 0;
        boss->SetState(CORRUPKIV_FIREBALL);
        for (int i = 0; i < 200 && boss->state == CORRUPKIV_FIREBALL; ++i) Tick();
        std::vector<Fireball*> balls = Of<Fireball>(boss);
        // Here max=2 means exactly two fireballs. The CatterShroom's spit fires one more than its
        // max, so the two counts must not be treated alike.
        ASSERT_EQ(2u, balls.size());
        for (Fireball* f : balls) ExpectTurnedWithin(f->GetDirection(), r);
        EntityDestroyAllLists();
    }
}

TEST_F(CorrupKivTest, AnUnnamedPointIsWhereTheBossStoodWhenFirstUsed)
{
    CorrupKiv* boss = MakeBoss(kFight + "[teleport]\nbottomNum=1\nteleBtm_0=nowhere\n");
    ASSERT_NE(nullptr, boss);
    // Moved after it was made, so that the place of first use differs from the place where it was
    // made.
    boss->SetPosition({40, 0, 30});
    Member(0, {0, -10, -50});
    world->currentSlot = 0;
    boss->Teleport();
    ASSERT_TRUE(boss->bottomPoints[0].known);
    ExpectVec({40, 0, 30}, boss->bottomPoints[0].at);
    boss->SetPosition({-70, 0, 0});
    // The name is still unknown, but the point has been filled in. Had it been looked up again, it
    // would now be at (-70, 0, 0).
    boss->Teleport();
    ExpectVec({40, 0, 30}, boss->bottomPoints[0].at); // kept from its first use
}

TEST_F(CorrupKivTest, ItsTeleportProbeStandsAtTheDestinationInTheFirstStep)
{
    world->AddTarget("a", {100, 0, 0});
    CorrupKiv* boss = MakeBoss(kFight + "[teleport]\nbottomNum=1\nteleBtm_0=a\n");
    ASSERT_NE(nullptr, boss);
    Member(0, {0, -10, -50});
    world->currentSlot = 0;
    boss->SetState(CORRUPKIV_TELEPORT);
    // The first tick sends out the probe and already moves the state on to the pattern; the boss
    // itself has not moved yet.
    Tick();
    EXPECT_EQ(CORRUPKIV_PATTERN, boss->state);
    std::vector<TeleportProbe*> probes = Probes(boss);
    ASSERT_EQ(1u, probes.size());
    ExpectVec({100, 0, 0}, probes[0]->GetPosition());
    // One tick later the probe has found the place free and the teleport effect begins. The boss
    // stands at the destination once that effect has run out.
    Tick();
    EXPECT_EQ(CREATURE_EFFECT_TELEPORT, boss->GetEffectType()) << "the way is clear";
    for (int i = 0; i < 300 && boss->GetEffectType() == CREATURE_EFFECT_TELEPORT; ++i) Tick();
    ExpectVec({100, 0, 0}, boss->GetPosition());
}

TEST_F(CorrupKivTest, WhatTouchesItDecidesWhatHappens)
{
    world->AddTarget("a", {100, 0, 0});
    world->AddTarget("b", {-100, 0, 0});
    // Each row gives the field and what touches it, then what must follow. The field turns back
    // the team's shot, and a lit Lightning breaks it and makes the boss teleport. With the field
    // down the team's shot costs a hit point and brings the field back up. An enemy's shot and an
    // unlit Lightning change nothing.
    struct Case
    {
        const char* what;
        bool fieldUp;
        int toucher; // 0 the team's shot, 1 an enemy's shot, 2 a lit Lightning, 3 an unlit one
        int hp;
        bool fieldAfter;
        bool reflected;
        int sound35;
        bool teleport;
    } cases[] = {
        {"team shot on the field", true, 0, 3, true, true, 0, false},
        {"team shot, field down", false, 0, 2, true, false, 0, false},
        {"enemy shot, field down", false, 1, 3, false, false, 0, false},
        {"enemy shot on the field", true, 1, 3, true, false, 0, false},
        {"lit lightning on the field", true, 2, 3, false, false, 1, true},
        {"lit lightning, field down", false, 2, 3, false, false, 0, false},
        {"unlit lightning on the field", true, 3, 3, true, false, 0, false},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        // Two points below the equator, which is 0 as none is named, and the creature at y = -10
        // selects them. A teleport then has somewhere to go.
        CorrupKiv* boss = MakeBoss(kFight + "[teleport]\nbottomNum=2\nteleBtm_0=a\nteleBtm_1=b\n");
        ASSERT_NE(nullptr, boss);
        KivKiv* team = Member(0, {0, -10, -50});
        world->currentSlot = 0;
        Enemy* other = Make(ENEMY_SHROOMSHOOTER, "", {0, 0, 90});
        boss->SetState(CORRUPKIV_SUCKERBALL); // its gas up
        boss->SetForceField(true);
        // Raised first and then dropped, so both kinds of row pass through a field that has been
        // up.
        if (!k.fieldUp) boss->SetForceField(false);
        boss->SetDirection({0, 0, 1});
        // After the field has been put in place, so that the sounds of doing so are not counted
        // with those of the touch.
        sounds.Clear();
        Fireball* shot = nullptr;
        // The shot comes in against the boss's facing of +z. Its z of -0.8 must turn to 0.8 while
        // x stays 0.6, which keeps the length at 1.
        if (k.toucher <= 1)
            shot = ShotAt(boss, k.toucher == 0 ? (Entity*)team : (Entity*)other, {0.6f, 0, -0.8f});
        else
            Bolt(boss, k.toucher == 2);
        EXPECT_EQ(k.hp, boss->hp);
        EXPECT_EQ(k.fieldAfter, boss->IsForceFieldUp());
        EXPECT_EQ(k.sound35, sounds.Count(35));
        EXPECT_EQ(k.teleport, !Probes(boss).empty());
        // A hit ends the attack under way, so the boss is back in idle and the gas of the
        // suckerball has to be gone.
        if (k.hp < 3)
        {
            EXPECT_EQ(CORRUPKIV_IDLE, boss->state);
            GasCloud* gas = IDPoolGet<GasCloud>(boss->gasCloud);
            EXPECT_TRUE(!gas || (gas->flags & EF_DEAD)) << "the gas goes with the hit";
        }
        if (shot)
        {
            // A shot turned back changes its owner to the boss as well as its direction. The other
            // shots must keep the owner they came with.
            EXPECT_EQ(k.reflected, ObjectIDEqual(shot->GetOwner(), boss->GetHandle()));
            if (k.reflected) ExpectVec({0.6f, 0, 0.8f}, shot->GetDirection());
            shot->flags |= EF_DEAD;
        }
        EntityDestroyAllLists();
    }
}

TEST_F(CorrupKivTest, TheFieldComesBackOnlyOnceFightingAndFadesIn)
{
    CorrupKiv* boss = MakeBoss(kFight);
    ASSERT_NE(nullptr, boss);
    boss->SetForceField(true);
    boss->SetForceField(false);
    ASSERT_FALSE(boss->fighting);
    // Sixty ticks are 600 ms, longer than the field's 500 ms delay, so it is the missing fight
    // that holds it back and not the time.
    Tick(60);
    EXPECT_FALSE(boss->IsForceFieldUp()) << "not before it has fought";

    // Entering idle is what marks the boss as fighting. Going dormant right after keeps it from
    // attacking while the field's timer is measured.
    boss->SetState(CORRUPKIV_IDLE);
    boss->SetState(CORRUPKIV_DORMANT); // fighting stays, and nothing else moves
    ASSERT_TRUE(boss->fighting);
    // The delay is counted from here: 49 ticks reach 490 ms, still too early, and two more reach
    // 510 ms.
    boss->SetForceField(false);
    Tick(49);
    EXPECT_FALSE(boss->IsForceFieldUp()) << "down for its whole delay";
    sounds.Clear();
    Tick(2);
    ASSERT_TRUE(boss->IsForceFieldUp());
    EXPECT_EQ(1, sounds.Count(31));
    MeshMaterial m;
    InstanceGetMaterial(boss->forceField, 0, &m);
    // The fade has just begun. A tick adds 10 of 200 ms, or 0.05, so one tick's worth stays under
    // 0.1.
    float first = boss->fade;
    EXPECT_LT(first, 0.1f);
    Tick(10);
    // Ten ticks are 100 of the 200 ms, half the fade, and the tolerance leaves room for one tick
    // more or less.
    EXPECT_NEAR(first + 0.5f, boss->fade, 0.051f) << "half of its 200 ms fade later";
    InstanceGetMaterial(boss->forceField, 0, &m);
    EXPECT_NEAR(boss->fade * boss->fieldAlpha, m.Diffuse.a, 1e-4) << "the field's alpha follows";
    // With these the fade has had more than 220 ms and must be held at exactly 1.
    Tick(12);
    EXPECT_FLOAT_EQ(1, boss->fade);
}

TEST_F(CorrupKivTest, TheSuckPullsEachFrameAndItsSoundStopsOnceWhateverEndsIt)
{
    CorrupKiv* boss = MakeBoss(kFight);
    ASSERT_NE(nullptr, boss);
    KivKiv* k = Member(0, {0, 0, -100});
    world->currentSlot = 0;
    boss->SetState(CORRUPKIV_SUCKERBALL);
    EXPECT_EQ(1, sounds.Count(39));
    // Kept apart because the boss sets its own number back to 0 when the sound stops, and the test
    // still has to ask the audio about this channel.
    uint32_t loop = boss->suckChannel;
    ASSERT_NE(0u, loop);
    EXPECT_EQ(SYSAUDIO_ACTIVE_PLAYING, SysAudioChannelIsActive(loop));
    ASSERT_NE(nullptr, IDPoolGet<GasCloud>(boss->gasCloud));

    // One frame of the boss alone: the creature's velocity gains the pull toward it.
    clock.AdvanceMs(10);
    k->velocity = {0, 0, 0};
    // The update message alone, without the physics step, so nothing else can change the velocity.
    // A pull of 60 over 10 ms adds 0.6 along +z, toward the boss at the origin.
    boss->OnMessage(MSG_UPDATE, 0, 0);
    ExpectVec({0, 0, 60 * 0.01f}, k->GetVelocity());
    ExpectVec({0, 0, -1}, boss->GetDirection());

    // A hit with the field down ends it: the sound stops, and the next suck starts afresh.
    boss->SetForceField(false);
    Fireball* shot = ShotAt(boss, k, {0, 0, 1});
    shot->flags |= EF_DEAD;
    EXPECT_EQ(CORRUPKIV_IDLE, boss->state);
    EXPECT_EQ(0u, boss->suckChannel);
    EXPECT_EQ(SYSAUDIO_ACTIVE_STOPPED, SysAudioChannelIsActive(loop));
    // The start after a hit must open a channel of its own; a number left over from the first
    // would leave the second suck silent or its loop running.
    boss->SetState(CORRUPKIV_SUCKERBALL);
    uint32_t second = boss->suckChannel;
    ASSERT_NE(0u, second);
    EXPECT_EQ(SYSAUDIO_ACTIVE_PLAYING, SysAudioChannelIsActive(second));
    // A script moving it on stops it too.
    boss->OnMessage(MSG_BEHAVIOR, CORRUPKIV_METEORS, 0);
    EXPECT_EQ(0u, boss->suckChannel);
    EXPECT_EQ(SYSAUDIO_ACTIVE_STOPPED, SysAudioChannelIsActive(second));
    GasCloud* gas = IDPoolGet<GasCloud>(boss->gasCloud);
    EXPECT_TRUE(!gas || (gas->flags & EF_DEAD));

    // Run to its end: one fireball, not bouncing, the loop stopped and a teleport next.
    boss->SetState(CORRUPKIV_SUCKERBALL);
    uint32_t third = boss->suckChannel;
    sounds.Clear();
    for (int i = 0; i < 100 && boss->state == CORRUPKIV_SUCKERBALL; ++i) Tick();
    EXPECT_NE(CORRUPKIV_SUCKERBALL, boss->state);
    EXPECT_EQ(SYSAUDIO_ACTIVE_STOPPED, SysAudioChannelIsActive(third));
    EXPECT_EQ(0u, boss->suckChannel);
    EXPECT_EQ(1, sounds.Count(41));
    std::vector<Fireball*> balls = Of<Fireball>(boss);
    // The shot from the hit above belongs to the creature, and no tick ran in the meteor state, so
    // this one is the throw that closes the attack.
    ASSERT_EQ(1u, balls.size());
    EXPECT_FALSE(balls[0]->bounce);
}

TEST_F(CorrupKivTest, AFireballAttackChargesThenThrowsItsCountOfBouncingFireballs)
{
    // An ordinary count, none, and a negative one, which must be taken like none and not run on as
    // a count that is never reached.
    for (int count : {2, 0, -1})
    {
        SCOPED_TRACE(count);
        std::string fight = kFight;
        // Replaces the fireball's max. The shower's key is max2 and bounceMax has a capital
        // letter, so neither matches the text.
        fight.replace(fight.find("max=2"), 5, "max=" + std::to_string(count));
        CorrupKiv* boss = MakeBoss(fight);
        ASSERT_NE(nullptr, boss);
        Member(0, {0, 0, -100});
        world->currentSlot = 0;
        sounds.Clear();
        boss->SetState(CORRUPKIV_FIREBALL);
        EXPECT_EQ(1, sounds.Count(40));
        EXPECT_EQ(CORRUPKIV_ANIM_CHARGE, boss->GetState());
        Tick();
        if (count <= 0)
        {
            EXPECT_EQ(CORRUPKIV_TELEPORT, boss->state) << "done on its first advance";
            EXPECT_TRUE(Of<Fireball>(boss).empty());
            // The continue skips the clearing at the end of the loop, so it is done here too.
            EntityDestroyAllLists();
            continue;
        }
        for (int i = 0; i < 200 && boss->state == CORRUPKIV_FIREBALL; ++i) Tick();
        EXPECT_NE(CORRUPKIV_FIREBALL, boss->state);
        std::vector<Fireball*> balls = Of<Fireball>(boss);
        ASSERT_EQ(2u, balls.size());
        for (Fireball* f : balls)
        {
            EXPECT_TRUE(f->bounce);
            EXPECT_EQ(3, f->bouncesAllowed);
        }
        EXPECT_EQ(2, sounds.Count(41));
        EntityDestroyAllLists();
    }
}

TEST_F(CorrupKivTest, MeteorsFallUnderOpenSkyAndNeverUnderTheCanopy)
{
    // Pictures for all but the roof, so that the first texture of the level has one.
    CompiledLevel room;
    ASSERT_NE(nullptr, CanopyRoom(&room, {"floor", "wall", "canopy"}));
    ASSERT_NE(nullptr, QBSPGetTexture(room.level, 0)) << "the first slot has a picture";
    // After the room in the order of declaration, so that the world gives the level back before
    // the room is destroyed.
    LevelLent lent(world, room.level);
    CorrupKiv* boss = MakeBoss(kFight, {256, 40, -256});
    ASSERT_NE(nullptr, boss);
    KivKiv* k = Member(0, {64, 40, -64});
    world->currentSlot = 0;
    // A meteor starts its radius of 5 below what the ray upward meets. Under the roof that is 256
    // - 5. Above the level nothing is met and the ray's end counts, 100000 over the creature: 400
    // + 100000 - 5.
    struct Case
    {
        const char* where;
        vec3 at;
        bool falls;
        float fromY; // where the meteor starts
    } cases[] = {
        {"under the canopy", {64, 40, -64}, false, 0},
        {"under the open roof", {384, 40, -384}, true, 256 - 5},
        {"above the level, where the ray meets nothing", {384, 400, -384}, true, 100400 - 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.where);
        k->SetPosition(c.at);
        sounds.Clear();
        boss->SetState(CORRUPKIV_METEORS);
        EXPECT_EQ(CORRUPKIV_ANIM_METEOR_CALL, boss->GetState());
        std::vector<Fireball*> balls;
        // Fifteen ticks are 150 ms, past the 100 ms delay. The loop stops at the first meteor, so
        // that its height is read close to its start; under the canopy it runs out and shows that
        // none came.
        for (int i = 0; i < 15 && balls.empty(); ++i)
        {
            Tick();
            balls = Of<Fireball>(boss);
        }
        ASSERT_EQ(c.falls ? 1u : 0u, balls.size());
        EXPECT_EQ(c.falls ? 1 : 0, sounds.Count(45));
        // The boss is left facing straight down in both cases, whether or not the roof let a
        // meteor through.
        ExpectVec({0, -1, 0}, boss->GetDirection());
        if (c.falls)
        {
            vec3 p = balls[0]->GetPosition();
            EXPECT_FLOAT_EQ(c.at.x, p.x);
            EXPECT_FLOAT_EQ(c.at.z, p.z);
            // At a speed of 200 it falls 2 units in a tick of 10 ms, which the tolerance of 2.5
            // covers.
            EXPECT_NEAR(c.fromY, p.y, 2.5f) << "one frame of its fall later";
            EXPECT_EQ(1, sounds.Count(36)) << "its flight";
            EXPECT_FALSE(balls[0]->bounce);
            // Marked dead, with a tick to follow, so that the next row does not find this meteor
            // and take it for its own.
            balls[0]->flags |= EF_DEAD;
        }
        Tick();
    }
}

TEST_F(CorrupKivTest, AShowerCountsMeteorsTheRoofHoldsBackAndEndsIdle)
{
    CompiledLevel room;
    ASSERT_NE(nullptr, CanopyRoom(&room, {"canopy"}));
    LevelLent lent(world, room.level);
    CorrupKiv* boss = MakeBoss(kFight, {256, 40, -256});
    ASSERT_NE(nullptr, boss);
    Member(0, {64, 40, -64});
    world->currentSlot = 0;
    sounds.Clear();
    boss->SetState(CORRUPKIV_SHOWER);
    for (int i = 0; i < 300 && boss->state == CORRUPKIV_SHOWER; ++i) Tick();
    EXPECT_EQ(CORRUPKIV_IDLE, boss->state);
    // The meteors held back are counted too. If they were not, a shower over a creature under a
    // roof would have no end.
    EXPECT_EQ(3, boss->meteorsMade);
    EXPECT_EQ(0, sounds.Count(45)) << "no meteor under the canopy";
    EXPECT_TRUE(Of<Fireball>(boss).empty());
}

TEST_F(CorrupKivTest, AFightRunsItsPatternAndEndsWithAShower)
{
    CorrupKiv* boss = MakeBoss(kFight + "[meteor]\n");
    ASSERT_NE(nullptr, boss);
    Member(0, {0, 0, -100});
    world->currentSlot = 0;
    boss->SetState(CORRUPKIV_IDLE);
    std::vector<int> seen;
    // Idle is also the state it begins in, so more than two states must have been seen before idle
    // counts as the end. The limit of 2000 ticks is 20 seconds of game time.
    for (int i = 0; i < 2000 && !(seen.size() > 2 && boss->state == CORRUPKIV_IDLE); ++i)
    {
        Tick();
        // A state is noted when it differs from the one before, so a long attack counts once and a
        // later return to a state counts again.
        if (seen.empty() || seen.back() != boss->state) seen.push_back(boss->state);
    }
    // Both attacks of the first pattern, each closed by a teleport, then the shower.
    EXPECT_EQ(1, std::count(seen.begin(), seen.end(), (int)CORRUPKIV_FIREBALL));
    // Counted, not compared in order, because the pattern is shuffled and either attack may come
    // first.
    EXPECT_EQ(1, std::count(seen.begin(), seen.end(), (int)CORRUPKIV_SUCKERBALL));
    EXPECT_EQ(2, std::count(seen.begin(), seen.end(), (int)CORRUPKIV_TELEPORT));
    EXPECT_EQ(1, std::count(seen.begin(), seen.end(), (int)CORRUPKIV_SHOWER));
    EXPECT_EQ(CORRUPKIV_IDLE, boss->state);
}

TEST_F(CorrupKivTest, APatternIsChosenByTheHitsTakenWithinItsPatterns)
{
    // The hits taken are 3 - hp, held within the three patterns: 7 gives -4 and so the first one.
    struct Case
    {
        int hp, pattern;
    } cases[] = {{3, 0}, {2, 1}, {1, 2}, {7, 0} /* a script raised it */};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.hp);
        CorrupKiv* boss = MakeBoss(kFight);
        ASSERT_NE(nullptr, boss);
        Member(0, {0, 0, -100});
        world->currentSlot = 0;
        // Set before idle is entered, since the pattern is picked from the hit points when idle
        // ends.
        boss->hp = k.hp;
        boss->SetState(CORRUPKIV_IDLE);
        // Up to 200 ms, enough for the idle delay of 100 ms.
        for (int i = 0; i < 20 && boss->state == CORRUPKIV_IDLE; ++i) Tick();
        EXPECT_EQ(k.pattern, boss->patternIndex);
        EntityDestroyAllLists();
    }
}
