// The token rules: what a number token is, where it ends, what it is worth,
// and where a line ends.
#include "runtime/token_scan.h"

int32_t ScanToken(TokenScan& scan, const uint8_t* bytes, int32_t count) {
  int32_t used = 0;
  while (used < count && scan.Done == 0) {
    uint8_t byte = bytes[used];
    if (byte > 0x20) {
      scan.Token[scan.Length++] = byte;
      used++;
      if (scan.Length == TokenMax) scan.Done = 1;
    } else if (scan.Length > 0 || byte == EndOfFileByte) {
      scan.Done = 1;
    } else {
      used++;  // a blank before the token
    }
  }
  return used;
}

static int HexDigit(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// "$" and one or more hex digits, at most 32 significant bits.
static bool ConvertHex(const uint8_t* digits, int count, uint32_t& value) {
  if (count == 0) return false;
  value = 0;
  for (int i = 0; i < count; i++) {
    int d = HexDigit(digits[i]);
    if (d < 0 || (value >> 28) != 0) return false;
    value = (value << 4) | static_cast<uint32_t>(d);
  }
  return true;
}

// One or more decimal digits; the magnitude may reach 2147483648 so that
// the caller can accept it with a minus sign.
static bool ConvertDecimal(const uint8_t* digits, int count, uint32_t& value) {
  if (count == 0) return false;
  uint64_t v = 0;
  for (int i = 0; i < count; i++) {
    if (digits[i] < '0' || digits[i] > '9') return false;
    v = v * 10 + (digits[i] - '0');
    if (v > 2147483648u) return false;
  }
  value = static_cast<uint32_t>(v);
  return true;
}

// Every byte of the token must be used.
bool TokenValue(const TokenScan& scan, int32_t& value) {
  const uint8_t* token = scan.Token;
  const int length = scan.Length;
  value = 0;
  if (length == 0) return true;
  int i = 0;
  bool negative = false;
  if (token[i] == '+' || token[i] == '-') {
    negative = token[i] == '-';
    i++;
  }
  uint32_t magnitude = 0;
  if (i < length && token[i] == '$') {
    if (!ConvertHex(token + i + 1, length - i - 1, magnitude)) return false;
  } else {
    if (!ConvertDecimal(token + i, length - i, magnitude)) return false;
    if (!negative && magnitude > 2147483647u) return false;
  }
  // A minus sign negates modulo 2^32, which also gives -2147483648 exactly.
  if (negative) magnitude = 0u - magnitude;
  value = static_cast<int32_t>(magnitude);
  return true;
}

int32_t ScanLine(LineScan& scan, const uint8_t* bytes, int32_t count) {
  int32_t used = 0;
  while (used < count && scan.Done == 0) {
    uint8_t byte = bytes[used];
    if (scan.SawReturn != 0) {
      if (byte == '\n') used++;
      scan.Done = 1;
    } else if (byte == EndOfFileByte) {
      scan.Done = 1;
    } else {
      used++;
      if (byte == '\r') scan.SawReturn = 1;
    }
  }
  return used;
}

int32_t ScanShortNumber(const uint8_t* bytes, int32_t count, int32_t& value) {
  constexpr int32_t MaxDigits = 9;  // below 2^31, whatever they are
  int32_t used = 0;
  uint32_t magnitude = 0;
  while (used < count && used <= MaxDigits) {
    uint32_t digit = static_cast<uint32_t>(bytes[used]) - '0';
    if (digit > 9) break;
    magnitude = magnitude * 10 + digit;
    used++;
  }
  if (used == 0 || used > MaxDigits || used == count || bytes[used] > 0x20) return 0;
  value = static_cast<int32_t>(magnitude);
  return used;
}

int32_t ScanPlainLineEnd(const uint8_t* bytes, int32_t count) {
  return count >= 2 && bytes[0] == '\r' && bytes[1] == '\n' ? 2 : 0;
}
