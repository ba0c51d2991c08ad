// Timers and the frame clock. Every delay, fade and animation step is a
// Timer embedded by value in the record that owns it.
#pragma once
#include <cstdint>

struct Timer
{
    int64_t frequency; // counter ticks per second (counter only)
    float msPerTick;   // 1000 / frequency, kept as a float
    int64_t start;     // counter value, or the millisecond clock in the low 32 bits
    bool usesCounter;  // false: the millisecond clock
    double period;     // ms after which TimerExpired fires
};

struct Clock
{
    int32_t hours;
    uint8_t minutes;
    uint8_t seconds;
    Timer timer; // period 1000 ms
};

extern Timer FrameTimer;   // never initialised: whole milliseconds from the ms clock
extern double FrameDelta;  // the previous frame in whole milliseconds
extern uint32_t TickCount; // the tick count taken at the start of the frame
extern int FPS;            // frames counted in the last completed second

int TimerInit(Timer* t, double periodMs); // chooses the clock source and starts it; 1
double TimerElapsed(const Timer* t);      // ms since the last (re)start
void TimerReset(Timer* t);                // restarts now
// Restarts now as if ms had already passed: a step that overran its period keeps the rest.
void TimerResetTo(Timer* t, double ms);
bool TimerExpired(Timer* t); // true once per elapsed period, restarting from now
int ClockInit(Clock* c);     // 0 for null; zeroes and starts the clock
void ClockUpdate(Clock* c);  // at most one second per call
uint32_t TickUpdate();       // stores and returns the tick count
void FrameTimerUpdate();     // FrameDelta = elapsed; restart the frame clock
int FPSUpdate();             // counts a frame; returns FPS

// A per-second quantity scaled to the last frame.
inline double ScaleByFrameTime(double perSecond)
{
    return perSecond * FrameDelta * 0.001;
}
