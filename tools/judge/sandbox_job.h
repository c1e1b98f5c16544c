// A job's sandbox: bwrap and sandbox_init, its keeper, made once and kept
// by one thread of the judge for all its runs of the same sandbox files.
// Each run gets new PID, mount and IPC namespaces from the keeper, with a
// fresh working folder, /tmp and /proc; the judge watches it from outside
// and trusts nothing a run can reach. A sandbox that misbehaves, answers
// late or keeps a process past its run is killed, and the next run makes
// a new one.
#ifndef SUSPECTS_TOOLS_JUDGE_SANDBOX_JOB_H
#define SUSPECTS_TOOLS_JUDGE_SANDBOX_JOB_H

#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

#include "tools/judge/child_process.h"
#include "tools/judge/sandbox.h"
#include "tools/judge/sandbox_init.h"

namespace judge {

class JobSandbox {
 public:
  JobSandbox() = default;
  ~JobSandbox() { End(); }
  JobSandbox(const JobSandbox&) = delete;
  JobSandbox& operator=(const JobSandbox&) = delete;

  // Starts bwrap with argv (BwrapArguments), sandbox_init in it, and waits
  // until it serves runs: "" then, else why it could not be made.
  std::string Start(const std::vector<std::string>& argv);
  bool Serves(const std::vector<std::string>& argv) const {
    return control_ >= 0 && owner_ == getpid() && argv == argv_;
  }
  // Whether the keeper is alive and has no process of a run left.
  bool Idle() const;

  // One run of the program with args; the sandbox is ended when the run
  // leaves it in any state but ready for the next.
  ChildRun Run(const SandboxFiles& files, const SandboxLimits& limits, const std::vector<std::string>& args,
               const SandboxIo& io, const std::atomic<bool>& interrupted);

  // Closes its socket, on which the keeper ends, and with it the sandbox;
  // kills it if it does not end at once.
  void End();

 private:
  bool SendRequest(const SandboxFiles& files, const SandboxLimits& limits, const std::vector<std::string>& args,
                   const SandboxIo& io, const int (&fds)[SandboxRunFds]);

  std::vector<std::string> argv_;
  pid_t owner_ = -1;  // the process that made it: a child forked from it has a copy, not the sandbox
  pid_t bwrap_ = -1;
  pid_t keeper_ = -1;
  int bwrap_fd_ = -1;  // a pidfd
  int control_ = -1;   // the judge's end of the control socket, non-blocking
};

// The calling thread's job sandbox for files, made or kept: "" when it
// serves, else why it could not be made.
std::string ReadyThreadSandbox(const SandboxFiles& files);
JobSandbox& ThreadSandbox();

}  // namespace judge

#endif
