// The capture of what the grader writes on standard output before Init: a
// pipe that the interactor holds both ends of.
#include <fcntl.h>
#include <unistd.h>

#include "interactor/channel.h"
#include "runtime/runtime.h"

static int CapturedHandle = -1;

void CaptureOutput() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return;
  fcntl(ends[0], F_SETFL, O_NONBLOCK);
  CapturedHandle = ends[0];
  // Output was opened on standard output with nothing written yet.
  Output.Handle = ends[1];
  Output.Position = 0;
  Output.IsDevice = 0;
}

int32_t TakeCaptured(char* buffer, int32_t max) {
  if (CapturedHandle < 0) return 0;
  ssize_t got = read(CapturedHandle, buffer, static_cast<size_t>(max));
  return got > 0 ? static_cast<int32_t>(got) : 0;
}
