// File services of the operating system, with failures mapped onto the
// runtime's error numbers, and the case-blind lookup of file names.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "runtime/platform.h"
#include "runtime/platform_private.h"
#include "runtime/runtime.h"

PlatformFaultHook PlatformFault;

// Asks the test seam about this call; an injected errno is returned as the
// call's own failure.
static int InjectedError(PlatformCall call) {
  return PlatformFault != nullptr ? PlatformFault(call) : 0;
}

static bool IsFolder(const char* path) {
  struct stat info;
  return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

// Splits "dir/name" into the folder ("." when there is none) and the name.
static const char* SplitName(const char* path, char* folder, int size) {
  const char* slash = strrchr(path, '/');
  if (slash == nullptr) {
    strcpy(folder, ".");
    return path;
  }
  int length = static_cast<int>(slash - path);
  if (length == 0) length = 1;  // "/name": the root
  if (length >= size) length = size - 1;
  memcpy(folder, path, length);
  folder[length] = '\0';
  return slash + 1;
}

// A record of getdents64: inode (8 bytes), offset (8), record length (2),
// type (1), then the NUL-terminated name.
constexpr int EntryLengthAt = 16;
constexpr int EntryNameAt = 19;

// Finds the entry of path's folder that equals its name but for case and
// writes its path into found. getdents64 keeps this free of allocation.
static bool FindFoldedName(const char* path, char* found, int size) {
  char folder[TextNameMax + 1];
  const char* name = SplitName(path, folder, sizeof folder);
  int dir = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  alignas(8) static char entries[4096];
  char best[256] = "";
  for (;;) {
    long got = syscall(SYS_getdents64, dir, entries, sizeof entries);
    if (got <= 0) break;
    for (long at = 0; at < got;) {
      const char* entry_name = entries + at + EntryNameAt;
      if (PlatformSameButCase(entry_name, name) && (best[0] == '\0' || strcmp(entry_name, best) < 0)) {
        strncpy(best, entry_name, sizeof best - 1);
      }
      uint16_t length = 0;
      memcpy(&length, entries + at + EntryLengthAt, sizeof length);
      at += length;
    }
  }
  close(dir);
  if (best[0] == '\0') return false;
  int prefix = static_cast<int>(name - path);
  if (prefix + static_cast<int>(strlen(best)) >= size) return false;
  memcpy(found, path, prefix);
  strcpy(found + prefix, best);
  return true;
}

// A missing file in an existing folder is 2; a missing folder is 3.
static int16_t MissingNumber(const char* path) {
  char folder[TextNameMax + 1];
  SplitName(path, folder, sizeof folder);
  return IsFolder(folder) ? 2 : 3;
}

static int OpenRetrying(const char* path, int flags) {
  for (;;) {
    int fd = AwaitingBreak([&] { return open(path, flags | O_CLOEXEC, 0666); });
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

// A folder opens without complaint on Linux; as a file it is refused.
static int16_t RefuseFolder(int& fd) {
  struct stat info;
  if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    close(fd);
    fd = -1;
    return ErrorAccessDenied;
  }
  return 0;
}

int16_t PlatformOpenRead(const char* name, int32_t& handle) {
  PlatformCheckBreak();
  if (int error = InjectedError(CallOpenRead)) return PlatformErrorNumber(error);
  int fd = OpenRetrying(name, O_RDONLY);
  if (fd < 0 && errno == ENOENT) {
    char folded[TextNameMax + 1];
    if (!FindFoldedName(name, folded, sizeof folded)) return MissingNumber(name);
    fd = OpenRetrying(folded, O_RDONLY);
  }
  if (fd < 0) return errno == ENOENT ? MissingNumber(name) : PlatformErrorNumber(errno);
  if (int16_t error = RefuseFolder(fd)) return error;
  handle = fd;
  return 0;
}

int16_t PlatformCreate(const char* name, int32_t& handle) {
  PlatformCheckBreak();
  if (int error = InjectedError(CallCreate)) return PlatformErrorNumber(error);
  int fd = OpenRetrying(name, O_WRONLY | O_TRUNC);
  if (fd < 0 && errno == ENOENT) {
    char folded[TextNameMax + 1];
    if (FindFoldedName(name, folded, sizeof folded)) {
      fd = OpenRetrying(folded, O_WRONLY | O_TRUNC);
    } else {
      fd = OpenRetrying(name, O_WRONLY | O_CREAT | O_TRUNC);
    }
  }
  if (fd < 0) return errno == ENOENT ? 3 : PlatformErrorNumber(errno);
  handle = fd;
  return 0;
}

int16_t PlatformRead(int32_t handle, uint8_t* buffer, int32_t max, int32_t& got) {
  got = 0;
  PlatformCheckBreak();
  if (int error = InjectedError(CallRead)) return PlatformErrorNumber(error);
  for (;;) {
    ssize_t n = AwaitingBreak([&] { return read(handle, buffer, static_cast<size_t>(max)); });
    if (n >= 0) {
      got = static_cast<int32_t>(n);
      return 0;
    }
    if (errno != EINTR) return PlatformErrorNumber(errno);
  }
}

// One write: what the system takes in one call is what counts as accepted.
// A failure it reports, a full disk or device included, is its number; a
// write taken only in part is for the caller to judge.
int16_t PlatformWrite(int32_t handle, const uint8_t* bytes, int32_t count, int32_t& written) {
  written = 0;
  PlatformCheckBreak();
  int injected = InjectedError(CallWrite);
  if (injected > 0) return PlatformErrorNumber(injected);
  if (injected == PlatformShortWrite) count /= 2;
  for (;;) {
    ssize_t n = AwaitingBreak([&] { return write(handle, bytes, static_cast<size_t>(count)); });
    if (n >= 0) {
      written = static_cast<int32_t>(n);
      return 0;
    }
    if (errno != EINTR) return PlatformErrorNumber(errno);
  }
}

int16_t PlatformClose(int32_t handle) {
  PlatformCheckBreak();
  if (int error = InjectedError(CallClose)) return PlatformErrorNumber(error);
  // A close interrupted by a signal has still released the handle on Linux.
  if (AwaitingBreak([&] { return close(handle); }) != 0 && errno != EINTR) {
    return PlatformErrorNumber(errno);
  }
  return 0;
}

uint8_t PlatformIsDevice(int32_t handle) {
  if (InjectedError(CallIsDevice) != 0) return 0;
  struct stat info;
  return fstat(handle, &info) == 0 && S_ISCHR(info.st_mode);
}

uint8_t PlatformIsStandardHandle(int32_t handle) { return handle >= 0 && handle <= 2; }
int32_t PlatformStandardInput() { return STDIN_FILENO; }
int32_t PlatformStandardOutput() { return STDOUT_FILENO; }
