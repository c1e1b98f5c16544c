// Walking a process tree through /proc. The memory of a process is its
// resident anonymous and shared-memory pages (RssAnon + RssShmem) and its
// page tables (VmPTE, which a sparse mapping can make large): what it
// costs the machine beyond the programs' files, which all its processes
// share and the kernel can drop. Pages copied on write after a fork, and
// shared memory that several processes map, count once for each process
// that holds them, so the sum errs on the high side.
#include "tools/judge/process_tree.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace judge {

namespace {

// The file's first bytes, NUL-ended; false when it cannot be read.
bool ReadSmallFile(const char* path, char* text, size_t size) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ssize_t n = read(fd, text, size - 1);
  close(fd);
  if (n <= 0) return false;
  text[n] = '\0';
  return true;
}

void AddChildrenOf(pid_t pid, std::vector<pid_t>& found) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/task", static_cast<int>(pid));
  DIR* tasks = opendir(path);
  if (tasks == nullptr) return;
  while (dirent* task = readdir(tasks)) {
    if (task->d_name[0] == '.') continue;
    char children_path[320];
    std::snprintf(children_path, sizeof children_path, "/proc/%d/task/%s/children",
                  static_cast<int>(pid), task->d_name);
    char text[4096];
    if (!ReadSmallFile(children_path, text, sizeof text)) continue;
    for (char* at = text; *at != '\0';) {
      char* end = nullptr;
      long child = std::strtol(at, &end, 10);
      if (end == at) break;
      found.push_back(static_cast<pid_t>(child));
      at = end;
    }
  }
  closedir(tasks);
}

double CpuMsOf(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  char text[1024];
  if (!ReadSmallFile(path, text, sizeof text)) return 0;
  const char* at = std::strrchr(text, ')');  // the name may hold spaces and parentheses
  if (at == nullptr) return 0;
  // After the name: state, then fields 4 to 13, then utime stime cutime cstime.
  at += 2;
  for (int field = 3; field < 14 && at != nullptr; field++) {
    at = std::strchr(at, ' ');
    if (at != nullptr) at++;
  }
  if (at == nullptr) return 0;
  double ticks = 0;
  for (int field = 14; field <= 17; field++) {
    char* end = nullptr;
    ticks += static_cast<double>(std::strtoll(at, &end, 10));
    at = end;
  }
  return ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long KibField(const char* status, const char* name) {
  const char* line = std::strstr(status, name);
  return line == nullptr ? 0 : std::strtol(line + std::strlen(name), nullptr, 10);
}

long PrivateKibOf(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/status", static_cast<int>(pid));
  char text[4096];
  if (!ReadSmallFile(path, text, sizeof text)) return 0;
  return KibField(text, "\nRssAnon:") + KibField(text, "\nRssShmem:") + KibField(text, "\nVmPTE:");
}

}  // namespace

std::vector<pid_t> Children(pid_t pid) {
  std::vector<pid_t> found;
  AddChildrenOf(pid, found);
  return found;
}

std::vector<pid_t> Descendants(pid_t root) {
  std::vector<pid_t> found;
  AddChildrenOf(root, found);
  for (size_t i = 0; i < found.size(); i++) AddChildrenOf(found[i], found);
  return found;
}

TreeUsage UsageOfTree(pid_t root) {
  TreeUsage usage;
  std::vector<pid_t> tree = Descendants(root);
  tree.push_back(root);
  for (pid_t pid : tree) {
    usage.processes++;
    usage.cpu_ms += CpuMsOf(pid);
    usage.memory_kib += PrivateKibOf(pid);
  }
  return usage;
}

}  // namespace judge
