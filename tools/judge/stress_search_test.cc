// The first failing index of a sequence judged side by side: the lowest
// one whatever finishes first, nothing started past a refusal, none when
// nothing fails.
#include "tools/judge/stress_search.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>

namespace {

using judge::FirstFailing;
using judge::TryOutcome;

TEST(FirstFailing, IsTheLowestFailingIndexEvenWhenAHigherOneFailsFirst) {
  // Test 2 fails only after test 3 has failed, which needs a second job.
  std::atomic<bool> three_failed{false};
  std::optional<uint64_t> first = FirstFailing(
      4, [](uint64_t i) { return i < 100; },
      [&](uint64_t i) {
        if (i == 3) three_failed = true;
        if (i == 2) {
          while (!three_failed) {
          }
        }
        return i >= 2 ? TryOutcome::Fails : TryOutcome::Passes;
      });
  EXPECT_EQ(first, 2u);
}

TEST(FirstFailing, StartsNothingPastARefusalAndJudgesEveryLowerIndex) {
  std::mutex mutex;
  std::set<uint64_t> judged;
  std::optional<uint64_t> first = FirstFailing(
      3, [](uint64_t i) { return i < 50; },
      [&](uint64_t i) {
        std::lock_guard<std::mutex> lock(mutex);
        judged.insert(i);
        return TryOutcome::Passes;
      });
  EXPECT_EQ(first, std::nullopt);
  EXPECT_EQ(judged.size(), 50u);
  EXPECT_EQ(*judged.rbegin(), 49u);
}

TEST(FirstFailing, EndsWhenARunIsCutShort) {
  std::atomic<uint64_t> highest{0};
  std::optional<uint64_t> first = FirstFailing(
      1, [](uint64_t) { return true; },
      [&](uint64_t i) {
        highest = i;
        return i == 5 ? TryOutcome::CutShort : TryOutcome::Passes;
      });
  EXPECT_EQ(first, std::nullopt);
  EXPECT_EQ(highest, 5u);
}

}  // namespace
