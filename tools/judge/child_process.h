// The judge's processes: starting a program as the leader of its own
// process group (or session), with exactly what the request gives it,
// waiting for it under limits while its output is captured, and ending
// everything it started.
//
// The judge is a child subreaper (EnableOrphanReaping), so every process
// that a run leaves behind becomes the judge's child when its parent ends.
// A run ends in three steps: its leader's end is noticed without reaping it
// (so the group's number stays taken), the whole group is killed, and then
// every orphan that is in no other running group is killed and reaped,
// until none is left; a process that left the group with setsid ends that
// way too. Children are started with vfork, never fork(), because the
// judge runs many threads.
#ifndef SUSPECTS_TOOLS_JUDGE_CHILD_PROCESS_H
#define SUSPECTS_TOOLS_JUDGE_CHILD_PROCESS_H

#include <sys/resource.h>
#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

namespace judge {

// The wall-time limit that goes with a CPU-time limit unless one is
// given: room for a run that waits its turn on a busy machine, not for one
// that sleeps.
constexpr double DefaultWallLimitS(double time_s) { return 2 * time_s + 1; }

struct Limits {
  double time_s = 0;     // CPU time of the run and all it starts; 0: none
  long memory_kib = 0;   // peak resident memory; 0: none
  double wall_s = -1;    // wall time; below 0: DefaultWallLimitS(time_s); 0: none
};

// limits.wall_s, with its default filled in.
double WallLimitS(const Limits& limits);

// The largest file a program that RunChild starts may write (RLIMIT_FSIZE;
// past it the kernel ends the program with SIGXFSZ): far above the largest
// log the grader writes (about 600 KB), so that a program writing its log
// without end costs neither the disk nor the judge's memory when it reads
// the log back.
constexpr long FileSizeCap = 16L << 20;

// The user a root judge drops to (nobody).
constexpr uid_t NobodyId = 65534;

// What a program is started with.
struct StartRequest {
  // Placeholders in fds: /dev/null opened for reading and writing, or the
  // descriptor left closed.
  static constexpr int NullFd = -1;
  static constexpr int ClosedFd = -2;

  std::vector<std::string> argv;  // argv[0] is the program's path
  std::string dir;                // its working folder; "": the judge's
  // The program's descriptors 0, 1, 2, ...: element k becomes its k (the
  // judge's own stays open), or a placeholder. Nothing else is inherited.
  std::vector<int> fds;
  struct Rlimit {
    int resource;
    rlimit value;
  };
  // Set in the child before the program is exec'd.
  std::vector<Rlimit> rlimits;
  std::vector<std::string> env;    // NAME=VALUE; empty: the judge's own, unless clear_env
  bool clear_env = false;          // no variable at all
  bool new_session = false;        // a session of its own, not only a group
  bool as_nobody_if_root = false;  // a root judge starts it as NobodyId, in no other group
};

// The monotonic clock, in milliseconds.
double NowMs();

// Starts the program as the leader of a new process group (its pid is the
// group's id) and marks the group as running; every signal is at its
// default and none is blocked, and it is killed if the judge's thread that
// started it ends first. pid -1 and error set when it cannot be started
// (error: "cannot run PROGRAM: Exec format error").
struct Started {
  pid_t pid = -1;
  double start_ms = 0;  // on the monotonic clock, just before the start
  std::string error;
};
Started StartProcess(const StartRequest& request);

// Up to Cap bytes of a stream from its start, and its last TailCap bytes;
// the rest is read and dropped, so a program that writes without end costs
// neither memory nor disk.
class Capture {
 public:
  static constexpr size_t Cap = 64 * 1024;
  static constexpr size_t TailCap = 1024;

  void Append(const char* bytes, size_t count);
  // The bytes kept, with a line saying how many were dropped in between.
  std::string Text() const;
  size_t Total() const { return total_; }

 private:
  std::string head_;
  std::string tail_;  // the bytes after the head, cut back now and then
  size_t total_ = 0;
};

enum class Overrun { None, Time, CpuTime, Memory, Interrupted };

struct ChildRun {
  bool started = false;    // false: it could not be run at all (see error)
  std::string error;
  int exit_code = -1;      // -1 when ended by a signal
  int signal = 0;
  double wall_ms = 0;
  double cpu_ms = 0;       // user + system, with the children the judge reaped
  long peak_kib = 0;       // the largest resident set of it or a child reaped
  Overrun overrun = Overrun::None;
  Capture out, err;        // standard output and error, when captured
};

// Waits for a started leader to end, reading `captures` (the read ends of
// pipes, each with the Capture it fills) meanwhile, and kills the group when
// it goes past a limit or interrupted turns true. Then ends the group and
// its orphans (EndGroup) and fills in run's exit, times, memory and overrun.
struct CapturePipe {
  int fd;  // non-blocking
  Capture* into;
};
// Reads what the pipe holds into its Capture, without waiting; false once
// the pipe is at its end.
bool Drain(const CapturePipe& pipe);

// Closes fd when it is open and marks it closed (-1).
void CloseFd(int& fd);
void WaitWithLimits(const Started& leader, const Limits& limits,
                    const std::atomic<bool>& interrupted,
                    const std::vector<CapturePipe>& captures, ChildRun& run);

// Runs program (no arguments) in dir under limits and FileSizeCap, standard
// input from /dev/null, standard output and error captured into run.out and
// run.err.
ChildRun RunChild(const std::string& program, const std::string& dir, const Limits& limits,
                  const std::atomic<bool>& interrupted);
// The same with arguments: argv[0] is the program's path.
ChildRun RunChild(const std::vector<std::string>& argv, const std::string& dir,
                  const Limits& limits, const std::atomic<bool>& interrupted);

// ---- Process groups and orphans (orphans.cc) -------------------------------

// Makes the judge a child subreaper. Once, before any thread starts.
void EnableOrphanReaping();

// Kills the group of `leader`, which must not have been reaped yet, reaps
// the leader into status, and marks the group as no longer running; then
// kills and reaps every orphan in no running group. The CPU time and peak
// memory of the leader and of those orphans go into run.
void EndGroup(pid_t leader, int& status, ChildRun& run);

// Kills and reaps every orphan left; at the judge's end.
void ReapAllOrphans();

// For StartProcess: the group of a leader just started is running. The
// lock is held across the start only where the orphan sweep cannot tell the
// judge's own children from orphans (a kernel without the children list).
void MarkGroupRunning(pid_t pgid);
class StartLock {
 public:
  StartLock();
  ~StartLock();
  StartLock(const StartLock&) = delete;
  StartLock& operator=(const StartLock&) = delete;

 private:
  bool held_;
};

// "SIGSEGV", and with its description "SIGSEGV (Segmentation fault)".
std::string SignalAbbreviation(int signal);
std::string SignalName(int signal);

}  // namespace judge

#endif
