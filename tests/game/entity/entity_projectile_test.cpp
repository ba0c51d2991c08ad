// The projectile base: its life bound to its owner's, the owner never touched
// (also after the shot changed hands), no gravity, and the report to the owner
// with the sound it answers.
#include "entity_testing.h"
#include "platform/core/errorlog.h"
#include "support/engine.h"

namespace
{

// An owner that answers its projectiles' reports with a sound number.
class ReportedOwner : public TestEntity
{
public:
    // An answer below 0, the default, means the owner records the report but leaves the sound
    // number as it was preset.
    explicit ReportedOwner(const char* id, int answer = -1) : TestEntity(id), answer(answer) {}
    int OnMessage(int msg, intptr_t a, intptr_t b) override
    {
        if (msg == MSG_SHOTDONE)
        {
            // The report carries the event in a, and in b a pointer to the sound number, through
            // which the owner hands back its answer. The preset value is recorded before it can be
            // overwritten.
            int* sound = (int*)b;
            preset.push_back(*sound);
            events.push_back((int)a);
            if (answer >= 0) *sound = answer;
        }
        return TestEntity::OnMessage(msg, a, b);
    }
    int answer;
    std::vector<int> events, preset;
};

// A projectile with the base's own handling, told what reaches its class.
class BaseShot : public Projectile
{
public:
    BaseShot(const ObjectID& owner, vec3 at) : Projectile(PROJECTILE_SHOT, owner)
    {
        for (int k = 0; k < 3; k++) box.min[k] = -4, box.max[k] = 4;
        box.radius = 4;
        SetPosition(at);
    }
    int OnMessage(int msg, intptr_t a, intptr_t b) override
    {
        // Only messages that get as far as this class are counted, so the tests can tell what the
        // base holds back. Everything is still passed on to Projectile afterwards.
        if (msg == MSG_UPDATE) updates++;
        if (msg == MSG_COLLIDE) collided.push_back(((Entity*)a)->name);
        return Projectile::OnMessage(msg, a, b);
    }
    int updates = 0;
    std::vector<std::string> collided;
};

class ProjectileBase : public EntityTest
{
};

// Ending takes two updates: the first one without an owner marks the shot dead but leaves it
// allocated, so its flags can still be read, and the next one deletes it. The shot is therefore on
// the heap and is not deleted here.
TEST_F(ProjectileBase, EndsOneUpdateAfterItsOwnerIsGoneOrCutLoose)
{
    for (bool cutLoose : {false, true})
    {
        SCOPED_TRACE(cutLoose ? "cut loose" : "owner deleted");
        ErrorLogClear();
        TestEntity* owner = new TestEntity("owner");
        BaseShot* shot = new BaseShot(owner->GetHandle(), {100, 0, 0});
        // Kept for the last lookup, when the pointer is no longer valid.
        const ObjectID id = shot->GetHandle();
        EntityUpdateAll();
        EXPECT_EQ(1, shot->updates) << "its class updates while the owner lives";
        if (cutLoose)
            shot->SetOwner(NULL_OBJECTID);
        else
            delete owner;
        EntityUpdateAll();
        EXPECT_EQ(1, shot->updates) << "no update of its class without an owner";
        EXPECT_TRUE(shot->flags & EF_DEAD);
        EntityUpdateAll();
        EXPECT_EQ(nullptr, IDPoolGet<Projectile>(id));
        EXPECT_EQ(0, ErrorLogCount()) << "an owner gone later is no fault";
        // Only in this case did the owner outlive the shot; in the other it was deleted above.
        if (cutLoose) delete owner;
    }
}

TEST_F(ProjectileBase, NeverFalls)
{
    // A fall speed is set so that gravity has something to give; the shot staying at rest then
    // shows it took none of it.
    EntitySetDownSpeed(300);
    TestEntity owner("owner");
    BaseShot shot(owner.GetHandle(), {100, 0, 0});
    EntityGravity();
    EXPECT_TRUE(shot.IsAtRest());
}

TEST_F(ProjectileBase, TouchesEveryoneButItsOwnerAlsoAfterChangingHands)
{
    TestEntity first("first", ENTITY_ENEMY, 0, {0, 0, 0});
    TestEntity second("second", ENTITY_KIVKIV, 0, {0, 0, 0});
    BaseShot shot(first.GetHandle(), {0, 0, 0});
    HitRecord h{};
    // The contacts are reported by direct calls, without a physics step. One with the current
    // owner never reaches the class as MSG_COLLIDE, so only the other entity is recorded.
    shot.OnCollide(&first, &h);
    shot.OnCollide(&second, &h);
    EXPECT_EQ(std::vector<std::string>{"second"}, shot.collided);
    // The owner is looked at per contact, not remembered from construction: first can now be hit
    // and second is spared.
    shot.SetOwner(second.GetHandle());
    shot.collided.clear();
    shot.OnCollide(&first, &h);
    shot.OnCollide(&second, &h);
    EXPECT_EQ(std::vector<std::string>{"first"}, shot.collided) << "the new owner is spared";
}

TEST_F(ProjectileBase, TheOwnerIsToldAndTheSoundItAnswersPlaysAtTheProjectile)
{
    SoundRecorder sounds;
    ReportedOwner quiet("quiet"), loud("loud", 5);
    BaseShot a(quiet.GetHandle(), {1, 2, 3}), b(loud.GetHandle(), {1, 2, 3});
    // quiet leaves the preset -1 in place, so that is what TellOwner returns; loud replaces it
    // with 5.
    EXPECT_EQ(-1, a.TellOwner(SHOTDONE_MISSED));
    EXPECT_EQ(5, b.TellOwner(SHOTDONE_HIT));
    EXPECT_EQ(std::vector<int>{-1}, quiet.preset);
    EXPECT_EQ(std::vector<int>{SHOTDONE_MISSED}, quiet.events);
    EXPECT_EQ(std::vector<int>{-1}, loud.preset) << "the answer is preset to none";
    EXPECT_EQ(std::vector<int>{SHOTDONE_HIT}, loud.events);
    // A sound number of -1 plays nothing and returns 0, so TellOwner's result can be passed
    // straight on. That is why just one sound is recorded below, the one from b.
    EXPECT_EQ(0u, a.PlaySound(-1));
    b.PlaySound(5);
    ASSERT_EQ(1u, sounds.Sounds().size());
    EXPECT_EQ(5, sounds.Sounds()[0].n);
    EXPECT_FLOAT_EQ(-3, sounds.Sounds()[0].pos.z) << "audio space has z negated";
    b.SetOwner(NULL_OBJECTID);
    EXPECT_EQ(-1, b.TellOwner(SHOTDONE_HIT)) << "no owner, no answer";
}

TEST_F(ProjectileBase, AFoeIsACreatureOfTheOtherTypeThanTheOwners)
{
    TestEntity kiv("kiv", ENTITY_KIVKIV), mate("mate", ENTITY_KIVKIV), foe("foe", ENTITY_ENEMY);
    TestEntity object("object", ENTITY_OBJECT), item("item", ENTITY_ITEM);
    // With a kivkiv as owner only the enemy is a foe. A mate of the same type, an object, an item
    // and the shot itself are not.
    BaseShot shot(kiv.GetHandle(), {0, 0, 0});
    EXPECT_TRUE(shot.IsFoe(&foe));
    EXPECT_FALSE(shot.IsFoe(&mate));
    EXPECT_FALSE(shot.IsFoe(&object));
    EXPECT_FALSE(shot.IsFoe(&item));
    EXPECT_FALSE(shot.IsFoe(&shot));
    // The owner's type is what the other is compared with, so the same enemy stops being a foe
    // once the owner is gone.
    shot.SetOwner(NULL_OBJECTID);
    EXPECT_FALSE(shot.IsFoe(&foe)) << "no owner, no foe";
}

} // namespace
