// Read statements: a 32-bit integer token and the skip to the next line.
#include "runtime/platform.h"
#include "runtime/text_private.h"

constexpr int TokenMax = 32;

int PeekByte(Text& f) {
  if (f.Position == f.End) {
    f.Position = 0;
    f.End = 0;
    int32_t got = 0;
    int16_t error = PlatformRead(f.Handle, f.Buffer, TextBufferSize, got);
    if (error != 0) {
      InOutRes = error;
      return NoByte;
    }
    if (got <= 0) return NoByte;
    f.End = static_cast<uint8_t>(got);
  }
  return f.Buffer[f.Position];
}

static bool ReadyToRead(Text& f) {
  if (InOutRes != 0) return false;
  if (f.State != TextReading) {
    InOutRes = 104;
    return false;
  }
  return true;
}

static bool IsBlank(int byte) { return byte != NoByte && byte != EndOfFileByte && byte <= 0x20; }
static bool IsTokenByte(int byte) { return byte != NoByte && byte > 0x20; }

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
static bool ConvertToken(const uint8_t* token, int length, int32_t& result) {
  int i = 0;
  bool negative = false;
  if (i < length && (token[i] == '+' || token[i] == '-')) {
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
  result = static_cast<int32_t>(magnitude);
  return true;
}

int32_t ReadInt(Text& f) {
  if (!ReadyToRead(f)) return 0;
  while (IsBlank(PeekByte(f))) ConsumeByte(f);
  if (InOutRes != 0) return 0;

  uint8_t token[TokenMax];
  int length = 0;
  int byte = PeekByte(f);
  while (length < TokenMax && IsTokenByte(byte)) {
    token[length++] = static_cast<uint8_t>(byte);
    ConsumeByte(f);
    if (length < TokenMax) byte = PeekByte(f);
  }
  if (InOutRes != 0 || length == 0) return 0;

  int32_t result = 0;
  if (!ConvertToken(token, length, result)) {
    InOutRes = 106;
    return 0;
  }
  return result;
}

void SkipLine(Text& f) {
  if (!ReadyToRead(f)) return;
  for (;;) {
    int byte = PeekByte(f);
    if (byte == NoByte || byte == EndOfFileByte) return;
    ConsumeByte(f);
    if (byte == '\r') break;
  }
  if (PeekByte(f) == '\n') ConsumeByte(f);
}
