// Write statements: strings, characters and integers into the variable's
// 128-byte buffer, handed on when it is full, at a device statement's end
// and at the close.
#include "runtime/platform.h"
#include "runtime/text_private.h"

void HandOn(Text& f) {
  int32_t count = f.Position;
  f.Position = 0;
  int32_t written = 0;
  int16_t error = PlatformWrite(f.Handle, f.Buffer, count, written);
  if (error != 0) {
    InOutRes = error;
  } else if (written < count && !f.IsDevice) {
    InOutRes = ErrorDiskFull;
  }
}

static bool ReadyToWrite(Text& f) {
  if (InOutRes != 0) return false;
  if (f.State != TextWriting) {
    InOutRes = ErrorNotOpenForOutput;
    return false;
  }
  return true;
}

// Stops putting bytes once handing on has failed: the rest of the
// statement does nothing.
static void PutBytes(Text& f, const char* bytes, int32_t count) {
  for (int32_t i = 0; i < count && InOutRes == 0; i++) {
    f.Buffer[f.Position++] = static_cast<uint8_t>(bytes[i]);
    if (f.Position == TextBufferSize) HandOn(f);
  }
}

static void PutPadding(Text& f, int32_t length, int16_t width) {
  for (int32_t i = length; i < width && InOutRes == 0; i++) PutBytes(f, " ", 1);
}

static void PutItem(Text& f, const char* bytes, int32_t count, int16_t width) {
  if (!ReadyToWrite(f)) return;
  PutPadding(f, count, width);
  PutBytes(f, bytes, count);
}

void WriteString(Text& f, const char* s, int16_t width) {
  int32_t count = 0;
  while (s[count] != '\0') count++;
  PutItem(f, s, count, width);
}

void WriteChar(Text& f, char c, int16_t width) { PutItem(f, &c, 1, width); }

void WriteInt(Text& f, int32_t v, int16_t width) {
  char digits[11];  // "-2147483648"
  int32_t start = sizeof digits;
  // Work on the magnitude as unsigned so that -2147483648 needs no care.
  uint32_t magnitude = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
  do {
    digits[--start] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (v < 0) digits[--start] = '-';
  PutItem(f, digits + start, static_cast<int32_t>(sizeof digits) - start, width);
}

void EndWrite(Text& f) {
  if (InOutRes == 0 && f.State == TextWriting && f.IsDevice) HandOn(f);
}

void EndLine(Text& f) {
  PutItem(f, "\r\n", 2, 0);
  EndWrite(f);
}
