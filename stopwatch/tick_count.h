// The tick count Timer: whole timer ticks since local midnight, at
// 1193182/65536 (about 18.2065) ticks a second, from 0 to 1573039. Both
// stopwatch programs read it through ReadTimer, so they share one source.
#ifndef SUSPECTS_STOPWATCH_TICK_COUNT_H
#define SUSPECTS_STOPWATCH_TICK_COUNT_H

#include <cstdint>

constexpr int32_t TimerClock = 1193182;  // the interval timer's input, Hz
constexpr int32_t TimerDivisor = 65536;  // input cycles per tick
constexpr int32_t TicksPerDay = 1573040;

// The count at a local time of day. second is 60 during a leap second.
int32_t TicksSinceMidnight(int32_t hour, int32_t minute, int32_t second, int32_t nanosecond);

// The count now, from one reading of the wall clock.
int32_t ReadTimer();

#endif
