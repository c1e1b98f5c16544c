// Whole-file reads and writes. Files are opened close-on-exec, so that the
// programs the judge starts meanwhile do not inherit them.
#include "tools/judge/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace judge {

// An empty file gives an empty string, not nullopt, so callers can tell it from a file that could
// not be read. On success error is left as it was.
std::optional<std::string> ReadWholeFile(const std::string& path, std::string* error) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  std::string bytes;
  struct stat info {};
  // The size is just a hint to save reallocations. The loop reads until read returns 0, so a file
  // that reports size 0 or has grown since is still read to its end.
  if (fd >= 0 && fstat(fd, &info) == 0 && info.st_size > 0) bytes.reserve(static_cast<size_t>(info.st_size));
  char buffer[65536];
  // Starting at -1 after a failed open lets the check below treat a failed open and a failed read
  // alike.
  ssize_t n = fd < 0 ? -1 : 0;
  while (fd >= 0 && (n = read(fd, buffer, sizeof buffer)) > 0) {
    bytes.append(buffer, static_cast<size_t>(n));
  }
  // Taken before close, which may overwrite errno.
  int saved = errno;
  if (fd >= 0) close(fd);
  if (n < 0) {
    if (error != nullptr) *error = std::strerror(saved);
    return std::nullopt;
  }
  return bytes;
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
  // mkostemp replaces the X's in place, so temp then holds the real name. Being in path's own
  // directory keeps the later rename within one file system.
  std::string temp = path + ".XXXXXX";
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  int saved = errno;
  bool closed = close(fd) == 0;
  if (done != bytes.size() || !closed) {
    unlink(temp.c_str());
    throw std::runtime_error("cannot write " + path + ": " + std::strerror(saved));
  }
  mode_t mask = umask(0);
  umask(mask);
  // With a mask of 022 this gives 0644, the mode a newly created file would get.
  chmod(temp.c_str(), 0666 & ~mask);  // mkstemp makes it private
  if (rename(temp.c_str(), path.c_str()) != 0) {
    saved = errno;
    unlink(temp.c_str());
    throw std::runtime_error("cannot write " + path + ": " + std::strerror(saved));
  }
}

}  // namespace judge
