// The stub's system calls: its two inherited handles, and the bytes the
// interactor hands on for standard output and the stub's own complaints.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "grader_stub/stub_private.h"
#include "runtime/runtime.h"

namespace Stub {

static bool OpenFor(int32_t handle, int mode) {
  int flags = fcntl(handle, F_GETFL);
  if (flags < 0) return false;
  int access = flags & O_ACCMODE;
  return access == mode || access == O_RDWR;
}

bool LinkPresent() { return OpenFor(ReplyHandle, O_RDONLY) && OpenFor(RequestHandle, O_WRONLY); }

static bool WriteAll(int32_t handle, const char* bytes, int32_t count) {
  while (count > 0) {
    ssize_t put = write(handle, bytes, static_cast<size_t>(count));
    if (put < 0 && errno == EINTR) {
      CheckBreak();
      continue;
    }
    if (put <= 0) return false;
    bytes += put;
    count -= static_cast<int32_t>(put);
  }
  return true;
}

int32_t LinkSend(const char* bytes, int32_t count) {
  return WriteAll(RequestHandle, bytes, count) ? 0 : -1;
}

// A user break during the wait ends the program at once, as it does
// during the runtime's own waits.
int32_t LinkReceive(uint8_t* buffer, int32_t max) {
  for (;;) {
    ssize_t got = read(ReplyHandle, buffer, static_cast<size_t>(max));
    if (got >= 0) return static_cast<int32_t>(got);
    if (errno != EINTR) return -1;
    CheckBreak();
  }
}

void WriteStandardOutput(const uint8_t* bytes, int32_t count) {
  WriteAll(STDOUT_FILENO, reinterpret_cast<const char*>(bytes), count);
}

void WriteStandardError(const char* text) {
  WriteAll(STDERR_FILENO, text, static_cast<int32_t>(strlen(text)));
}

}  // namespace Stub
