/*
 * Supplies time in nanoseconds and milliseconds from one replaceable source, so a source set
 * through SysClockSetSource drives the readings together.
 */
#include "sys/clock/clock.h"

#include <ctime>

static uint64_t _SysMonotonicNs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint64_t)ts.tv_sec * 1000000000ull + (uint64_t)ts.tv_nsec;
}

static SysTimeSource s_source = _SysMonotonicNs;

void SysClockSetSource(SysTimeSource source)
{
    // Null brings back the monotonic clock.
    s_source = source ? source : _SysMonotonicNs;
}

uint64_t SysClockNowNs()
{
    return s_source();
}

int64_t SysPerfFrequency()
{
    return 1000000000ll;
}

int64_t SysPerfCounter()
{
    return (int64_t)s_source();
}

uint32_t SysTimeGetTime()
{
    // The cast wraps to 0 after 2^32 ms, about 49.7 days.
    return (uint32_t)(s_source() / 1000000ull);
}

uint32_t SysTickCount()
{
    return (uint32_t)(s_source() / 1000000ull);
}
