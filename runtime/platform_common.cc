// What both implementations of the seam share: the runtime's error number
// for an errno value, and the comparison of file names but for case.
#include "runtime/platform.h"
#include "runtime/platform_private.h"

#include <cerrno>

int16_t PlatformErrorNumber(int error) {
  switch (error) {
    case ENOENT: return ErrorFileNotFound;
    case ENOTDIR: case ENAMETOOLONG: case ELOOP: return ErrorPathNotFound;
    case EMFILE: case ENFILE: return ErrorNoHandleLeft;
    case EACCES: case EPERM: case EISDIR: case ETXTBSY: return ErrorAccessDenied;
    case EBADF: return ErrorInvalidHandle;
    case ENOSPC: case EDQUOT: case EFBIG: return ErrorDiskFull;
    case EROFS: return ErrorWriteProtected;
    case ENXIO: case ENODEV: return ErrorDeviceNotReady;
    default: return ErrorGeneralFailure;
  }
}

bool PlatformSameButCase(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; a++, b++) {
    char x = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a + 32) : *a;
    char y = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b + 32) : *b;
    if (x != y) return false;
  }
  return *a == *b;
}
