// Running a program under limits.
//
// The time limit is wall time: a watch loop kills the program once it has
// run longer than the limit, and RLIMIT_CPU, a little above it, stops a
// program that would spin on even if the judge could not watch it.
//
// The memory limit is watched rather than imposed. RLIMIT_AS counts address
// space, and a program built with AddressSanitizer reserves terabytes of it
// for its shadow memory before main, so it would fail at once. Instead the
// loop reads the program's resident high-water mark (VmHWM in
// /proc/<pid>/status) every few milliseconds and kills it past the limit;
// after the end, the kernel's ru_maxrss from wait4 catches a peak reached
// between two looks.
#include "tools/judge/child_process.h"

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace judge {

namespace {

constexpr int WatchIntervalMs = 5;

double NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

double Ms(const timeval& tv) {
  return static_cast<double>(tv.tv_sec) * 1000.0 + static_cast<double>(tv.tv_usec) / 1000.0;
}

// The resident high-water mark of a running process, in KiB; 0 when gone.
long ResidentPeakKib(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/status", static_cast<int>(pid));
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[4096];
  ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return 0;
  text[n] = '\0';
  const char* line = std::strstr(text, "VmHWM:");
  return line == nullptr ? 0 : std::strtol(line + 6, nullptr, 10);
}

struct ChildSetup {
  const char* program;
  const char* dir;
  int null_fd, out_fd, err_fd;
  int report_fd;  // the exec failure's errno goes here
  int max_fd;
  rlimit cpu;
};

// Closes the files the judge's other threads hold, but for keep_fd.
void CloseInheritedFiles(int keep_fd, int max_fd) {
  unsigned keep = static_cast<unsigned>(keep_fd);
  bool closed = (keep == 3 || syscall(SYS_close_range, 3u, keep - 1, 0u) == 0) &&
                syscall(SYS_close_range, keep + 1, ~0u, 0u) == 0;
  for (int fd = 3; !closed && fd < max_fd; fd++) {  // a kernel without close_range
    if (fd != keep_fd) close(fd);
  }
}

// In the child between fork and exec: async-signal-safe calls only.
[[noreturn]] void ExecChild(const ChildSetup& setup) {
  dup2(setup.null_fd, 0);
  dup2(setup.out_fd, 1);
  dup2(setup.err_fd, 2);
  CloseInheritedFiles(setup.report_fd, setup.max_fd);
  setrlimit(RLIMIT_CPU, &setup.cpu);
  if (chdir(setup.dir) == 0) {
    char* argv[] = {const_cast<char*>(setup.program), nullptr};
    execv(setup.program, argv);
  }
  int error = errno;
  ssize_t ignored = write(setup.report_fd, &error, sizeof error);
  (void)ignored;
  _exit(127);
}

rlimit CpuBackstop(double time_s) {
  if (time_s <= 0) return {RLIM_INFINITY, RLIM_INFINITY};
  rlim_t soft = static_cast<rlim_t>(std::ceil(time_s)) + 1;
  return {soft, soft + 1};
}

// Waits for the end, killing the program when it goes past a limit.
void WatchChild(pid_t pid, double start_ms, const Limits& limits,
                const std::atomic<bool>& interrupted, ChildRun& run) {
  int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, WNOHANG, &usage) != pid) {
    if (run.overrun == Overrun::None) {
      if (interrupted) {
        run.overrun = Overrun::Interrupted;
      } else if (limits.time_s > 0 && NowMs() - start_ms > limits.time_s * 1000.0) {
        run.overrun = Overrun::Time;
      } else if (limits.memory_kib > 0 && ResidentPeakKib(pid) > limits.memory_kib) {
        run.overrun = Overrun::Memory;
      }
      if (run.overrun != Overrun::None) kill(pid, SIGKILL);
    }
    if (pidfd >= 0) {
      pollfd ended = {pidfd, POLLIN, 0};
      poll(&ended, 1, WatchIntervalMs);  // wakes as soon as the program ends
    } else {
      usleep(1000);
    }
  }
  run.wall_ms = NowMs() - start_ms;
  if (pidfd >= 0) close(pidfd);

  run.cpu_ms = Ms(usage.ru_utime) + Ms(usage.ru_stime);
  run.peak_kib = usage.ru_maxrss;
  if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  if (run.overrun != Overrun::None) return;
  double limit_ms = limits.time_s * 1000.0;
  if (limits.time_s > 0 && (run.wall_ms > limit_ms || run.cpu_ms > limit_ms || run.signal == SIGXCPU)) {
    run.overrun = Overrun::Time;
  } else if (limits.memory_kib > 0 && run.peak_kib > limits.memory_kib) {
    run.overrun = Overrun::Memory;
  }
}

int OpenOutput(const std::string& path) {
  return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

}  // namespace

ChildRun RunChild(const std::string& program, const std::string& dir, const Limits& limits,
                  const std::string& out_path, const std::string& err_path,
                  const std::atomic<bool>& interrupted) {
  ChildRun run;
  int null_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  int out_fd = OpenOutput(out_path);
  int err_fd = err_path == out_path ? out_fd : OpenOutput(err_path);
  int report[2] = {-1, -1};
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  bool ready = null_fd >= 0 && out_fd >= 0 && err_fd >= 0 && pipe2(report, O_CLOEXEC) == 0;

  pid_t pid = -1;
  double start_ms = NowMs();
  if (ready) {
    ChildSetup setup = {program.c_str(), dir.c_str(), null_fd, out_fd, err_fd, report[1],
                        static_cast<int>(files.rlim_cur < 4096 ? files.rlim_cur : 4096),
                        CpuBackstop(limits.time_s)};
    pid = fork();
    if (pid == 0) ExecChild(setup);
  }
  int setup_errno = errno;
  for (int fd : {null_fd, out_fd, report[1]}) {
    if (fd >= 0) close(fd);
  }
  if (err_fd >= 0 && err_fd != out_fd) close(err_fd);
  if (pid < 0) {
    if (report[0] >= 0) close(report[0]);
    run.error = std::string("cannot start ") + program + ": " + std::strerror(setup_errno);
    return run;
  }

  int exec_errno = 0;
  ssize_t got = read(report[0], &exec_errno, sizeof exec_errno);  // ends at exec
  close(report[0]);
  if (got == static_cast<ssize_t>(sizeof exec_errno)) {
    waitpid(pid, nullptr, 0);
    run.error = std::string("cannot run ") + program + ": " + std::strerror(exec_errno);
    return run;
  }
  run.started = true;
  WatchChild(pid, start_ms, limits, interrupted, run);
  return run;
}

std::string SignalAbbreviation(int signal) {
  const char* abbreviation = sigabbrev_np(signal);
  if (abbreviation == nullptr) return "signal " + std::to_string(signal);
  return std::string("SIG") + abbreviation;
}

std::string SignalName(int signal) {
  const char* description = sigdescr_np(signal);
  std::string name = SignalAbbreviation(signal);
  return description == nullptr ? name : name + " (" + description + ")";
}

}  // namespace judge
