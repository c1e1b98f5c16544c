// A whole write statement built in place in the buffer. A program that
// logs tens of thousands of short lines (the grader) would otherwise spend
// most of each line on separate write operations, each with its checks and
// its byte-by-byte copy; and a line built elsewhere and then copied is
// read back before its own stores have landed, which stalls. The effect is
// exactly that of WriteString on the same bytes followed by EndWrite: the
// same blocks, the same failures.
#include <cstring>

#include "runtime/text_private.h"

static_assert(TextSpillSize >= TextLineSize - 1, "a line starting in the block ends in the spill");

// Where a line goes that f does not take; PutLine then refuses it.
static char ScratchLine[TextLineSize];

char* LineRoom(Text& f) {
  if (InOutRes != 0 || f.State != TextWriting) return ScratchLine;
  return reinterpret_cast<char*>(f.Buffer + f.Position);
}

// The block is complete: it is handed on, and the line's bytes past its end
// move from the spill to the buffer's start. Kept out of line, so that the
// common road saves no registers.
[[gnu::noinline]] static void HandOnAcrossBlock(Text& f, int32_t count) {
  int32_t rest = f.Position + count - TextBufferSize;
  f.Position = static_cast<uint8_t>(TextBufferSize);  // a full block pending
  HandOn(f);
  if (InOutRes != 0) return;
  memcpy(f.Buffer, f.Buffer + TextBufferSize, TextSpillSize);
  f.Position = static_cast<uint8_t>(rest);
  if (f.IsDevice) HandOn(f);
}

// A line in the scratch room: f did not take the write.
[[gnu::noinline]] static void RefuseLine(const Text& f) {
  if (InOutRes == 0 && f.State != TextWriting) InOutRes = ErrorNotOpenForOutput;
}

void PutLine(Text& f, const char* line, int32_t length) {
  // LineRoom made the checks of a write; nothing has used f since.
  if (line == ScratchLine) return RefuseLine(f);
  uint32_t count = static_cast<uint32_t>(length);  // 0 to TextLineSize, as LineRoom gave
  if (count > TextLineSize) count = TextLineSize;
  int32_t end = f.Position + static_cast<int32_t>(count);
  if (end >= TextBufferSize) return HandOnAcrossBlock(f, static_cast<int32_t>(count));
  f.Position = static_cast<uint8_t>(end);
  if (f.IsDevice) HandOn(f);
}
