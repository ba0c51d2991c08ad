// The CatterShroom's hall on GL as a player sees it: the hall from the way in,
// then each attack of the boss seen from FrostKiv in front of it: the spit fan,
// the glob thrown up and the one falling on its shadow, the spike line, the
// boss in its field, the beam on it and the field bursting, Trample's stomp.
#include "levels_testing.h"

#include "game/entities/enemies/cattershroom.h"

namespace
{
class CatterGL : public LevelGL
{
protected:
    // Frames until done, at most limit; drawn light unless the last is to be looked at (seen).
    template <class F> bool FramesUntil(F done, int limit, bool seen = false)
    {
        for (int i = 0; i < limit; ++i)
        {
            if (done()) return true;
            shell.Frame(10, seen);
        }
        return done();
    }
    // The next creature of the team takes control, and the camera goes to it.
    void Next()
    {
        shell.Key(TKEY_D, true);
        Frames(1);
        shell.Key(TKEY_D, false);
        Frames(10);
    }
    // The frame seen now, saved under its name: the hall in many colours, not one.
    void Look(const char* frame)
    {
        SCOPED_TRACE(frame);
        EXPECT_GT(Colours(readback.Read(frame, true)), 8) << "the hall, not one colour";
    }
};
} // namespace

TEST_F(CatterGL, TheHallAndEachAttackOfTheBoss)
{
    StartLevel("catter");
    Frames(100);
    Look("catter_start");
    CatterShroom* boss = IDPoolGet<CatterShroom>(EntityFind("cattershroom"));
    ASSERT_NE(boss, nullptr);
    // Trample off to the boss's right, looking across the ground between it and FrostKiv,
    // where the spike line will run.
    Next();
    ASSERT_STREQ(Current()->GetSubTypeName(), "KivKivTrample");
    Current()->hp = Current()->maxhp = 1000;
    LevelPutAt(Current(), {90, 80, 0, 170});
    Next();
    ASSERT_STREQ(Current()->GetSubTypeName(), "FrostKiv");
    Current()->hp = Current()->maxhp = 1000; // it stands what the boss throws at it
    // FrostKiv a few steps in front of the boss, facing it, with the camera behind it.
    const LevelSpot front = {15, 50, 0, 100};
    LevelPutAt(Current(), front);
    Frames(60);
    Look("catter_field");

    ASSERT_TRUE(FramesUntil(
        [&] { return boss->state == CATTERSHROOM_SPIT && boss->spitsFired >= 2; }, 4000));
    Frames(6);
    Look("catter_spit_fan");

    // The glob goes up; the one that falls is aimed at FrostKiv, which steps back to watch it
    // come down over its shadow.
    ASSERT_TRUE(FramesUntil(
        [&] {
            return boss->state == CATTERSHROOM_MUCUS && boss->GetState() == CATTERSHROOM_ANIM_THROW;
        },
        4000));
    Frames(5);
    Look("catter_glob_up");
    ASSERT_TRUE(FramesUntil([&] { return boss->state != CATTERSHROOM_MUCUS; }, 500));
    LevelPutAt(Current(), {front.x, front.y - 70, 0, front.degrees});
    Frames(290); // it falls slowly from under the ceiling, a dodge for a watchful player
    Look("catter_glob_falling");
    LevelPutAt(Current(), front);

    // The spikes run toward FrostKiv; Trample's camera sees them from the side.
    ASSERT_TRUE(FramesUntil([&] { return boss->state == CATTERSHROOM_SPIKES; }, 4000));
    Next();
    ASSERT_TRUE(FramesUntil([&] { return boss->spikesMade >= 3; }, 300));
    Frames(6);
    Look("catter_spike_line");
    Next();

    // Stuck after its spikes: the beam on it, and the field bursting into its shards.
    ASSERT_TRUE(FramesUntil([&] { return boss->state == CATTERSHROOM_STUCK; }, 1000));
    Frames(200); // a blink from the spike line over
    shell.Key(TKEY_A, true);
    ASSERT_TRUE(FramesUntil([&] { return !boss->IsForceFieldUp(); }, 200)) << "the beam broke it";
    Frames(100); // a second of the stream, from the crystal on FrostKiv's head to the boss
    Look("catter_beam");
    shell.Key(TKEY_A, false);
    Frames(40);
    Look("catter_burst");

    // Trample walks up into the boss and stomps: the boss hurt, then digging away.
    Next();
    ASSERT_STREQ(Current()->GetSubTypeName(), "KivKivTrample");
    LevelPutAt(Current(), {0, 70, 0, 90});
    Frames(60);
    shell.Key(TKEY_UP, true);
    Frames(60);
    shell.Key(TKEY_UP, false);
    Frames(2);
    const int hp = boss->hp;
    shell.Key(TKEY_A, true);
    Frames(1);
    shell.Key(TKEY_A, false);
    ASSERT_TRUE(FramesUntil([&] { return boss->hp < hp; }, 200, true))
        << "the stomp took a hit point";
    Look("catter_stomp");
}
