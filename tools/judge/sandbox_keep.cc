// The --keep copy of a sandbox's folder. The sandbox is gone when it is
// made, but its files are still the solution's: each is opened with
// openat2 beneath the folder with no link followed, read up to the size
// it had when it was looked at, and written into a file the copy has just
// created.
#include "tools/judge/sandbox_keep.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

namespace judge {

namespace {

struct Budget {
  int entries = KeptEntriesCap;
  int64_t bytes = KeptBytesCap;
};

int OpenBeneath(int folder_fd, const char* name, int flags) {
  open_how how{};
  how.flags = static_cast<uint64_t>(flags | O_NOFOLLOW | O_CLOEXEC);
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS | RESOLVE_NO_XDEV;
  for (;;) {
    long fd = syscall(SYS_openat2, folder_fd, name, &how, sizeof how);
    if (fd >= 0 || errno != EINTR) return static_cast<int>(fd);
  }
}

// The data of from, its first size bytes, into to at the same offsets:
// what lies between the data is a hole in both.
void CopyData(int from, int to, off_t size) {
  char buffer[65536];
  for (off_t at = 0; at < size;) {
    off_t data = lseek(from, at, SEEK_DATA);
    if (data < 0 || data >= size) break;
    off_t hole = lseek(from, data, SEEK_HOLE);
    if (hole < 0 || hole > size) hole = size;
    for (off_t offset = data; offset < hole;) {
      size_t want = static_cast<size_t>(std::min<off_t>(hole - offset, sizeof buffer));
      ssize_t n = pread(from, buffer, want, offset);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0 || pwrite(to, buffer, static_cast<size_t>(n), offset) != n) return;
      offset += n;
    }
    at = hole;
  }
  (void)ftruncate(to, size);  // a hole at the end, or a file shorter than it was
}

void CopyFile(int folder_fd, const char* name, int to_folder, Budget& budget) {
  int from = OpenBeneath(folder_fd, name, O_RDONLY | O_NONBLOCK);
  if (from < 0) return;
  struct stat info;
  if (fstat(from, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= budget.bytes) {
    budget.bytes -= info.st_size;
    int to = openat(to_folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (to >= 0) {
      CopyData(from, to, info.st_size);
      close(to);
    }
  }
  close(from);
}

void CopyLink(int folder_fd, const char* name, int to_folder) {
  char target[4096];
  ssize_t n = readlinkat(folder_fd, name, target, sizeof target - 1);
  if (n < 0) return;
  target[n] = '\0';
  (void)symlinkat(target, to_folder, name);
}

void CopyFolder(int folder_fd, int to_folder, int depth, Budget& budget) {
  int listing = dup(folder_fd);
  DIR* folder = listing < 0 ? nullptr : fdopendir(listing);
  if (folder == nullptr) {
    if (listing >= 0) close(listing);
    return;
  }
  while (dirent* entry = readdir(folder)) {
    const char* name = entry->d_name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
    if (--budget.entries < 0) break;
    struct stat info;
    if (fstatat(folder_fd, name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISLNK(info.st_mode)) {
      CopyLink(folder_fd, name, to_folder);
    } else if (S_ISREG(info.st_mode)) {
      CopyFile(folder_fd, name, to_folder, budget);
    } else if (S_ISDIR(info.st_mode) && depth < KeptDepthCap) {
      int from = OpenBeneath(folder_fd, name, O_RDONLY | O_DIRECTORY);
      int to = -1;
      if (from >= 0 && mkdirat(to_folder, name, 0755) == 0) {
        to = openat(to_folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      }
      if (to >= 0) CopyFolder(from, to, depth + 1, budget);
      if (to >= 0) close(to);
      if (from >= 0) close(from);
    }
  }
  closedir(folder);
}

}  // namespace

void CopyKeptFolder(int folder_fd, const std::string& to) {
  if (mkdir(to.c_str(), 0755) != 0 && errno != EEXIST) return;
  int to_folder = open(to.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (to_folder < 0) return;
  int from = OpenBeneath(folder_fd, ".", O_RDONLY | O_DIRECTORY);
  Budget budget;
  if (from >= 0) {
    CopyFolder(from, to_folder, 0, budget);
    close(from);
  }
  close(to_folder);
}

}  // namespace judge
