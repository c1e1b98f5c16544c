// Running an untrusted program in a sandbox made with bubblewrap (bwrap):
// its own namespaces (no network but loopback, its own PIDs), a read-only
// system, its own binary, an empty size-capped working folder and /tmp, a
// cleared environment, an unprivileged user, limits on all its processes
// together, its standard output and error kept up to a cap, and every
// process in it killed when it ends.
#ifndef SUSPECTS_TOOLS_JUDGE_SANDBOX_H
#define SUSPECTS_TOOLS_JUDGE_SANDBOX_H

#include <sys/types.h>

#include <atomic>
#include <string>
#include <vector>

#include "tools/judge/child_process.h"

namespace judge {

// Where the program finds itself and works, inside the sandbox.
extern const char* const SandboxWorkFolder;

struct SandboxLimits {
  double time_s = 5;             // CPU time of all processes together; 0: none
  double wall_s = 5;             // wall time; 0: none
  long memory_kib = 256 * 1024;  // memory of all processes together, and the files in /box and /tmp; 0: none
  int processes = 64;            // processes and threads at once
  long file_kib = 64 * 1024;     // the largest file; also the size of the working folder and of /tmp
};

// A file of the judge's side shown read-only inside the sandbox.
struct SandboxBind {
  std::string outside;
  std::string inside;
};

// The programs a sandbox runs, copied once into a folder of their own
// that the sandbox's user can reach, so that the sandbox sees those copies
// and nothing of the folders they came from.
struct SandboxFiles {
  std::string bwrap;            // the bwrap program, absolute
  std::string folder;           // the copies; removed by RemoveSandboxFiles
  std::string init;             // sandbox_init inside the sandbox
  std::string program;          // the program inside the sandbox
  std::vector<SandboxBind> binds;
  std::vector<std::string> env;  // NAME=VALUE set inside; nothing else is
  bool limit_address_space = true;  // false for a program that cannot start under one
  std::vector<std::string> hidden;  // folders of the system covered by an empty tmpfs
  unsigned long serial = 0;  // one number for each PrepareSandboxFiles in the process
};

// Whether the sandbox shows this absolute path of the system.
bool SandboxShows(const std::string& path);

// Hides path from the solution (a folder, or the folder of a file; the
// path as the links lead): where a folder the sandbox shows holds it, an
// empty read-only tmpfs covers it in there. Throws std::runtime_error
// naming it when it is a system folder the sandbox shows or holds one.
void HideFromSandbox(SandboxFiles& files, const std::string& path);

// Finds bwrap on PATH and copies init_program and program. Throws
// std::runtime_error with one line naming what is missing.
SandboxFiles PrepareSandboxFiles(const std::string& init_program, const std::string& program);
void RemoveSandboxFiles(const SandboxFiles& files);

// Runs an empty program in the sandbox: "" when that works, else one line
// saying what is missing (bwrap's own complaint when the kernel refuses).
std::string SandboxProblem(const SandboxFiles& files, const SandboxLimits& limits);

// bwrap's arguments for running the program with args.
std::vector<std::string> BwrapArguments(const SandboxFiles& files, const SandboxLimits& limits,
                                        const std::vector<std::string>& args);

// What the program's descriptors 3 and 4 are (-1: not open), what its
// standard input and output are instead of /dev/null and the capture (-1:
// those), and where the working folder is copied when the program has
// ended ("": nowhere). The descriptors are closed once it has started.
struct SandboxIo {
  int fd3 = -1;
  int fd4 = -1;
  int fd0 = -1;
  int fd1 = -1;
  std::string copy_work_to;
};

// Runs the program in a new sandbox and waits until every process in it
// has ended; its standard output and error are captured into the run's
// out and err. interrupted: when it turns true the sandbox is killed.
ChildRun RunInSandbox(const SandboxFiles& files, const SandboxLimits& limits,
                        const std::vector<std::string>& args, const SandboxIo& io,
                        const std::atomic<bool>& interrupted);

// A sandbox made ahead of its run: bwrap builds it while the judge does
// something else, and sandbox_init waits for the judge's word before it
// starts the program. Each serves one run only.
struct MadeSandbox {
  pid_t bwrap = -1;
  int out = -1, err = -1, report = -1, go = -1;  // the judge's ends
  double made_ms = 0;
  std::string error;  // why it could not be made
};

// Makes it with io's descriptors (closed here; its copy_work_to is for
// the run). The sandbox's processes take the CPUs of the calling thread.
MadeSandbox MakeSandbox(const SandboxFiles& files, const SandboxLimits& limits,
                        const std::vector<std::string>& args, const SandboxIo& io);

// Gives the word and watches the run as RunInSandbox does, the wall time
// from the word. cpu >= 0: every process of the sandbox on that CPU alone.
ChildRun RunMadeSandbox(MadeSandbox& made, const SandboxLimits& limits, const std::string& copy_work_to,
                        int cpu, const std::atomic<bool>& interrupted);

// Ends a sandbox made and never run: the program is never started.
void DiscardSandbox(MadeSandbox& made);

}  // namespace judge

#endif
