// Running an untrusted program in a sandbox made with bubblewrap (bwrap):
// its own namespaces (no network but loopback, its own PIDs, mounts and
// IPC for each run), a read-only system, its own binary, an empty
// size-capped working folder and /tmp for each run, a cleared environment,
// an unprivileged user, limits on all the processes of a run together, its
// standard output and error kept up to a cap, and every process of a run
// killed when it ends.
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

// bwrap's arguments for a job's sandbox of these files, its keeper in it.
std::vector<std::string> BwrapArguments(const SandboxFiles& files);

// Each process's address space, as a multiple of the memory limit: room
// for what programs reserve and never touch (thread stacks, malloc's
// arenas), and a bound on the page tables a sparse mapping can make.
constexpr long SandboxAddressSpaceFactor = 4;

// What the program's descriptors 3 and 4 are (-1: not open), what its
// standard input and output are instead of /dev/null and the capture (-1:
// those), where the working folder is copied when the program has ended
// ("": nowhere), and the one CPU every process of the run is kept on (-1:
// the calling thread's). The descriptors are closed once it has started.
struct SandboxIo {
  int fd3 = -1;
  int fd4 = -1;
  int fd0 = -1;
  int fd1 = -1;
  std::string copy_work_to;
  int cpu = -1;
};

// Runs the program with args in the calling thread's sandbox for files
// (made at its first run, kept for the next; each run in namespaces of
// its own with fresh folders) and waits until every process of the run
// has ended; its standard output and error are captured into the run's
// out and err. interrupted: when it turns true the run is killed.
ChildRun RunInSandbox(const SandboxFiles& files, const SandboxLimits& limits,
                      const std::vector<std::string>& args, const SandboxIo& io,
                      const std::atomic<bool>& interrupted);

// Ends the calling thread's sandbox, if it has one; the thread's end ends
// it too.
void EndThreadSandbox();

}  // namespace judge

#endif
