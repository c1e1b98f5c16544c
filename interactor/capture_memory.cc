// The capture of what the grader writes on standard output before Init,
// on the in-memory platform: standard output is a buffer there, so what
// is caught is what the buffer gained after CaptureOutput.
#include <cstring>

#include "interactor/channel.h"
#include "runtime/platform_memory.h"

static int32_t CapturedFrom = -1;

void CaptureOutput() {
  int32_t count = 0;
  MemoryConsoleBytes(count);
  CapturedFrom = count;
}

int32_t TakeCaptured(char* buffer, int32_t max) {
  if (CapturedFrom < 0) return 0;
  int32_t count = 0;
  const uint8_t* bytes = MemoryConsoleBytes(count);
  int32_t got = count - CapturedFrom < max ? count - CapturedFrom : max;
  memcpy(buffer, bytes + CapturedFrom, static_cast<size_t>(got));
  CapturedFrom += got;
  return got;
}
