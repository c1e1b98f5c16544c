// The tick count at fixed local times, its exactness over a whole day, and
// the real clock behind ReadTimer.
#include "stopwatch/tick_count.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "runtime/platform.h"
#include "testing/stopwatch_clock.h"

namespace {

struct FixedTime {
  const char* what;
  int32_t hour, minute, second, nanosecond;
  int32_t ticks;
};

TEST(TicksSinceMidnight, AtFixedLocalTimes) {
  const FixedTime cases[] = {
      {"midnight", 0, 0, 0, 0, 0},
      {"end of the first tick", 0, 0, 0, 54925000, 0},
      {"second tick", 0, 0, 0, 54926000, 1},
      {"one hour", 1, 0, 0, 0, 65543},
      {"noon", 12, 0, 0, 0, 786521},
      {"last tick of the day", 23, 59, 59, 820000000, 1573039},
      {"just before the count goes back", 23, 59, 59, 853031641, 1573039},
      {"count back to 0", 23, 59, 59, 853031642, 0},
      {"23:59:59.9", 23, 59, 59, 900000000, 0},
      {"last nanosecond", 23, 59, 59, 999999999, 0},
      {"leap second before midnight", 23, 59, 60, 500000000, 0},
      // A zone whose offset is not whole hours has its leap second inside
      // the day: the count holds still through it.
      {"leap second inside the day", 5, 29, 60, 300000000, 360488},
      {"after that leap second", 5, 30, 0, 0, 360488},
  };
  for (const FixedTime& c : cases) {
    EXPECT_EQ(TicksSinceMidnight(c.hour, c.minute, c.second, c.nanosecond), c.ticks) << c.what;
  }
}

// Tick k starts at the first nanosecond n with n * 1193182 >= k * 65536e9.
int64_t FirstNanosecondOf(int64_t tick) {
  int64_t cycles = tick * TimerDivisor;
  int64_t whole = cycles / TimerClock;
  int64_t rest = cycles % TimerClock;
  return whole * 1000000000 + (rest * 1000000000 + TimerClock - 1) / TimerClock;
}

int32_t TicksAt(int64_t nanoseconds) {
  int64_t seconds = nanoseconds / 1000000000;
  return TicksSinceMidnight(static_cast<int32_t>(seconds / 3600),
                            static_cast<int32_t>(seconds / 60 % 60),
                            static_cast<int32_t>(seconds % 60),
                            static_cast<int32_t>(nanoseconds % 1000000000));
}

// Every tick of the day begins at exactly the right nanosecond: no drift.
TEST(TicksSinceMidnight, EveryTickStartsOnTime) {
  for (int64_t tick = 1; tick < TicksPerDay; tick++) {
    int64_t start = FirstNanosecondOf(tick);
    ASSERT_EQ(TicksAt(start), tick) << "at " << start << " ns";
    ASSERT_EQ(TicksAt(start - 1), tick - 1) << "at " << start - 1 << " ns";
  }
}

class ReadTimerTest : public ::testing::Test {
 protected:
  void TearDown() override {
    PlatformClock = nullptr;
    if (saved_zone_ != nullptr) {
      setenv("TZ", saved_zone_, 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  const char* saved_zone_ = getenv("TZ");
};

TEST_F(ReadTimerTest, ReadsThePlatformClock) {
  kit_testing::FakeTime = {23, 59, 59, 820000000};
  PlatformClock = kit_testing::ReadFakeTime;
  EXPECT_EQ(ReadTimer(), 1573039);
}

// The count follows TZ: local noon reads about 786521, and a zone an hour
// further east about 65543 ticks more.
TEST_F(ReadTimerTest, HonoursTheTimeZone) {
  std::string noon = kit_testing::ZoneAtNoon();
  setenv("TZ", noon.c_str() + 3, 1);
  int32_t at_noon = ReadTimer();
  std::string one = kit_testing::ZoneWithLocalTime(13 * 3600);
  setenv("TZ", one.c_str() + 3, 1);
  int32_t at_one = ReadTimer();
  EXPECT_GE(at_noon, 786521) << noon;
  EXPECT_LE(at_noon, 786521 + 40) << noon;
  EXPECT_NEAR(at_one - at_noon, 65543, 40) << noon << " then " << one;
}

}  // namespace
