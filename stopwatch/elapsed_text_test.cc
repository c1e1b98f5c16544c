// The printed text of a tick difference: the example rows, and agreement
// with a division in 80-bit extended precision over wide sweeps.
#include "stopwatch/elapsed_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string TextOf(int32_t difference) {
  char text[ElapsedTextSize];
  ElapsedText(difference, text);
  return text;
}

TEST(ElapsedText, ExampleRows) {
  const struct {
    int32_t difference;
    const char* printed;
  } rows[] = {
      {0, "0.00"},
      {1, "0.05"},
      {2, "0.11"},
      {10, "0.55"},
      {18, "0.99"},
      {20, "1.10"},
      {91, "5.00"},
      {1092, "60.00"},
      {65536, "3600.88"},
      {1573039, "86430.71"},
      {-1, "-0.05"},
      {-1572900, "-86423.08"},
      {2147483647, "117993606.98"},
      {-2147483647, "-117993606.98"},
      {INT32_MIN, "-117993607.03"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(TextOf(row.difference), row.printed) << row.difference;
  }
}

// The difference divided by 18.2 held in 80 bits, printed with two
// decimals by the C library.
std::string Reference(int32_t difference) {
  long double quotient = static_cast<long double>(difference) / 18.2L;
  char text[64];
  snprintf(text, sizeof text, "%.2Lf", quotient);
  return text;
}

void ExpectAgreement(int64_t from, int64_t to, int64_t step) {
  for (int64_t d = from; d <= to; d += step) {
    int32_t difference = static_cast<int32_t>(d);
    std::string text = TextOf(difference);
    ASSERT_EQ(text, Reference(difference)) << difference;
    ASSERT_NE(text, "-0.00") << difference;
  }
}

TEST(ElapsedText, AgreesWithExtendedPrecisionNearZero) {
  // A day's worth of ticks either way, every difference.
  ExpectAgreement(-3200000, 3200000, 1);
}

TEST(ElapsedText, AgreesWithExtendedPrecisionAtTheEnds) {
  ExpectAgreement(INT32_MIN, INT32_MIN + 1000000, 1);
  ExpectAgreement(INT32_MAX - 1000000, INT32_MAX, 1);
}

TEST(ElapsedText, AgreesWithExtendedPrecisionAcrossTheRange) {
  // Some four million differences spread over the whole range.
  ExpectAgreement(INT32_MIN, INT32_MAX, 1009);
}

}  // namespace
