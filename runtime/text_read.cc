// Read statements: a 32-bit integer token and the skip to the next line,
// by the token rules of token_scan.h.
#include "runtime/platform.h"
#include "runtime/text_private.h"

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
    InOutRes = ErrorNotOpenForInput;
    return false;
  }
  return true;
}

// The full scans run over the buffered bytes; the buffer is filled again
// only while the scan still wants bytes. Kept out of line, so that the
// common case below saves no registers.
[[gnu::noinline]] static int32_t ScanInt(Text& f) {
  TokenScan scan = {};
  while (scan.Done == 0 && PeekByte(f) != NoByte) {
    f.Position += static_cast<uint8_t>(ScanToken(scan, f.Buffer + f.Position, f.End - f.Position));
  }
  if (InOutRes != 0) return 0;
  int32_t result = 0;
  if (!TokenValue(scan, result)) {
    InOutRes = ErrorInvalidNumber;
    return 0;
  }
  return result;
}

[[gnu::noinline]] static void ScanRestOfLine(Text& f) {
  LineScan scan = {};
  while (scan.Done == 0 && PeekByte(f) != NoByte) {
    f.Position += static_cast<uint8_t>(ScanLine(scan, f.Buffer + f.Position, f.End - f.Position));
  }
}

// The common case, wholly in the buffer, is taken at once.
int32_t ReadInt(Text& f) {
  if (!ReadyToRead(f)) return 0;
  int32_t result = 0;
  int32_t used = ScanShortNumber(f.Buffer + f.Position, f.End - f.Position, result);
  if (used == 0) return ScanInt(f);
  f.Position += static_cast<uint8_t>(used);
  return result;
}

void SkipLine(Text& f) {
  if (!ReadyToRead(f)) return;
  int32_t used = ScanPlainLineEnd(f.Buffer + f.Position, f.End - f.Position);
  if (used == 0) return ScanRestOfLine(f);
  f.Position += static_cast<uint8_t>(used);
}
