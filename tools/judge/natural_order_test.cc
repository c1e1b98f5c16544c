// Natural order of names.
#include <gtest/gtest.h>

#include "tools/judge/natural_order.h"

namespace {

TEST(NaturalOrder, ComparesDigitRunsAsNumbers) {
  // In "00" and "000" both values are "0", so the run lengths 2 and 3 decide.
  const struct {
    const char* a;
    const char* b;
  } less[] = {
      {"2", "10"},         {"test9", "test10"}, {"a", "b"},       {"a", "a1"},
      {"1-x", "1-y"},      {"2", "02"},         {"02", "3"},      {"x2y", "x10a"},
      {"00", "000"},       {"9", "a"},          {"A", "a"},       {"test1a", "test1b"},
  };
  // Both directions are checked, so an order that answered true to everything would fail.
  for (const auto& c : less) {
    EXPECT_TRUE(judge::NaturalLess(c.a, c.b)) << c.a << " < " << c.b;
    EXPECT_FALSE(judge::NaturalLess(c.b, c.a)) << c.b << " < " << c.a;
  }
  // Equal names are not less, as sorting requires.
  EXPECT_FALSE(judge::NaturalLess("10", "10"));
}

}  // namespace
