// Process groups and orphans. The judge is a child subreaper, so a process
// whose parent ends becomes the judge's child; the kernel hands it to the
// judge's main thread, which starts nothing itself, so the main thread's
// children are exactly the orphans. Each one is in the group of the run it
// came from, unless it left it (setsid, setpgid); one in a group still
// running is left to that run's end, every other one is killed and reaped.
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "tools/judge/child_process.h"

namespace judge {

namespace {

std::mutex Mutex;                        // guards Running and the sweep
// Leaders of the running groups, once for each start: a leader reaped may
// give its number to a new one before it is struck off, and the new one's
// mark must outlive that.
std::unordered_multiset<pid_t> Running;
pid_t JudgePid = 0;
bool HaveChildrenList = false;           // /proc/self/task/<tid>/children
// That list of the main thread, opened once and read from its start at
// each sweep: a fresh open of the path costs ten times the read.
int ChildrenList = -1;

double Ms(const timeval& tv) {
  return static_cast<double>(tv.tv_sec) * 1000.0 + static_cast<double>(tv.tv_usec) / 1000.0;
}

std::string ReadSmallFile(const std::string& path) {
  std::string text;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  close(fd);
  return text;
}

std::string ReadFromStart(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t n;
  for (off_t at = 0; (n = pread(fd, buffer, sizeof buffer, at)) > 0; at += n) {
    text.append(buffer, static_cast<size_t>(n));
  }
  return text;
}

std::vector<pid_t> ParsePids(const std::string& text) {
  std::vector<pid_t> pids;
  const char* p = text.c_str();
  char* end = nullptr;
  for (long pid; (pid = std::strtol(p, &end, 10)) > 0; p = end) pids.push_back(static_cast<pid_t>(pid));
  return pids;
}

// The parent of pid as /proc/<pid>/stat names it; 0 when it cannot be read.
pid_t ParentOf(pid_t pid) {
  std::string stat = ReadSmallFile("/proc/" + std::to_string(pid) + "/stat");
  size_t close_paren = stat.rfind(')');
  if (close_paren == std::string::npos || close_paren + 4 > stat.size()) return 0;
  return static_cast<pid_t>(std::atol(stat.c_str() + close_paren + 4));  // ") S PPID"
}

// The judge's children that it did not start itself (running leaders are
// left out by the caller's group check).
std::vector<pid_t> Children() {
  if (JudgePid == 0) return {};  // not a subreaper: no orphan comes to this process
  if (HaveChildrenList) return ParsePids(ReadFromStart(ChildrenList));
  std::vector<pid_t> children;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return children;
  while (dirent* entry = readdir(proc)) {
    pid_t pid = static_cast<pid_t>(std::atol(entry->d_name));
    if (pid > 0 && ParentOf(pid) == JudgePid) children.push_back(pid);
  }
  closedir(proc);
  return children;
}

void AddUsage(const rusage& usage, ChildRun& run) {
  run.cpu_ms += Ms(usage.ru_utime) + Ms(usage.ru_stime);
  if (usage.ru_maxrss > run.peak_kib) run.peak_kib = usage.ru_maxrss;
}

// Kills and reaps, under Mutex, every orphan in no running group, until no
// orphan is left that is: reaping one hands its own children to the judge.
void SweepOrphans(ChildRun& run) {
  for (bool reaped = true; reaped;) {
    reaped = false;
    for (pid_t orphan : Children()) {
      pid_t group = getpgid(orphan);
      if (group < 0 || Running.count(group) != 0) continue;
      kill(orphan, SIGKILL);  // still the judge's child, so the number is its own
      rusage usage{};
      int status = 0;
      if (wait4(orphan, &status, 0, &usage) == orphan) {
        AddUsage(usage, run);
        reaped = true;
      }
    }
  }
}

}  // namespace

void EnableOrphanReaping() {
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  JudgePid = getpid();
  std::string list = "/proc/self/task/" + std::to_string(JudgePid) + "/children";
  if (ChildrenList < 0) ChildrenList = open(list.c_str(), O_RDONLY | O_CLOEXEC);
  HaveChildrenList = ChildrenList >= 0;
}

void MarkGroupRunning(pid_t pgid) {
  if (HaveChildrenList) {
    std::lock_guard<std::mutex> lock(Mutex);
    Running.insert(pgid);
  } else {
    Running.insert(pgid);  // the StartLock is held
  }
}

StartLock::StartLock() : held_(!HaveChildrenList) {
  if (held_) Mutex.lock();
}

StartLock::~StartLock() {
  if (held_) Mutex.unlock();
}

void EndGroup(pid_t leader, int& status, ChildRun& run) {
  kill(-leader, SIGKILL);
  // Reaped outside the lock, so that the jobs do not wait for each other's
  // reaping; the group stays marked until the sweep below, so that no
  // other sweep takes this run's orphans.
  rusage usage{};
  while (wait4(leader, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  AddUsage(usage, run);
  std::lock_guard<std::mutex> lock(Mutex);
  auto mark = Running.find(leader);
  if (mark != Running.end()) Running.erase(mark);
  SweepOrphans(run);
}

void ReapAllOrphans() {
  ChildRun ignored;
  std::lock_guard<std::mutex> lock(Mutex);
  SweepOrphans(ignored);
}

}  // namespace judge
