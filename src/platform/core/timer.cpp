/*
 * Measures elapsed milliseconds with the performance counter, or with the millisecond clock when
 * no counter frequency is reported. The wall clock, frame delta and frame rate build on this.
 * FPSUpdate reads the TickCount that TickUpdate stores, so TickUpdate has to run first in a frame.
 */
#include "platform/core/timer.h"

#include "sys/clock/clock.h"

#include <cmath>

Timer FrameTimer;
double FrameDelta;
uint32_t TickCount;
int FPS;

static uint32_t s_frameCount;
static uint32_t s_lastPublish;

int TimerInit(Timer* t, double periodMs)
{
    int64_t freq = SysPerfFrequency();
    if (freq > 0)
    {
        t->usesCounter = true;
        t->frequency = freq;
        t->start = SysPerfCounter();
        t->msPerTick = (float)((1.0 / (double)freq) * 1000.0);
    }
    else
    {
        t->usesCounter = false;
        t->start = SysTimeGetTime();
    }
    t->period = periodMs;
    return 1;
}

double TimerElapsed(const Timer* t)
{
    if (t->usesCounter) return (double)(SysPerfCounter() - t->start) * (double)t->msPerTick;
    // Unsigned 32-bit subtraction stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    return (double)(uint32_t)(SysTimeGetTime() - (uint32_t)t->start);
}

void TimerReset(Timer* t)
{
    t->start = t->usesCounter ? SysPerfCounter() : (int64_t)SysTimeGetTime();
}

void TimerResetTo(Timer* t, double ms)
{
    TimerReset(t);
    if (!(ms > 0)) return;
    if (t->usesCounter)
        t->start -= llround(ms / (double)t->msPerTick);
    else
        t->start -= llround(ms);
}

bool TimerExpired(Timer* t)
{
    // The time must exceed the period, not just reach it. Any overrun is dropped, since the
    // restart counts from now.
    if (TimerElapsed(t) > t->period)
    {
        TimerReset(t);
        return true;
    }
    return false;
}

int ClockInit(Clock* c)
{
    if (!c) return 0;
    c->hours = 0;
    c->minutes = 0;
    c->seconds = 0;
    TimerInit(&c->timer, 1000.0);
    return 1;
}

void ClockUpdate(Clock* c)
{
    if (!c) return;
    if (TimerExpired(&c->timer)) c->seconds++;
    // Seconds carry before minutes, so 0:59:59 becomes 1:00:00 within one call.
    if (c->seconds == 60)
    {
        c->seconds = 0;
        c->minutes++;
    }
    if (c->minutes == 60)
    {
        c->minutes = 0;
        c->hours++;
    }
}

uint32_t TickUpdate()
{
    TickCount = SysTickCount();
    return TickCount;
}

void FrameTimerUpdate()
{
    // The elapsed time has to be read before the reset discards the old start.
    FrameDelta = TimerElapsed(&FrameTimer);
    TimerReset(&FrameTimer);
}

int FPSUpdate()
{
    if ((uint32_t)(TickCount - 1000u) > s_lastPublish)
    {
        s_lastPublish = TickCount;
        FPS = (int)s_frameCount;
        s_frameCount = 0;
        return FPS;
    }
    s_frameCount++;
    return FPS;
}
