// Timing stand-in: the performance counter, the millisecond clock and the
// tick count, all read from one monotonic time source that tests can replace.
// Left out: the counter is always present (no machine here lacks one).
#pragma once
#include <cstdint>

// Nanoseconds from an arbitrary, fixed zero point.
typedef uint64_t (*SysTimeSource)();

int64_t SysPerfFrequency();            // counter ticks per second (1e9)
int64_t SysPerfCounter();              // counter reading
uint32_t SysTimeGetTime();             // multimedia millisecond clock (wraps after 2^32 ms)
uint32_t SysTickCount();               // milliseconds since the time source's zero point
void SysClockSetSource(SysTimeSource); // null restores the system clock
uint64_t SysClockNowNs();              // the current source's reading
