// The beams and the whip: laid along their owner's joints or facing each frame,
// they freeze, pull, measure and lash what the physics step finds on them.
#include "../entities_loaders_testing.h"
#include "../entities_testing.h"
#include "game/entities/items/item.h"
#include "game/entities/mapobjects/block.h"
#include "game/entities/mapobjects/switches.h"
#include "game/entities/projectiles/beams.h"
#include "gfx/fx/fx.h"

#include <gtest/gtest.h>

namespace
{

// The loaders' fixture names its block maker Block too.
using BlockObject = class Block;

// The owners' model: the creature's triangle with a beam from "a" (4 ahead at eye height) to
// "b" (40 ahead), and a whip end "tip" at "a" whose own z axis points ahead.
Ms3dFixture BeamerModel()
{
    Ms3dFixture f = CreatureModelFixture();
    auto joint = [](const char* name, float z, float yaw)
    {
        Ms3dFixture::Joint j;
        j.name = name;
        j.position[1] = 10;
        j.position[2] = z;
        j.rotation[1] = yaw;
        return j;
    };
    f.joints.push_back(joint("a", -4, 0));
    f.joints.push_back(joint("b", -40, 0));
    f.joints.push_back(joint("tip", -4, 3.14159265f));
    return f;
}

// A creature of either side with a 16-unit box, the beamer model when asked, and its
// projectiles' reports kept and answered.
class Being : public Creature
{
public:
    Being(int type, vec3 at, bool model = false) : Creature(type, 0)
    {
        for (int i = 0; i < 3; ++i) box.min[i] = -8, box.max[i] = 8;
        box.radius = 8;
        box.BuildPlanes();
        if (model)
        {
            Model* m = ModelLoad(0, "Main\\Models\\beamer.ms3d");
            SetModel(InstanceCreate(0, m, 0, 0, 0, 1, "Main\\Models\\kiv.anm"));
            if (m) ModelRelease(&m);
            SetDirection(direction);
        }
        SetPosition(at);
    }
    int OnMessage(int msg, intptr_t a, intptr_t b) override
    {
        if (msg == MSG_SHOTDONE)
        {
            events.push_back((int)a);
            if (answers.count((int)a)) *(int*)b = answers[(int)a];
        }
        return msg == MSG_GRAVITY ? 0 : 1;
    }
    int Joint(const char* name) const { return InstanceFindJoint(GetModel(), name); }
    vec3 JointPos(const char* name) const
    {
        float p[3];
        InstanceGetJointPos(GetModel(), Joint(name), p);
        return {p[0], p[1], p[2]};
    }
    const float* Offset(const char* name) const { return GetModel()->poses[Joint(name)].offset; }

    std::vector<int> events;
    std::map<int, int> answers;
};

// A post the whip takes hold of.
class Post : public Entity
{
public:
    explicit Post(vec3 at) : Entity(ENTITY_OBJECT, MAPOBJECT_STEAK)
    {
        for (int i = 0; i < 3; ++i) box.min[i] = -2, box.max[i] = 2;
        box.radius = 2;
        box.BuildPlanes();
        SetPosition(at);
        SetDirection({1, 0, 0});
    }
};

class BeamTest : public CreatureTest
{
protected:
    void SetUp() override
    {
        CreatureTest::SetUp();
        ASSERT_TRUE(WriteFile(dir / "Main/Models/beamer.ms3d", BeamerModel().Bytes()));
    }
    // One frame of the entities as the World runs them: updates, the physics step, the models
    // posed, the effects.
    void Tick(double ms = 20)
    {
        Updates(ms);
        Physics();
    }
    void Updates(double ms = 20)
    {
        clock.AdvanceMs(ms);
        FrameDelta = ms;
        EntityUpdateAll();
    }
    void Physics()
    {
        EntityPhysicsStep(world->level);
        InstanceAnimateAll();
        FXUpdateAll();
    }
};

bool Alive(const ObjectID& id)
{
    const Entity* e = IDPoolGet<Entity>(id);
    return e && !(e->flags & EF_DEAD);
}

} // namespace

TEST_F(BeamTest, TheFrostBeamLiesFromJointAToJointBAndStreamsAlongIt)
{
    Being* owner = new Being(ENTITY_KIVKIV, {5, 0, 0}, true);
    FrostBeam* beam = new FrostBeam(owner->GetHandle(), {2, 2, 2}, owner->Joint("a"),
                                    owner->Joint("b"), nullptr, nullptr, nullptr, 10, 20, 30);
    EXPECT_TRUE(beam->flags & EF_PASS);
    EXPECT_EQ(0, beam->OnMessage(MSG_GRAVITY, 0, 0));
    EXPECT_FLOAT_EQ(2, beam->box.max[0]);
    ASSERT_TRUE(FXExists(beam->stream));
    beam->Update();
    ExpectVec(owner->JointPos("a"), beam->GetPosition());
    ExpectVec({0, 0, -36}, beam->GetVelocity());
    // Removed by its owner, its stream finishes.
    const FXHandle stream = beam->stream;
    delete beam;
    for (int f = 0; f < 100; ++f) Tick(20);
    EXPECT_FALSE(FXExists(stream));
}

TEST_F(BeamTest, TheFrostBeamFreezesOnlyFoesThatCanBeFrozen)
{
    struct Case
    {
        const char* what;
        int type;
        uint32_t flags;
        float z;
        bool frozen;
    } cases[] = {
        {"a foe on the beam", ENTITY_ENEMY, 0, -20, true},
        {"a team mate", ENTITY_KIVKIV, 0, -20, false},
        {"a pushable foe", ENTITY_ENEMY, EF_PUSHABLE, -20, false},
        {"an invulnerable foe", ENTITY_ENEMY, EF_INVULNERABLE, -20, false},
        {"a foe beyond joint b", ENTITY_ENEMY, 0, -70, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SoundRecorder sounds;
        Being* owner = new Being(ENTITY_KIVKIV, {0, 0, 0}, true);
        Being* target = new Being(c.type, {0, 10, c.z});
        target->flags |= c.flags;
        FrostBeam* beam = new FrostBeam(owner->GetHandle(), {2, 2, 2}, owner->Joint("a"),
                                        owner->Joint("b"), nullptr, nullptr, nullptr, 0, 0, 0);
        Tick();
        // Frozen in the same physics step: the creature goes, with the sound of freezing.
        EXPECT_EQ(c.frozen, (target->flags & EF_DEAD) != 0);
        EXPECT_EQ(c.frozen ? 1 : 0, sounds.Count(12));
        Tick();
        EXPECT_TRUE(Alive(beam->GetHandle())) << "the beam goes on";
        if (c.frozen)
        {
            // What the beam meets now is the block of ice in the creature's place.
            BlockObject* block = IDPoolGet<BlockObject>(beam->hitEntity);
            ASSERT_NE(nullptr, block);
            ExpectVec({0, 10, c.z}, block->GetPosition());
        }
        EntityDestroyAllLists();
    }
}

TEST_F(BeamTest, AFrozenFoeFallsAsABlockAndPressesTheButtonUnderIt)
{
    EntitySetDownSpeed(300);
    world->AddTarget("down", {0, -50, 0});
    EntityDef def;
    EntityKeyParse(&def, (MapKey("ID", "button") + MapKey("target", "down")).c_str());
    ASSERT_EQ(1, WorldEntityLoadButton(world, nullptr, &def));
    Button* button = IDPoolGet<Button>(EntityFind("button"));
    ASSERT_NE(nullptr, button);
    const float lo[3] = {-16, -4, -16}, hi[3] = {16, 4, 16};
    for (int i = 0; i < 3; ++i) button->box.min[i] = lo[i], button->box.max[i] = hi[i];
    button->box.BuildPlanes();
    button->SetPosition({0, 0, 0});
    // A foe standing on the button; FrostKiv beside it, its beam passing over the foe.
    const ObjectID foe = (new Being(ENTITY_ENEMY, {0, 12.01f, 0}))->GetHandle();
    Being* frost = new Being(ENTITY_KIVKIV, {0, 2, 30}, true);
    new FrostBeam(frost->GetHandle(), {2, 2, 2}, frost->Joint("a"), frost->Joint("b"), nullptr,
                  nullptr, nullptr, 0, 0, 0);
    EXPECT_FALSE(button->moving) << "a creature does not press it";
    bool pressed = false;
    for (int f = 0; f < 30 && !pressed; ++f)
    {
        clock.AdvanceMs(10);
        FrameDelta = 10;
        EntityGravity();
        EntityUpdateAll();
        EntityPhysicsStep(nullptr);
        pressed = button->moving || button->down;
    }
    EXPECT_FALSE(Alive(foe)) << "frozen";
    EXPECT_TRUE(pressed);
    EntitySetDownSpeed(0);
}

TEST_F(BeamTest, ThePullBeamDrawsAnItemToItsOwnerWhoTakesIt)
{
    Definition("gem", "[main]\nmodel=Models\\kiv.ms3d\n[special]\nlove=1\n");
    KivKiv* chi = Spawn("ChiKiv", {0, 0, 0});
    ResourceItem* gem = new ResourceItem();
    ASSERT_EQ(1, gem->Load("gem"));
    gem->SetPosition({0, 0, -50});
    gem->SetBobRange();
    const ObjectID id = gem->GetHandle();
    PullBeam* beam = new PullBeam(chi->GetHandle(), {8, 8, 8}, 60, 100);
    EXPECT_EQ(EF_NOMAPCOLLIDE | EF_PASS | EF_TOUCHNONSOLID,
              beam->flags & (EF_NOMAPCOLLIDE | EF_PASS | EF_TOUCHNONSOLID));
    Updates();
    ExpectVec({0, 0, -60}, beam->GetPosition());
    ExpectVec({0, 0, 1}, beam->GetDirection());
    ExpectVec({0, 0, 60}, beam->GetVelocity());
    Physics();
    // 100 units a second: 2 a frame of 20 ms.
    EXPECT_NEAR(-48, gem->GetPosition().z, 1e-3);
    Tick();
    EXPECT_NEAR(-46, gem->GetPosition().z, 1e-3);
    world->love = 0;
    for (int f = 0; f < 40 && IDPoolGetObject(&id); ++f) Tick();
    EXPECT_EQ(nullptr, IDPoolGetObject(&id)) << "taken on reaching ChiKiv";
    EXPECT_EQ(1, world->love);
}

TEST_F(BeamTest, ThePullBeamDrawsWhateverIsPullableTeamMatesAndFoesAlike)
{
    struct Case
    {
        const char* what;
        int type;
        bool pullable;
        float z;
    } cases[] = {
        {"foe", ENTITY_ENEMY, true, -28},
        {"team mate", ENTITY_KIVKIV, true, -28},
        {"not pullable", ENTITY_ENEMY, false, -30},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Being* owner = new Being(ENTITY_KIVKIV, {0, 0, 0});
        Being* other = new Being(c.type, {0, 0, -30});
        if (!c.pullable) other->flags &= ~EF_PULLABLE;
        PullBeam* beam = new PullBeam(owner->GetHandle(), {8, 8, 8}, 60, 100);
        Tick();
        EXPECT_NEAR(c.z, other->GetPosition().z, 1e-3);
        EXPECT_NEAR(0, owner->GetPosition().z, 1e-6) << "never its owner";
        for (Entity* e : {(Entity*)beam, (Entity*)other, (Entity*)owner}) e->flags |= EF_DEAD;
        Tick();
    }
}

TEST_F(BeamTest, TheScanBeamKeepsTheNearestHitAndTheLevelOnlyWhenNothingCameFirst)
{
    struct Hit
    {
        bool map;
        float fraction;
    };
    struct Case
    {
        std::vector<Hit> hits;
        float fraction;
    } cases[] = {
        {{}, 1.0f},
        {{{true, 0.2f}}, 0.2f},
        {{{false, 0.4f}, {true, 0.2f}}, 0.4f},
        {{{true, 0.2f}, {false, 0.1f}}, 0.1f},
        {{{false, 0.6f}, {false, 0.3f}}, 0.3f},
        {{{false, 0.3f}, {false, 0.6f}}, 0.3f},
        {{{false, 0.0f}}, 0.0f},
        {{{false, 0.5f}, {false, 0.0f}}, 0.5f},
    };
    Being* owner = new Being(ENTITY_ENEMY, {0, 0, 0}, true);
    Being* other = new Being(ENTITY_KIVKIV, {500, 0, 0});
    ScanBeam* beam = new ScanBeam(owner->GetHandle(), owner->Joint("a"), owner->Joint("b"), 100);
    // Joint a minus joint b, level: toward the back of the model.
    ExpectVec({0, 0, 1}, beam->beamDirection);
    EXPECT_FLOAT_EQ(1, beam->box.radius);
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(n++);
        for (const Hit& h : c.hits)
        {
            HitRecord r = {};
            r.fraction = h.fraction;
            if (h.map)
                beam->OnHitMap(nullptr, &r);
            else
                beam->OnCollide(other, &r);
        }
        EXPECT_FLOAT_EQ(c.fraction, beam->fraction);
        // The next update shows it as the beam's visible end, and starts afresh.
        beam->Update();
        const float* end = owner->Offset("b");
        EXPECT_NEAR(0, end[0], 1e-5);
        EXPECT_NEAR(0, end[1], 1e-5);
        EXPECT_NEAR(-4 + 100 * c.fraction, end[2], 1e-4);
        EXPECT_EQ(1.0f, beam->fraction);
    }
}

TEST_F(BeamTest, TheScanBeamSweepsItsRangeAlongTheFacingAndStopsAtTheFirstCreature)
{
    Being* owner = new Being(ENTITY_ENEMY, {0, 0, 0}, true);
    ScanBeam* beam = new ScanBeam(owner->GetHandle(), owner->Joint("a"), owner->Joint("b"), 100);
    Updates();
    ExpectVec({0, 10, -4}, beam->GetPosition());
    ExpectVec({0, 0, -100}, beam->GetVelocity());
    Physics();
    EXPECT_EQ(1.0f, beam->fraction) << "nothing met";
    Being* kiv = new Being(ENTITY_KIVKIV, {0, 10, -54});
    Tick();
    // From z -4, its box 1 deep, to the creature's front at -46.
    EXPECT_NEAR(0.41f, beam->fraction, 1e-3);
    EXPECT_TRUE(ObjectIDEqual(kiv->GetHandle(), beam->hitEntity));
}

TEST_F(BeamTest, TheWhipGrowsAtItsSpeedAndEndsAtItsLength)
{
    SoundRecorder sounds;
    Being* loop = new Being(ENTITY_KIVKIV, {0, 0, 0}, true);
    Whip* whip = new Whip(loop->GetHandle(), loop->Joint("tip"), 30, 100, 1000, 9);
    const ObjectID id = whip->GetHandle();
    EXPECT_TRUE(whip->flags & EF_PASS);
    ExpectVec(loop->GetDirection(), whip->GetDirection());
    int frames = 0;
    while (IDPoolGetObject(&id) && frames < 100)
    {
        Updates();
        frames++;
        if (Alive(id))
        {
            EXPECT_NEAR(2.0f * frames, whip->extension, 1e-3);
            EXPECT_NEAR(2.0f * frames, loop->Offset("tip")[2], 1e-3);
            // Its box sweeps from the owner to the tip, at the tip's height.
            const vec3 tip = loop->JointPos("tip");
            ExpectVec({0, tip.y, 0}, whip->GetPosition());
            ExpectVec({tip.x, 0, tip.z}, whip->GetVelocity());
            if (frames > 1)
            {
                EXPECT_LT(tip.z, -4) << "the tip has gone out ahead";
            }
        }
        Physics();
    }
    // Out to 30 at the 15th update, its sweep then still looking for a post; dead at the next,
    // gone at the one after.
    EXPECT_EQ(17, frames);
    EXPECT_TRUE(loop->events.empty());
    EXPECT_TRUE(sounds.Sounds().empty());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(0, loop->Offset("tip")[i]) << "the end back in place";
}

TEST_F(BeamTest, AWhipThatCannotMoveEndsAtOnce)
{
    for (float speed : {0.0f, -1.0f})
    {
        Being* loop = new Being(ENTITY_KIVKIV, {0, 0, 0}, true);
        Whip* whip = new Whip(loop->GetHandle(), loop->Joint("tip"), 30, speed, 1000, 9);
        Tick();
        EXPECT_TRUE(whip->flags & EF_DEAD) << speed;
        loop->flags |= EF_DEAD;
        Tick();
    }
    // Without a model there is no end to move.
    Being* bare = new Being(ENTITY_KIVKIV, {0, 0, 0});
    Whip* whip = new Whip(bare->GetHandle(), 0, 30, 100, 1000, 9);
    EXPECT_EQ(0, whip->whipSpd);
    Tick();
    EXPECT_TRUE(whip->flags & EF_DEAD);
}

TEST_F(BeamTest, TheWhipStunsAFoeAndTellsOnlyAStunItGave)
{
    struct Case
    {
        const char* what;
        int type;
        uint32_t flags;
        bool stunned;
        std::vector<int> events;
    } cases[] = {
        {"a foe", ENTITY_ENEMY, 0, true, {SHOTDONE_HIT}},
        {"a foe that cannot be stunned", ENTITY_ENEMY, EF_ONCE, false, {SHOTDONE_MISSED}},
        {"an invulnerable foe", ENTITY_ENEMY, EF_INVULNERABLE, false, {SHOTDONE_MISSED}},
        {"a team mate", ENTITY_KIVKIV, 0, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SoundRecorder sounds;
        Being* loop = new Being(ENTITY_KIVKIV, {0, 0, 0}, true);
        loop->answers = {{SHOTDONE_HIT, 10}};
        Being* target = new Being(c.type, {0, 10, -20});
        target->flags |= c.flags;
        Whip* whip = new Whip(loop->GetHandle(), loop->Joint("tip"), 30, 100, 1000, 9);
        const ObjectID id = whip->GetHandle();
        for (int f = 0; f < 20 && Alive(id); ++f) Tick();
        EXPECT_LT(whip->extension, 30) << "ended on the creature";
        EXPECT_EQ(c.stunned, target->GetEffectType() == CREATURE_EFFECT_STUN);
        EXPECT_EQ(c.events, loop->events);
        if (c.stunned)
        {
            ASSERT_EQ(1u, sounds.Sounds().size());
            EXPECT_EQ(10, sounds.Sounds()[0].n);
            EXPECT_FLOAT_EQ(20, sounds.Sounds()[0].pos.z) << "at the foe, z negated";
        }
        else
            EXPECT_TRUE(sounds.Sounds().empty());
        for (Entity* e : {(Entity*)target, (Entity*)loop}) e->flags |= EF_DEAD;
        Tick();
        Tick();
    }
}

TEST_F(BeamTest, TheWhipEndsOnAWallUnlessItPullsItsOwner)
{
    Being* loop = new Being(ENTITY_KIVKIV, {0, 0, 0}, true);
    Whip* whip = new Whip(loop->GetHandle(), loop->Joint("tip"), 30, 100, 1000, 9);
    HitRecord r = {};
    r.fraction = 0.5f;
    loop->SetState(9);
    whip->OnHitMap(nullptr, &r);
    EXPECT_FALSE(whip->flags & EF_DEAD) << "grappling";
    loop->SetState(0);
    whip->OnHitMap(nullptr, &r);
    EXPECT_TRUE(whip->flags & EF_DEAD);
}

TEST_F(BeamTest, TheWhipOnAPostPullsItsOwnerAlongUntilItHasShrunk)
{
    SoundRecorder sounds;
    Being* loop = new Being(ENTITY_KIVKIV, {0, 0, 0}, true);
    loop->answers = {{SHOTDONE_ANCHORED, 9}};
    // Above the owner's box, so that the owner passes under it.
    Post* post = new Post({0, 11, -40});
    Whip* whip = new Whip(loop->GetHandle(), loop->Joint("tip"), 60, 100, 1000, 7);
    const ObjectID id = whip->GetHandle();
    int f = 0;
    while (loop->GetState() != 7 && f++ < 40) Tick();
    ASSERT_EQ(7, loop->GetState()) << "grappling";
    EXPECT_EQ(std::vector<int>{SHOTDONE_ANCHORED}, loop->events);
    ASSERT_EQ(1u, sounds.Sounds().size());
    EXPECT_EQ(9, sounds.Sounds()[0].n);
    EXPECT_FLOAT_EQ(40, sounds.Sounds()[0].pos.z) << "at the post";
    const float reached = whip->extension;
    EXPECT_LT(reached, 60);
    // Now the owner travels along its facing at the whip's speed while the whip shrinks; the
    // post touched again changes nothing.
    int pulled = 0;
    while (Alive(id) && pulled < 100)
    {
        const float z = loop->GetPosition().z;
        Tick();
        pulled++;
        if (Alive(id))
        {
            EXPECT_NEAR(z - 2, loop->GetPosition().z, 1e-3) << pulled;
        }
    }
    EXPECT_EQ((int)ceilf(reached / 2 - 1e-4f), pulled);
    EXPECT_EQ(std::vector<int>{SHOTDONE_ANCHORED}, loop->events);
    EXPECT_TRUE(loop->IsAtRest()) << "stopped once the whip is in";
    EXPECT_TRUE(Alive(post->GetHandle()));
}

// A post first met by the sweep of the step that brings the whip to its whole length holds it
// as one met earlier does: the pull follows, whatever the frame's length made of that step.
TEST_F(BeamTest, AWhipThatMeetsAPostOnItsLastStepStillPullsItsOwner)
{
    Being* loop = new Being(ENTITY_KIVKIV, {0, 0, 0}, true);
    // Its near face at z -31.5: the sweep, out to the tip at -4 less the extension, first meets
    // it at the whole length of 30.
    new Post({0, 11, -33.5f});
    Whip* whip = new Whip(loop->GetHandle(), loop->Joint("tip"), 30, 100, 1000, 7);
    const ObjectID id = whip->GetHandle();
    int f = 0;
    while (loop->GetState() != 7 && f++ < 40 && Alive(id)) Tick();
    ASSERT_EQ(7, loop->GetState()) << "grappling";
    EXPECT_NEAR(30, whip->extension, 1e-3) << "met on the last step";
    const float z = loop->GetPosition().z;
    Tick();
    ASSERT_TRUE(Alive(id)) << "it holds on";
    EXPECT_NEAR(z - 2, loop->GetPosition().z, 1e-3) << "and pulls";
}

TEST_F(BeamTest, ABeamWhoseJointsTheModelLacksStaysWhereItWasMade)
{
    Being* owner = new Being(ENTITY_ENEMY, {100, 0, 100}, true);
    const int none = owner->Joint("nowhere");
    ASSERT_EQ(-1, none);
    std::vector<Projectile*> beams = {
        new FrostBeam(owner->GetHandle(), {2, 2, 2}, none, owner->Joint("b"), nullptr, nullptr,
                      nullptr, 0, 0, 0),
        new FrostBeam(owner->GetHandle(), {2, 2, 2}, owner->Joint("a"), 99, nullptr, nullptr,
                      nullptr, 0, 0, 0),
        new ScanBeam(owner->GetHandle(), none, owner->Joint("b"), 100),
        new Whip(owner->GetHandle(), none, 10, 100, 1000, 9)};
    for (Projectile* p : beams) p->SetPosition({5, 6, 7});
    Updates();
    for (Projectile* p : beams)
    {
        SCOPED_TRACE(p->subtype);
        ExpectVec({5, 6, 7}, p->GetPosition());
        ExpectVec({0, 0, 0}, p->GetVelocity());
    }
    // The whip still ends at its length, 2 units a frame: out to 10 at the fifth update, dead
    // at the sixth.
    const ObjectID whip = beams[3]->GetHandle();
    Physics();
    for (int f = 0; f < 5; ++f) Tick();
    EXPECT_FALSE(Alive(whip));
}
