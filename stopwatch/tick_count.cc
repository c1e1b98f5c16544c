// The tick count from the local time of day, in exact integer arithmetic,
// so that it does not drift over a day.
#include "stopwatch/tick_count.h"

#include "runtime/runtime.h"

int32_t TicksSinceMidnight(int32_t hour, int32_t minute, int32_t second, int32_t nanosecond) {
  // A leap second holds the count where the second before it ended, so the
  // count stands still for a second and never runs backwards.
  if (second >= 60) {
    second = 59;
    nanosecond = 999999999;
  }
  int64_t seconds = (int64_t{hour} * 60 + minute) * 60 + second;
  // floor((seconds * 10^9 + ns) * clock / (divisor * 10^9)): the whole
  // cycles of the nanoseconds can be taken out first without changing the
  // result, and what remains stays well inside 64 bits.
  int64_t cycles = seconds * TimerClock + int64_t{nanosecond} * TimerClock / 1000000000;
  int32_t ticks = static_cast<int32_t>(cycles / TimerDivisor);
  // The day holds 1573042.7 ticks, so its last 0.147 s would count 1573040
  // to 1573042. As on the PC, whose count goes back to 0 after 1573040
  // ticks, the count is 0 from there until the first tick of the new day.
  if (ticks >= TicksPerDay) ticks = 0;
  return ticks;
}

int32_t ReadTimer() {
  TimeOfDay now;
  LocalTimeOfDay(now);
  return TicksSinceMidnight(now.Hour, now.Minute, now.Second, now.Nanosecond);
}
