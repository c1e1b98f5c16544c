// The fuzzers' model of number reading, checked on the cases the reading
// rules spell out: a model that is wrong would hide the runtime's faults.
#include "fuzz/token_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using fuzz_model::TokenReader;
using fuzz_model::TokenValue;

TEST(TokenModel, ValuesOfTokens) {
  struct Case {
    const char* token;
    std::optional<int32_t> value;
  };
  const Case cases[] = {
      {"+7", 7},
      {"$1F", 31},
      {"$ff", 255},
      {"-$10", -16},
      {"$FFFFFFFF", -1},
      {"-$1", -1},
      {"$80000000", INT32_MIN},
      {"-$80000000", INT32_MIN},
      {"$000000000FF", 255},
      {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"-0", 0},
      {"00000000000000000000000000000012", 12},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"$100000000", std::nullopt},
      {"12a", std::nullopt},
      {"1.5", std::nullopt},
      {"0x10", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"$", std::nullopt},
      {"+-1", std::nullopt},
      {"-$", std::nullopt},
      {"$-1", std::nullopt},
      {"\xB5", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    EXPECT_EQ(TokenValue(c.token), c.value);
  }
}

// A script of reads: 'R' a ReadInt, 'S' a SkipLine; the values the reads
// give, with nullopt for error 106.
struct Script {
  std::string data;
  std::string ops;
  std::vector<std::optional<int32_t>> values;
};

TEST(TokenModel, ReadsAndSkips) {
  const Script scripts[] = {
      {"  -12\r\n34\r\n", "RSR", {-12, 34}},
      {"", "RR", {0, 0}},
      {" \r\n \t\r\n", "RR", {0, 0}},
      {"\x1A" "5\r\n", "RSR", {0, 0}},
      {"5\x1A" "6", "RR", {5, 0}},
      {std::string(32, '0') + "1\r\n", "RR", {0, 1}},
      {std::string(32, '0') + "1\r\n2", "RSR", {0, 2}},
      // The first skip stops after the first CR: the second skip takes the
      // CR LF pair that follows it.
      {"abc\r\r\n7\r\n8", "SSR", {7}},
      {"abc\r\r\n7\r\n8", "SSSR", {8}},
      {"1\n2\n3\n", "RSR", {1, 0}},
      {"x1\r\n9", "RSR", {std::nullopt, 9}},
      {"12 34\r\n", "RR", {12, 34}},
  };
  for (const Script& script : scripts) {
    SCOPED_TRACE(script.data + " / " + script.ops);
    TokenReader reader(script.data);
    std::vector<std::optional<int32_t>> values;
    for (char op : script.ops) {
      if (op == 'R') {
        values.push_back(reader.ReadInt());
      } else {
        reader.SkipLine();
      }
    }
    EXPECT_EQ(values, script.values);
  }
}

}  // namespace
