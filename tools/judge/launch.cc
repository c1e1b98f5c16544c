// Starting a helper process: fork, then in the child only
// async-signal-safe calls until exec. Everything the child needs is built
// before the fork.
#include "tools/judge/launch.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tools/judge/child_process.h"

namespace judge {

namespace {

// Descriptors moved here first, so that placing them cannot overwrite one
// another.
constexpr int MovedFdBase = 64;
constexpr int MaxFds = 16;

// The pointers are borrowed from Launch's frame and its request; they stay good in the child
// because fork copies the memory.
struct ChildSetup {
  const char* program;
  char** argv;
  char** envp;  // nullptr: the judge's own
  const char* dir;
  int fds[MaxFds];
  int fd_count;
  const LaunchRequest::Limit* limits;
  size_t limit_count;
  bool drop_root;
  int report;  // the failure's errno goes here
};

// Closes in two ranges around keep, which must lie above first: with first 3 and keep 67, that is
// 3 to 66, then 68 upwards.
void CloseAllFrom(int first, int keep) {
  unsigned from = static_cast<unsigned>(first), kept = static_cast<unsigned>(keep);
  if (syscall(SYS_close_range, from, kept - 1, 0u) == 0 &&
      syscall(SYS_close_range, kept + 1, ~0u, 0u) == 0) {
    return;
  }
  for (int fd = first; fd < 4096; fd++) {  // a kernel without close_range
    if (fd != keep) close(fd);
  }
}

[[noreturn]] void ExecChild(const ChildSetup& setup) {
  int moved[MaxFds];
  // With fds {1, 0}, placing directly would overwrite descriptor 0 before it was copied to 1.
  for (int i = 0; i < setup.fd_count; i++) {
    moved[i] = setup.fds[i] >= 0 ? fcntl(setup.fds[i], F_DUPFD, MovedFdBase) : -1;
  }
  // This copy is close-on-exec, so a successful exec closes it and Launch reads end of file.
  int report = fcntl(setup.report, F_DUPFD_CLOEXEC, MovedFdBase);
  for (int i = 0; i < setup.fd_count; i++) {
    if (moved[i] >= 0) {
      // Source and target always differ here, so dup2 makes a copy without close-on-exec even for
      // a descriptor that already had the right number.
      dup2(moved[i], i);
    } else {
      close(i);
    }
  }
  CloseAllFrom(setup.fd_count, report);
  setsid();
  bool ready = setup.dir == nullptr || chdir(setup.dir) == 0;
  for (size_t i = 0; ready && i < setup.limit_count; i++) {
    ready = setrlimit(setup.limits[i].resource, &setup.limits[i].value) == 0;
  }
  if (ready && setup.drop_root) {
    // Groups go before the user, because a process that has given up root may no longer change
    // them. The limits come earlier still, as raising a hard one takes root.
    ready = setgroups(0, nullptr) == 0 && setresgid(NobodyId, NobodyId, NobodyId) == 0 &&
            setresuid(NobodyId, NobodyId, NobodyId) == 0;
  }
  // After any change of user, which clears it.
  if (ready) ready = prctl(PR_SET_PDEATHSIG, SIGKILL) == 0;
  if (ready) {
    if (setup.envp != nullptr) {
      execve(setup.program, setup.argv, setup.envp);
    } else {
      execv(setup.program, setup.argv);
    }
  }
  // A failed step clears ready and skips all later ones, so errno is still that step's.
  int error = errno;
  ssize_t ignored = write(report, &error, sizeof error);
  (void)ignored;
  // Unlike exit, this runs no exit handlers and flushes no stdio buffers copied from the judge.
  _exit(127);
}

}  // namespace

pid_t Launch(const LaunchRequest& request, std::string& error) {
  std::vector<std::string> arguments = request.argv;
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  char* no_environment[] = {nullptr};
  ChildSetup setup = {arguments[0].c_str(),
                      argv.data(),
                      request.clear_environment ? no_environment : nullptr,
                      request.dir.empty() ? nullptr : request.dir.c_str(),
                      {},
                      static_cast<int>(request.fds.size()),
                      request.rlimits.data(),
                      request.rlimits.size(),
                      request.as_nobody_if_root && geteuid() == 0,
                      -1};
  // Must come before the copy below, which would run past setup.fds at a 17th element.
  if (request.fds.size() > MaxFds) {
    error = "too many descriptors for " + request.argv[0];
    return -1;
  }
  for (size_t i = 0; i < request.fds.size(); i++) setup.fds[i] = request.fds[i];
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    error = std::string("cannot run ") + request.argv[0] + ": " + std::strerror(errno);
    return -1;
  }
  setup.report = report[1];
  pid_t pid;
  int fork_errno;
  {
    StartLock lock;  // marked before any sweep of orphans can take it for one
    pid = fork();
    if (pid == 0) ExecChild(setup);
    fork_errno = errno;
    if (pid > 0) MarkGroupRunning(pid);
  }
  // As long as the judge held this write end, the read below could not see end of file.
  close(report[1]);
  int exec_errno = 0;
  // Waits until exec closes the pipe (0 bytes, started) or the child sends its errno. For a
  // missing program ENOENT arrives, EndGroup reaps the child, and the caller gets -1.
  if (pid > 0 && read(report[0], &exec_errno, sizeof exec_errno) == sizeof exec_errno) {
    int status = 0;
    ChildRun ignored;
    EndGroup(pid, status, ignored);
    pid = -1;
    fork_errno = exec_errno;
  }
  close(report[0]);
  if (pid < 0) error = std::string("cannot run ") + request.argv[0] + ": " + std::strerror(fork_errno);
  return pid;
}

}  // namespace judge
