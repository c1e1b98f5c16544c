// sandbox_init: the first process inside a judge's sandbox (PID 1 of its
// PID namespace). It caps the number of processes, starts the program with
// file descriptors 0 to 4 as it got them, and reaps every process of the
// sandbox. When the program ends it kills whatever the program left
// behind, tells the judge how the program ended, and waits for the judge's
// word before it exits, so that the judge can copy the working folder
// while the sandbox still exists.
//
//   sandbox_init MAX_PROCESSES PROGRAM [ARGS...]
//
// File descriptor 5 carries the reports to the judge, 6 the judge's word
// (its end of file); the program gets neither. Each report is two ints:
// {SandboxExecFailed, errno} when PROGRAM cannot be run, then always
// {SandboxEnded, wait status}.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tools/judge/sandbox_init.h"

namespace {

void Report(int kind, int value) {
  int record[2] = {kind, value};
  ssize_t ignored = write(judge::SandboxReportFd, record, sizeof record);
  (void)ignored;  // the judge is gone: nothing to tell
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  fcntl(judge::SandboxReportFd, F_SETFD, FD_CLOEXEC);
  fcntl(judge::SandboxReleaseFd, F_SETFD, FD_CLOEXEC);
  // Counted per user of this namespace: this process and all it starts.
  rlim_t processes = static_cast<rlim_t>(std::strtol(argv[1], nullptr, 10));
  rlimit limit = {processes, processes};
  if (setrlimit(RLIMIT_NPROC, &limit) != 0) return 2;

  pid_t program = fork();
  if (program < 0) {
    Report(judge::SandboxExecFailed, errno);
    Report(judge::SandboxEnded, 127 << 8);
    return 0;
  }
  if (program == 0) {
    execv(argv[2], argv + 2);
    Report(judge::SandboxExecFailed, errno);
    _exit(127);
  }
  for (int fd = 0; fd <= 4; fd++) close(fd);  // only the program holds the channel

  int program_status = 0;
  bool program_ended = false;
  for (;;) {
    int status = 0;
    pid_t pid = waitpid(-1, &status, __WALL);
    if (pid < 0 && errno == EINTR) continue;
    if (pid < 0) break;  // no process left
    if (pid == program) {
      program_status = status;
      program_ended = true;
    }
    if (program_ended) kill(-1, SIGKILL);  // all of the namespace but this process
  }
  Report(judge::SandboxEnded, program_status);
  char byte;
  for (;;) {
    ssize_t got = read(judge::SandboxReleaseFd, &byte, 1);
    if (got == 0 || (got < 0 && errno != EINTR)) return 0;
  }
}
