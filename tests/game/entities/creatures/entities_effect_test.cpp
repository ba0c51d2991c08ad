// The creature effects: the hurt blink's alphas and end, the stun's hold, the
// teleport's phases, and effects whose creature is gone.
#include "../entities_testing.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace
{

// The first material's diffuse alpha stands for the whole model's fade, so the model must have at
// least one material.
float Alpha(Creature* c)
{
    return c->GetModel()->materials[0].Diffuse.a;
}

// A Kiv-Kiv that counts its MSG_UPDATEs.
class CountingKivKiv : public KivKiv
{
public:
    CountingKivKiv() : KivKiv(KIVKIV_TUG) {}
    int OnMessage(int msg, intptr_t a, intptr_t b) override
    {
        // The comparison adds 1 or 0. An update that a stun holds back never arrives here, which
        // is how the stun test sees the release.
        updates += msg == MSG_UPDATE;
        return KivKiv::OnMessage(msg, a, b);
    }
    int updates = 0;
};

} // namespace

TEST_F(CreatureTest, HurtBlinkFadesOutAndInWithoutAFlashAtTheTurns)
{
    KivKiv* k = Spawn("KivKivTug");
    ASSERT_TRUE(k->Damage(1));
    EXPECT_TRUE(k->flags & EF_INVULNERABLE);
    EXPECT_EQ(InstanceVisibleList().back(), k->GetModel()) << "drawn after the others";
    // 10 ms frames over the 2000 ms: each fade lasts 500 ms, out first. Within a frame's step
    // of the times in the middle of the fades, and never a jump at a turn.
    struct Sample
    {
        int ms;
        float alpha;
    };
    // A 500 ms fade gives 1 - 250/500 = 0.5 and 1 - 480/500 = 0.04.
    const Sample samples[] = {{250, 0.5f}, {480, 0.04f}};
    // The alpha before the first frame takes index 0, so alphas[n] is the alpha at n x 10 ms.
    std::vector<float> alphas = {Alpha(k)};
    for (int t = 10; t <= 2000; t += 10)
    {
        clock.AdvanceMs(10);
        k->Update();
        ASSERT_EQ(k->GetEffectType(), CREATURE_EFFECT_HURTBLINK) << t;
        alphas.push_back(Alpha(k));
        // One frame moves the alpha by 10/500 = 0.02; the other 0.001 leaves room for rounding.
        EXPECT_LE(fabsf(alphas.back() - alphas[alphas.size() - 2]), 0.021f) << t;
    }
    for (const Sample& s : samples) EXPECT_NEAR(alphas[s.ms / 10], s.alpha, 0.021f) << s.ms;
    // A turn waits for the frame after a whole fade, so each comes a frame later.
    EXPECT_LT(*std::min_element(alphas.begin() + 45, alphas.begin() + 56), 0.03f) << "out";
    EXPECT_GT(*std::max_element(alphas.begin() + 95, alphas.begin() + 106), 0.97f) << "in";
    EXPECT_LT(*std::min_element(alphas.begin() + 145, alphas.begin() + 156), 0.03f) << "out";
    // The frame at 2000 ms still had the blink; this one, at 2010 ms, is the first past the end.
    clock.AdvanceMs(10);
    k->Update();
    EXPECT_EQ(k->GetEffectType(), CREATURE_EFFECT_NONE);
    EXPECT_FLOAT_EQ(Alpha(k), 1);
    EXPECT_FALSE(k->flags & EF_INVULNERABLE);
    EXPECT_TRUE(k->Damage(1)) << "hurt again once the blink is over";
}

TEST_F(CreatureTest, ShortHurtBlinkEndsFullyShownInTheMiddleOfAFade)
{
    // Shorter than one 500 ms fade: at 300 ms the alpha is about 0.4, so the end itself has to put
    // it back to 1.
    HurtInvulDelay = 300;
    KivKiv* k = Spawn("KivKivTug");
    ASSERT_TRUE(k->Damage(1));
    // Runs 31 frames, to 310 ms, one frame past the delay.
    for (int t = 0; t < 310; t += 10)
    {
        clock.AdvanceMs(10);
        k->Update();
    }
    EXPECT_EQ(k->GetEffectType(), CREATURE_EFFECT_NONE);
    EXPECT_FLOAT_EQ(Alpha(k), 1);
}

TEST_F(CreatureTest, StunHoldsTheUpdateAndThePath)
{
    struct Case
    {
        const char* what;
        double first, second; // a second stun 60 ms in, when not 0
        int releasedAfter;    // ms of 10 ms frames until the creature updates again
    };
    // A frame that falls exactly on the end is still held, so 100 ms releases at 110. The second
    // stun, given at 60, runs to 160 and releases at 170; had it been added to the first, the
    // release would come later.
    const Case cases[] = {
        {"100 ms", 100, 0, 110},
        {"no time", 0, 0, 10},
        {"a second stun restarts it", 100, 100, 170},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WaypointPath* p = new WaypointPath(c.what);
        world->paths.push_back(p->id);
        Waypoint w = {};
        // Far off along +x, so that a step on the path shows as a positive x velocity.
        w.position = {500, 0, 0};
        p->AddWaypoint(w);
        // Made directly, since a creature spawned by name would not be the counting class.
        CountingKivKiv* k = new CountingKivKiv();
        ASSERT_EQ(k->Load("KivKivTug"), 1);
        k->path.Follow(p->id);
        k->Stun(c.first);
        EXPECT_EQ(k->GetEffectType(), CREATURE_EFFECT_STUN);
        int t = 0;
        // The limit keeps a stun that never ends from hanging the test; the release time below
        // then fails.
        while (k->updates == 0 && t < 1000)
        {
            clock.AdvanceMs(10);
            t += 10;
            // Given after the clock has moved but before the update, so it counts from 60 ms.
            if (t == 60 && c.second > 0) k->Stun(c.second);
            EXPECT_EQ(k->Update(), 1);
            // Only held frames are checked here; the frame of the release has already set off
            // along the path.
            if (k->updates == 0)
            {
                EXPECT_EQ(k->GetState(), CREATURE_STATE_HURT);
                EXPECT_TRUE(k->IsAtRest()) << "no path step while stunned";
            }
        }
        EXPECT_EQ(t, c.releasedAfter);
        EXPECT_EQ(k->GetEffectType(), CREATURE_EFFECT_NONE);
        EXPECT_GT(k->GetVelocity().x, 0) << "walking again";
        delete k;
    }
}

TEST_F(CreatureTest, StunWithoutStarTextureStillHolds)
{
    KivKiv* k = Spawn("KivKivTug");
    k->Stun(50);
    // The cast relies on Stun having just set this kind of effect.
    StunEffect* s = static_cast<StunEffect*>(k->GetEffect());
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(FXExists(s->stars)) << "no star texture in this folder";
    clock.AdvanceMs(10);
    // Only 10 of the 50 ms have passed, so the hold must come from the time and not from the
    // stars.
    EXPECT_EQ(s->Update(), EFFECT_HOLD);
}

TEST_F(CreatureTest, TeleportWaitsThenFadesOutJumpsAndFadesIn)
{
    SoundRecorder sounds;
    KivKiv* k = Spawn("KivKivTug", {1, 2, 3});
    // Drops whatever effect the spawn may have left, so that the teleport starts from a plain
    // creature.
    k->SetEffect(nullptr);
    TeleportEffect* t = new TeleportEffect(k->GetHandle(), {40, 0, -40});
    k->SetEffect(t);
    EXPECT_TRUE(k->flags & EF_INVULNERABLE);
    // A full second, four times the length of a fade: time alone does not begin the teleport, only
    // Start does.
    for (int i = 0; i < 100; ++i)
    {
        clock.AdvanceMs(10);
        EXPECT_EQ(t->Update(), EFFECT_CONTINUE);
    }
    EXPECT_FLOAT_EQ(Alpha(k), 1) << "waiting: nothing shows";
    EXPECT_FLOAT_EQ(k->GetPosition().x, 1);
    t->Start();
    EXPECT_EQ(sounds.Count(37), 1);
    int ms = 0;
    // Only the effect is updated here, not the creature, so x stays exactly 1 until the jump and
    // can be compared with ==.
    while (k->GetPosition().x == 1 && ms < 300)
    {
        clock.AdvanceMs(10);
        ms += 10;
        // Set again each frame, so that there is a velocity for the jump to clear.
        k->velocity = {3, 0, 0};
        EXPECT_EQ(t->Update(), EFFECT_CONTINUE);
        if (ms == 200)
        {
            // 200 of the 250 ms are gone: 1 - 200/250 = 0.2.
            EXPECT_NEAR(Alpha(k), 0.2f, 0.01f);
        }
    }
    EXPECT_NEAR(ms, 250, 10) << "the jump when the fade-out ends";
    EXPECT_LT(Alpha(k), 0.05f);
    EXPECT_EQ(k->GetPosition().x, 40.0f);
    EXPECT_EQ(k->GetPosition().z, -40.0f);
    EXPECT_TRUE(k->IsAtRest()) << "no slide carries over";
    EXPECT_EQ(sounds.Count(38), 1);
    int in = 0;
    // Now the creature runs the effect, since it is the creature that drops it when it is done.
    // The effect pointer is not used from here on.
    while (k->GetEffectType() == CREATURE_EFFECT_TELEPORT && in < 300)
    {
        clock.AdvanceMs(10);
        in += 10;
        EXPECT_EQ(k->Update(), 1);
    }
    EXPECT_NEAR(in, 250, 10) << "the fade-in";
    EXPECT_FLOAT_EQ(Alpha(k), 1);
    EXPECT_FALSE(k->flags & EF_INVULNERABLE);
}

TEST_F(CreatureTest, EffectOfAGoneCreatureTouchesNothingThatTakesItsSlot)
{
    for (int type : {CREATURE_EFFECT_HURTBLINK, CREATURE_EFFECT_TELEPORT, CREATURE_EFFECT_STUN})
    {
        SCOPED_TRACE(type);
        KivKiv* gone = Spawn("KivKivTug");
        // Copied while the creature lives; the effects are given this id and no pointer.
        ObjectID id = gone->GetHandle();
        CreatureEffect* e =
            type == CREATURE_EFFECT_HURTBLINK  ? (CreatureEffect*)new HurtBlinkEffect(id, 1000)
            : type == CREATURE_EFFECT_TELEPORT ? (CreatureEffect*)new TeleportEffect(id, {9, 9, 9})
                                               : (CreatureEffect*)new StunEffect(id, 1000);
        delete gone;
        KivKiv* next = Spawn("KivKivTug", {5, 0, 5});
        ASSERT_EQ(next->GetHandle().index, id.index) << "the same slot";
        // Set on the newcomer so that an effect clearing the flag through the old id would show.
        next->flags |= EF_INVULNERABLE;
        uint32_t flags = next->flags;
        e->Start();
        // Past a 250 ms teleport fade but well within the 1000 ms of the blink and the stun, so
        // those two are done because the creature is gone and not because their time ran out.
        clock.AdvanceMs(300);
        EXPECT_EQ(e->Update(), EFFECT_DONE);
        delete e;
        EXPECT_EQ(next->flags, flags);
        // Each check would catch one effect: x would be 9 after the teleport, the alpha below 1 in
        // the blink, and the state the hurt one under the stun.
        EXPECT_FLOAT_EQ(next->GetPosition().x, 5);
        EXPECT_FLOAT_EQ(Alpha(next), 1);
        EXPECT_EQ(next->GetState(), 0);
        delete next;
    }
}
