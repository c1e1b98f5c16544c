// sandbox_init: the first process inside a judge's sandbox (PID 1 of its
// PID namespace). It caps the number of processes and the address space,
// starts the program with file descriptors 0 to 4 as it got them, and
// reaps every process of the sandbox. When the program ends it kills
// whatever the program left behind and ends itself, which ends the
// sandbox.
//
//   sandbox_init MAX_PROCESSES ADDRESS_SPACE_KIB PROGRAM [ARGS...]
//
// ADDRESS_SPACE_KIB 0 sets no address-space limit. File descriptor 5
// carries the reports to the judge, 6 the judge's word (one byte) that
// it holds the sandbox's folders and the program may start; the
// program gets neither. The reports: {SandboxStarted, 0} before the
// word; after it, {SandboxExecFailed, errno} when PROGRAM cannot be run,
// then always {SandboxEnded, wait status}. The judge acts on none but the
// first before the sandbox has ended.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/prctl.h>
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

bool SetLimit(int resource, rlim_t value) {
  rlimit limit = {value, value};
  return setrlimit(resource, &limit) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  // Not dumpable: no process of the sandbox may open this one's /proc
  // files (its memory, its descriptors), whatever user it runs as.
  if (prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0) return 2;
  if (fcntl(judge::SandboxReportFd, F_SETFD, FD_CLOEXEC) != 0) return 2;
  if (fcntl(judge::SandboxGoFd, F_SETFD, FD_CLOEXEC) != 0) return 2;
  // Counted per user of this namespace: this process and all it starts.
  if (!SetLimit(RLIMIT_NPROC, static_cast<rlim_t>(std::strtol(argv[1], nullptr, 10)))) return 2;
  rlim_t address_space = static_cast<rlim_t>(std::strtol(argv[2], nullptr, 10)) * 1024;
  Report(judge::SandboxStarted, 0);
  // The judge's word is one byte: an end of file without it (a sandbox
  // made ahead and not needed, or a judge gone) ends the sandbox unrun.
  char byte;
  ssize_t got;
  while ((got = read(judge::SandboxGoFd, &byte, 1)) < 0 && errno == EINTR) {
  }
  close(judge::SandboxGoFd);
  if (got != 1 || byte != judge::SandboxGoByte) return 0;

  pid_t program = fork();
  if (program < 0) {
    Report(judge::SandboxExecFailed, errno);
    Report(judge::SandboxEnded, 127 << 8);
    return 0;
  }
  if (program == 0) {
    if (address_space == 0 || SetLimit(RLIMIT_AS, address_space)) execv(argv[3], argv + 3);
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
  return 0;
}
