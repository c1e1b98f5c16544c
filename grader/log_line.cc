// The grader's call lines "Init(N)", "Test(i,j,x,y)" and "Result(i)", each
// built whole in place in the log's buffer and written as one statement. A
// run logs up to 20000 of them, so they take the runtime's one-step road
// (LineRoom, PutLine) rather than a write operation per piece. The longest,
// "Test(10000,9999,1,1)" with its line end, is 22 bytes; a Result of any
// number takes at most 21.
#include <cstring>

#include "grader/grader_private.h"

namespace Grader {

static_assert(sizeof "Result(-2147483648)\r\n" - 1 <= TextLineSize, "every call line fits");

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

// The text of each suspect's number with a comma after it, as a Test line
// holds it: at most six bytes, their count in the top byte. Made for 1..N
// when the test is read, so that each number of a Test line is one copy of
// eight bytes. Reset need not clear it: every setup writes what it reads.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the text is in the low bytes");
static uint64_t SuspectText[MaxSuspects + 1];

// The text of i is that of i / 10 with its last digit in place of the
// comma, then the comma. Entry 0 is no suspect: it holds no digits, the
// start of 1 to 9. Made by arithmetic alone: bytes stored one by one and
// then read as a word would wait for the stores at every number.
void PrepareTestLines(int32_t n) {
  SuspectText[0] = uint64_t{1} << 56;
  for (int32_t i = 1; i <= n && i <= MaxSuspects; i++) {
    uint64_t head = SuspectText[i / 10];
    uint32_t digits = static_cast<uint32_t>(head >> 56) - 1;  // of i / 10
    uint64_t text = head & ((uint64_t{1} << 8 * digits) - 1);
    text |= uint64_t{'0' + static_cast<uint32_t>(i % 10)} << 8 * digits;
    text |= uint64_t{','} << 8 * (digits + 1);
    SuspectText[i] = text | uint64_t{digits + 2} << 56;
  }
}

// The eight bytes go down whole; the next piece writes over what is past
// the text.
static char* PutSuspectAndComma(char* at, int32_t i) {
  uint64_t packed = SuspectText[i];
  memcpy(at, &packed, 8);
  return at + (packed >> 56);
}

// The end of a Test line, "x,y)" and CR LF, in one copy: an answer is a
// kind, 0 or 1.
static char* PutAnswersAndEnd(char* at, int32_t x, int32_t y) {
  uint64_t tail = 0x0A0D29302C30u + static_cast<uint32_t>(x) + (static_cast<uint32_t>(y) << 16);
  memcpy(at, &tail, 8);
  return at + 6;
}

// The line from "start" to "end", written as one statement.
static void EndCallLine(const char* start, const char* end) {
  PutLine(Output, start, static_cast<int32_t>(end - start));
  CheckIO();
}

// "Init(N)" and "Result(i)": a name and one number.
template <int Size>
static void LogOneNumber(const char (&head)[Size], int32_t value) {
  char* start = LineRoom(Output);
  char* at = PutText(start, head);
  at = PutInt(at, value);
  EndCallLine(start, PutText(at, ")\r\n"));
}

void LogInit(int32_t n) { LogOneNumber("Init(", n); }

// Its copies of eight bytes end at most 25 bytes into the room.
void LogTest(int32_t i, int32_t j, int32_t x, int32_t y) {
  char* start = LineRoom(Output);
  char* at = PutText(start, "Test(");
  at = PutSuspectAndComma(at, i);
  at = PutSuspectAndComma(at, j);
  EndCallLine(start, PutAnswersAndEnd(at, x, y));
}

void LogResult(int32_t i) { LogOneNumber("Result(", i); }

}  // namespace Grader
