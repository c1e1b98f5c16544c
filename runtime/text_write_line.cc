// A whole write statement put into the buffer in one step. A program that
// logs tens of thousands of short lines (the grader) would otherwise spend
// most of each line on separate write operations, each with its checks and
// its byte-by-byte copy. The effect is exactly that of WriteString on the
// same bytes followed by EndWrite: the same blocks, the same failures.
#include <cstring>

#include "runtime/text_private.h"

// The slow road, for a line that fills the buffer: the bytes up to the
// block's end, the block handed on, and the rest only if that succeeded.
// Kept out of line, so that the common road saves no registers.
[[gnu::noinline]] static void PutAcrossBlock(Text& f, const char* bytes, int32_t count) {
  int32_t first = TextBufferSize - f.Position;
  if (first > count) first = count;
  memcpy(f.Buffer + f.Position, bytes, static_cast<size_t>(first));
  f.Position = static_cast<uint8_t>(f.Position + first);
  if (f.Position < TextBufferSize) return;
  HandOn(f);
  if (InOutRes != 0) return;
  memcpy(f.Buffer, bytes + first, static_cast<size_t>(count - first));
  f.Position = static_cast<uint8_t>(count - first);
}

void WriteLine(Text& f, const TextLine& line) {
  if (InOutRes != 0) return;
  if (f.State != TextWriting) {
    InOutRes = 105;
    return;
  }
  int32_t count = line.Length > TextLineSize ? TextLineSize : line.Length;
  // Room for the whole array: one copy of fixed size, and the line cannot
  // complete a block.
  if (f.Position + TextLineSize < TextBufferSize) {
    memcpy(f.Buffer + f.Position, line.Bytes, TextLineSize);
    f.Position = static_cast<uint8_t>(f.Position + count);
  } else {
    PutAcrossBlock(f, line.Bytes, count);
  }
  if (f.IsDevice && InOutRes == 0) HandOn(f);
}
