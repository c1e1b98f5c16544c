// Starting a program and watching it under limits.
//
// The time limit is CPU time, as contest judges count it: the watch loop
// adds up the CPU time of the program and of every process below it, and
// kills the group once that is past the limit, so that a run that only
// waits its turn on a busy machine is not charged for the wait. A separate
// wall-time limit ends a run that sleeps or blocks, and RLIMIT_CPU, a
// little above the limit, stops a process that would spin on even if the
// judge could not watch it.
//
// The memory limit is watched rather than imposed. RLIMIT_AS counts address
// space, and a program built with AddressSanitizer reserves terabytes of it
// for its shadow memory before main, so it would fail at once. Instead the
// loop reads the program's resident high-water mark (VmHWM in
// /proc/<pid>/status) every few milliseconds and kills it past the limit;
// after the end, the kernel's ru_maxrss from wait4 catches a peak reached
// between two looks.
#include "tools/judge/child_process.h"

#include "tools/judge/limit_watch.h"
#include "tools/judge/process_tree.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace judge {

double WallLimitS(const Limits& limits) {
  if (limits.wall_s >= 0) return limits.wall_s;
  return limits.time_s > 0 ? DefaultWallLimitS(limits.time_s) : 0;
}

double NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

namespace {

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

std::vector<char*> CStrings(const std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (const std::string& s : strings) pointers.push_back(const_cast<char*>(s.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// Everything the child does between vfork and exec, made ready before:
// the child shares the judge's memory and stack and may only make system
// calls. A step that fails leaves its errno and name here, and the child
// ends at once.
struct ChildPlan {
  const char* program;
  char** argv;
  char** env;
  const char* dir;               // nullptr: the judge's own
  const int* fds;                // fds[k] becomes k, or a placeholder
  int fd_count;
  const StartRequest::Rlimit* rlimits;
  int rlimit_count;
  bool new_session;
  bool drop_root;
  volatile int error;            // errno of the step that failed; 0: none
  const char* volatile failed;   // that step: "run" or "limit"
};

[[noreturn]] void FailChild(ChildPlan& plan, const char* step) {
  plan.error = errno;
  plan.failed = step;
  _exit(127);
}

bool PlaceDescriptors(const ChildPlan& plan) {
  bool ready = true;
  for (int k = 0; ready && k < plan.fd_count; k++) {
    int fd = plan.fds[k];
    if (fd == StartRequest::ClosedFd) {
      close(k);
    } else if (fd == StartRequest::NullFd) {
      fd = open("/dev/null", O_RDWR);
      ready = fd >= 0 && (fd == k || (dup2(fd, k) == k && close(fd) == 0));
    } else {
      ready = dup2(fd, k) == k;  // every source is at fd_count or above
    }
  }
  return ready && syscall(SYS_close_range, plan.fd_count, ~0u, 0) == 0;
}

// The kernel's calls, not glibc's wrappers: those make every thread of
// the process take the new user, and in a vfork child the threads they
// lock and mark are the judge's, whose memory the child shares. The kernel
// changes the calling process alone, so one vfork start serves a root
// judge too.
bool BecomeNobody() {
  return syscall(SYS_setgroups, 0, nullptr) == 0 &&
         syscall(SYS_setresgid, NobodyId, NobodyId, NobodyId) == 0 &&
         syscall(SYS_setresuid, NobodyId, NobodyId, NobodyId) == 0;
}

// The child's side: its own group or session, exactly the descriptors
// asked for, every signal at its default and none blocked, the limits, the
// user, then exec.
[[noreturn]] void BecomeProgram(ChildPlan& plan) {
  struct sigaction default_action = {};
  default_action.sa_handler = SIG_DFL;
  // Some cannot be changed (SIGKILL, the C library's own); exec resets
  // those that are caught anyway.
  for (int signal = 1; signal < NSIG; signal++) sigaction(signal, &default_action, nullptr);
  sigset_t none;
  sigemptyset(&none);
  bool ready = plan.new_session ? setsid() > 0 : setpgid(0, 0) == 0;
  ready = ready && PlaceDescriptors(plan);
  ready = ready && (plan.dir == nullptr || chdir(plan.dir) == 0);
  if (!ready) FailChild(plan, "run");
  for (int i = 0; i < plan.rlimit_count; i++) {
    if (setrlimit(static_cast<__rlimit_resource>(plan.rlimits[i].resource),
                  &plan.rlimits[i].value) != 0) {
      FailChild(plan, "limit");
    }
  }
  if (plan.drop_root && !BecomeNobody()) FailChild(plan, "run");
  // Killed if the judge's thread that started it ends first: the judge
  // ended at once by a second interrupt leaves no run behind. Set after
  // the change of user, which clears it.
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) FailChild(plan, "run");
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execve(plan.program, plan.argv, plan.env);
  FailChild(plan, "run");
}

// vfork rather than posix_spawn: the child runs on this thread's stack, so
// a start maps and unmaps nothing. posix_spawn maps a stack for every
// child, and with many jobs those maps and unmaps queue behind one another
// on the judge's memory lock. The thread's signals are blocked meanwhile,
// so that no handler of the judge runs in the child.
pid_t SpawnChild(ChildPlan& plan) {
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  pid_t pid = vfork();
  if (pid == 0) BecomeProgram(plan);
  int error = errno;
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  errno = error;
  return pid;
}

// The plain run's probe: the CPU time of the program's tree and the
// program's own resident peak, each read only when it is limited.
Usage PlainUsage(pid_t pid, const Limits& limits) {
  return {limits.time_s > 0 ? UsageOfTree(pid).cpu_ms : 0,
          limits.memory_kib > 0 ? ResidentPeakKib(pid) : 0};
}

// A plain run as the watch loop sees it: its leader's end is noticed
// without reaping it, so that its group's number stays taken; at a limit
// the whole group is killed.
class PlainRun : public WatchedRun {
 public:
  PlainRun(const Started& leader, const Limits& limits, int pidfd, ChildRun& run)
      : leader_(leader), limits_(limits), pidfd_(pidfd), run_(run) {}

  int PollFds(pollfd* fds) const override {
    fds[0] = {pidfd_, POLLIN, 0};
    return 1;
  }
  void OnPolled(const pollfd*, double) override {}
  bool Ended() override {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(leader_.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == leader_.pid;
  }
  bool Watched() const override { return run_.overrun == Overrun::None; }
  double StartMs() const override { return leader_.start_ms; }
  Usage Probe() const override { return PlainUsage(leader_.pid, limits_); }
  void Kill(Overrun why) override {
    run_.overrun = why;
    kill(-leader_.pid, SIGKILL);
  }

 private:
  const Started& leader_;
  const Limits& limits_;
  const int pidfd_;
  ChildRun& run_;
};

StartRequest::Rlimit CpuBackstop(double time_s) {
  if (time_s <= 0) return {RLIMIT_CPU, {RLIM_INFINITY, RLIM_INFINITY}};
  rlim_t soft = static_cast<rlim_t>(std::ceil(time_s)) + 1;
  return {RLIMIT_CPU, {soft, soft + 1}};
}

}  // namespace

Started StartProcess(const StartRequest& request) {
  Started started;
  const std::string& program = request.argv.at(0);
  // A source below the count could be overwritten by an earlier dup2, and
  // one equal to its target would keep its close-on-exec flag: each is
  // lifted above the count first.
  const int count = static_cast<int>(request.fds.size());
  std::vector<int> fds = request.fds;
  std::vector<int> lifted;
  for (int& fd : fds) {
    if (fd < 0 || fd >= count) continue;  // a placeholder, or above the count
    fd = fcntl(fd, F_DUPFD_CLOEXEC, count);
    if (fd < 0) {
      started.error = "cannot run " + program + ": " + std::strerror(errno);
      for (int opened : lifted) close(opened);
      return started;
    }
    lifted.push_back(fd);
  }
  std::vector<char*> argv = CStrings(request.argv);
  std::vector<char*> env = CStrings(request.env);
  ChildPlan plan = {program.c_str(),
                    argv.data(),
                    request.env.empty() && !request.clear_env ? environ : env.data(),
                    request.dir.empty() ? nullptr : request.dir.c_str(),
                    fds.data(),
                    count,
                    request.rlimits.data(),
                    static_cast<int>(request.rlimits.size()),
                    request.new_session,
                    request.as_nobody_if_root && geteuid() == 0,
                    0,
                    nullptr};
  started.start_ms = NowMs();
  {
    StartLock lock;
    started.pid = SpawnChild(plan);
    if (started.pid > 0) MarkGroupRunning(started.pid);
  }
  int spawn_error = errno;
  for (int opened : lifted) close(opened);
  if (started.pid < 0) {
    started.error = "cannot run " + program + ": " + std::strerror(spawn_error);
    return started;
  }
  if (plan.error != 0) {
    // The child has ended: its group is struck off and it is reaped.
    started.error = std::string("cannot ") + plan.failed + " " + program + ": " +
                    std::strerror(plan.error);
    ChildRun ignored;
    int status = 0;
    EndGroup(started.pid, status, ignored);
    started.pid = -1;
  }
  return started;
}

void Capture::Append(const char* bytes, size_t count) {
  total_ += count;
  size_t to_head = std::min(count, Cap - head_.size());
  head_.append(bytes, to_head);
  if (count == to_head) return;
  tail_.append(bytes + to_head, count - to_head);
  if (tail_.size() > 2 * TailCap) tail_.erase(0, tail_.size() - TailCap);
}

std::string Capture::Text() const {
  size_t tail_kept = std::min(tail_.size(), TailCap);
  size_t dropped = total_ - head_.size() - tail_kept;
  std::string text = head_;
  if (dropped > 0) text += "\n[" + std::to_string(dropped) + " bytes not kept]\n";
  return text + tail_.substr(tail_.size() - tail_kept);
}

bool Drain(const CapturePipe& pipe) {
  char buffer[65536];
  for (;;) {
    ssize_t n = read(pipe.fd, buffer, sizeof buffer);
    if (n > 0) {
      pipe.into->Append(buffer, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return n < 0 && errno == EAGAIN;
  }
}

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

void WaitWithLimits(const Started& leader, const Limits& limits,
                    const std::atomic<bool>& interrupted,
                    const std::vector<CapturePipe>& captures, ChildRun& run) {
  const pid_t pid = leader.pid;
  int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  LimitWatch watch(limits.time_s, WallLimitS(limits), limits.memory_kib, interrupted);
  PlainRun plain(leader, limits, pidfd, run);
  std::vector<bool> open(captures.size(), true);
  // Without a pidfd nothing wakes the loop at the end: look more often.
  WatchRun(plain, watch, captures, open, pidfd >= 0 ? WatchIntervalMs : 1);
  run.wall_ms = NowMs() - leader.start_ms;
  if (pidfd >= 0) close(pidfd);

  int status = 0;
  EndGroup(pid, status, run);
  for (const CapturePipe& pipe : captures) Drain(pipe);  // what the group wrote last
  if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  // Killed at the wall limit with more than the CPU limit spent (between
  // two looks, or in children only the end counts): the CPU time ran out.
  if (run.overrun == Overrun::None || run.overrun == Overrun::Time) {
    Overrun after = watch.AtEnd(run);
    if (run.overrun == Overrun::None || after == Overrun::CpuTime) run.overrun = after;
  }
}

ChildRun RunChild(const std::string& program, const std::string& dir, const Limits& limits,
                  const std::atomic<bool>& interrupted) {
  return RunChild(std::vector<std::string>{program}, dir, limits, interrupted);
}

ChildRun RunChild(const std::vector<std::string>& argv, const std::string& dir,
                  const Limits& limits, const std::atomic<bool>& interrupted) {
  const std::string& program = argv[0];
  ChildRun run;
  int out[2] = {-1, -1};
  int err[2] = {-1, -1};
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    run.error = std::string("cannot run ") + program + ": " + std::strerror(errno);
    for (int fd : {out[0], out[1]}) {
      if (fd >= 0) close(fd);
    }
    return run;
  }
  fcntl(out[0], F_SETFL, O_NONBLOCK);
  fcntl(err[0], F_SETFL, O_NONBLOCK);
  StartRequest request;
  request.argv = argv;
  request.dir = dir;
  request.fds = {-1, out[1], err[1]};
  const rlim_t file_size = static_cast<rlim_t>(FileSizeCap);
  request.rlimits = {CpuBackstop(limits.time_s), {RLIMIT_FSIZE, {file_size, file_size}}};
  Started started = StartProcess(request);
  close(out[1]);
  close(err[1]);
  if (started.pid < 0) {
    run.error = started.error;
  } else {
    run.started = true;
    WaitWithLimits(started, limits, interrupted, {{out[0], &run.out}, {err[0], &run.err}}, run);
  }
  close(out[0]);
  close(err[0]);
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
