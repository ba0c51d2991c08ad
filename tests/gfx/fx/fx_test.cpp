// The effect manager and the particle types, on a fixed clock and a seeded
// generator: life cycles, spawning, motion, fading and the lightning's path.
#include "gfx/fx/fx_local.h"
#include "gfx/scene/instance.h"
#include "gfx/scene/mesh.h"
#include "gfx/scene/model.h"
#include "gfx/scene/model_fixtures.h"
#include "gfx/scene/skeleton.h"
#include "support/engine.h"
#include "support/testing.h"
#include "sys/files/files.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Fixture shared by the effect tests. Time passes only when a test calls Frames, and the seed
// makes random positions repeat from run to run. TearDown destroys what is left, so FXCount starts
// from zero in the next test.
class Effects : public ::testing::Test
{
protected:
    FakeClock clock{0};
    void SetUp() override
    {
        SysSrand(1234);
        // Matches the default frame length of Frames. Frames does not change it, so a test that
        // passes another length moves the clock alone.
        FrameDelta = 10.0;
    }
    void TearDown() override { FXDestroyAll(); }

    // n frames of ms each: the clock moves, then every effect is updated.
    void Frames(int n, double ms = 10.0)
    {
        for (int i = 0; i < n; ++i)
        {
            // The clock must move before the update: the first update after creation then sees 10
            // ms, and after n frames the effects have seen exactly n * ms.
            clock.AdvanceMs(ms);
            FXUpdateAll();
        }
    }
    // The cast is unchecked, so T must be the data type that belongs to the effect's type. A
    // handle that no longer resolves gives null; tests that dereference the result directly rely
    // on the effect still being there.
    template <class T> static T* Data(FXHandle h)
    {
        FX* fx = _FXResolve(h);
        return fx ? static_cast<T*>(fx->data) : nullptr;
    }
};

float Dist(const D9Vector3& a, const D9Vector3& b)
{
    D9Vector3 d = {a.x - b.x, a.y - b.y, a.z - b.z};
    return D9XVec3Length(&d);
}

// Trail parameters at source (1, 2, 3), rising 0.5 in y per update and growing from size 2 to 12
// over a life in milliseconds. Fields not set here are zero.
FXTrailParams Trail(uint32_t max, double life)
{
    FXTrailParams p = {};
    p.r = 255;
    p.g = 128;
    p.source[0] = 1;
    p.source[1] = 2;
    p.source[2] = 3;
    p.velocity[1] = 0.5f;
    p.maxParticles = max;
    p.startSize = 2;
    p.endSize = 12;
    p.life = life;
    return p;
}

// Lightning in a box 20 wide, 100 high and 10 deep. The points divide the height by their count,
// so four of them stand at 0, 25, 50 and 75. Fading takes 100 ms, gliding to a new target 50 ms.
FXLightningParams Bolt(uint32_t points)
{
    FXLightningParams p = {};
    p.size = 1;
    p.boxMin[0] = -10;
    p.boxMax[0] = 10;
    p.boxMin[1] = 0;
    p.boxMax[1] = 100;
    p.boxMin[2] = -5;
    p.boxMax[2] = 5;
    p.pointCount = points;
    p.fadeTime = 100;
    p.moveTime = 50;
    return p;
}
} // namespace

// ---- The manager ----

TEST_F(Effects, RefusesUnknownTypesAndMissingBlocks)
{
    FXTrailParams p = Trail(4, 100);
    // The values just outside both ends of the valid range, and one far outside. The parameter
    // block is good here, so the type alone causes the refusal.
    for (int type : {-1, (int)FX_TYPECOUNT, 1000})
        EXPECT_FALSE(FXExists(FXCreate(type, &p, -1, nullptr, -1, nullptr))) << type;
    EXPECT_FALSE(FXExists(FXCreate(FX_TRAIL, nullptr, -1, nullptr, -1, nullptr)));
    EXPECT_EQ(FXCount(), 0);
}

// The life of 105 ms is deliberately no multiple of the 10 ms frame, so no age ever equals it and
// the counts don't hang on how a tie is decided.
TEST_F(Effects, AnEndlessEffectRunsUntilKilledThenFadesOut)
{
    FXTrailParams p = Trail(64, 105);
    FXHandle h = FXCreate(FX_TRAIL, &p, -1, nullptr, -1, nullptr);
    ASSERT_TRUE(FXExists(h));
    Frames(500);
    EXPECT_TRUE(FXIsActive(h));
    FXKill(h);
    // Its particles live out their time: the youngest is 105 ms from its end.
    Frames(10);
    EXPECT_TRUE(FXExists(h));
    // Births stop with the kill. The last particle is now 100 ms old and still within 105; the one
    // before it is 110 ms old and gone.
    EXPECT_EQ(Data<FXTrailData>(h)->particles.size(), 1u);
    Frames(2);
    EXPECT_FALSE(FXExists(h));
    EXPECT_EQ(FXCount(), 0);
    // A stale handle is harmless everywhere.
    FXKill(h);
    FXEnable(h, true);
    EXPECT_FALSE(FXIsActive(h));
}

// At exactly 100 ms the effect still runs; the kill flag appears at 110 ms. The last four frames
// add 40 ms, enough for the remaining particles with their life of 25 ms.
TEST_F(Effects, ATimedEffectIsKilledWhenItsDurationHasPassed)
{
    FXTrailParams p = Trail(64, 25);
    FXHandle h = FXCreate(FX_TRAIL, &p, 100, nullptr, -1, nullptr);
    Frames(10); // 100 ms: not yet past
    EXPECT_EQ(_FXResolve(h)->flags & FXF_KILL, 0u);
    Frames(1);
    EXPECT_NE(_FXResolve(h)->flags & FXF_KILL, 0u);
    Frames(4);
    EXPECT_FALSE(FXExists(h));
}

TEST_F(Effects, SwitchedOffAnEffectFadesThenWaitsDormantUntilSwitchedOn)
{
    FXTrailParams p = Trail(64, 35);
    FXHandle h = FXCreate(FX_TRAIL, &p, -1, nullptr, -1, nullptr);
    Frames(10);
    FXEnable(h, false);
    EXPECT_TRUE(FXIsActive(h)); // still fading
    // 50 ms outlasts the particle life of 35 ms. Once the last particle has gone the effect turns
    // dormant instead of ending, because it was switched off and not killed.
    Frames(5);
    EXPECT_FALSE(FXIsActive(h));
    ASSERT_TRUE(FXExists(h));
    EXPECT_NE(_FXResolve(h)->flags & FXF_DORMANT, 0u);
    // Dormant: neither updated nor emitting, however long it waits.
    Frames(100);
    EXPECT_TRUE(Data<FXTrailData>(h)->particles.empty());
    FXEnable(h, true);
    EXPECT_TRUE(FXIsActive(h));
    Frames(3);
    // One birth per frame gives ages of 20, 10 and 0 ms, all under 35. A higher count would mean
    // that births had been saved up during the wait.
    EXPECT_EQ(Data<FXTrailData>(h)->particles.size(), 3u);
}

TEST_F(Effects, ADormantEffectEndsWhenItsOwnerKillsIt)
{
    FXTrailParams p = Trail(64, 35);
    FXHandle h = FXCreate(FX_TRAIL, &p, -1, nullptr, -1, nullptr);
    Frames(3);
    FXEnable(h, false);
    Frames(6);
    ASSERT_FALSE(FXIsActive(h));
    FXKill(h);
    // A dormant effect has no particles left to fade, so one update is enough to remove it after
    // the kill.
    Frames(1);
    EXPECT_FALSE(FXExists(h));
}

TEST_F(Effects, DestroyAllEndsEveryEffectDormantOnesToo)
{
    FXTrailParams t = Trail(8, 20);
    FXHandle a = FXCreate(FX_TRAIL, &t, -1, nullptr, -1, nullptr);
    FXHandle b = FXCreate(FX_TRAIL, &t, 500, nullptr, -1, nullptr);
    FXEnable(a, false);
    // After 50 ms the first effect is dormant, its particles having lived 20 ms, while the second
    // is well inside its 500 ms. The count of 2 shows that dormant effects are still counted.
    Frames(5);
    ASSERT_EQ(FXCount(), 2);
    FXDestroyAll();
    EXPECT_EQ(FXCount(), 0);
    EXPECT_FALSE(FXExists(a));
    EXPECT_FALSE(FXExists(b));
}

// Effects share the ID pool with other objects, so a live ID is not proof of an effect. Resolving
// must refuse foreign IDs before anything is read or written through them as an FX.
TEST_F(Effects, OtherPooledObjectsNeverResolveAsEffects)
{
    struct Thing : IDObject
    {
    } thing;
    int plain = 0;
    ObjectID raw;
    IDPoolAlloc(&plain, &raw);
    for (ObjectID id : {thing.id, raw})
    {
        EXPECT_EQ(_FXResolve({id}), nullptr);
        FXKill({id}); // nothing happens to it
        FXEnable({id}, false);
        EXPECT_FALSE(FXExists({id}));
    }
    // Had FXKill or FXEnable treated the integer as an effect, their flag writes could have shown
    // up here.
    EXPECT_EQ(plain, 0);
    // The integer has no destructor that could give its slot back, so the ID is returned by hand.
    IDPoolFree(&raw);
}

TEST_F(Effects, TheCollisionCallbackGetsItsArgumentsAndItsAnswerComesBack)
{
    // Static because the callback below captures nothing and so cannot reach ordinary locals.
    static float seenStart[3], seenEnd[3];
    FXCollideFunc hit = [](const float s[3], const float e[3], float* f, float n[3])
    {
        for (int i = 0; i < 3; ++i)
        {
            seenStart[i] = s[i];
            seenEnd[i] = e[i];
        }
        *f = 0.25f;
        // The answers differ from what the caller passes in, a fraction of 1 and a zero normal, so
        // finding them afterwards proves that the caller's own pointers were handed through.
        n[0] = 0;
        n[1] = 1;
        n[2] = 0;
        return true;
    };
    FXTrailParams p = Trail(1, 10);
    FX* with = _FXResolve(FXCreate(FX_TRAIL, &p, -1, nullptr, -1, hit));
    FX* without = _FXResolve(FXCreate(FX_TRAIL, &p, -1, nullptr, -1, nullptr));
    float s[3] = {1, 2, 3}, e[3] = {4, 5, 6}, f = 1, n[3] = {};
    EXPECT_TRUE(FXCallUser(with, s, e, &f, n));
    EXPECT_EQ(f, 0.25f);
    EXPECT_EQ(n[1], 1.0f);
    EXPECT_EQ(seenStart[2], 3.0f);
    EXPECT_EQ(seenEnd[0], 4.0f);
    // Reset so that the effect without a callback can be seen to report no hit and to leave the
    // fraction as it was.
    f = 1;
    EXPECT_FALSE(FXCallUser(without, s, e, &f, n));
    EXPECT_EQ(f, 1.0f);
}

// ---- Trail ----

TEST_F(Effects, TrailBornOnePerUpdateMovingGrowingAndFading)
{
    FXTrailParams p = Trail(64, 100);
    FXHandle h = FXCreate(FX_TRAIL, &p, -1, nullptr, -1, nullptr);
    Frames(1);
    // Bound to the vector and not to a particle: later births may move the elements, but the
    // vector itself stays in place while the effect lives.
    const std::vector<_FXTrailParticle>& ps = Data<FXTrailData>(h)->particles;
    ASSERT_EQ(ps.size(), 1u);
    // The velocity is applied on every update, the newest particle's first included.
    EXPECT_FLOAT_EQ(ps[0].pos.y, 2.5f);
    // A particle is drawn with age 0 in the update that bears it, so size and opacity still have
    // their starting values although it has already moved once.
    EXPECT_FLOAT_EQ(ps[0].size, 2.0f);
    EXPECT_FLOAT_EQ(ps[0].colour[3], 1.0f);
    EXPECT_FLOAT_EQ(ps[0].colour[0], 1.0f);
    Frames(5);
    ASSERT_EQ(ps.size(), 6u);
    // The first is 50 ms old: halfway through its life.
    EXPECT_FLOAT_EQ(ps[0].pos.y, 2.0f + 6 * 0.5f);
    // 2 + 0.5 * (12 - 2) = 7.
    EXPECT_NEAR(ps[0].size, 7.0f, 1e-3);
    EXPECT_NEAR(ps[0].colour[3], 0.5f, 1e-4);
    // New particles are appended, so the last entry is the youngest and the first the oldest.
    EXPECT_FLOAT_EQ(ps[5].pos.x, 1.0f);
}

// The number held settles at the ages that fit into one life. With 20 ms frames the ages 0, 20,
// 40, 60, 80 and 100 fit under 105, which makes 6.
TEST_F(Effects, TrailHoldsItsLifeOverTheFrameLengthNeverMoreThanItsMaximum)
{
    struct Case
    {
        uint32_t max;
        double life, frame;
        size_t least, most; // particles held, frame after frame
    } cases[] = {
        {64, 105, 10, 11, 11}, // ages 0 .. 100 ms
        {64, 105, 20, 6, 6},   // ages 0 .. 100 ms in steps of 20
        {5, 105, 10, 4, 5},    // full: one is born only after one has gone
        {0, 105, 10, 0, 0},    // never shows anything
    };
    for (const Case& c : cases)
    {
        FXTrailParams p = Trail(c.max, c.life);
        FXHandle h = FXCreate(FX_TRAIL, &p, -1, nullptr, -1, nullptr);
        // 400 ms is several lives long, so the filling-up phase is over before the counts are
        // sampled.
        Frames(40, c.frame);
        for (int i = 0; i < 20; ++i)
        {
            Frames(1, c.frame);
            size_t n = Data<FXTrailData>(h)->particles.size();
            EXPECT_GE(n, c.least) << c.max << " " << c.frame;
            EXPECT_LE(n, c.most) << c.max << " " << c.frame;
        }
        // The cases share one fixture, so the effect must go before the next case changes the
        // frame length.
        FXDestroyAll();
    }
}

// Having no particles does not end a trail by itself; it takes the kill as well. With room for
// none, there is nothing to fade after it.
TEST_F(Effects, AnEmptyTrailEndsOnTheUpdateAfterItIsKilled)
{
    FXTrailParams p = Trail(0, 100);
    FXHandle h = FXCreate(FX_TRAIL, &p, -1, nullptr, -1, nullptr);
    Frames(20);
    EXPECT_TRUE(FXExists(h));
    FXKill(h);
    Frames(1);
    EXPECT_FALSE(FXExists(h));
}

// ---- Expand ----

TEST(ExpandQuad, LiesAcrossItsFacingDirection)
{
    // Covers the three axes, two slanted directions, and axis directions that are too long. The
    // slanted {1, 1, 1} is not of unit length either, yet still gives a real quad.
    struct Case
    {
        D9Vector3 facing;
        bool flat; // a real quad: corners span a square of side 2 sqrt 2
    } cases[] = {
        {{0, 1, 0}, true},
        {{1, 0, 0}, true},
        {{0, 0, 1}, true},
        {{1, 1, 1}, true},
        {{0.6f, 0, 0.8f}, true},
        {{0, 5, 0}, false}, // an axis direction not of unit length
                            // vanishes
        {{3, 0, 0}, false},
    };
    for (const Case& c : cases)
    {
        D9Vector3 q[4];
        _fxExpandQuad(c.facing, q);
        D9Vector3 n;
        // With a unit normal the dot product below is a corner's distance from the plane through
        // the centre, so one tolerance fits all the facings.
        D9XVec3Normalize(&n, &c.facing);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_NEAR(D9XVec3Dot(&q[i], &n), 0.0f, 1e-5) << i;
            // Each corner lies sqrt 2 from the centre, as (1, 0, 1) does. A vanished quad has all
            // its corners at the centre.
            EXPECT_NEAR(D9XVec3Length(&q[i]), c.flat ? sqrtf(2.0f) : 0.0f, 1e-5) << i;
        }
        if (c.flat)
        {
            // Corners 0 and 2 are opposite ends of a diagonal. The corner lengths alone would also
            // allow a quad folded onto itself.
            EXPECT_NEAR(Dist(q[0], q[2]), 2.0f * sqrtf(2.0f), 1e-5);
        }
    }
    // Upward facing: flat in the x-z plane, corners in the order the texture needs.
    D9Vector3 q[4];
    _fxExpandQuad({0, 1, 0}, q);
    // The corners go round the edge with sides of 2, so neighbours in the array are neighbours on
    // the quad.
    const D9Vector3 want[4] = {{-1, 0, 1}, {1, 0, 1}, {1, 0, -1}, {-1, 0, -1}};
    for (int i = 0; i < 4; ++i) EXPECT_LT(Dist(q[i], want[i]), 1e-6) << i;
}

// ---- Burst ----

TEST_F(Effects, BurstFliesToItsSphereFadingAndEndsOnItsOwnTime)
{
    FXBurstParams p = {};
    p.size = 3;
    p.centre[0] = 10;
    p.centre[1] = 20;
    p.centre[2] = 30;
    p.radius = 10;
    p.count = 8;
    p.duration = 500;
    FXHandle h = FXCreate(FX_BURST, &p, -1, nullptr, -1, nullptr);
    FXKill(h); // a burst does not stop early
    // 250 of the 500 ms: the particles are half way out, at 5 of 10 units, and half faded.
    Frames(25);
    FXBurstData* d = Data<FXBurstData>(h);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->particles.size(), 8u);
    for (const _FXBurstParticle& b : d->particles)
    {
        EXPECT_NEAR(Dist(b.pos, d->centre), 5.0f, 1e-3);
        EXPECT_NEAR(Dist(b.target, d->centre), 10.0f, 1e-4);
    }
    EXPECT_NEAR(d->colour[3], 0.5f, 1e-5);
    // Now at 490 ms, still inside the duration. Two more frames bring 510 ms, so the test steps
    // over the exact end without fixing what happens there.
    Frames(24);
    EXPECT_TRUE(FXExists(h));
    Frames(2);
    EXPECT_FALSE(FXExists(h));
}

// A negative count is treated as none: the effect is made and stays empty, unlike a count above
// the bound, which makes no effect at all.
TEST_F(Effects, BurstTakesNoNegativeCount)
{
    FXBurstParams p = {};
    p.count = -5;
    p.duration = 100;
    FXHandle h = FXCreate(FX_BURST, &p, -1, nullptr, -1, nullptr);
    ASSERT_TRUE(FXExists(h));
    EXPECT_TRUE(Data<FXBurstData>(h)->particles.empty());
}

TEST_F(Effects, CountsBeyondTheParticleBoundMakeNoEffect)
{
    // The bound itself is allowed, one more is not, and the largest int must be refused as well
    // without being used as a size.
    for (int count : {FX_MAX_PARTICLES, FX_MAX_PARTICLES + 1, 0x7FFFFFFF})
    {
        SCOPED_TRACE(count);
        bool made = count <= FX_MAX_PARTICLES;
        FXBurstParams burst = {};
        burst.count = count;
        burst.duration = 100;
        FXHandle b = FXCreate(FX_BURST, &burst, -1, nullptr, -1, nullptr);
        EXPECT_EQ(FXExists(b), made);
        FXLightningParams bolt = Bolt((uint32_t)count);
        FXHandle l = FXCreate(FX_LIGHTNING, &bolt, -1, nullptr, -1, nullptr);
        EXPECT_EQ(FXExists(l), made);
        FXDestroyAll();
    }
    // The point count is unsigned. Read as a signed int this value would be -1 and slip under a
    // plain upper bound.
    FXLightningParams bolt = Bolt(0xFFFFFFFFu);
    EXPECT_FALSE(FXExists(FXCreate(FX_LIGHTNING, &bolt, -1, nullptr, -1, nullptr)));
}

// ---- Pulse ----

TEST_F(Effects, PulseFadesInAndOutWhileItsSizeSwings)
{
    FXPulseParams p = {};
    p.sizeA = 2;
    p.sizeB = 6;
    p.duration = 100;
    FXHandle h = FXCreate(FX_PULSE, &p, -1, nullptr, -1, nullptr);
    // 50 of 100 ms: opacity 0.5 and size 2 + 0.5 * 4 = 4.
    Frames(5);
    FXPulseData* d = Data<FXPulseData>(h);
    EXPECT_NEAR(d->colour[3], 0.5f, 1e-4);
    EXPECT_NEAR(d->size, 4.0f, 1e-3);
    Frames(6); // 110 ms: the fade-in is over, the sizes swap
    Frames(3); // 30 ms into the fade-out
    // The fade-out counts from the update at 110 ms, where the fade-in was found to be over, and
    // not from 100 ms. Its age is therefore 30 ms and the opacity 1 - 0.3.
    EXPECT_NEAR(d->colour[3], 0.7f, 1e-4);
    EXPECT_NEAR(d->size, 6.0f - 0.3f * 4.0f, 1e-3);
}

TEST_F(Effects, PulseLifetimes)
{
    // With 10 ms frames a 100 ms phase ends on its 11th update, so one fade in and out takes 22
    // frames. This is where the 20 and 22 come from.
    struct Case
    {
        uint8_t repeat;
        int killAt; // frame at which it is killed, -1 never
        int alive;  // frames it is still there after
        int gone;   // frames after which it has ended, -1 never
    } cases[] = {
        {0, -1, 20, 22},  // one fade in and one fade out: two durations
        {1, -1, 200, -1}, // cycles until killed
        {1, 5, 20, 22},   // killed during the fade-in: still fades out first
        {1, 15, 20, 22},  // killed during the fade-out: ends with it
    };
    for (const Case& c : cases)
    {
        FXPulseParams p = {};
        p.sizeA = 1;
        p.sizeB = 2;
        p.duration = 100;
        p.repeat = c.repeat;
        FXHandle h = FXCreate(FX_PULSE, &p, -1, nullptr, -1, nullptr);
        int frame = 0;
        // Runs up to frame n counted from creation and goes on from where the last call stopped.
        // The kill comes before the update of its frame, so a kill at 5 is seen by the sixth
        // update.
        auto runTo = [&](int n)
        {
            for (; frame < n; ++frame)
            {
                if (frame == c.killAt) FXKill(h);
                Frames(1);
            }
        };
        runTo(c.alive);
        EXPECT_TRUE(FXExists(h)) << (int)c.repeat << " " << c.killAt;
        if (c.gone >= 0)
        {
            runTo(c.gone);
            EXPECT_FALSE(FXExists(h)) << (int)c.repeat << " " << c.killAt;
        }
        FXDestroyAll();
    }
}

// ---- Cloud ----

namespace
{
// A cloud rising through a box that spans 10 to 20 in y and -4 to 4 in x and z. Whether anything
// is born depends on the spawning switch.
FXCloudParams Cloud(uint32_t max, uint8_t spawning)
{
    FXCloudParams p = {};
    p.driftDir[1] = 1;
    p.driftSpeed = 100; // 1 unit per 10 ms frame
    p.spawnInterval = 25;
    for (int i = 0; i < 3; ++i)
    {
        p.boxMin[i] = -4;
        p.boxMax[i] = 4;
    }
    // Replaces the y range set by the loop, so that the heights differ from the other axes and a
    // mix-up would show.
    p.boxMin[1] = 10;
    p.boxMax[1] = 20;
    p.maxParticles = max;
    p.fullSize = 8;
    // Equal limits leave the random choice a single value, which lets the tests predict size and
    // opacity.
    p.growMin = p.growMax = 100;
    p.fadeMin = p.fadeMax = 100;
    p.spawning = spawning;
    return p;
}
} // namespace

TEST_F(Effects, CloudParticlesAppearInTheBoxGrowThenFadeWhileDrifting)
{
    FXCloudParams p = Cloud(1, 1);
    FXHandle h = FXCreate(FX_CLOUD, &p, -1, nullptr, -1, nullptr);
    Frames(2);
    const std::vector<_FXCloudParticle>& ps = Data<FXCloudData>(h)->particles;
    EXPECT_TRUE(ps.empty()); // the spawn interval has not passed
    // The third frame brings 30 ms, the first time past the 25 ms interval.
    Frames(1);
    ASSERT_EQ(ps.size(), 1u);
    // The particle has already drifted by 1 in the update that bore it. Taking that off gives its
    // birthplace, which is what must lie inside the box.
    const D9Vector3 born = {ps[0].pos.x, ps[0].pos.y - 1, ps[0].pos.z};
    EXPECT_GE(born.x, -4.0f);
    EXPECT_LE(born.x, 4.0f);
    EXPECT_GE(born.y, 10.0f);
    EXPECT_LE(born.y, 20.0f);
    EXPECT_NEAR(ps[0].size, 0.0f, 1e-5);
    Frames(5);
    EXPECT_NEAR(ps[0].size, 4.0f, 1e-3);
    // One drift in the birth update and five since then.
    EXPECT_NEAR(ps[0].pos.y, born.y + 6, 1e-4);
    // The particle is now 110 ms old, past its 100 ms of growth. The fade starts its own count
    // from this update.
    Frames(6); // grown: now fading
    EXPECT_EQ(ps[0].phase, FX_PHASE_FADE);
    EXPECT_FLOAT_EQ(ps[0].size, 8.0f);
    Frames(5);
    EXPECT_NEAR(ps[0].colour[3], 0.5f, 1e-4);
    // The fade stands at 110 ms and is over. With room for one particle, the next can only be born
    // once this one has gone, so the list is checked on the very frame it empties.
    Frames(6);
    EXPECT_TRUE(ps.empty());
}

TEST_F(Effects, CloudSpawnsOncePerIntervalUpToItsMaximum)
{
    FXCloudParams p = Cloud(3, 1);
    // Long phases keep the particles from disappearing during the test, so the count shows births
    // alone.
    p.growMin = p.growMax = p.fadeMin = p.fadeMax = 10000;
    FXHandle h = FXCreate(FX_CLOUD, &p, -1, nullptr, -1, nullptr);
    // 25 ms interval on 10 ms frames: a spawn every third frame.
    Frames(6);
    EXPECT_EQ(Data<FXCloudData>(h)->particles.size(), 2u);
    // Ten more intervals pass here, but there is room for just one more particle.
    Frames(30);
    EXPECT_EQ(Data<FXCloudData>(h)->particles.size(), 3u);
}

// Switching spawning off does not end the cloud. It stays alive and empty until the kill, then
// goes with the next update.
TEST_F(Effects, ACloudWithSpawningOffShowsNothingAndEndsWhenKilled)
{
    FXCloudParams p = Cloud(10, 0);
    FXHandle h = FXCreate(FX_CLOUD, &p, -1, nullptr, -1, nullptr);
    Frames(50);
    EXPECT_TRUE(Data<FXCloudData>(h)->particles.empty());
    FXKill(h);
    Frames(1);
    EXPECT_FALSE(FXExists(h));
}

// ---- Stream ----

TEST_F(Effects, StreamParticlesTravelToTheDestinationKeepingTheFollowAxis)
{
    // -1 holds no axis back; 0, 1 and 2 pick x, y and z.
    for (int axis : {-1, 0, 1, 2})
    {
        FXStreamParams p = {};
        // Shorter than a frame, so each update bears a particle. It is one and not two, although
        // two intervals fit into 10 ms: five frames give five particles.
        p.spawnInterval = 5;
        p.travelTime = 100;
        p.fadeTime = 50;
        for (int i = 0; i < 3; ++i)
        {
            p.boxMin[i] = -5;
            p.boxMax[i] = 5;
        }
        p.dest[0] = 100;
        p.dest[1] = 50;
        p.dest[2] = -70;
        // No joint to aim for, so the destination comes from dest.
        p.destJoint = -1;
        p.maxParticles = 100;
        p.followAxis = axis;
        p.spawning = 1;
        FXHandle h = FXCreate(FX_STREAM, &p, -1, nullptr, -1, nullptr);
        Frames(5);
        const std::vector<_FXStreamParticle>& ps = Data<FXStreamData>(h)->particles;
        ASSERT_EQ(ps.size(), 5u);
        for (const _FXStreamParticle& s : ps)
        {
            // Reads the vector as an array of three floats, so that the axis number can serve as
            // an index.
            const float* start = &s.start.x;
            const float* end = &s.end.x;
            const float* pos = &s.pos.x;
            for (int i = 0; i < 3; ++i)
            {
                if (i == axis)
                {
                    // The held axis takes its end from the particle's own start. It therefore
                    // stays put while the other two run to the destination.
                    EXPECT_EQ(end[i], start[i]) << axis;
                    EXPECT_EQ(pos[i], start[i]) << axis;
                }
                else
                    EXPECT_EQ(end[i], p.dest[i]) << axis;
                EXPECT_LE(fabsf(start[i]), 5.0f);
            }
        }
        // The oldest is 40 ms on its way: 40 % of the distance and as bright.
        const _FXStreamParticle& s = ps[0];
        D9Vector3 want;
        // The end already contains the held axis, so plain interpolation fits each of the four
        // cases.
        D9XVec3Lerp(&want, &s.start, &s.end, 0.4f);
        EXPECT_LT(Dist(s.pos, want), 1e-3) << axis;
        EXPECT_NEAR(s.colour[3], 0.4f, 1e-4) << axis;
        FXDestroyAll();
    }
}

TEST_F(Effects, StreamFadesOnArrivalAndEndsWithItsLastParticle)
{
    FXStreamParams p = {};
    p.spawnInterval = 5;
    p.travelTime = 50;
    p.fadeTime = 100;
    p.destJoint = -1;
    p.maxParticles = 1;
    p.followAxis = 3;
    p.spawning = 1;
    FXHandle h = FXCreate(FX_STREAM, &p, -1, nullptr, -1, nullptr);
    Frames(1);
    FXKill(h); // no more spawning; the one on its way finishes
    // 60 ms takes the particle past its 50 ms journey and into the fade, which counts from that
    // update.
    Frames(6);
    // A reference to the element can be kept because the killed stream bears no more particles
    // that could move it.
    const _FXStreamParticle& s = Data<FXStreamData>(h)->particles.at(0);
    EXPECT_EQ(s.phase, FX_PHASE_FADE);
    Frames(5);
    EXPECT_NEAR(s.colour[3], 0.5f, 1e-4);
    // The fade reaches 110 of 100 ms. The last particle goes and the killed effect with it.
    Frames(6);
    EXPECT_FALSE(FXExists(h));
}

// ---- Gather ----

TEST_F(Effects, GatherParticlesComeInFromTheSphereGrowing)
{
    // A radius of 0 puts start and end on the same point. The particles must still grow and
    // brighten there, and their positions must remain valid numbers.
    struct Case
    {
        float radius;
    } cases[] = {{25}, {0}};
    for (const Case& c : cases)
    {
        FXGatherParams p = {};
        p.size = 4;
        p.source[0] = 7;
        p.source[1] = 8;
        p.source[2] = 9;
        p.radius = c.radius;
        p.maxParticles = 50;
        p.travelTime = 100;
        p.fadeTime = 100;
        p.spawnInterval = 5;
        FXHandle h = FXCreate(FX_GATHER, &p, -1, nullptr, -1, nullptr);
        Frames(6);
        FXGatherData* d = Data<FXGatherData>(h);
        ASSERT_EQ(d->particles.size(), 6u);
        for (const _FXGatherParticle& g : d->particles)
        {
            // Particles start on the surface of the sphere, not anywhere inside it.
            EXPECT_NEAR(Dist(g.start, d->source), c.radius, 1e-4);
            EXPECT_LT(Dist(g.end, d->source), 1e-6);
        }
        // The first has travelled half its way (50 ms): half as far out, half grown.
        const _FXGatherParticle& g = d->particles[0];
        EXPECT_NEAR(Dist(g.pos, d->source), c.radius / 2, 1e-3);
        EXPECT_NEAR(g.size, 2.0f, 1e-3);
        EXPECT_NEAR(g.colour[3], 0.5f, 1e-4);
        FXDestroyAll();
    }
}

TEST_F(Effects, GatherStopsWhenSwitchedOffAndResumesWhenOn)
{
    FXGatherParams p = {};
    p.maxParticles = 50;
    p.travelTime = 30;
    p.fadeTime = 30;
    p.spawnInterval = 5;
    FXHandle h = FXCreate(FX_GATHER, &p, -1, nullptr, -1, nullptr);
    Frames(10);
    FXEnable(h, false);
    // The youngest particle needs 30 ms of travel and 30 ms of fading. 80 ms covers that even when
    // each phase takes one frame longer to be found over.
    Frames(8);
    ASSERT_FALSE(FXIsActive(h));
    FXEnable(h, true);
    Frames(2);
    // One birth per frame since it was switched on, with nothing left from before.
    EXPECT_EQ(Data<FXGatherData>(h)->particles.size(), 2u);
}

// ---- Lightning ----

TEST_F(Effects, LightningPointsStayAtTheirHeightsInsideTheBox)
{
    FXLightningParams p = Bolt(4);
    FXHandle h = FXCreate(FX_LIGHTNING, &p, -1, nullptr, -1, nullptr);
    FXLightningData* d = Data<FXLightningData>(h);
    ASSERT_EQ(d->points.size(), 4u);
    for (int frame = 0; frame < 30; ++frame)
    {
        // 7 ms does not divide the 50 ms glide, so the updates fall at uneven places in it. The 30
        // frames last 210 ms and take in several changes of target.
        Frames(1, 7);
        for (size_t i = 0; i < 4; ++i)
        {
            const _FXBoltPoint& pt = d->points[i];
            // The last point sits one step below the top of the box.
            EXPECT_FLOAT_EQ(pt.drawn.y, 25.0f * (float)i);
            // Heights are fixed; the random choice of a target concerns x and z alone. A target
            // with another height would make the bolt's points drift up or down.
            EXPECT_FLOAT_EQ(pt.target.y, 25.0f * (float)i);
            EXPECT_LE(fabsf(pt.drawn.x), 10.0f);
            EXPECT_LE(fabsf(pt.drawn.z), 5.0f);
        }
    }
}

TEST_F(Effects, LightningPointsGlideToTheirTargetsThenPickNewOnes)
{
    FXLightningParams p = Bolt(1);
    FXHandle h = FXCreate(FX_LIGHTNING, &p, -1, nullptr, -1, nullptr);
    _FXBoltPoint& pt = Data<FXLightningData>(h)->points[0];
    // Copies, because both fields change once the point arrives.
    D9Vector3 from = pt.current, to = pt.target;
    Frames(2); // 20 of the 50 ms
    EXPECT_NEAR(pt.drawn.x, from.x + 0.4f * (to.x - from.x), 1e-3);
    EXPECT_NEAR(pt.drawn.z, from.z + 0.4f * (to.z - from.z), 1e-3);
    Frames(4); // past the end: arrived, and off to a new target
    // At 60 ms the glide is over. The old target becomes the new starting position exactly, so the
    // bolt does not jump.
    EXPECT_FLOAT_EQ(pt.current.x, to.x);
    EXPECT_FLOAT_EQ(pt.current.z, to.z);
    // Rests on two random draws being different. The fixed seed keeps the outcome the same in each
    // run.
    EXPECT_NE(pt.target.x, to.x);
}

TEST_F(Effects, LightningPathRunsThroughEveryPointWithTwentyBillboardsEach)
{
    for (uint32_t n : {0u, 1u, 2u, 5u})
    {
        FXLightningParams p = Bolt(n);
        FXHandle h = FXCreate(FX_LIGHTNING, &p, -1, nullptr, -1, nullptr);
        FXLightningData* d = Data<FXLightningData>(h);
        std::vector<D9Vector3> path;
        _fxLightningPath(d, path);
        ASSERT_EQ(path.size(), 20u * n);
        // Entry 20 * k lies on point k itself, and the 19 after it lead towards the next point.
        for (uint32_t k = 0; k < n; ++k) EXPECT_LT(Dist(path[20 * k], d->points[k].drawn), 1e-4);
        if (n == 1)
        {
            // A single point has no neighbour to run to, so its 20 entries fall on one spot.
            for (const D9Vector3& v : path) EXPECT_LT(Dist(v, d->points[0].drawn), 1e-6);
        }
        if (n == 5)
        {
            // Between points 1 and 2, at t = 0.5, the spline's own formula.
            const D9Vector3 &p0 = d->points[0].drawn, &p1 = d->points[1].drawn,
                            &p2 = d->points[2].drawn, &p3 = d->points[3].drawn;
            // The Catmull-Rom curve with t = 0.5, t squared = 0.25 and t cubed = 0.125 filled in.
            // For the heights 0, 20, 40 and 60 it gives 0.5 * (40 + 20 + 0 + 0) = 30, midway
            // between the two middle points.
            auto cr = [](float a, float b, float c, float e)
            {
                return 0.5f * (2 * b + (c - a) * 0.5f + (2 * a - 5 * b + 4 * c - e) * 0.25f +
                               (-a + 3 * b - 3 * c + e) * 0.125f);
            };
            // Point 1, step 10 of 20. This segment has a real neighbour on both sides, so the
            // formula applies without any rule for the ends of the bolt.
            const D9Vector3& mid = path[20 + 10];
            EXPECT_NEAR(mid.x, cr(p0.x, p1.x, p2.x, p3.x), 1e-4);
            EXPECT_NEAR(mid.y, cr(p0.y, p1.y, p2.y, p3.y), 1e-4);
            EXPECT_NEAR(mid.z, cr(p0.z, p1.z, p2.z, p3.z), 1e-4);
        }
        FXDestroyAll();
    }
}

TEST_F(Effects, LightningFadesInAndWhenKilledDimsFromWhereItsTimerStands)
{
    FXLightningParams p = Bolt(3);
    FXHandle h = FXCreate(FX_LIGHTNING, &p, -1, nullptr, -1, nullptr);
    FXLightningData* d = Data<FXLightningData>(h);
    Frames(3);
    EXPECT_NEAR(d->level, 0.3f, 1e-4);
    EXPECT_NEAR(d->colour[3], 0.3f, 1e-4);
    Frames(8); // 110 ms: fully lit, and the fade timer starts over
    EXPECT_EQ(d->level, 1.0f);
    // The level stays at 1 while the restarted timer runs on to 30 ms. The kill below picks up
    // this value.
    Frames(3);
    EXPECT_EQ(d->level, 1.0f);
    FXKill(h);
    Frames(1); // the timer stands at 40 ms
    // 1 - 40 / 100. The dimming does not begin at full brightness: the level drops from 1 to 0.6
    // in a single update.
    EXPECT_NEAR(d->level, 0.6f, 1e-4);
    Frames(5);
    EXPECT_NEAR(d->level, 0.1f, 1e-4);
    // The timer reaches 110 ms, past the fade time of 100.
    Frames(2); // the fade's end is clamped to exactly 0: the bolt is over
    EXPECT_FALSE(FXExists(h));
}

TEST_F(Effects, LightningSwitchedOffFadesOutWaitsAndFadesInAgain)
{
    FXLightningParams p = Bolt(2);
    FXHandle h = FXCreate(FX_LIGHTNING, &p, -1, nullptr, -1, nullptr);
    FXEnable(h, false); // as the map object does at once
    // It was switched off before its first update, so it has no light to lose and one frame is
    // enough to make it dormant.
    Frames(1);
    EXPECT_FALSE(FXIsActive(h));
    // 500 ms is five times the fade time. If the wait counted towards the next fade-in, the bolt
    // would be fully lit at once and the check for less than 1 would fail.
    Frames(50);
    FXEnable(h, true);
    Frames(5);
    FXLightningData* d = Data<FXLightningData>(h);
    EXPECT_GT(d->level, 0.0f);
    EXPECT_LT(d->level, 1.0f);
    // 150 ms since it was switched on, beyond the 100 ms fade.
    Frames(10);
    EXPECT_EQ(d->level, 1.0f);
}

// ---- Times that are missing from the data ----

TEST_F(Effects, APhaseWithoutLengthIsOverAtOnce)
{
    // A missing time reads -1: particles still come and go instead of living forever.
    FXTrailParams t = Trail(8, -1);
    FXHandle trail = FXCreate(FX_TRAIL, &t, -1, nullptr, -1, nullptr);
    FXCloudParams c = Cloud(8, 1);
    c.growMin = c.growMax = c.fadeMin = c.fadeMax = -1;
    FXHandle cloud = FXCreate(FX_CLOUD, &c, -1, nullptr, -1, nullptr);
    Frames(20);
    // A trail bears a particle on each update, so an empty list means that the newest one went in
    // the same update that bore it.
    EXPECT_TRUE(Data<FXTrailData>(trail)->particles.empty());
    EXPECT_TRUE(Data<FXCloudData>(cloud)->particles.empty());
    FXKill(trail);
    FXKill(cloud);
    Frames(1);
    EXPECT_EQ(FXCount(), 0);
}

// ---- Following an instance, and debris ----

namespace
{
// Adds two small models to the effect fixture: a plain triangle, and one with a joint to follow.
// The clock, the seed and Frames come from the base.
class Following : public Effects
{
protected:
    TestGraphics device; // models keep their meshes in the device's buffers
    TempDir dir{true};
    Model* tri = nullptr;
    Model* arm = nullptr;
    void SetUp() override
    {
        // This override replaces the base version, so it has to be called by name, or the
        // generator would go unseeded.
        Effects::SetUp();
        Ms3dFixture t = Ms3dFixture::Triangle1();
        t.materials = {Ms3dFixture::Material{}}; // debris fades by its material
        t.groups[0].material = 0;
        WriteFile("tri.ms3d", t.Bytes());
        // One joint "hand", at y = 1 in the bind pose.
        Ms3dFixture a = Ms3dFixture::Triangle1();
        a.vertices[2].bone = 0;
        Ms3dFixture::Joint j;
        j.name = "hand";
        j.position[1] = 1;
        a.joints = {j};
        a.totalFrames = 1;
        WriteFile("arm.ms3d", a.Bytes());
        tri = ModelLoad(0, "tri.ms3d");
        arm = ModelLoad(0, "arm.ms3d");
        // A fatal failure here keeps the test body from running, so the tests may use both models
        // without checking them.
        ASSERT_TRUE(tri && arm);
    }
    void TearDown() override
    {
        // The order matters: debris effects hold instances, and instances hold references to
        // models. Going from effects to instances to models leaves nothing behind that still uses
        // a model, which the count then confirms.
        FXDestroyAll();
        InstanceDestroyAll();
        ModelRelease(&tri);
        ModelRelease(&arm);
        EXPECT_EQ(ModelCount(), 0); // every piece of debris has let go of its model
        ModelDestroyAll();
    }
    static void Move(ModelInstance* i, float x, float y, float z)
    {
        float p[3] = {x, y, z};
        InstanceSetPosition(i, p, false);
        InstanceAnimate(i); // the world matrix is composed here
    }
};

// Debris thrown from (100, 50, 0) for 10 seconds. The box, velocity and acceleration are zero, so
// a test sets just what it wants to see.
FXDebrisParams Debris(Model* m, int count)
{
    FXDebrisParams p = {};
    p.model = m;
    p.origin[0] = 100;
    p.origin[1] = 50;
    p.count = count;
    p.duration = 10000;
    return p;
}
} // namespace

// The joint sits 1 above the instance's origin, so with the body at (5, 0, -2) the second effect
// belongs at (5, 1, -2).
TEST_F(Following, AnEffectFollowsItsInstanceOrOneOfItsJoints)
{
    ModelInstance* body = InstanceCreate(0, arm, 0, 0, 0, 0, nullptr);
    Move(body, 5, 0, -2);
    FXPulseParams p = {};
    p.sizeA = p.sizeB = 1;
    p.duration = 100;
    // Repeating, so that the pulses are still there after the body has moved.
    p.repeat = 1;
    FXHandle atOrigin = FXCreate(FX_PULSE, &p, -1, body, -1, nullptr);
    FXHandle atHand = FXCreate(FX_PULSE, &p, -1, body, 0, nullptr);
    Frames(1);
    D9Vector3 want = {5, 0, -2};
    EXPECT_LT(Dist(Data<FXPulseData>(atOrigin)->position, want), 1e-5);
    want.y = 1;
    EXPECT_LT(Dist(Data<FXPulseData>(atHand)->position, want), 1e-5);
    // An effect looks up its place when it is updated, so the move shows after the next frame.
    Move(body, -3, 4, 0);
    Frames(1);
    want = {-3, 4, 0};
    EXPECT_LT(Dist(Data<FXPulseData>(atOrigin)->position, want), 1e-5);
    EXPECT_EQ(FXGetAttached(_FXResolve(atOrigin)), body);
}

TEST_F(Following, AnEffectOnAnInstanceEndsWhenTheInstanceIsReleased)
{
    ModelInstance* body = InstanceCreate(0, tri, 0, 0, 0, 0, nullptr);
    FXCloudParams c = Cloud(10, 1);
    c.spawnInterval = 5;
    FXHandle cloud = FXCreate(FX_CLOUD, &c, -1, body, -1, nullptr);
    FXLightningParams b = Bolt(3);
    FXHandle bolt = FXCreate(FX_LIGHTNING, &b, -1, body, -1, nullptr);
    FXHandle dormant = FXCreate(FX_LIGHTNING, &b, -1, body, -1, nullptr);
    FXEnable(dormant, false);
    // 200 ms fills the cloud, lights the bolt fully and lets the third effect go dormant. The
    // release then meets all three states.
    Frames(20);
    ASSERT_FALSE(Data<FXCloudData>(cloud)->particles.empty());
    ASSERT_FALSE(FXIsActive(dormant));
    // A copy, because the effect's own origin is what must not change once the instance is gone.
    D9Vector3 lastSeen = Data<FXLightningData>(bolt)->origin;
    InstanceRelease(&body);
    Frames(1);
    // Killed on the next update: the cloud fades out what it has, the bolt dims
    // where it was, and the one that was waiting has nothing left to show.
    EXPECT_NE(_FXResolve(cloud)->flags & FXF_KILL, 0u);
    EXPECT_NE(_FXResolve(bolt)->flags & FXF_KILL, 0u);
    EXPECT_FALSE(FXExists(dormant));
    EXPECT_FALSE(Data<FXCloudData>(cloud)->particles.empty());
    EXPECT_LT(Dist(Data<FXLightningData>(bolt)->origin, lastSeen), 1e-6);
    // 2500 ms is far more than the cloud's growing and fading at 100 ms each, or the bolt's 100 ms
    // fade.
    Frames(250);
    EXPECT_FALSE(FXExists(cloud));
    EXPECT_FALSE(FXExists(bolt));
    EXPECT_EQ(FXCount(), 0);
}

TEST_F(Following, AStreamRunsFromTheFollowedPointToAJointOfTheSameInstance)
{
    ModelInstance* body = InstanceCreate(0, arm, 0, 0, 0, 0, nullptr);
    Move(body, 10, 0, 0);
    FXStreamParams p = {};
    p.spawnInterval = 5;
    p.travelTime = 100;
    p.fadeTime = 100;
    p.destJoint = 0;
    p.maxParticles = 10;
    // Not one of the three axes, so none is held back. With y held, the end would stay at 0 and
    // miss the joint at height 1.
    p.followAxis = 3;
    p.spawning = 1;
    p.dest[0] = 999; // replaced by the joint
    FXHandle h = FXCreate(FX_STREAM, &p, -1, body, -1, nullptr);
    Frames(1);
    const _FXStreamParticle& s = Data<FXStreamData>(h)->particles.at(0);
    // The spawn box is empty, so the particle starts exactly at the followed point.
    EXPECT_LT(Dist(s.start, {10, 0, 0}), 1e-5);
    EXPECT_LT(Dist(s.end, {10, 1, 0}), 1e-5);
}

TEST_F(Following, DebrisFallsByItsAccelerationPerUpdate)
{
    FXDebrisParams p = Debris(tri, 10);
    // Added to the velocity once per update, whatever the frame's length in milliseconds.
    p.accel[1] = -1;
    for (int i = 0; i < 3; ++i)
    {
        p.boxMin[i] = -50;
        p.boxMax[i] = 50;
    }
    FXHandle h = FXCreate(FX_DEBRIS, &p, -1, nullptr, -1, nullptr);
    FXDebrisData* d = Data<FXDebrisData>(h);
    ASSERT_EQ(d->pieces.size(), 10u);
    EXPECT_EQ(InstanceHiddenList().size(), 10u); // drawn by the effect, not the scene
    Frames(5);
    for (const _FXDebrisPiece& piece : d->pieces)
    {
        EXPECT_LE(fabsf(piece.spawn.x - 100), 50.0f);
        EXPECT_LE(fabsf(piece.spawn.y - 50), 50.0f);
        float at[3];
        InstanceGetWorldPos(InstanceFromHandle(&piece.inst), at);
        EXPECT_FLOAT_EQ(at[0], piece.spawn.x);
        // The velocity grows before the piece moves, so the first update already moves it by 1. In
        // the other order five updates would give 10.
        EXPECT_NEAR(at[1], piece.spawn.y - 15.0f, 1e-4); // 1 + 2 + 3 + 4 + 5
        EXPECT_FLOAT_EQ(at[2], piece.spawn.z);
        // Half way to its end: half faded.
        MeshMaterial m = {};
        ASSERT_EQ(InstanceGetMaterialCount(InstanceFromHandle(&piece.inst)), 1u);
        InstanceGetMaterial(InstanceFromHandle(&piece.inst), 0, &m);
        // 50 ms of 10000 leaves an opacity of 0.995.
        EXPECT_NEAR(m.Diffuse.a, 1.0f - 50.0f / 10000.0f, 1e-4);
    }
}

TEST_F(Following, DebrisBouncesHalfwayBackWithItsDirectionReflected)
{
    // Static so that the callback, which captures nothing, can count in it. It is set to 0 by hand
    // because a static keeps its value if the test runs again in the same process.
    static int calls;
    calls = 0;
    FXCollideFunc floor = [](const float*, const float*, float* fraction, float normal[3])
    {
        ++calls;
        *fraction = 0.5f;
        normal[0] = 0;
        normal[1] = 1;
        normal[2] = 0;
        return true;
    };
    FXDebrisParams p = Debris(tri, 1);
    p.velocity[1] = -4;
    FXHandle h = FXCreate(FX_DEBRIS, &p, -1, nullptr, -1, floor);
    _FXDebrisPiece& piece = Data<FXDebrisData>(h)->pieces.at(0);
    Frames(1);
    EXPECT_EQ(calls, 1);
    float at[3];
    InstanceGetWorldPos(InstanceFromHandle(&piece.inst), at);
    // The callback reports a hit at half of the 4 unit step, so the piece stops 2 below its start.
    EXPECT_FLOAT_EQ(at[1], piece.spawn.y - 2.0f);
    // Falling along (0, -1, 0) onto a surface that faces up: the part along the normal is
    // reversed, which gives (0, 1, 0).
    EXPECT_LT(Dist(piece.dir, {0, 1, 0}), 1e-6);
    EXPECT_FLOAT_EQ(piece.velocity.y, -4.0f); // back to the initial velocity
}

TEST_F(Following, DebrisEndsOnItsOwnTimeAndLetsGoOfItsPieces)
{
    FXDebrisParams p = Debris(tri, 6);
    p.duration = 100;
    FXHandle h = FXCreate(FX_DEBRIS, &p, -1, nullptr, -1, nullptr);
    EXPECT_EQ(InstanceCount(), 6);
    // One reference per piece. Loading alone adds none, which is why the count can return to 0
    // while the fixture still holds the model.
    EXPECT_EQ(tri->refs, 6);
    Frames(11);
    EXPECT_FALSE(FXExists(h));
    EXPECT_EQ(InstanceCount(), 0);
    EXPECT_EQ(tri->refs, 0);
    // Without a model there is nothing to throw.
    p.model = nullptr;
    // The other parameters are those that worked above, so the missing model is the reason for the
    // refusal.
    EXPECT_FALSE(FXExists(FXCreate(FX_DEBRIS, &p, -1, nullptr, -1, nullptr)));
}
