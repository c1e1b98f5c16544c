// A whole write statement put into the buffer in one step. A program that
// logs tens of thousands of short lines (the grader) would otherwise spend
// most of each line on separate write operations, each with its checks and
// its byte-by-byte copy. The effect is exactly that of WriteString on the
// same bytes followed by EndWrite: the same blocks, the same failures.
#include <cstring>

#include "runtime/text_private.h"

static_assert(TextSpillSize >= TextLineSize - 1, "a line's copy runs at most this far past the block");

// The line is copied whole, its bytes past the block's end into the spill;
// they are moved to the buffer's start once the block has been handed on.
// Kept out of line, so that the common road saves no registers.
[[gnu::noinline]] static void PutAcrossBlock(Text& f, const TextLine& line, int32_t count) {
  memcpy(f.Buffer + f.Position, line.Bytes, TextLineSize);
  int32_t rest = f.Position + count - TextBufferSize;
  f.Position = static_cast<uint8_t>(TextBufferSize);  // a full block pending
  HandOn(f);
  if (InOutRes != 0) return;
  memcpy(f.Buffer, f.Buffer + TextBufferSize, TextSpillSize);
  f.Position = static_cast<uint8_t>(rest);
}

void WriteLine(Text& f, const TextLine& line) {
  if (InOutRes != 0) return;
  if (f.State != TextWriting) {
    InOutRes = 105;
    return;
  }
  int32_t count = line.Length > TextLineSize ? TextLineSize : line.Length;
  if (f.Position + count < TextBufferSize) {
    // The line does not complete the block: one copy of fixed size, which
    // may run into the spill.
    memcpy(f.Buffer + f.Position, line.Bytes, TextLineSize);
    f.Position = static_cast<uint8_t>(f.Position + count);
  } else {
    PutAcrossBlock(f, line, count);
  }
  if (f.IsDevice && InOutRes == 0) HandOn(f);
}
