// Shots, model shots, fireballs, spikes and gas clouds: bounces off walls and
// what is not a foe, the first foe hurt and the owner's answer played at it, a
// shot taken over by a reflector, the flight sound's life, a spike's rise and
// fall, and a gas cloud's life and reach.
#include "entities_projectile_testing.h"
#include "game/entities/projectiles/shots.h"
#include "gfx/2d/texture.h"
#include "gfx/scene/mesh.h"
#include "gfx/scene/model.h"
#include "platform/audio/audio.h"

#include <memory>

namespace
{

// Fixture for the shot tests. A test that needs walls calls UseRoom, which hooks the level held by
// L into the world. The other tests either tick without that room or call OnCollide by hand, so
// that only the collision answer itself is tested.
class ShotsTest : public ProjectileTest
{
protected:
    // The order matters: the world only borrows the level from L, so the pointer is cleared before
    // the base class tears the world down, and L is freed last.
    void TearDown() override
    {
        if (world) world->level = nullptr; // the fixture's level is the test's own
        ProjectileTest::TearDown();
        L.reset();
    }
    // The ASSERT leaves only this helper, not the test that called it. On a failed compile
    // world->level therefore stays as it was.
    void UseRoom()
    {
        L = std::make_unique<CompiledLevel>(MapFixtureRoom());
        ASSERT_NE(nullptr, L->level);
        world->level = L->level;
    }
    // A plain shot of half size 4 at p, flying along f.
    Shot* NewShot(const ObjectID& owner, vec3 p, vec3 f, float speed, bool bounce, int allowed)
    {
        // The last argument is the flight sound's number; -1 flies silently, so these tests need
        // no audio device.
        Shot* s = new Shot(owner, speed, bounce, allowed, -1);
        // A plain Shot gets no model here to take a box from, so the bounds are filled in by hand,
        // and before BuildPlanes is called. The radius of 4 is the half side of the cube, not the
        // distance to its corner.
        for (int k = 0; k < 3; k++) s->box.min[k] = -4, s->box.max[k] = 4;
        s->box.radius = 4;
        s->box.BuildPlanes();
        s->SetPosition(p);
        s->SetDirection(f);
        return s;
    }
    // Owns the compiled level for as long as the world points at it; empty in tests that do not
    // call UseRoom.
    std::unique_ptr<CompiledLevel> L;
};

// In the room (x from 0 to 512) a shot flies back and forth along x until its bounces are
// used; it ends at the wall after them.
TEST_F(ShotsTest, AShotEndsAtTheWallAfterItsBounces)
{
    UseRoom();
    // endsAtWall is the number of the wall touch that kills the shot. The allowance counts only
    // together with bounce: {false, 3} dies at the first wall just as {true, 0} does, while {true,
    // 3} turns back three times and dies at the fourth.
    struct Case
    {
        bool bounce;
        int allowed;
        int endsAtWall;
    } cases[] = {{false, 0, 1}, {false, 3, 1}, {true, 0, 1}, {true, 3, 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "bounce " << c.bounce << ", allowed " << c.allowed);
        // The owner stands at z -100 and the shot flies along z -256, so the owner is never in the
        // line of flight.
        Fighter* owner = NewFighter(ENTITY_ENEMY, {256, 100, -100});
        Shot* s =
            NewShot(owner->GetHandle(), {256, 100, -256}, {1, 0, 0}, 5000, c.bounce, c.allowed);
        EXPECT_EQ(c.bounce, (s->flags & EF_PASS) != 0) << "a bouncing shot passes map objects";
        int walls = 0;
        float lastX = s->position.x;
        bool goingRight = true;
        // The cap of 200 ticks keeps a shot that never ends from hanging the test; the ASSERT
        // after the loop reports it. The loop stops at the tick that sets EF_DEAD, and the dead
        // shot is still read after it.
        for (int i = 0; i < 200 && !(s->flags & EF_DEAD); i++)
        {
            Tick();
            const bool right = s->direction.x > 0;
            // A wall is seen as a flip of the x direction or as the shot's death, and a tick
            // counts one at most. With three bounces allowed the flips come at the right, left and
            // right walls, and the death at the left one makes four. Two bounces within one tick
            // would cancel out and go uncounted, so the speed has to stay low enough for the
            // room's width.
            if (right != goingRight || (s->flags & EF_DEAD)) walls++;
            goingRight = right;
            lastX = s->position.x;
        }
        ASSERT_TRUE(s->flags & EF_DEAD);
        EXPECT_EQ(c.endsAtWall, walls);
        // The last touch ends the shot and is not a bounce, hence one less than the walls.
        EXPECT_EQ(c.endsAtWall - 1, s->bounces);
        // The centre stops short of the wall by the box's half size of 4, so about 4 or 508 is
        // expected; 10 and 502 leave some slack.
        EXPECT_TRUE(lastX < 10 || lastX > 502) << "at a wall: " << lastX;
        // Clears the owner and the shot before the next case starts in the same room.
        EntityDestroyAllLists();
    }
}

// What a shot does to what it touches: the first foe is hurt and the shot ends; a team mate, an
// inactive foe or a wall-like thing is bounced off while bounces are left, else the shot ends.
TEST_F(ShotsTest, WhatAShotDoesToWhatItTouches)
{
    // type, creature and flags describe what is touched, bounce describes the shot, and the last
    // three are the outcome. Being hurt and being bounced off exclude each other.
    struct Case
    {
        const char* what;
        int type;
        bool creature;
        uint32_t flags;
        bool bounce;
        bool hurt, dead, bounced;
    } cases[] = {
        {"a foe", ENTITY_KIVKIV, true, 0, true, true, true, false},
        {"a team mate, bouncing", ENTITY_ENEMY, true, 0, true, false, false, true},
        {"a team mate", ENTITY_ENEMY, true, 0, false, false, true, false},
        {"an inactive foe, bouncing", ENTITY_KIVKIV, true, EF_INACTIVE, true, false, false, true},
        {"an inactive foe", ENTITY_KIVKIV, true, EF_INACTIVE, false, false, true, false},
        {"a wall-like object, bouncing", ENTITY_OBJECT, false, 0, true, false, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Fighter* owner = NewFighter(ENTITY_ENEMY, {0, 0, 100});
        // Two bounces are allowed in every row, so a shot that ends without hurting anyone does so
        // because it may not bounce, not because its bounces are used up.
        Shot* s = NewShot(owner->GetHandle(), {0, 0, 0}, {1, 0, 0}, 100, c.bounce, 2);
        // The casts give both branches of the conditional the common type Entity*.
        Entity* other = c.creature ? (Entity*)NewFighter(c.type, {10, 0, 0})
                                   : (Entity*)new Obstacle(c.type, {10, 0, 0});
        other->flags |= c.flags;
        HitRecord h{};
        // The normal faces against the flight, as the near side of the touched thing would.
        h.normal = {-1, 0, 0};
        s->OnCollide(other, &h);
        if (c.creature)
        {
            // A Fighter starts with 3 hit points and the shot takes one.
            EXPECT_EQ(c.hurt ? 2 : 3, static_cast<Fighter*>(other)->hp);
        }
        // The owner hears of a hit only when a foe was hurt; a bounce or an end against something
        // else leaves its reports empty.
        EXPECT_EQ(c.hurt ? std::vector<int>{SHOTDONE_HIT} : std::vector<int>{}, owner->reports);
        EXPECT_EQ(c.dead, (s->flags & EF_DEAD) != 0);
        EXPECT_EQ(c.bounced ? 1 : 0, s->bounces);
        // Mirroring (1, 0, 0) at the normal (-1, 0, 0) gives x = 1 - 2 * (-1) * (-1) = -1. In the
        // other rows the direction is left alone, even if the shot died.
        EXPECT_FLOAT_EQ(c.bounced ? -1 : 1, s->direction.x);
        EntityDestroyAllLists();
    }
}

// Two foes stand 4 apart in the line of fire, and the shot is fast enough to reach them within one
// tick. The test does not fix which of them is hit, only that a single one is.
TEST_F(ShotsTest, TheOwnersAnswerPlaysAtTheFoeAndOnlyTheFirstFoeIsHurt)
{
    SoundRecorder sounds;
    Fighter* owner = NewFighter(ENTITY_ENEMY, {0, 16, 100});
    // The owner answers a hit report with 20, which is then played as a sound number.
    owner->answers = {{SHOTDONE_HIT, 20}};
    Fighter* first = NewFighter(ENTITY_KIVKIV, {40, 16, -30});
    Fighter* second = NewFighter(ENTITY_KIVKIV, {44, 16, -30});
    Shot* s = NewShot(owner->GetHandle(), {0, 16, -30}, {1, 0, 0}, 3000, false, 0);
    Tick();
    EXPECT_TRUE(s->flags & EF_DEAD);
    // 3 + 3 - 1: had both been hurt, the sum would be 4.
    EXPECT_EQ(5, first->hp + second->hp) << "one foe hurt";
    EXPECT_EQ(std::vector<int>{SHOTDONE_HIT}, owner->reports);
    ASSERT_EQ(1, sounds.Count(20));
    for (const SoundRecord& r : sounds.Sounds())
        if (r.n == 20)
        {
            // Whoever has lost a point is the one hit, so the sound is compared with that foe's
            // own x, 40 or 44.
            Fighter* hurt = first->hp == 2 ? first : second;
            EXPECT_FLOAT_EQ(hurt->position.x, r.pos.x) << "at the foe, not at the shot";
            // The foe stands at z -30: the recorded sound position has the sign of z turned round.
            EXPECT_FLOAT_EQ(30, r.pos.z);
        }
}

// A creature that turns a shot back along its facing and takes it over, as a raised shield
// does.
class Reflector : public Fighter
{
public:
    Reflector() : Fighter(ENTITY_KIVKIV) {}
    // The pool lookup gives null for anything that is not a Shot, so other things collide as with
    // a plain Fighter. The shot is turned and handed over before the base class handles the touch.
    // It leaves along the reflector's facing, whatever angle it came in at.
    void OnCollide(Entity* other, HitRecord* hit) override
    {
        if (Shot* s = IDPoolGet<Shot>(other->id))
        {
            s->SetDirection(direction);
            s->SetOwner(id);
        }
        Fighter::OnCollide(other, hit);
    }
};

// The shot starts at x 30 between the shield at 0 and its shooter at 60, and flies towards the
// shield. The first tick turns it round; the loop then gives it up to ten more to cross back to
// the shooter.
TEST_F(ShotsTest, AReflectedShotBelongsToItsReflectorAndHurtsTheFirstEnemy)
{
    Fighter* shooter = NewFighter(ENTITY_ENEMY, {60, 16, -30});
    Reflector* shield = new Reflector();
    // Loaded by hand, because NewFighter would make a plain Fighter without the reflecting
    // OnCollide.
    ASSERT_NE(0, shield->Load("Fighter"));
    shield->SetPosition({0, 16, -30});
    shield->SetDirection({1, 0, 0});
    Shot* s = NewShot(shooter->GetHandle(), {30, 16, -30}, {-1, 0, 0}, 2000, false, 0);
    Tick();
    // Taking over the shot also swaps friend and foe: the shield is now on the owner's side and
    // the enemy shooter can be hurt.
    EXPECT_TRUE(ObjectIDEqual(shield->GetHandle(), s->GetOwner()));
    EXPECT_EQ(3, shield->hp) << "the shield is not hurt";
    EXPECT_FALSE(s->flags & EF_DEAD);
    EXPECT_FLOAT_EQ(1, s->direction.x);
    for (int i = 0; i < 10 && !(s->flags & EF_DEAD); i++) Tick();
    EXPECT_EQ(2, shooter->hp) << "its own shot came back at it";
    // The report goes to the owner at the time of the hit, not to the one who fired.
    EXPECT_EQ(std::vector<int>{SHOTDONE_HIT}, shield->reports);
    EXPECT_TRUE(shooter->reports.empty());
}

TEST_F(ShotsTest, AFlightSoundPlaysWhileTheShotFlies)
{
    // OpenAL Soft's null driver needs no sound device. The last argument of 0 keeps a driver
    // already chosen in the environment.
    setenv("ALSOFT_DRIVERS", "null", 0);
    ASSERT_EQ(1, SysAudioInit(SYSAUDIO_DEVICE_DEFAULT, 44100, 0x24, nullptr));
    ASSERT_TRUE(WriteSineWav(dir / "Main/Sounds/whizz.wav", 1.0));
    ASSERT_TRUE(WriteFile(dir / "Main/sounds.cfg",
                          "[sound_0]\nfile=Sounds\\whizz.wav\nmaxSample=4\nbLoop=1\nb3D=1\n"
                          "minDist=50\nmaxDist=800\n"));
    // The file's [sound_0] becomes sound number 0, the number given to the shot below. It loops,
    // so the playing checks do not depend on the one second of the wave.
    KivKivSoundLoad("Main\\sounds.cfg");
    Fighter* owner = NewFighter(ENTITY_ENEMY);
    Shot* s = new Shot(owner->GetHandle(), 100, false, 0, 0);
    // Copied out, because the channel is looked at again after the shot is deleted.
    const uint32_t channel = s->channel;
    ASSERT_NE(0u, channel);
    EXPECT_EQ(SYSAUDIO_ACTIVE_PLAYING, SysAudioChannelIsActive(channel));
    Tick();
    FrameDelta = 0; // a frame of no time: the sound still follows, without a velocity
    EntityUpdateAll();
    EXPECT_EQ(SYSAUDIO_ACTIVE_PLAYING, SysAudioChannelIsActive(channel));
    // Without the stop on deletion the looping sound would outlive its shot.
    delete s;
    EXPECT_NE(SYSAUDIO_ACTIVE_PLAYING, SysAudioChannelIsActive(channel));
    Shot* quiet = new Shot(owner->GetHandle(), 100, false, 0, -1);
    // Channel 0 stands for no sound, the result of the sound number -1.
    EXPECT_EQ(0u, quiet->channel);
    KivKivSoundFree();
    KivKivAudioStop();
}

TEST_F(ShotsTest, AModelShotTakesItsModelsBoxAndAFireballItsCube)
{
    Model* model = ModelLoad(0, "Main\\Models\\kiv.ms3d");
    ASSERT_NE(nullptr, model);
    ModelBounds mb;
    ModelGetBounds(&mb, model);
    Texture* puff = TextureCreateRadial("puff", 255, 200, 100, 0, 16);
    ASSERT_NE(nullptr, puff);
    // Facing +z, because an entity starts out facing -z: the direction check below would otherwise
    // pass without the shot copying its owner.
    Fighter* owner = NewFighter(ENTITY_ENEMY, {0, 0, 0}, {0, 0, 1});
    // The effect and reference counts are taken before the first shot, and the checks below
    // compare with them.
    const int fx = FXCount();
    const int refs = puff->extraRefs;
    ModelShot* m =
        new ModelShot(owner->GetHandle(), {5, 6, 7}, 100, model, puff, 1, 2, 3, true, 1, -1);
    EXPECT_EQ(puff, m->trailTexture);
    EXPECT_EQ(refs + 2, puff->extraRefs) << "its own reference and its trail's";
    EXPECT_EQ(fx + 1, FXCount()) << "a trail";
    EXPECT_NE(nullptr, m->GetModel());
    EXPECT_FLOAT_EQ(7, m->position.z);
    EXPECT_FLOAT_EQ(1, m->direction.z) << "faces as its owner";
    EXPECT_TRUE(m->flags & EF_PUSHABLE) << "presses buttons";
    EXPECT_TRUE(m->flags & EF_PASS);
    for (int k = 0; k < 3; k++)
    {
        EXPECT_FLOAT_EQ(mb.min[k], m->box.min[k]);
        EXPECT_FLOAT_EQ(mb.max[k], m->box.max[k]);
    }
    EXPECT_FLOAT_EQ(mb.radius, m->box.radius);
    Fireball* f =
        new Fireball(owner->GetHandle(), {1, 2, 3}, 100, model, puff, 8, 255, 128, 0, false, 0, -1);
    EXPECT_FALSE(f->flags & EF_PASS);
    EXPECT_TRUE(f->flags & EF_PUSHABLE);
    // For a size of 8 the cube reaches 6 to each side, three quarters of it, while the radius
    // keeps the full 8.
    EXPECT_FLOAT_EQ(-6, f->box.min[0]);
    EXPECT_FLOAT_EQ(6, f->box.max[1]);
    EXPECT_FLOAT_EQ(8, f->box.radius);
    EXPECT_TRUE(FXExists(f->trail));
    delete f;
    // Counted only after the fireball is gone, so that the next difference is due to the model
    // shot alone.
    const int held = puff->extraRefs;
    delete m;
    EXPECT_EQ(held - 1, puff->extraRefs) << "the shot's own reference released";
    // The trails are effects of their own and keep their texture references after their shots are
    // deleted; the count is back at its start only once they are destroyed too.
    FXDestroyAll();
    EXPECT_EQ(refs, puff->extraRefs);
    TextureRelease(&puff);
    ModelRelease(&model);
}

// A speed of 100 over frames of 20 ms moves the spike 2 units a frame, so a rise of 10 takes five
// frames up and five down. It ends in the frame that brings it back to its starting height.
TEST_F(ShotsTest, ASpikeRisesToItsTopSinksBackAndEnds)
{
    SoundRecorder sounds;
    Fighter* owner = NewFighter(ENTITY_KIVKIV, {100, 0, 0});
    Spike* s = new Spike(owner->GetHandle(), nullptr, {0, 0, 0}, 10, 100);
    EXPECT_EQ(1, sounds.Count(32));
    EXPECT_TRUE(s->flags & EF_NOMAPCOLLIDE);
    std::vector<float> heights;
    // Twelve frames at most, two more than expected, so that a spike that ends late shows up in
    // the number of heights.
    for (int i = 0; i < 12 && !(s->flags & EF_DEAD); i++)
    {
        Tick(20);
        heights.push_back(s->position.y);
    }
    ASSERT_EQ(10u, heights.size()) << "five frames up, five down";
    const float expected[] = {2, 4, 6, 8, 10, 8, 6, 4, 2, 0};
    for (int i = 0; i < 10; i++) EXPECT_NEAR(expected[i], heights[i], 1e-4) << "frame " << i;
    EXPECT_TRUE(s->flags & EF_DEAD);
}

// With such a speed the spike could never reach its top and turn back, so the first update has to
// end it.
TEST_F(ShotsTest, ASpikeWithoutASpeedEndsAtOnce)
{
    for (float speed : {0.0f, -1.0f})
    {
        SCOPED_TRACE(speed);
        Fighter* owner = NewFighter(ENTITY_KIVKIV, {100, 0, 0});
        Spike* s = new Spike(owner->GetHandle(), nullptr, {0, 0, 0}, 10, speed);
        Tick(20);
        EXPECT_TRUE(s->flags & EF_DEAD);
        EntityDestroyAllLists();
    }
}

TEST_F(ShotsTest, ASpikeHurtsFoesOnTheWayUpUnlessTheyBlink)
{
    SoundRecorder sounds;
    Fighter* owner = NewFighter(ENTITY_ENEMY, {100, 0, 0});
    Fighter* foe = NewFighter(ENTITY_KIVKIV, {0, 0, 0});
    Fighter* blinking = NewFighter(ENTITY_KIVKIV, {0, 0, 40});
    // The damage costs the first point and starts the blinking, so a count of 2 further down means
    // the spike took nothing more.
    ASSERT_TRUE(blinking->Damage(1));
    Fighter* mate = NewFighter(ENTITY_ENEMY, {40, 0, 0});
    Spike* spikes[] = {new Spike(owner->GetHandle(), nullptr, {0, -20, 0}, 10, 100),
                       new Spike(owner->GetHandle(), nullptr, {0, -20, 40}, 10, 100),
                       new Spike(owner->GetHandle(), nullptr, {40, -20, 0}, 10, 100)};
    // Without a model the spikes have no box of their own, so each gets a small one here.
    for (Spike* s : spikes)
        for (int k = 0; k < 3; k++) s->box.min[k] = -4, s->box.max[k] = 4;
    HitRecord h{};
    spikes[0]->OnCollide(foe, &h);
    spikes[1]->OnCollide(blinking, &h);
    spikes[2]->OnCollide(mate, &h);
    EXPECT_EQ(2, foe->hp);
    EXPECT_EQ(2, blinking->hp) << "blinking: spared";
    EXPECT_EQ(3, mate->hp);
    // One sound for three touches: those that hurt nobody are silent.
    EXPECT_EQ(1, sounds.Count(5));
    // Sinking, it hurts no one; a foe that is no longer blinking is still spared.
    spikes[0]->heading = -1;
    // Ends the foe's blinking, so that only the sinking can be what spares it in the next touch.
    foe->SetEffect(nullptr);
    foe->flags &= ~EF_INVULNERABLE;
    spikes[0]->OnCollide(foe, &h);
    EXPECT_EQ(2, foe->hp);
    // The blinking one's spike completes its rise and fall all the same.
    for (int i = 0; i < 200 && !(spikes[1]->flags & EF_DEAD); i++) Tick(20);
    EXPECT_TRUE(spikes[1]->flags & EF_DEAD);
}

TEST_F(ShotsTest, AGasCloudLastsItsLifeAndFollowsItsOwner)
{
    Fighter* owner = NewFighter(ENTITY_ENEMY, {0, 0, 0});
    GasCloud* brief = new GasCloud(owner->GetHandle(), {0, 0, 0}, {20, 20, 20}, {0, 1, 0}, nullptr,
                                   10, 0, 255, 0, 100);
    GasCloud* lasting = new GasCloud(owner->GetHandle(), {0, 0, 0}, {20, 20, 20}, {0, 1, 0},
                                     nullptr, 10, 0, 255, 0, -1);
    EXPECT_TRUE(brief->flags & EF_NOMAPCOLLIDE);
    // Ten ticks of 10 ms reach the life of 100 ms exactly and the cloud is still there; the
    // eleventh, at 110 ms, ends it.
    for (int i = 0; i < 10; i++) Tick(10);
    EXPECT_FALSE(brief->flags & EF_DEAD) << "100 ms have not run out";
    Tick(10);
    EXPECT_TRUE(brief->flags & EF_DEAD);
    owner->SetPosition({50, 0, 0});
    for (int i = 0; i < 100; i++) Tick(100);
    EXPECT_FALSE(lasting->flags & EF_DEAD) << "a negative life: until removed";
    EXPECT_FLOAT_EQ(50, lasting->position.x) << "it follows its owner";
    // The owner's end overrides the endless life: the cloud finds its owner gone at the next
    // update and ends.
    delete owner;
    Tick(10);
    EXPECT_TRUE(lasting->flags & EF_DEAD);
}

// All three stand inside the cloud for all five ticks. The foe's blinking after the first hurt
// outlasts the remaining ticks, and a second hurt would leave it at 1.
TEST_F(ShotsTest, AGasCloudHurtsFoesInItOnceABlink)
{
    Fighter* owner = NewFighter(ENTITY_ENEMY, {0, 0, 0});
    Fighter* foe = NewFighter(ENTITY_KIVKIV, {10, 0, 0});
    Fighter* mate = NewFighter(ENTITY_ENEMY, {-10, 0, 0});
    new GasCloud(owner->GetHandle(), {0, 0, 0}, {30, 30, 30}, {0, 1, 0}, nullptr, 10, 0, 255, 0,
                 -1);
    for (int i = 0; i < 5; i++) Tick(10);
    EXPECT_EQ(2, foe->hp) << "once, then it blinks";
    EXPECT_EQ(3, mate->hp);
    EXPECT_EQ(3, owner->hp);
}

// A cloud or a spike cut loose may still touch a creature in the physics step before its
// update ends it: with no owner there is no foe.
TEST_F(ShotsTest, WithoutAnOwnerGasAndSpikesHurtNobody)
{
    Fighter* owner = NewFighter(ENTITY_ENEMY, {0, 0, 0});
    Fighter* kiv = NewFighter(ENTITY_KIVKIV, {10, 0, 0});
    GasCloud* gas = new GasCloud(owner->GetHandle(), {0, 0, 0}, {30, 30, 30}, {0, 1, 0}, nullptr,
                                 10, 0, 255, 0, -1);
    Spike* spike = new Spike(owner->GetHandle(), nullptr, {10, -10, 0}, 10, 100);
    // The owner is taken away after construction, and OnCollide is called without a tick in
    // between, since an update would end both first.
    gas->SetOwner(NULL_OBJECTID);
    spike->SetOwner(NULL_OBJECTID);
    HitRecord h{};
    gas->OnCollide(kiv, &h);
    spike->OnCollide(kiv, &h);
    EXPECT_EQ(3, kiv->hp);
}

} // namespace
