// ReadInt's tokens and conversion, SkipLine's line ends, the end of the
// data, and read failures, over files of the in-memory platform.
#include <cerrno>
#include <string>
#include <vector>

#include "testing/runtime_fixture.h"
#include "runtime/text_private.h"

namespace {

using kit_testing::FailCall;
using kit_testing::MemoryRuntimeTest;

struct TokenCase {
  std::string token;
  int32_t value;
  int16_t error;
};

// Each token alone on a line, as "Input.Txt" holds them.
const TokenCase kTokens[] = {
    {"0", 0, 0},
    {"+7", 7, 0},
    {"-0", 0, 0},
    {"007", 7, 0},
    {"$1F", 31, 0},
    {"$ff", 255, 0},
    {"+$1F", 31, 0},
    {"-$10", -16, 0},
    {"-$1", -1, 0},
    {"$FFFFFFFF", -1, 0},
    {"$80000000", INT32_MIN, 0},
    {"-$80000000", INT32_MIN, 0},
    {"$000000000001", 1, 0},  // leading zeros do not count against 8 digits
    {"2147483647", INT32_MAX, 0},
    {"-2147483648", INT32_MIN, 0},
    {"00000000002147483647", INT32_MAX, 0},
    {"2147483648", 0, 106},
    {"-2147483649", 0, 106},
    {"99999999999", 0, 106},
    {"$100000000", 0, 106},
    {"12a", 0, 106},
    {"1.5", 0, 106},
    {"0x10", 0, 106},
    {"+", 0, 106},
    {"-", 0, 106},
    {"$", 0, 106},
    {"-$", 0, 106},
    {"$G", 0, 106},
    {"$-1", 0, 106},
    {"+-1", 0, 106},
    {"--1", 0, 106},
    {"1-", 0, 106},
    {"\xC0", 0, 106},  // bytes above 7Fh are token bytes, not blanks
};

void PrintTo(const TokenCase& c, std::ostream* os) { *os << kit_testing::Printable(c.token); }

class ReadIntToken : public MemoryRuntimeTest, public ::testing::WithParamInterface<TokenCase> {};

TEST_P(ReadIntToken, ConvertsOrRefuses) {
  const TokenCase& c = GetParam();
  OpenOn(Input, c.token + "\r\n");
  EXPECT_EQ(ReadInt(Input), c.value);
  EXPECT_EQ(InOutRes, c.error);
  if (c.error == 0) {
    EXPECT_EQ(PeekByte(Input), '\r');  // the line end stays
  }
}

INSTANTIATE_TEST_SUITE_P(Tokens, ReadIntToken, ::testing::ValuesIn(kTokens));

// A script of reads on one file: 'R' is a ReadInt that must yield the next
// of values, 'S' a SkipLine. Afterwards the next unconsumed byte (NoByte at
// the end of the data) and InOutRes are checked.
struct ReadScript {
  const char* what;
  std::string bytes;
  std::string ops;
  std::vector<int32_t> values;
  int next;
};

const ReadScript kScripts[] = {
    {"number between blanks leaves the CR", "  -12\r\n5\r\n", "R", {-12}, '\r'},
    {"skip consumes CR LF, next read on the next line", "  -12\r\n5\r\n", "RSR", {-12, 5}, '\r'},
    {"control bytes are blanks", "\x01\t\x7\x0B" "8\r\n", "R", {8}, '\r'},
    {"empty file yields 0 again and again", "", "RRSR", {0, 0, 0}, NoByte},
    {"only blanks and line ends", "  \r\n \t\r\n\r\n", "RR", {0, 0}, NoByte},
    {"1Ah before a number ends the data", "\x1A" "5\r\n", "RSR", {0, 0}, 0x1A},
    {"1Ah after blanks", "  \r\n\x1A" "5", "RSRS", {0, 0}, 0x1A},
    {"1Ah right after a token", "5\x1A" "6", "RR", {5, 0}, 0x1A},
    {"skip stops before 1Ah", "ab\x1A\r\n7", "SR", {0}, 0x1A},
    {"token of 32 bytes, the rest read next", std::string(32, '0') + "1\r\n", "RR", {0, 1}, '\r'},
    {"token of 32 bytes, the rest skipped", std::string(32, '0') + "1\r\n", "RSR", {0, 0}, NoByte},
    {"skip takes the first CR only", "abc\r\r\n7\r\n", "S", {}, '\r'},
    {"second CR then starts an empty line", "abc\r\r\n7\r\n", "SSR", {7}, '\r'},
    {"CR without LF", "1\r2\r\n", "RSR", {1, 2}, '\r'},
    {"LF-only lines: one skip takes the rest", "1\n2\n3\n", "RSRR", {1, 0, 0}, NoByte},
    {"skip on the last line without a line end", "1 2 3", "RS", {1}, NoByte},
    {"two numbers on a line", "1 2\r\n3\r\n", "RRSR", {1, 2, 3}, '\r'},
    {"token across a 128-byte fetch", std::string(126, ' ') + "12345\r\n", "R", {12345}, '\r'},
    {"line end across a 128-byte fetch", std::string(127, 'x') + "\r\n9\r\n", "SR", {9}, '\r'},
};

void PrintTo(const ReadScript& s, std::ostream* os) { *os << s.what; }

class ReadScripts : public MemoryRuntimeTest, public ::testing::WithParamInterface<ReadScript> {};

TEST_P(ReadScripts, FollowScript) {
  const ReadScript& s = GetParam();
  SCOPED_TRACE(s.what);
  OpenOn(Input, s.bytes);
  size_t next_value = 0;
  for (char op : s.ops) {
    if (op == 'R') {
      ASSERT_LT(next_value, s.values.size());
      EXPECT_EQ(ReadInt(Input), s.values[next_value]) << "read " << next_value;
      next_value++;
    } else {
      SkipLine(Input);
    }
    EXPECT_EQ(InOutRes, 0);
  }
  EXPECT_EQ(PeekByte(Input), s.next);
}

INSTANTIATE_TEST_SUITE_P(Lines, ReadScripts, ::testing::ValuesIn(kScripts));

TEST_F(MemoryRuntimeTest, ReadsEveryLineOfALongFile) {
  std::string bytes;
  for (int i = 0; i < 1000; i++) bytes += std::to_string(i * 7 - 3000) + "\r\n";
  OpenOn(Input, bytes);
  for (int i = 0; i < 1000; i++) {
    ASSERT_EQ(ReadInt(Input), i * 7 - 3000);
    SkipLine(Input);
  }
  EXPECT_EQ(ReadInt(Input), 0);
  EXPECT_EQ(InOutRes, 0);
}

// A short number and its line end at every place against the end of the
// 128-byte fetch: wholly in the buffer, cut by its end, the blank after
// the digits or the LF after the CR not fetched yet.
TEST_F(MemoryRuntimeTest, ReadsANumberAtEveryPlaceOfTheFetch) {
  for (int pad = 0; pad <= 130; pad++) {
    SCOPED_TRACE(pad);
    OpenOn(Input, std::string(pad, 'x') + "\r\n123456789\r\n1234567890\r\n6");
    SkipLine(Input);
    EXPECT_EQ(ReadInt(Input), 123456789);
    SkipLine(Input);
    EXPECT_EQ(ReadInt(Input), 1234567890);
    SkipLine(Input);
    EXPECT_EQ(ReadInt(Input), 6);
    EXPECT_EQ(InOutRes, 0);
    EXPECT_EQ(PeekByte(Input), NoByte);
    CloseText(Input);
  }
}

// Once an operation of the statement has failed, reads consume nothing.
TEST_F(MemoryRuntimeTest, ReadsAfterAFailureDoNothing) {
  OpenOn(Input, "12a 5\r\n6\r\n");
  EXPECT_EQ(ReadInt(Input), 0);
  EXPECT_EQ(InOutRes, 106);
  EXPECT_EQ(ReadInt(Input), 0);
  SkipLine(Input);
  EXPECT_EQ(InOutRes, 106);
  InOutRes = 0;
  EXPECT_EQ(ReadInt(Input), 5);  // nothing was consumed meanwhile
}

TEST_F(MemoryRuntimeTest, ReadFailureSetsTheNumberAndYieldsZero) {
  OpenOn(Input, "12\r\n");
  FailCall(CallRead, EBADF);
  EXPECT_EQ(ReadInt(Input), 0);
  EXPECT_EQ(InOutRes, 6);
}

TEST_F(MemoryRuntimeTest, ReadFailureInsideATokenYieldsZero) {
  OpenOn(Input, std::string(127, ' ') + "12\r\n");
  FailCall(CallRead, EACCES, 1);  // the second fetch fails
  EXPECT_EQ(ReadInt(Input), 0);
  EXPECT_EQ(InOutRes, 5);
  // The buffer stays empty: a later read starts with a fresh fetch.
  kit_testing::Faults.clear();
  InOutRes = 0;
  EXPECT_EQ(ReadInt(Input), 2);
}

TEST_F(MemoryRuntimeTest, SkipLineFailureStopsTheSkip) {
  OpenOn(Input, std::string(200, 'x') + "\r\n7\r\n");
  FailCall(CallRead, EIO, 1);
  SkipLine(Input);
  EXPECT_EQ(InOutRes, 162);
}

}  // namespace
