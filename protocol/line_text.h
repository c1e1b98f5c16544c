// Protocol lines written and taken apart, for both of its ends: exact
// words and decimal 32-bit integers.
#ifndef SUSPECTS_INTERACTOR_LINE_TEXT_H
#define SUSPECTS_INTERACTOR_LINE_TEXT_H

#include <cstdint>

namespace Protocol {

struct Cursor {
  const uint8_t* At;
  const uint8_t* End;
};

inline bool TakeWord(Cursor& c, const char* word) {
  for (; *word != '\0'; word++, c.At++) {
    if (c.At == c.End || *c.At != static_cast<uint8_t>(*word)) return false;
  }
  return true;
}

// '-' allowed, then at least one digit; a value outside 32 bits fails.
inline bool TakeNumber(Cursor& c, int32_t& value) {
  bool negative = c.At != c.End && *c.At == '-';
  if (negative) c.At++;
  const int64_t limit = negative ? 2147483648LL : 2147483647LL;
  int64_t magnitude = 0;
  const uint8_t* first = c.At;
  for (; c.At != c.End && *c.At >= '0' && *c.At <= '9'; c.At++) {
    magnitude = magnitude * 10 + (*c.At - '0');
    if (magnitude > limit) return false;
  }
  if (c.At == first) return false;
  value = static_cast<int32_t>(negative ? -magnitude : magnitude);
  return true;
}

// A code of end, stop or exit: 0 to 255.
inline bool TakeCode(Cursor& c, int32_t& code) {
  return TakeNumber(c, code) && code >= 0 && code <= 255;
}

// Writers return the place after what they put.
inline char* PutWord(char* at, const char* word) {
  while (*word != '\0') *at++ = *word++;
  return at;
}

inline char* PutNumber(char* at, int32_t value) {
  char digits[10];
  int32_t count = 0;
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) *at++ = '-';
  while (count > 0) *at++ = digits[--count];
  return at;
}

}  // namespace Protocol

#endif
