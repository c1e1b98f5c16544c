// The copy of a tree. The files may be a solution's: each is opened with
// openat2 beneath the folder with no link followed, read up to the size it
// had when it was looked at, and written into a file the copy has just
// created.
#include "tools/judge/tree_copy.h"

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

struct Copy {
  const TreeCopyRules& rules;
  int entries;
  int64_t bytes;
  int error = 0;  // the first errno

  // Whether it went well; the first failure's errno is kept.
  bool Check(bool done) {
    if (!done && error == 0) error = errno;
    return done;
  }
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
void CopyData(int from, int to, off_t size, Copy& copy) {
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
      if (n == 0) return;  // shorter than it was
      if (!copy.Check(n > 0) || !copy.Check(pwrite(to, buffer, static_cast<size_t>(n), offset) == n)) return;
      offset += n;
    }
    at = hole;
  }
  copy.Check(ftruncate(to, size) == 0);  // a hole at the end, or a file shorter than it was
}

void CopyFile(int folder_fd, const char* name, int to_folder, Copy& copy) {
  int from = OpenBeneath(folder_fd, name, O_RDONLY | O_NONBLOCK);
  if (!copy.Check(from >= 0)) return;
  struct stat info;
  if (copy.Check(fstat(from, &info) == 0) && S_ISREG(info.st_mode) && info.st_size <= copy.bytes) {
    copy.bytes -= info.st_size;
    int to = openat(to_folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (copy.Check(to >= 0)) {
      CopyData(from, to, info.st_size, copy);
      if (copy.rules.as_found) copy.Check(fchmod(to, info.st_mode & 07777) == 0);
      close(to);
    }
  }
  close(from);
}

void CopyLink(int folder_fd, const char* name, int to_folder, Copy& copy) {
  char target[4096];
  ssize_t n = readlinkat(folder_fd, name, target, sizeof target - 1);
  if (!copy.Check(n >= 0)) return;
  target[n] = '\0';
  copy.Check(symlinkat(target, to_folder, name) == 0);
}

void CopyFolder(int folder_fd, int to_folder, int depth, Copy& copy) {
  int listing = dup(folder_fd);
  DIR* folder = listing < 0 ? nullptr : fdopendir(listing);
  if (!copy.Check(folder != nullptr)) {
    if (listing >= 0) close(listing);
    return;
  }
  const mode_t folder_mode = copy.rules.as_found ? 0777 : 0755;
  while (dirent* entry = readdir(folder)) {
    const char* name = entry->d_name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
    if (--copy.entries < 0) break;
    struct stat info;
    if (!copy.Check(fstatat(folder_fd, name, &info, AT_SYMLINK_NOFOLLOW) == 0)) continue;
    if (S_ISLNK(info.st_mode)) {
      CopyLink(folder_fd, name, to_folder, copy);
    } else if (S_ISREG(info.st_mode)) {
      CopyFile(folder_fd, name, to_folder, copy);
    } else if (S_ISDIR(info.st_mode) && depth < copy.rules.depth) {
      int from = OpenBeneath(folder_fd, name, O_RDONLY | O_DIRECTORY);
      int to = -1;
      if (copy.Check(from >= 0) && copy.Check(mkdirat(to_folder, name, folder_mode) == 0)) {
        to = openat(to_folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      }
      if (copy.Check(to >= 0)) CopyFolder(from, to, depth + 1, copy);
      if (to >= 0) close(to);
      if (from >= 0) close(from);
    }
  }
  closedir(folder);
}

}  // namespace

int CopyTree(int folder_fd, const std::string& to, const TreeCopyRules& rules) {
  Copy copy{rules, rules.entries, rules.bytes};
  const mode_t folder_mode = rules.as_found ? 0777 : 0755;
  if (!copy.Check(mkdir(to.c_str(), folder_mode) == 0 || errno == EEXIST)) return copy.error;
  int to_folder = open(to.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (!copy.Check(to_folder >= 0)) return copy.error;
  int from = OpenBeneath(folder_fd, ".", O_RDONLY | O_DIRECTORY);
  if (copy.Check(from >= 0)) {
    CopyFolder(from, to_folder, 0, copy);
    close(from);
  }
  close(to_folder);
  return copy.error;
}

}  // namespace judge
