// The random tests of judge stress (valid, repeatable, growing, every
// placement) and the tests one removal smaller than a test.
#include "tools/judge/stress_tests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "grader/rules.h"

namespace {

using gentest::Kinds;

// A robber, kind 0, becomes '0' and an honest suspect, kind 1, becomes '1', suspect 1 first, so
// that tests can be compared and collected in sets as strings.
std::string Digits(const Kinds& kinds) {
  std::string digits;
  for (int kind : kinds) digits += kind == 1 ? '1' : '0';
  return digits;
}

Kinds FromDigits(const std::string& digits) {
  Kinds kinds;
  for (char c : digits) kinds.push_back(c == '1' ? 1 : 0);
  return kinds;
}

int Robbers(const Kinds& kinds) { return static_cast<int>(std::count(kinds.begin(), kinds.end(), 0)); }

TEST(StressTest, IsValidRepeatableAndGrowsUpToMaxN) {
  for (uint64_t k = 0; k < 3000; k++) {
    Kinds kinds = judge::StressTest(17, k, 150);
    int n = static_cast<int>(kinds.size());
    ASSERT_GE(n, 1);
    // The 4 repeats TestsPerSize in stress_tests.cc and must change with it: tests 0 to 3 have N =
    // 1, test 4 at most 2.
    ASSERT_LE(n, std::min<uint64_t>(150, 1 + k / 4)) << "test " << k;
    ASSERT_FALSE(Grader::TooManyRobbers(Robbers(kinds), n)) << "test " << k;
    ASSERT_EQ(kinds, judge::StressTest(17, k, 150));
  }
  // Compared late in the sequence because the first four tests are a lone honest suspect whatever
  // the seed.
  EXPECT_NE(Digits(judge::StressTest(17, 2000, 150)), Digits(judge::StressTest(18, 2000, 150)));
  std::set<size_t> sizes;
  // The cap reaches 150 at k = 596, so each of these tests draws N from the whole range.
  for (uint64_t k = 2000; k < 3000; k++) sizes.insert(judge::StressTest(17, k, 150).size());
  EXPECT_EQ(*sizes.rbegin(), 150u);
}

TEST(StressTest, MakesEveryPlacement) {
  bool none = false, first = false, last = false, alternate = false, most = false, fewer = false;
  for (uint64_t k = 400; k < 1400; k++) {
    std::string d = Digits(judge::StressTest(5, k, 200));
    size_t n = d.size();
    int r = static_cast<int>(std::count(d.begin(), d.end(), '0'));
    if (n < 9) continue;
    none |= r == 0;
    most |= r == static_cast<int>((n - 1) / 2);
    fewer |= r > 0 && r < static_cast<int>((n - 1) / 2);
    std::string r0(static_cast<size_t>(r), '0'), rest(n - static_cast<size_t>(r), '1');
    // A lone robber can land first, last or second by a random draw, so it would not show which
    // placement was used.
    if (r < 2) continue;
    first |= d == r0 + rest;
    last |= d == rest + r0;
    std::string every_other;
    // Robbers take the even suspect numbers up to 2r: n = 9 and r = 3 give 101010111.
    for (size_t s = 1; s <= n; s++) every_other += s % 2 == 0 && s <= 2 * static_cast<size_t>(r) ? '0' : '1';
    alternate |= d == every_other;
  }
  EXPECT_TRUE(none && first && last && alternate && most && fewer)
      << none << first << last << alternate << most << fewer;
}

// Every removal of one suspect, or of a robber and an honest suspect, that
// leaves a valid test, without regard to runs.
std::set<std::string> Oracle(const std::string& d) {
  std::set<std::string> smaller;
  auto add = [&](size_t a, size_t b) {
    std::string s;
    for (size_t i = 0; i < d.size(); i++) {
      if (i != a && i != b) s += d[i];
    }
    if (!s.empty() && !Grader::TooManyRobbers(static_cast<int>(std::count(s.begin(), s.end(), '0')),
                                              static_cast<int>(s.size()))) {
      smaller.insert(s);
    }
  };
  for (size_t a = 0; a < d.size(); a++) {
    // d.size() matches no index, so only a is removed.
    add(a, d.size());
    for (size_t b = 0; b < d.size(); b++) {
      if (d[a] == '0' && d[b] == '1') add(a, b);
    }
  }
  return smaller;
}

TEST(SmallerTests, AreEveryValidRemovalOfOneSuspectOrARobberWithAnHonestOne) {
  // In 101 and 10101010101 an honest suspect can't go alone: 1 robber of 2, or 5 of 10, is no
  // longer fewer than half.
  for (std::string d : {"1", "11", "101", "1101", "0111", "11000111111", "10101010101",
                        "1111100", "0011111"}) {
    SCOPED_TRACE(d);
    judge::SmallerTests smaller(FromDigits(d));
    std::set<std::string> made;
    for (uint64_t i = 0; i < smaller.Count(); i++) made.insert(Digits(smaller.Test(i)));
    // A set hides repeats, so this catches missing and invalid tests; the count is checked below.
    EXPECT_EQ(made, Oracle(d));
  }
}

TEST(SmallerTests, StandsForARunOfEqualKindsByOneOfIt) {
  // 3 runs: one robber removal, two honest ones, 2 pairs.
  EXPECT_EQ(judge::SmallerTests(FromDigits("111111000111111")).Count(), 5u);
}

}  // namespace
