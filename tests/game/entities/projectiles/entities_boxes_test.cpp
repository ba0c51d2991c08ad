// The owner-bound boxes: the push running ahead of its creature, the wrench
// and the hit boxes following their joints and their owner's facing, what a
// hit box does to each kind of thing it touches, and the teleport's probe.
#include "entities_projectile_testing.h"
#include "game/entities/mapobjects/block.h"
#include "game/entities/mapobjects/movers.h"
#include "game/entities/mapobjects/steak.h"
#include "game/entities/mapobjects/switches.h"
#include "game/entities/projectiles/boxes.h"

#include <functional>

namespace
{

class BoxesTest : public ProjectileTest
{
};

TEST_F(BoxesTest, APushBoxRunsAheadOfItsOwnerUntilThePushEnds)
{
    Fighter* tug = NewFighter(ENTITY_KIVKIV, {10, 0, 20}, {1, 0, 0});
    tug->SetState(9); // two frames of 200 ms: the push
    PushBox* push = new PushBox(tug->GetHandle(), 100);
    const ObjectID id = push->GetHandle();
    EXPECT_EQ(EF_NONSOLID | EF_NOMAPCOLLIDE | EF_PASS, push->flags);
    EXPECT_FLOAT_EQ(10 + 2 * 8, push->position.x) << "twice the owner's radius before it";
    EXPECT_FLOAT_EQ(0, push->position.y);
    EXPECT_FLOAT_EQ(20, push->position.z);
    EXPECT_FLOAT_EQ(1, push->direction.x);
    for (int k = 0; k < 3; k++)
    {
        EXPECT_FLOAT_EQ(tug->box.min[k], push->box.min[k]);
        EXPECT_FLOAT_EQ(tug->box.max[k], push->box.max[k]);
    }
    EXPECT_FLOAT_EQ(8, push->box.radius);
    Tick(20);
    EXPECT_NEAR(26 + 100 * 0.02, push->position.x, 1e-4) << "speed x the frame's time";
    Tick(20);
    EXPECT_NEAR(26 + 2 * 100 * 0.02, push->position.x, 1e-4);
    // The push animation runs out at its last frame; the box goes at its next update.
    for (int i = 0; i < 40 && IDPoolGet<PushBox>(id); i++) Tick(20);
    EXPECT_EQ(nullptr, IDPoolGet<PushBox>(id));
    EXPECT_TRUE(InstanceIsStateEnd(tug->GetModel()));
}

// The wrench and the segment box sweep from one joint to the other and face their owner's way,
// whichever way that is: what they touch judges where they come from by it.
TEST_F(BoxesTest, SweptBoxesFollowTheirJointsAndFaceTheirOwnersWay)
{
    const vec3 facings[] = {{0, 0, -1}, {1, 0, 0}, {0, 0, 1}, {-0.6f, 0, 0.8f}};
    for (const vec3& f : facings)
    {
        SCOPED_TRACE(testing::Message() << "facing " << f.x << "," << f.z);
        Fighter* owner = NewFighter(ENTITY_KIVKIV, {40, 16, -40}, f);
        owner->SetState(9);
        const int body = InstanceFindJoint(owner->GetModel(), "body");
        const int tip = InstanceFindJoint(owner->GetModel(), "tip");
        ASSERT_GE(body, 0);
        ASSERT_GE(tip, 0);
        Projectile* boxes[] = {new WrenchBox(owner->GetHandle(), {2, 2, 2}, body, tip),
                               new SegmentHitBox(owner->GetHandle(), {2, 2, 2}, body, tip)};
        EXPECT_TRUE(boxes[0]->flags & EF_NOMAPCOLLIDE);
        EXPECT_FALSE(boxes[1]->flags & EF_NOMAPCOLLIDE) << "a blow is stopped by walls";
        InstanceAnimateAll(); // the joints are placed where the model is drawn
        for (Projectile* b : boxes) b->Update();
        const vec3 a = JointAt(owner, "body"), z = JointAt(owner, "tip");
        for (Projectile* b : boxes)
        {
            EXPECT_NEAR(f.x, b->direction.x, 1e-6);
            EXPECT_NEAR(f.z, b->direction.z, 1e-6);
            EXPECT_NEAR(a.x, b->position.x, 1e-4);
            EXPECT_NEAR(a.y, b->position.y, 1e-4);
            EXPECT_NEAR(a.z, b->position.z, 1e-4);
            EXPECT_NEAR(z.x - a.x, b->velocity.x, 1e-4);
            EXPECT_NEAR(z.z - a.z, b->velocity.z, 1e-4);
            EXPECT_NEAR(12 * f.x, b->velocity.x, 0.02) << "the tip is 12 before the body";
            EXPECT_NEAR(12 * f.z, b->velocity.z, 0.02);
            delete b;
        }
        delete owner;
    }
}

TEST_F(BoxesTest, AHitBoxKeepsToItsJointAndMovesOneUnitAlongTheFacing)
{
    Fighter* owner = NewFighter(ENTITY_KIVKIV, {0, 16, 0}, {0, 0, 1});
    owner->SetState(9);
    HitBox* hit =
        new HitBox(owner->GetHandle(), {3, 3, 3}, InstanceFindJoint(owner->GetModel(), "tip"));
    EXPECT_NEAR(sqrtf(27), hit->box.radius, 1e-5);
    InstanceAnimateAll();
    hit->Update();
    const vec3 tip = JointAt(owner, "tip");
    EXPECT_NEAR(tip.z, hit->position.z, 1e-4);
    EXPECT_NEAR(12, hit->position.z, 0.02);
    EXPECT_FLOAT_EQ(1, hit->velocity.z);
    EXPECT_FLOAT_EQ(1, hit->direction.z);
    // Without its joint the box stays where it was made, and still ends with the attack.
    HitBox* lost = new HitBox(owner->GetHandle(), {3, 3, 3}, -1);
    lost->SetPosition({5, 5, 5});
    lost->Update();
    EXPECT_FLOAT_EQ(5, lost->position.x);
    EXPECT_TRUE(lost->IsAtRest());
}

// What a hit box does to what it touches: the first foe is hurt and the attack runs on;
// anything else ends it with the attack cut short. Either way the box is gone and the owner's
// answer plays at the box.
TEST_F(BoxesTest, WhatAHitBoxDoesToWhatItTouches)
{
    struct Case
    {
        const char* what;
        int type;          // of the touched thing; -1: the level
        bool creature;     // a Creature, else a plain entity
        uint32_t flags;    // on the touched thing
        bool invulnerable; // a foe blinking after a hit
        bool hurt;         // it lost a hit point
        int event;         // told to the owner
    } cases[] = {
        {"a team mate", ENTITY_KIVKIV, true, 0, false, false, SHOTDONE_MISSED},
        {"a foe that is a door", ENTITY_ENEMY, true, EF_DOOR, false, false, SHOTDONE_MISSED},
        {"a map object (a block)", ENTITY_OBJECT, false, 0, false, false, SHOTDONE_MISSED},
        {"an invulnerable foe", ENTITY_ENEMY, true, 0, true, false, SHOTDONE_MISSED},
        {"a foe", ENTITY_ENEMY, true, 0, false, true, SHOTDONE_HIT},
        {"the level", -1, false, 0, false, false, SHOTDONE_MISSED},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SoundRecorder sounds;
        Fighter* owner = NewFighter(ENTITY_KIVKIV);
        owner->answers = {{SHOTDONE_MISSED, 4}, {SHOTDONE_HIT, 5}};
        owner->SetState(9);
        HitBox* box = new HitBox(owner->GetHandle(), {3, 3, 3}, -1);
        box->SetPosition({7, 8, 9});
        box->SetDirection({0, 0, 1});
        const ObjectID id = box->GetHandle();
        Entity* other = nullptr;
        Fighter* target = nullptr;
        if (c.creature)
            other = target = NewFighter(c.type, {7, 8, 12});
        else if (c.type >= 0)
            other = new Obstacle(c.type, {7, 8, 12});
        if (other) other->flags |= c.flags;
        if (c.invulnerable) target->Damage(1);
        const int hpBefore = target ? target->hp : 0;
        HitRecord h{};
        h.fraction = 0.5f;
        if (other)
            box->OnCollide(other, &h);
        else
            box->OnHitMap(nullptr, &h);
        EXPECT_TRUE(box->flags & EF_DEAD);
        if (target)
        {
            EXPECT_EQ(hpBefore - (c.hurt ? 1 : 0), target->hp);
        }
        EXPECT_EQ(std::vector<int>{c.event}, owner->reports);
        EXPECT_EQ(c.hurt ? 9 : 0, owner->GetState()) << "a miss cuts the attack short";
        const int answer = c.hurt ? 5 : 4;
        ASSERT_EQ(1, sounds.Count(answer));
        for (const SoundRecord& r : sounds.Sounds())
            if (r.n == answer)
            {
                EXPECT_FLOAT_EQ(7, r.pos.x) << "played at the box";
                EXPECT_FLOAT_EQ(-9, r.pos.z);
            }
        // Ended, it touches nothing more in the same physics step.
        Fighter* second = NewFighter(ENTITY_ENEMY, {7, 8, 6});
        box->OnCollide(second, &h);
        EXPECT_EQ(3, second->hp);
        EXPECT_EQ(1u, owner->reports.size());
        EntityUpdateAll(); // told it is removed
        EntityUpdateAll(); // deleted
        EXPECT_EQ(nullptr, IDPoolGet<HitBox>(id));
        EntityDestroyAllLists();
    }
}

// Every map object that a hit box can touch takes the box out (it absorbs shots), and the box
// still tells its owner first: the attack is cut short and the owner's answer plays. A doodad is
// moved outside the physics step's collisions altogether: the attack runs on through it.
TEST_F(BoxesTest, AHitBoxTouchingAMapObjectTellsItsOwnerBeforeItGoes)
{
    struct Case
    {
        const char* what;
        std::function<MapObject*()> make;
        bool touched;
    } cases[] = {
        {"a block", [] { return new ::Block(); }, true},
        {"a button", [] { return new Button(); }, true},
        {"a lever", [] { return new Lever(); }, true},
        {"a platform", [] { return new Platform(); }, true},
        {"a door",
         []
         {
             auto* d = new Platform();
             d->flags |= EF_DOOR | EF_INACTIVE;
             return d;
         },
         true},
        {"a whip anchor", [] { return new Steak(); }, true},
        {"a doodad", [] { return new Doodad(); }, false},
    };
    // A stomp of the team's and an enemy's blow swept along its weapon.
    const struct
    {
        const char* who;
        int type;
        bool segment;
    } attackers[] = {{"a creature's stomp", ENTITY_KIVKIV, false},
                     {"an enemy's blow", ENTITY_ENEMY, true}};
    for (const Case& c : cases)
        for (const auto& a : attackers)
        {
            SCOPED_TRACE(testing::Message() << a.who << " on " << c.what);
            SoundRecorder sounds;
            Fighter* owner = NewFighter(a.type, {-60, 16, 0});
            owner->answers = {{SHOTDONE_MISSED, 4}, {SHOTDONE_HIT, 5}};
            owner->SetState(9);
            MapObject* object = c.make();
            for (int k = 0; k < 3; k++) object->box.min[k] = -8, object->box.max[k] = 8;
            object->SetPosition({40, 16, 0});
            const ObjectID objectId = object->GetHandle();
            HitBox* box = a.segment ? new SegmentHitBox(owner->GetHandle(), {3, 3, 3}, -1, -1)
                                    : new HitBox(owner->GetHandle(), {3, 3, 3}, -1);
            box->SetPosition({40, 20, 2}); // inside the object's box
            const ObjectID boxId = box->GetHandle();
            Tick();
            if (!c.touched)
            {
                EXPECT_TRUE(owner->reports.empty());
                EXPECT_EQ(9, owner->GetState()) << "the attack runs on";
                EXPECT_FALSE(box->flags & EF_DEAD);
            }
            else
            {
                EXPECT_EQ(std::vector<int>{SHOTDONE_MISSED}, owner->reports);
                EXPECT_EQ(0, owner->GetState()) << "the attack is cut short";
                EXPECT_EQ(1, sounds.Count(4)) << "the owner's answer plays";
                EXPECT_TRUE(box->flags & EF_DEAD);
            }
            Tick();
            Tick();
            EXPECT_EQ(c.touched, IDPoolGet<HitBox>(boxId) == nullptr);
            EXPECT_NE(nullptr, IDPoolGet<MapObject>(objectId))
                << "only a stomp of Trample's breaks";
            EXPECT_EQ(c.touched ? 1u : 0u, owner->reports.size()) << "told once";
            EntityDestroyAllLists();
        }
}

TEST_F(BoxesTest, AStompThatBreaksABlockEndsWithEventZero)
{
    SoundRecorder sounds;
    KivKiv* trample = Spawn("KivKivTrample", {-60, 16, 0});
    ASSERT_NE(nullptr, trample);
    trample->SetState(9);
    ::Block* block = new ::Block();
    for (int k = 0; k < 3; k++) block->box.min[k] = -8, block->box.max[k] = 8;
    block->SetPosition({40, 16, 0});
    const ObjectID blockId = block->GetHandle();
    HitBox* stomp = new HitBox(trample->GetHandle(), {3, 3, 3}, -1);
    stomp->SetPosition({40, 12, 0});
    const ObjectID stompId = stomp->GetHandle();
    Tick();
    EXPECT_EQ(1, sounds.Count(4)) << "the stomp's thud on nothing it could hurt";
    EXPECT_EQ(0, sounds.Count(5));
    EXPECT_EQ(0, trample->GetState()) << "cut short";
    Tick();
    Tick();
    EXPECT_EQ(nullptr, IDPoolGet<::Block>(blockId)) << "broken";
    EXPECT_EQ(nullptr, IDPoolGet<HitBox>(stompId));
    EXPECT_EQ(1, sounds.Count(4));
}

TEST_F(BoxesTest, AStompSweptIntoTwoFoesHurtsOnlyOne)
{
    Fighter* owner = NewFighter(ENTITY_KIVKIV, {0, 16, 0}, {0, 0, -1});
    owner->SetState(9);
    Fighter* near = NewFighter(ENTITY_ENEMY, {0, 16, -24});
    Fighter* far = NewFighter(ENTITY_ENEMY, {0, 16, -28});
    new SegmentHitBox(owner->GetHandle(), {6, 6, 6}, InstanceFindJoint(owner->GetModel(), "body"),
                      InstanceFindJoint(owner->GetModel(), "tip"));
    Tick();
    EXPECT_EQ(5, near->hp + far->hp) << "one of the two lost a hit point";
    EXPECT_EQ(std::vector<int>{SHOTDONE_HIT}, owner->reports);
    EXPECT_EQ(9, owner->GetState());
}

TEST_F(BoxesTest, ABoxWhoseOwnerIsGoneEndsWithoutHurtingOrTelling)
{
    Fighter* owner = NewFighter(ENTITY_KIVKIV);
    Fighter* foe = NewFighter(ENTITY_ENEMY, {0, 0, -10});
    HitBox* box = new HitBox(owner->GetHandle(), {3, 3, 3}, -1);
    const ObjectID id = box->GetHandle();
    delete owner;
    HitRecord h{};
    box->OnCollide(foe, &h);
    EXPECT_EQ(3, foe->hp);
    EntityUpdateAll();
    EXPECT_TRUE(box->flags & EF_DEAD);
    EntityUpdateAll();
    EXPECT_EQ(nullptr, IDPoolGet<HitBox>(id));
    EXPECT_TRUE(Log().empty());
}

// The probe tries the creature's box at the destination for one physics step.
class ProbeTest : public ProjectileTest
{
protected:
    // The live probe (not yet ended), found in the entity list; else the null handle.
    static ObjectID Probe()
    {
        for (const ObjectID& id : EntityListHandles())
            if (TeleportProbe* p = IDPoolGet<TeleportProbe>(id); p && !(p->flags & EF_DEAD))
                return id;
        return NULL_OBJECTID;
    }
};

TEST_F(ProbeTest, AFreeDestinationStartsTheTeleportAfterOnePhysicsStep)
{
    SoundRecorder sounds;
    Fighter* kiv = NewFighter(ENTITY_KIVKIV, {0, 16, 0});
    kiv->Teleport({200, 16, 0});
    TeleportProbe* probe = IDPoolGet<TeleportProbe>(Probe());
    ASSERT_NE(nullptr, probe);
    EXPECT_FLOAT_EQ(200, probe->position.x) << "at the destination from the start";
    EXPECT_FLOAT_EQ(kiv->box.max[1], probe->box.max[1]) << "with the creature's box";
    ASSERT_EQ(CREATURE_EFFECT_TELEPORT, kiv->GetEffectType());
    EXPECT_FALSE(kiv->effect->started);
    EXPECT_TRUE(kiv->flags & EF_INVULNERABLE) << "untouchable while it waits";
    Tick(); // the probe's first update, then its physics step
    EXPECT_FALSE(kiv->effect->started);
    EXPECT_EQ(0, sounds.Count(37));
    Tick();
    ASSERT_EQ(CREATURE_EFFECT_TELEPORT, kiv->GetEffectType());
    EXPECT_TRUE(kiv->effect->started);
    EXPECT_EQ(1, sounds.Count(37));
    EXPECT_TRUE(ObjectIDEqual(NULL_OBJECTID, Probe())) << "the probe is done";
    for (int i = 0; i < 60; i++) Tick();
    EXPECT_FLOAT_EQ(200, kiv->position.x);
    EXPECT_EQ(CREATURE_EFFECT_NONE, kiv->GetEffectType());
    EXPECT_FALSE(kiv->flags & EF_INVULNERABLE);
}

TEST_F(ProbeTest, ASolidEntityAtTheDestinationCancelsIt)
{
    struct Case
    {
        const char* what;
        uint32_t flags;
        bool cancelled;
    } cases[] = {{"a solid post", 0, true}, {"a non-solid post", EF_NONSOLID, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SoundRecorder sounds;
        Fighter* kiv = NewFighter(ENTITY_KIVKIV, {0, 16, 0});
        new Obstacle(ENTITY_OBJECT, {204, 16, 0}, 8, c.flags);
        kiv->Teleport({200, 16, 0});
        Tick();
        Tick();
        EXPECT_EQ(c.cancelled ? CREATURE_EFFECT_NONE : CREATURE_EFFECT_TELEPORT,
                  kiv->GetEffectType());
        EXPECT_EQ(c.cancelled ? 0 : 1, sounds.Count(37));
        if (c.cancelled)
        {
            EXPECT_FALSE(kiv->flags & EF_INVULNERABLE) << "vulnerable again";
            EXPECT_TRUE(kiv->Damage(1));
            EXPECT_FLOAT_EQ(0, kiv->position.x) << "it stays";
        }
        EXPECT_TRUE(ObjectIDEqual(NULL_OBJECTID, Probe()));
        EntityDestroyAllLists();
    }
}

// A probe cut loose (a shield or a guard sets any projectile's owner to none) ends without its
// update: the creature's waiting teleport goes with it, and the creature can be hurt and can
// teleport again.
TEST_F(ProbeTest, AProbeCutLooseCancelsItsTeleport)
{
    Fighter* kiv = NewFighter(ENTITY_KIVKIV, {0, 16, 0});
    kiv->Teleport({200, 16, 0});
    IDPoolGet<TeleportProbe>(Probe())->SetOwner(NULL_OBJECTID);
    Tick();
    Tick();
    EXPECT_TRUE(ObjectIDEqual(NULL_OBJECTID, Probe()));
    EXPECT_EQ(CREATURE_EFFECT_NONE, kiv->GetEffectType());
    EXPECT_FALSE(kiv->flags & EF_INVULNERABLE);
    kiv->Teleport({200, 16, 0});
    EXPECT_EQ(CREATURE_EFFECT_TELEPORT, kiv->GetEffectType()) << "it can teleport again";
}

// A creature that teleports from its own update makes its probe after the projectiles were
// updated: the probe meets its first physics step at the destination, not at the map's
// origin, where something solid stands.
TEST_F(ProbeTest, AProbeMadeDuringTheEntityWalkIsTriedAtTheDestination)
{
    class Jumper : public Fighter
    {
    public:
        Jumper() : Fighter(ENTITY_ENEMY) {}
        int OnMessage(int msg, intptr_t a, intptr_t b) override
        {
            if (msg == MSG_UPDATE && !jumped)
            {
                jumped = true;
                Teleport({200, 16, 0});
            }
            return Fighter::OnMessage(msg, a, b);
        }
        bool jumped = false;
    };
    SoundRecorder sounds;
    Jumper* enemy = new Jumper();
    ASSERT_NE(0, enemy->Load("Fighter"));
    enemy->SetPosition({0, 16, 100});
    new Obstacle(ENTITY_OBJECT, {0, 0, 0}, 32);
    Tick();
    ASSERT_TRUE(enemy->jumped);
    Tick();
    Tick();
    ASSERT_EQ(CREATURE_EFFECT_TELEPORT, enemy->GetEffectType());
    EXPECT_TRUE(enemy->effect->started);
}

TEST_F(ProbeTest, AProbeForSomethingThatIsNoCreatureInstallsNothing)
{
    Obstacle* post = new Obstacle(ENTITY_OBJECT, {0, 0, 0});
    TeleportProbe* probe = new TeleportProbe(post->GetHandle(), {50, 0, 0});
    Tick();
    EXPECT_TRUE(probe->flags & EF_DEAD) << "no creature: it ends";
    EXPECT_FLOAT_EQ(0, post->position.x);
}

} // namespace
