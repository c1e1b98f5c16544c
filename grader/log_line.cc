// The grader's call lines "Init(N)", "Test(i,j,x,y)" and "Result(i)", each
// built whole in a local line and written as one statement. A run logs up
// to 20000 of them, so they take the runtime's one-step road (WriteLine)
// rather than a write operation per piece. The longest,
// "Test(10000,9999,1,1)" with its line end, is 22 bytes.
#include <cstring>

#include "grader/grader_private.h"

namespace Grader {

// "00" to "99": the number text is made two digits at a time.
static const char DigitPairs[] =
    "0001020304050607080910111213141516171819"
    "2021222324252627282930313233343536373839"
    "4041424344454647484950515253545556575859"
    "6061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Each Put writes at "at" and returns the end of what it wrote.
template <int Size>
static char* PutText(char* at, const char (&text)[Size]) {
  memcpy(at, text, Size - 1);
  return at + Size - 1;
}

// A number below 10000, without leading zeros: at most one division,
// by a constant. Every number of a Test line but 10000 is one of these.
[[gnu::always_inline]] static inline char* PutBelow10000(char* at, uint32_t value) {
  if (value < 10) {
    *at = static_cast<char>('0' + value);
    return at + 1;
  }
  if (value < 100) {
    memcpy(at, DigitPairs + 2 * value, 2);
    return at + 2;
  }
  uint32_t high = value / 100;
  if (high < 10) {
    *at++ = static_cast<char>('0' + high);
  } else {
    memcpy(at, DigitPairs + 2 * high, 2);
    at += 2;
  }
  memcpy(at, DigitPairs + 2 * (value % 100), 2);
  return at + 2;
}

// 0000 to 9999, the zeros kept: the lower groups of a larger number.
static char* PutFourDigits(char* at, uint32_t value) {
  memcpy(at, DigitPairs + 2 * (value / 100), 2);
  memcpy(at + 2, DigitPairs + 2 * (value % 100), 2);
  return at + 4;
}

// 10000 and above: groups of four digits from the top, the first without
// its leading zeros. Kept out of line, the rare road.
[[gnu::noinline]] static char* PutFrom10000(char* at, uint32_t value) {
  if (value < 100000000) {
    at = PutBelow10000(at, value / 10000);
  } else {
    at = PutBelow10000(at, value / 100000000);  // at most 21
    at = PutFourDigits(at, value / 10000 % 10000);
  }
  return PutFourDigits(at, value % 10000);
}

// Decimal, "-" first for a negative number, without padding. Put into each
// line in place: a call per number would cost as much as the digits.
[[gnu::always_inline]] static inline char* PutInt(char* at, int32_t value) {
  // The magnitude as unsigned, so that -2147483648 needs no care.
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  if (value < 0) *at++ = '-';
  if (magnitude < 10000) return PutBelow10000(at, magnitude);
  return PutFrom10000(at, magnitude);
}

static char* PutComma(char* at, int32_t value) {
  *at = ',';
  return PutInt(at + 1, value);
}

// An answer of Test is a kind, 0 or 1: one digit.
static char* PutAnswer(char* at, int32_t answer) {
  at[0] = ',';
  at[1] = static_cast<char>('0' + answer);
  return at + 2;
}

// The line from its start to "end", written as one statement.
static void WriteCallLine(TextLine& line, const char* end) {
  line.Length = static_cast<int32_t>(end - line.Bytes);
  WriteLine(Output, line);
}

// "Init(N)" and "Result(i)": a name and one number.
template <int Size>
static void LogOneNumber(const char (&head)[Size], int32_t value) {
  TextLine line;  // only the bytes up to its length are ever used
  char* at = PutText(line.Bytes, head);
  at = PutInt(at, value);
  WriteCallLine(line, PutText(at, ")\r\n"));
  CheckIO();
}

void LogInit(int32_t n) { LogOneNumber("Init(", n); }

void LogTest(int32_t i, int32_t j, int32_t x, int32_t y) {
  TextLine line;  // only the bytes up to its length are ever used
  char* at = PutText(line.Bytes, "Test(");
  at = PutInt(at, i);
  at = PutComma(at, j);
  at = PutAnswer(at, x);
  at = PutAnswer(at, y);
  WriteCallLine(line, PutText(at, ")\r\n"));
  CheckIO();
}

void LogResult(int32_t i) { LogOneNumber("Result(", i); }

}  // namespace Grader
