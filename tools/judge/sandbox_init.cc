// sandbox_init: the keeper of a job's sandbox, its first process (PID 1
// of the sandbox's PID namespace), made once by bwrap for many runs. For
// each run the judge asks for on the control socket it starts the run's
// first process in new PID, mount and IPC namespaces
// (sandbox_init_run.cc), hands the judge the run's folders, reaps that
// process, whose end is the end of every process of the run, and tells
// the judge how the program ended and the CPU time the run took. It holds the
// capabilities that making the namespaces takes; no run has them, and no
// run can see it (another PID namespace), open its /proc files (not
// dumpable) or trace it (the filter). It ends when the judge closes the
// socket, or on anything it does not expect.
//
//   sandbox_init    (descriptors: see sandbox_init.h)
//
// Run as a program in a run, without its descriptors, it ends at once.
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>

#include "tools/judge/fd_passing.h"
#include "tools/judge/sandbox_init.h"
#include "tools/judge/sandbox_init_run.h"

namespace {

using judge::SandboxMessage;

judge::SandboxRunRequest Request;
int RunFds[judge::SandboxRunFds];
int RunFdCount = 0;

bool ReadFilter() {
  char* into = reinterpret_cast<char*>(sandbox_init::Filter);
  size_t have = 0, cap = sizeof sandbox_init::Filter;
  for (;;) {
    ssize_t n = read(judge::SandboxFilterFd, into + have, cap - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    have += static_cast<size_t>(n);
    if (have == cap) return false;
  }
  close(judge::SandboxFilterFd);
  sandbox_init::FilterLength = static_cast<unsigned short>(have / sizeof(sock_filter));
  return have > 0 && have % sizeof(sock_filter) == 0;
}

bool Send(const SandboxMessage& message, const int* fds = nullptr, int count = 0) {
  return judge::SendWithFds(judge::SandboxControlFd, &message, sizeof message, fds, count) ==
         static_cast<ssize_t>(sizeof message);
}

void CloseRunFds() {
  for (int i = 0; i < RunFdCount; i++) close(RunFds[i]);
  RunFdCount = 0;
}

// Whether the args hold exactly arg_count NUL-ended strings.
bool ArgsWhole(long size) {
  int strings = 0;
  for (long i = 0; i < size; i++) {
    if (Request.args[i] == '\0') strings++;
  }
  return size > 0 && Request.args[size - 1] == '\0' && strings == Request.arg_count;
}

// 1: a request, with its descriptors in RunFds; 0: the judge closed the
// socket; -1: anything else.
int ReceiveRequest() {
  ssize_t n = judge::ReceiveWithFds(judge::SandboxControlFd, &Request, sizeof Request, RunFds,
                                    judge::SandboxRunFds, RunFdCount, 0);
  if (n == 0) return 0;
  long args_size = n - judge::SandboxRequestSize(0);
  if (n < judge::SandboxRequestSize(1) || Request.kind != judge::SandboxRun ||
      __builtin_popcount(static_cast<unsigned>(Request.fds)) != RunFdCount ||
      (Request.fds & ~((1 << judge::SandboxRunFds) - 1)) != 0 || !ArgsWhole(args_size)) {
    return -1;
  }
  return 1;
}

// A record of the run's first process; with RunReady, its folders too.
bool ReceiveRecord(int socket, sandbox_init::RunRecord& record, int (&folders)[judge::SandboxRunFolderCount]) {
  int fds[judge::SandboxRunFolderCount];
  int count = 0;
  ssize_t n = judge::ReceiveWithFds(socket, &record, sizeof record, fds, judge::SandboxRunFolderCount, count, 0);
  for (int i = 0; i < count; i++) {
    if (folders[i] >= 0) close(folders[i]);
    folders[i] = fds[i];
  }
  return n == static_cast<ssize_t>(sizeof record);
}

// One run, from its request to its end; false when the judge has gone,
// and the keeper should end.
bool ServeRun() {
  int report[2];
  SandboxMessage ended;
  ended.kind = judge::SandboxEnded;
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, report) != 0) return false;
  long pid = syscall(SYS_clone, CLONE_NEWPID | CLONE_NEWNS | CLONE_NEWIPC | SIGCHLD, nullptr, nullptr, nullptr, 0);
  if (pid == 0) {
    close(report[0]);
    sandbox_init::RunFirstProcess(Request, RunFds, RunFdCount, report[1]);
  }
  // Held for the judge, who may look only after it has been reaped.
  int first = pid > 0 ? static_cast<int>(syscall(SYS_pidfd_open, pid, 0)) : -1;
  CloseRunFds();
  close(report[1]);
  bool judge_gone = false;
  sandbox_init::RunRecord record;
  int folders[judge::SandboxRunFolderCount] = {-1, -1};
  if (pid < 0) {
    ended.exec_errno = errno;
  } else if (ReceiveRecord(report[0], record, folders) && record.kind == sandbox_init::RunReady) {
    const int started_fds[judge::SandboxStartedFds] = {first, folders[0], folders[1]};
    SandboxMessage started;
    started.kind = judge::SandboxStarted;
    judge_gone = first < 0 || folders[1] < 0 || !Send(started, started_fds, judge::SandboxStartedFds);
    while (!judge_gone && ReceiveRecord(report[0], record, folders)) {
      if (record.kind == sandbox_init::RunExecFailed) ended.exec_errno = record.value;
      if (record.kind == sandbox_init::RunEnded) {
        ended.status = record.value;
        ended.known = 1;
      }
    }
  } else if (record.kind == sandbox_init::RunSetUpFailed) {
    ended.exec_errno = record.value;
  }
  const int held[] = {first, folders[0], folders[1]};
  for (int fd : held) {
    if (fd >= 0) close(fd);
  }
  close(report[0]);
  if (pid > 0) {
    if (judge_gone) kill(static_cast<pid_t>(pid), SIGKILL);
    int status = 0;
    rusage usage{};
    while (wait4(static_cast<pid_t>(pid), &status, __WALL, &usage) < 0 && errno == EINTR) {
    }
    ended.cpu_us = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000L + usage.ru_utime.tv_usec +
                   usage.ru_stime.tv_usec;
  }
  return !judge_gone && Send(ended);
}

bool IsSocket(int fd) {
  struct stat info;
  return fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode);
}

}  // namespace

int main() {
  if (!IsSocket(judge::SandboxControlFd)) return 2;
  // Every run starts with no signal blocked, whatever the keeper was given.
  sigset_t none;
  sigemptyset(&none);
  if (sigprocmask(SIG_SETMASK, &none, nullptr) != 0) return 2;
  if (prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0) return 2;
  if (fcntl(judge::SandboxControlFd, F_SETFD, FD_CLOEXEC) != 0) return 2;
  if (!ReadFilter()) return 2;
  int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null_fd < 0) return 2;
  for (int fd = 0; fd <= 2; fd++) {
    if (dup2(null_fd, fd) != fd) return 2;
  }
  close(null_fd);
  SandboxMessage ready;
  ready.kind = judge::SandboxReady;
  if (!Send(ready)) return 2;
  for (;;) {
    int got = ReceiveRequest();
    if (got <= 0) {
      CloseRunFds();
      return got == 0 ? 0 : 2;
    }
    if (!ServeRun()) return 2;
  }
}
