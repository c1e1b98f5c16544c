// The wall clock as a local time of day, for the stopwatch's tick count.
#include <ctime>

#include "runtime/platform.h"
#include "runtime/platform_private.h"

PlatformClockHook PlatformClock;

void PlatformLocalTimeOfDay(PlatformTimeOfDay& now) {
  PlatformCheckBreak();
  if (PlatformClock != nullptr) {
    PlatformClock(now);
    return;
  }
  // One reading of the clock, so the fields always agree with each other.
  struct timespec clock = {};
  clock_gettime(CLOCK_REALTIME, &clock);
  // localtime_r need not look at TZ by itself; tzset makes it. The C
  // library loads the zone's rules on the heap here, once per process.
  tzset();
  struct tm local = {};
  if (localtime_r(&clock.tv_sec, &local) == nullptr) {
    now = PlatformTimeOfDay{};
    return;
  }
  now.Hour = local.tm_hour;
  now.Minute = local.tm_min;
  now.Second = local.tm_sec;
  now.Nanosecond = static_cast<int32_t>(clock.tv_nsec);
}
