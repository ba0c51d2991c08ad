// The creature base: definition files, the path step, steering, damage and death.
#include "../entities_testing.h"
#include "game/entity/projectile.h"
#include "game/entity/waypoint.h"
#include "platform/core/errorlog.h"
#include "platform/core/ini.h"
#include "sys/d3dx/d3dximage.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

namespace
{

// A Kiv-Kiv that tells what its handler heard and answers MSG_LOADDATA with [special] answer.
class TellingKivKiv : public KivKiv
{
public:
    explicit TellingKivKiv(int kind = KIVKIV_CAPTAIN) : KivKiv(kind) {}
    // Each message is noted before it is answered, so heard keeps their order. MSG_LOADDATA with a
    // file is answered here and does not reach KivKiv, so the kind's own handling of that message
    // is left out; the rest is passed on.
    int OnMessage(int msg, intptr_t a, intptr_t b) override
    {
        heard.push_back({msg, (int)a});
        if (msg == MSG_LOADDATA && a)
        {
            // A definition without the key still has to load, so a negative result is turned into
            // 1.
            int answer = IniGetInt((IniFile*)a, "special", "answer");
            return answer < 0 ? 1 : answer;
        }
        return KivKiv::OnMessage(msg, a, b);
    }
    int Count(int msg) const
    {
        int n = 0;
        for (const auto& [m, a] : heard) n += m == msg;
        return n;
    }
    // The message and its first argument cut to int. For MSG_LOADDATA that argument is a pointer,
    // so only the message number means anything there.
    std::vector<std::pair<int, int>> heard;
};

// Each side has a number of its own, so a mixed-up axis or a swapped min and max shows.
const char* kBound = "[bound]\nminx=-1\nminy=-2\nminz=-3\nmaxx=4\nmaxy=5\nmaxz=6\nradius=7\n";

} // namespace

// Each case writes a definition file, loads a fresh creature from it and compares all it read. A
// missing or negative maxhp gives 1, but a written 0 stays 0; negative speeds end as 0.
TEST_F(CreatureTest, DefinitionFileSetsHitPointsSpeedsFlagsAndBox)
{
    struct Case
    {
        const char* main;
        bool bound;
        int hp;
        float movespd, rotspd;
        uint32_t flags;
    };
    // The file's flag is added to these, not put in their place: flag=0 leaves both set, and
    // flag=80, which is 16 + 64, adds EF_TOUCHNONSOLID and EF_GOAL.
    const uint32_t base = EF_PULLABLE | EF_SHADOW;
    const Case cases[] = {
        {"", false, 1, 0, 0, base},
        {"maxhp=-5\nmovespd=0\nrotspd=0\n", true, 1, 0, 0, base},
        {"maxhp=0\nmovespd=-2\nrotspd=-1\nflag=0\n", true, 0, 0, 0, base},
        {"maxhp=3\nmovespd=5\nrotspd=1.5\nflag=80\n", true, 3, 5, 1.5f,
         base | EF_TOUCHNONSOLID | EF_GOAL},
        // A shared level's file may ask for any count: kept to the most a creature holds.
        {"maxhp=99\n", false, CREATURE_HP_MAX, 0, 0, base},
        {"maxhp=100\n", false, CREATURE_HP_MAX, 0, 0, base},
        {"maxhp=2147483647\n", false, CREATURE_HP_MAX, 0, 0, base},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.main);
        Definition("Probe", std::string("[main]\n") + c.main + (c.bound ? kBound : ""));
        // Made directly and not through the world, so the test deletes it itself.
        Creature* k = new Creature(ENTITY_ENEMY, 0);
        EXPECT_EQ(k->Load("Probe"), 1);
        EXPECT_EQ(k->hp, c.hp);
        EXPECT_EQ(k->maxhp, c.hp);
        // Said when it was more than that.
        const bool over =
            strstr(c.main, "maxhp=") && atol(strstr(c.main, "maxhp=") + 6) > CREATURE_HP_MAX;
        // The limit must leave exactly one entry in the log when it cuts the count, and none for a
        // value it keeps.
        EXPECT_EQ(over ? 1 : 0, ErrorLogCount());
        if (over)
        {
            EXPECT_STREQ("Creature::Load", ErrorLogContext(0));
        }
        // Emptied for the next case, which counts its own entries; it also lets the check after
        // the loop expect an empty log.
        ErrorLogClear();
        EXPECT_FLOAT_EQ(k->movespd, c.movespd);
        EXPECT_FLOAT_EQ(k->rotspd, c.rotspd);
        EXPECT_EQ(k->flags, c.flags);
        const float lo[3] = {-1, -2, -3}, hi[3] = {4, 5, 6};
        for (int i = 0; i < 3; ++i)
        {
            // Without a [bound] section every side and the radius read as -1.
            EXPECT_FLOAT_EQ(k->box.min[i], c.bound ? lo[i] : -1.0f);
            EXPECT_FLOAT_EQ(k->box.max[i], c.bound ? hi[i] : -1.0f);
        }
        EXPECT_FLOAT_EQ(k->box.radius, c.bound ? 7.0f : -1.0f);
        EXPECT_NE(k->box.planes, nullptr);
        EXPECT_EQ(k->GetModel(), nullptr);
        delete k;
    }
    EXPECT_TRUE(Log().empty());
}

// A failed load must change nothing: hp is still 0 and not the 1 that a file without maxhp would
// give. A null name is answered like a file that is not there.
TEST_F(CreatureTest, MissingDefinitionFileLeavesTheCreatureAsMade)
{
    Creature* k = new Creature(ENTITY_ENEMY, 2);
    EXPECT_EQ(k->Load("Nobody"), 0);
    EXPECT_EQ(k->Load(nullptr), 0);
    EXPECT_EQ(k->hp, 0);
    EXPECT_EQ(k->flags, (uint32_t)(EF_PULLABLE | EF_SHADOW));
    EXPECT_EQ(Log(), (std::vector<std::string>{"Creature::Load: Data File Not Found",
                                               "Creature::Load: Data File Not Found"}));
    delete k;
    // Spawning returns null when the load fails, and the lookup by name proves that no half-made
    // creature stays behind in the world.
    EXPECT_EQ(world->SpawnKivKiv("CaptainKivKiv", {0, 0, 0}, "Nobody"), nullptr);
    EXPECT_EQ(EntityFind("CaptainKivKiv").serial, NULL_OBJECTID.serial) << "deleted again";
}

// A model needs both model and anifile; with one of them alone the creature simply has none and
// nothing is logged. The log is written when a named file cannot be loaded, and Load still answers
// 1.
TEST_F(CreatureTest, ModelAnimationAndPortraitAreLoggedOnlyWhenNamedAndFailing)
{
    D9XImage img;
    img.width = img.height = 4, img.hasAlpha = true;
    img.pixels.assign(16, 0xFF336699);
    // The same picture is saved inside and outside the data folder. The outer one really exists,
    // so "..\face.tga" giving no portrait shows the path was refused and not just missing.
    ASSERT_EQ(D9XImageSaveFile((dir / "Main/face.tga").c_str(), img, D9XIFF_TGA), 1);
    ASSERT_EQ(D9XImageSaveFile((dir / "face.tga").c_str(), img, D9XIFF_TGA), 1); // outside "Main"
    struct Case
    {
        std::string main;
        bool model, portrait;
        std::vector<std::string> log;
    };
    const std::string model = "model=Models\\kiv.ms3d\n", anim = "anifile=Models\\kiv.anm\n";
    const Case cases[] = {
        {"", false, false, {}},
        {model, false, false, {}},
        {anim, false, false, {}},
        {model + anim + "portrait=face.tga\n", true, true, {}},
        {"model=Models\\none.ms3d\n" + anim,
         false,
         false,
         {"Creature::LoadModel: Unable to load model"}},
        {model + "anifile=Models\\none.anm\n",
         false,
         false,
         {"Creature::LoadObject: Unable to create object"}},
        {model + anim + "portrait=none.tga\n",
         true,
         false,
         {"Creature::LoadPortrait: Unable to load portrait"}},
        // Files named outside the data folder are not read: as if the key were not there.
        {model + anim + "portrait=..\\face.tga\n", true, false, {}},
        {"model=..\\Main\\Models\\kiv.ms3d\n" + anim, false, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.main);
        ErrorLogClear();
        Definition("Probe", "[main]\n" + c.main);
        KivKiv* k = new KivKiv(KIVKIV_TUG);
        EXPECT_EQ(k->Load("Probe"), 1);
        EXPECT_EQ(k->GetModel() != nullptr, c.model);
        EXPECT_EQ(k->GetPortrait() != nullptr, c.portrait);
        // The whole list is compared, so an entry too many fails as well as a missing one.
        EXPECT_EQ(Log(), c.log);
        // Loaded again, the portrait held before is let go (the texture cache would keep it).
        EXPECT_EQ(k->Load("Probe"), 1);
        delete k;
    }
    // An enemy never takes a portrait.
    Definition("Probe", "[main]\nportrait=face.tga\n");
    Creature* e = new Creature(ENTITY_ENEMY, 0);
    EXPECT_EQ(e->Load("Probe"), 1);
    delete e;
}

// Load hands the definition to the class through MSG_LOADDATA and returns its answer: 7 goes from
// the file through TellingKivKiv and back out of Load.
TEST_F(CreatureTest, LoadAnswersWhatTheClassAnsweredForItsOwnKeys)
{
    Definition("Probe", CreatureDefinition("", "[special]\nanswer=7\n"));
    TellingKivKiv* k = new TellingKivKiv();
    EXPECT_EQ(k->Load("Probe"), 7);
    // The class is asked once per load; a second call would read its keys twice.
    EXPECT_EQ(k->Count(MSG_LOADDATA), 1);
    Definition("Probe", CreatureDefinition());
    EXPECT_EQ(k->Load("Probe"), 1);
    delete k;
    EXPECT_NE(world->SpawnKivKiv("HopKivHop", {0, 0, 0}, ""), nullptr) << "empty: the kind's own";
}

// The captain starts with 3 hit points. One off leaves 2 and a blink, five off leaves 0 and not
// -2, and a hit of 0 still counts as taken and starts the blink.
TEST_F(CreatureTest, DamageOutcomes)
{
    struct Case
    {
        const char* what;
        uint32_t flags;
        int n;
        bool taken;
        int hp;
        int effect;
        int state;
        bool dead;
    };
    const Case cases[] = {
        {"invulnerable", EF_INVULNERABLE, 1, false, 3, CREATURE_EFFECT_NONE, 0, false},
        {"a hit", 0, 1, true, 2, CREATURE_EFFECT_HURTBLINK, CREATURE_STATE_HURT, false},
        {"a hit of nothing", 0, 0, true, 3, CREATURE_EFFECT_HURTBLINK, CREATURE_STATE_HURT, false},
        {"a lethal hit", 0, 5, true, 0, CREATURE_EFFECT_NONE, CREATURE_STATE_DEATH, true},
        {"a second hit in the frame of death", EF_DEAD, 1, false, 3, CREATURE_EFFECT_NONE, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TellingKivKiv* k = new TellingKivKiv();
        ASSERT_EQ(k->Load("CaptainKivKiv"), 1);
        k->flags |= c.flags;
        // The corpses of earlier cases stay in the world, so each case is measured against the
        // count before its own hit.
        size_t corpses = world->corpses.size();
        EXPECT_EQ(k->Damage(c.n), c.taken);
        EXPECT_EQ(k->hp, c.hp);
        EXPECT_EQ(k->GetEffectType(), c.effect);
        EXPECT_EQ(k->GetState(), c.state);
        EXPECT_EQ((k->flags & EF_DEAD) != 0, c.dead);
        // A corpse comes only from a hit that was taken and killed. The creature already marked
        // EF_DEAD refuses the hit and leaves none.
        EXPECT_EQ(world->corpses.size(), corpses + (c.taken && c.dead ? 1 : 0));
        bool hurt = c.taken && !c.dead;
        EXPECT_EQ(k->Count(MSG_HURT), hurt ? 1 : 0);
        if (hurt)
        {
            // MSG_HURT comes last and carries the damage as its first argument.
            EXPECT_EQ(k->heard.back(), std::make_pair(MSG_HURT, c.n));
        }
        if (hurt)
        {
            // The hit just taken set CREATURE_EFFECT_HURTBLINK, and while it runs a further hit is
            // refused.
            EXPECT_FALSE(k->Damage(1)) << "the blink makes it untouchable";
        }
        if (c.dead)
        {
            EXPECT_FALSE(k->Damage(1)) << "no second corpse";
        }
        EXPECT_EQ(world->corpses.size(), corpses + (c.taken && c.dead ? 1 : 0));
        delete k;
    }
}

// With 0 hit points even Damage(0) kills. The creature has no model, so the state, the steering
// and the corpse all have to do without one.
TEST_F(CreatureTest, NoHitPointsDieAtTheFirstDamageAndWithoutModelSafely)
{
    Definition("Frail", "[main]\nmaxhp=0\n");
    Creature* k = world->SpawnKivKiv("ChiKiv", {0, 0, 0}, "Frail");
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->GetModel(), nullptr);
    EXPECT_EQ(k->GetState(), 0);
    // These calls have no result to compare; the test is that they return with no model to work
    // on.
    k->SetState(6);
    k->MoveByInput();
    k->StrafeByInput();
    EXPECT_TRUE(k->Damage(0));
    EXPECT_TRUE(k->flags & EF_DEAD);
    ASSERT_EQ(world->corpses.size(), 1u);
    EXPECT_EQ(world->corpses[0]->model, nullptr);
}

// The baby has an end of its own: a hit of 3 neither marks it dead nor leaves a corpse but gives
// back its hit points and sends it home by teleport.
TEST_F(CreatureTest, BabyComesBackWholeAtHome)
{
    KivKiv* baby = Spawn("BabyKivKiv", {40, 0, 0});
    ASSERT_NE(baby, nullptr);
    // Home is where it was spawned; moving it to x 90 below must not change that.
    EXPECT_FLOAT_EQ(baby->home.x, 40);
    baby->SetPosition({90, 0, 5});
    EXPECT_TRUE(baby->Damage(3));
    EXPECT_EQ(baby->hp, 3);
    EXPECT_FALSE(baby->flags & EF_DEAD);
    EXPECT_TRUE(world->corpses.empty());
    EXPECT_EQ(baby->GetEffectType(), CREATURE_EFFECT_TELEPORT);
    // Its probe finds home free after one physics step; then the fade out, the jump, the fade in.
    for (int i = 0; i < 60; ++i) Frame(10);
    EXPECT_EQ(baby->GetEffectType(), CREATURE_EFFECT_NONE);
    EXPECT_FLOAT_EQ(baby->GetPosition().x, 40);
    EXPECT_FLOAT_EQ(baby->GetPosition().z, 0);
}

TEST_F(CreatureTest, CarrierThatDiesPutsDownABabyThatKeepsItsHome)
{
    KivKiv* carrier = Spawn("KivKivTug", {50, 0, 0});
    KivKiv* baby = Spawn("BabyKivKiv", {100, 0, -20});
    ASSERT_TRUE(carrier && baby);
    // The baby's entity is marked dead at once, and what the carrier holds is a model instance
    // fixed to its "body" joint. The 9 is the state that this instance shows.
    carrier->Carry(baby, 9);
    EXPECT_TRUE(baby->flags & EF_DEAD);
    ASSERT_TRUE(carrier->IsCarrying());
    ModelInstance* copy = InstanceFromHandle(&carrier->carried);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(InstanceFromHandle(&copy->parent), carrier->GetModel());
    EXPECT_EQ(copy->parentJoint, InstanceFindJoint(carrier->GetModel(), "body"));
    EXPECT_EQ(InstanceGetState(copy), 9);
    // Taken before the carrier dies, as the baby has to be put down at just this place.
    float at[3];
    InstanceGetWorldOrigin(copy, at);

    EXPECT_TRUE(carrier->Damage(10));
    EXPECT_TRUE(carrier->flags & EF_DEAD);
    EXPECT_FALSE(carrier->IsCarrying());
    // The one corpse is the carrier's; the baby, though its entity was marked dead, leaves none.
    EXPECT_EQ(world->corpses.size(), 1u);
    EntityUpdateAll(); // the carried baby and the carrier go
    // The baby put down is a new entity under the old name, so it has to be looked up again; the
    // old pointer serves only for comparison.
    KivKiv* dropped = static_cast<KivKiv*>(IDPoolGet<Creature>(EntityFind("BabyKivKiv")));
    ASSERT_NE(dropped, nullptr);
    EXPECT_NE(dropped, baby);
    EXPECT_EQ(dropped->GetModel(), copy) << "the hugged copy itself";
    EXPECT_EQ(dropped->GetState(), CREATURE_STATE_IDLE) << "no longer hugging";
    // Home is carried over from the first baby, x 100 and z -20, and is not the spot where it was
    // put down.
    EXPECT_FLOAT_EQ(dropped->home.x, 100);
    EXPECT_FLOAT_EQ(dropped->home.z, -20);
    EXPECT_NEAR(dropped->GetPosition().x, at[0], 1e-4);
    EXPECT_NEAR(dropped->GetPosition().y, at[1], 1e-4);
    EXPECT_NEAR(dropped->GetPosition().z, at[2], 1e-4);
}

// At 2 units a frame a point 3 away would be passed on the second step. The step is cut to what is
// left: 2, then 1, and the creature stands at exactly 3.
TEST_F(CreatureTest, PathStepLandsExactlyOnThePoint)
{
    FrameDelta = 20; // 100 units a second: 2 a frame
    WaypointPath* p = new WaypointPath("walk");
    world->paths.push_back(p->id);
    Waypoint w = {};
    w.position = {3, 0, 0};
    p->AddWaypoint(w);
    w.Index = 1;
    w.position = {3, 0, -10};
    p->AddWaypoint(w);
    KivKiv* k = Spawn("KivKivTug");
    ASSERT_NE(k, nullptr);
    k->path.Follow(p->id);
    // Repeating keeps the follower after a point is reached, which the last line of the test
    // checks.
    k->path.follower->mode = WAYPOINT_REPEAT;
    // Set by hand to watch when it goes: it stays on the way and is cleared by the step that
    // arrives.
    k->flags |= EF_PATHREVERSED;
    // Does the part of the physics step: the velocity is the way of one frame, so it is added once
    // and then cleared for the next Update.
    auto physics = [&]()
    {
        vec3 p = k->GetPosition(), v = k->GetVelocity();
        k->SetPosition({p.x + v.x, p.y + v.y, p.z + v.z});
        k->SetVelocity({0, 0, 0});
    };
    k->Update();
    EXPECT_FLOAT_EQ(k->GetVelocity().x, 2);
    EXPECT_FLOAT_EQ(k->GetDirection().x, 1);
    EXPECT_TRUE(k->flags & EF_PATHREVERSED);
    physics();
    k->Update();
    // Compared exactly, without the tolerance of EXPECT_FLOAT_EQ, as a small rest would keep the
    // creature off the point.
    EXPECT_EQ(k->GetVelocity().x, 1.0f) << "the rest of the way exactly";
    EXPECT_FALSE(k->flags & EF_PATHREVERSED);
    // The next point lies toward -z, but the turn to it waits for a later step.
    EXPECT_FLOAT_EQ(k->GetDirection().x, 1) << "the facing is kept on arrival";
    physics();
    EXPECT_EQ(k->GetPosition().x, 3.0f);
    EXPECT_NE(k->path.follower, nullptr);
}

// The follower keeps its own mode here, and the path is over after one point. Ten units at 2 a
// frame take five steps, so ten frames leave room for the end to be noticed.
TEST_F(CreatureTest, StopAtEndPathIsWalkedFromAfarAndLetGoAtItsEnd)
{
    FrameDelta = 20;
    WaypointPath* p = new WaypointPath("once");
    world->paths.push_back(p->id);
    Waypoint w = {};
    w.position = {10, 0, 0};
    p->AddWaypoint(w);
    KivKiv* k = Spawn("KivKivTug");
    k->path.Follow(p->id);
    for (int i = 0; i < 10; ++i)
    {
        // The clock is moved by the same 20 ms as FrameDelta, so time read from either agrees.
        clock.AdvanceMs(20);
        k->Update();
        vec3 q = k->GetPosition(), v = k->GetVelocity();
        k->SetPosition({q.x + v.x, q.y + v.y, q.z + v.z});
        k->SetVelocity({0, 0, 0});
    }
    EXPECT_FLOAT_EQ(k->GetPosition().x, 10) << "the first point is reached from where it stood";
    EXPECT_EQ(k->path.follower, nullptr) << "a path that ends is let go";
}

TEST_F(CreatureTest, TurnAndStrafeSignsAndTheWalkingHalfTurn)
{
    InputStart();
    KivKiv* k = Spawn("KivKivTug"); // rotspd 2, movespd 100, 10 ms frames
    // The enemy loads the Tug's own file and so has the same turning speed; only its type differs
    // in the comparison below.
    Creature* foe = new Creature(ENTITY_ENEMY, 0);
    ASSERT_EQ(foe->Load("KivKivTug"), 1);
    // 2 radians a second over 10 ms make 0.02, and 100 units a second make the strafe of 1 below.
    EXPECT_FLOAT_EQ(k->Turn(1), 0.02f);
    EXPECT_NEAR(k->GetDirection().x, -sinf(0.02f), 1e-6) << "positive turns (0, 0, -1) to -x";
    EXPECT_NEAR(k->GetDirection().z, -cosf(0.02f), 1e-6);
    k->SetDirection({0, 0, -1});
    EXPECT_TRUE(k->Strafe(1));
    EXPECT_FLOAT_EQ(k->GetVelocity().x, 1) << "positive strafes toward +x";
    EXPECT_FLOAT_EQ(k->GetVelocity().z, 0);

    Keys({{TKEY_UP, true}});
    k->SetDirection({0, 0, -1});
    foe->SetDirection({0, 0, -1});
    // Turn gives back the size of the full turn, 0.02 and positive even for -1, while the facing
    // moves by only 0.01 with UP held.
    EXPECT_FLOAT_EQ(k->Turn(-1), 0.02f) << "the full turn is returned";
    EXPECT_NEAR(k->GetDirection().x, sinf(0.01f), 1e-6) << "half while walking";
    foe->Turn(-1);
    EXPECT_NEAR(foe->GetDirection().x, sinf(0.02f), 1e-6) << "only a player creature halves";
    // The key is let go so that it is not still held when the test ends.
    Keys({{TKEY_UP, false}});
    delete foe;
}

// Each row holds one key, calls one steering method through a member pointer and compares the
// result. A walking step is 1 a frame, doubled by EF_RUN and halved for a strafe.
TEST_F(CreatureTest, InputSteeringTable)
{
    InputStart();
    struct Case
    {
        const char* what;
        int key;
        int state;
        uint32_t flags;
        void (Creature::*call)();
        vec3 velocity;
        float turnX; // sign of the facing's x after the call
        bool backward;
    };
    // The state decides what is allowed: these rows strafe in 3 and 5 but not in 6, and walk in 0
    // and 4 but not in 5 or 9.
    const Case cases[] = {
        {"LEFT turns left", TKEY_LEFT, 0, 0, &Creature::TurnByInput, {0, 0, 0}, -1, false},
        {"RIGHT turns right", TKEY_RIGHT, 0, 0, &Creature::TurnByInput, {0, 0, 0}, 1, false},
        {"LEFT strafes left at half",
         TKEY_LEFT,
         5,
         0,
         &Creature::StrafeByInput,
         {-0.5f, 0, 0},
         0,
         false},
        {"RIGHT strafes right", TKEY_RIGHT, 3, 0, &Creature::StrafeByInput, {0.5f, 0, 0}, 0, false},
        {"no strafe while hurt", TKEY_RIGHT, 6, 0, &Creature::StrafeByInput, {0, 0, 0}, 0, false},
        {"UP walks", TKEY_UP, 4, 0, &Creature::MoveByInput, {0, 0, -1}, 0, false},
        {"UP runs", TKEY_UP, 0, EF_RUN, &Creature::MoveByInput, {0, 0, -2}, 0, false},
        {"DOWN backs", TKEY_DOWN, 0, 0, &Creature::MoveByInput, {0, 0, 1}, 0, true},
        {"no walk in the air", TKEY_UP, 5, 0, &Creature::MoveByInput, {0, 0, 0}, 0, false},
        {"no walk in a kind's state", TKEY_DOWN, 9, 0, &Creature::MoveByInput, {0, 0, 0}, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        KivKiv* k = Spawn("KivKivTug");
        k->SetState(c.state);
        // Makes sure the state was really taken; otherwise a row that expects no movement could
        // pass for the wrong reason.
        ASSERT_EQ(k->GetState(), c.state);
        k->flags |= c.flags;
        Keys({{c.key, true}});
        (k->*c.call)();
        Keys({{c.key, false}});
        EXPECT_FLOAT_EQ(k->GetVelocity().x, c.velocity.x);
        EXPECT_FLOAT_EQ(k->GetVelocity().z, c.velocity.z);
        if (c.turnX != 0)
        {
            // Only the side is tested: facing and expected sign multiplied are above 0 when both
            // point the same way.
            EXPECT_GT(k->GetDirection().x * c.turnX, 0);
        }
        EXPECT_EQ((k->flags & EF_BACKWARD) != 0, c.backward);
        delete k;
    }
}

TEST_F(CreatureTest, SoundsPlayAtTheCreature)
{
    // Has to exist before the sound is played, or there is nothing to catch it.
    SoundRecorder sounds;
    KivKiv* k = Spawn("KivKivTug", {1, 2, 3});
    k->PlaySound(12);
    ASSERT_EQ(sounds.Sounds().size(), 1u);
    EXPECT_EQ(sounds.Sounds()[0].n, 12);
    EXPECT_TRUE(sounds.Sounds()[0].positioned);
    EXPECT_FLOAT_EQ(sounds.Sounds()[0].pos.z, -3) << "audio space has z negated";
}

// One guard is set at a time and cleared before the next, so each refusal has one cause. The stun
// that then succeeds shows that nothing else was holding it back.
TEST_F(CreatureTest, FreezeAndStunGuards)
{
    KivKiv* k = Spawn("KivKivTug");
    k->flags |= EF_ONCE;
    EXPECT_FALSE(k->Stun(500));
    EXPECT_EQ(k->GetEffectType(), CREATURE_EFFECT_NONE) << "EF_ONCE: never stunned";
    k->flags &= ~EF_ONCE;
    k->flags |= EF_INVULNERABLE;
    EXPECT_FALSE(k->Stun(500));
    EXPECT_EQ(k->GetEffectType(), CREATURE_EFFECT_NONE);
    k->flags &= ~EF_INVULNERABLE;
    EXPECT_TRUE(k->Stun(500));
    EXPECT_EQ(k->GetEffectType(), CREATURE_EFFECT_STUN);
    k->flags |= EF_PUSHABLE;
    k->FreezeIntoBlock(nullptr, nullptr);
    // The stun from before is still there, so the refused freeze has neither replaced nor ended
    // the running effect.
    EXPECT_EQ(k->GetEffectType(), CREATURE_EFFECT_STUN) << "EF_PUSHABLE: never frozen";
}

TEST_F(CreatureTest, TeleportRules)
{
    SoundRecorder sounds;
    KivKiv* k = Spawn("KivKivTug");
    world->AddTarget("there", {5, 0, 5});
    // A stun is running when the first teleport is asked for, to see what becomes of it.
    k->Stun(1000);
    k->TeleportToTarget("nowhere");
    EXPECT_EQ(k->GetEffectType(), CREATURE_EFFECT_NONE) << "an unknown target still ends a stun";
    k->TeleportToTarget("there");
    EXPECT_EQ(k->GetEffectType(), CREATURE_EFFECT_TELEPORT);
    // Kept to compare the object itself; the type alone would not show a second teleport that had
    // replaced the first.
    TeleportEffect* first = static_cast<TeleportEffect*>(k->GetEffect());
    k->Teleport({100, 0, 0});
    EXPECT_EQ(k->GetEffect(), first) << "one teleport at a time";
    EXPECT_FALSE(k->Damage(1)) << "untouchable while it teleports";
    // Sound 37 marks the start of the jump and must not be heard while the place is still being
    // tested. Two frames later it has played exactly once.
    EXPECT_EQ(sounds.Count(37), 0) << "it waits for its probe";
    Frame();
    Frame();
    EXPECT_EQ(sounds.Count(37), 1);
}

// IDPoolGet gives an object only if both its class and its entity type fit. The cases break one
// condition at a time, and each handle is asked for all four classes.
TEST_F(CreatureTest, AHandleBecomesACreatureClassOnlyForItsTypeAndClass)
{
    // An enemy-typed entity that is no Creature, a creature whose type is not a creature's, a
    // Creature that is not a Kiv-Kiv, a Kiv-Kiv, a projectile, and an object that is no entity.
    Entity* plain = new Entity(ENTITY_ENEMY, ENEMY_FUNGASPY);
    Creature* object = new Creature(ENTITY_OBJECT, MAPOBJECT_PLATFORM);
    Creature* foe = new Creature(ENTITY_ENEMY, ENEMY_ZUDODAZID);
    KivKiv* kiv = new KivKiv(KIVKIV_TUG);
    Projectile* shot = new Projectile(PROJECTILE_SHOT, kiv->GetHandle());
    WaypointPath* path = new WaypointPath("walk");
    struct Case
    {
        const char* what;
        ObjectID id;
        bool entity, creature, kivkiv, projectile;
    } cases[] = {
        {"an enemy type without the class", plain->GetHandle(), true, false, false, false},
        {"the class without a creature's type", object->GetHandle(), true, false, false, false},
        {"an enemy creature", foe->GetHandle(), true, true, false, false},
        {"a Kiv-Kiv", kiv->GetHandle(), true, true, true, false},
        {"a projectile", shot->GetHandle(), true, false, false, true},
        {"a path", path->id, false, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.entity, IDPoolGet<Entity>(c.id) != nullptr);
        EXPECT_EQ(c.creature, IDPoolGet<Creature>(c.id) != nullptr);
        EXPECT_EQ(c.kivkiv, IDPoolGet<KivKiv>(c.id) != nullptr);
        EXPECT_EQ(c.projectile, IDPoolGet<Projectile>(c.id) != nullptr);
    }
    // The handle is taken before the delete and must lead to null afterwards, not to the freed
    // creature.
    const ObjectID gone = foe->GetHandle();
    delete foe;
    EXPECT_EQ(nullptr, IDPoolGet<Creature>(gone));
    delete shot;
    delete kiv;
    delete object;
    delete plain;
    delete path;
}
