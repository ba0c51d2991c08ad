#include "platform/core/timer.h"
#include "support/testing.h"

#include <gtest/gtest.h>

TEST(Timer, ExpiresOnlyAfterItsPeriodAndRestartsFromTheTest)
{
    FakeClock clock;
    Timer t;
    TimerInit(&t, 150);
    clock.AdvanceMs(100);
    EXPECT_FALSE(TimerExpired(&t));
    clock.AdvanceMs(51);
    EXPECT_TRUE(TimerExpired(&t));
    // The next period counts from the moment of the test.
    clock.AdvanceMs(150);
    EXPECT_FALSE(TimerExpired(&t));
    clock.AdvanceMs(1);
    EXPECT_TRUE(TimerExpired(&t));
    // However long the wait, one expiry per test.
    clock.AdvanceMs(10000);
    EXPECT_TRUE(TimerExpired(&t));
    EXPECT_FALSE(TimerExpired(&t));
}

TEST(Timer, PeriodZeroNeedsSomeTimeToPass)
{
    FakeClock clock;
    Timer t;
    TimerInit(&t, 0);
    EXPECT_FALSE(TimerExpired(&t));
    clock.AdvanceMs(0.5);
    EXPECT_TRUE(TimerExpired(&t));
}

TEST(Timer, ElapsedIsMillisecondsAndResetRestarts)
{
    FakeClock clock;
    Timer t;
    TimerInit(&t, 1000);
    clock.AdvanceMs(250);
    EXPECT_NEAR(TimerElapsed(&t), 250.0, 0.01);
    TimerReset(&t);
    EXPECT_NEAR(TimerElapsed(&t), 0.0, 0.01);
}

TEST(Timer, MillisecondClockDifferenceSurvivesTheWrap)
{
    FakeClock clock(0xFFFFFFFFull - 5); // 5 ms before the 32-bit clock wraps
    Timer t = {};                       // never initialised: the millisecond clock
    TimerReset(&t);
    clock.AdvanceMs(10);
    EXPECT_EQ(TimerElapsed(&t), 10.0);
}

TEST(Clock, CountsAtMostOneSecondPerUpdateAndRunsSlow)
{
    FakeClock clock;
    Clock c;
    ASSERT_EQ(ClockInit(&c), 1);
    EXPECT_EQ(ClockInit(nullptr), 0);
    // 30 frames a second (33 or 34 ms): a minute needs more than 60 s of real time.
    double t = 0;
    int frames = 0;
    while (c.minutes < 1)
    {
        clock.AdvanceMs(frames % 3 == 0 ? 34 : 33);
        t += frames % 3 == 0 ? 34 : 33;
        ++frames;
        ClockUpdate(&c);
        ASSERT_LT(frames, 5000);
    }
    EXPECT_GE(t, 60000.0);
    EXPECT_LE(t, 60000.0 + 60 * 34);
    EXPECT_EQ(c.seconds, 0);
    // A long stall still counts one second.
    clock.AdvanceMs(5000);
    ClockUpdate(&c);
    EXPECT_EQ(c.seconds, 1);
}

TEST(Clock, RollsMinutesIntoHours)
{
    FakeClock clock;
    Clock c;
    ClockInit(&c);
    c.minutes = 59;
    c.seconds = 59;
    clock.AdvanceMs(1001);
    ClockUpdate(&c);
    EXPECT_EQ(c.hours, 1);
    EXPECT_EQ(c.minutes, 0);
    EXPECT_EQ(c.seconds, 0);
}

TEST(FrameClock, DeltaIsWholeMillisecondsAndZeroForShortFrames)
{
    FakeClock clock;
    FrameTimerUpdate();
    clock.AdvanceMs(16.7);
    FrameTimerUpdate();
    EXPECT_EQ(FrameDelta, 16.0);
    clock.AdvanceMs(0.2); // 16.7 -> 16.9: no whole millisecond passed
    FrameTimerUpdate();
    EXPECT_EQ(FrameDelta, 0.0);
    EXPECT_DOUBLE_EQ(ScaleByFrameTime(1000.0), 0.0);
}

TEST(FrameClock, FpsIsPublishedOncePerSecondWithoutThePublishingFrame)
{
    FakeClock clock(5000000);
    // Settle the publication point first.
    TickUpdate();
    FPSUpdate();
    int published = -1;
    for (int frame = 0; frame < 200; ++frame)
    {
        clock.AdvanceMs(1000.0 / 60.0);
        TickUpdate();
        int before = FPS;
        int now = FPSUpdate();
        if (now != before || frame == 130) published = now;
    }
    EXPECT_GE(published, 59);
    EXPECT_LE(published, 60);
}
