// What the judge and sandbox_init, the first process of a job's sandbox,
// agree on: the descriptors between them and the messages on the control
// socket (an AF_UNIX SOCK_SEQPACKET pair, one message a record).
//
// The judge asks for runs one at a time: a SandboxRunRequest with the
// run's descriptors; sandbox_init answers SandboxStarted, with a pidfd of
// the run's first process and the run's working folder and /tmp (O_PATH
// descriptors), once they are in place and the program is about to start, and SandboxEnded when every process of
// the run has ended.
#ifndef SUSPECTS_TOOLS_JUDGE_SANDBOX_INIT_H
#define SUSPECTS_TOOLS_JUDGE_SANDBOX_INIT_H

#include <cstdint>

namespace judge {

// sandbox_init's descriptors when bwrap starts it.
constexpr int SandboxControlFd = 3;
constexpr int SandboxFilterFd = 4;  // the system-call filter (BPF), read once to its end

// The program's descriptors 0 to 4, as many as a run may send.
constexpr int SandboxRunFds = 5;
// The run's tmpfs folders, in the order SandboxStarted sends them.
constexpr const char* SandboxRunFolders[] = {"/box", "/tmp"};
constexpr int SandboxRunFolderCount = 2;
constexpr int SandboxStartedFds = 1 + SandboxRunFolderCount;
constexpr int SandboxArgsCap = 60 * 1024;  // the program's path and arguments, NUL-ended each
constexpr int SandboxArgCountCap = 1024;

enum SandboxMessageKind : int32_t {
  SandboxReady = 1,    // sandbox_init serves runs
  SandboxRun = 2,      // a SandboxRunRequest
  SandboxStarted = 3,  // with the run's first process (a pidfd) and its tmpfs folders
  SandboxEnded = 4,
};

struct SandboxRunRequest {
  int32_t kind = SandboxRun;
  int32_t fds = 0;  // bit k: the program's descriptor k is among those sent, in order
  int32_t processes = 0;
  int32_t arg_count = 0;
  int32_t cpu = -1;  // the one CPU of every process of the run; -1: the keeper's
  int32_t unused = 0;
  int64_t address_space_kib = 0;  // 0: no limit
  int64_t file_kib = 0;           // the largest file, and each tmpfs folder's size
  int64_t cpu_s = 0;              // RLIMIT_CPU; 0: none
  char args[SandboxArgsCap] = {};
};

// The size of a request whose args take args_size bytes.
constexpr long SandboxRequestSize(long args_size) {
  return static_cast<long>(sizeof(SandboxRunRequest)) - SandboxArgsCap + args_size;
}

struct SandboxMessage {
  int32_t kind = 0;
  int32_t status = 0;      // SandboxEnded: the program's wait status
  int32_t exec_errno = 0;  // SandboxEnded: why the program could not be started; 0: it was
  int32_t known = 0;       // SandboxEnded: 1 when status is the program's own
  int64_t cpu_us = 0;      // SandboxEnded: user + system time of every process of the run
};

}  // namespace judge

#endif
