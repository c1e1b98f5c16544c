// The judge's watch over one run in a job's sandbox, from the request
// sent to the keeper to the run's end: the keeper's messages, the run's
// limits checked against what its processes use, its output captured, its
// working folder kept.
#ifndef SUSPECTS_TOOLS_JUDGE_SANDBOX_WATCH_H
#define SUSPECTS_TOOLS_JUDGE_SANDBOX_WATCH_H

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <string>

#include "tools/judge/child_process.h"
#include "tools/judge/limit_watch.h"
#include "tools/judge/sandbox.h"
#include "tools/judge/sandbox_init.h"

namespace judge {

// What one run uses, read from outside: the CPU time and memory of the
// processes below its first process, and what its tmpfs folders hold.
class RunUsage {
 public:
  RunUsage() = default;
  ~RunUsage();
  RunUsage(const RunUsage&) = delete;
  RunUsage& operator=(const RunUsage&) = delete;

  // Takes hold of the run: the pidfd of its first process and its tmpfs
  // folders (O_PATH descriptors), all closed here; false when they are
  // not what they should be.
  bool Open(const int (&fds)[SandboxStartedFds]);
  pid_t First() const { return first_; }
  int FirstFd() const { return first_fd_; }
  int WorkFolder() const { return tmpfs_fds_[0]; }

  Usage Look() const;

 private:
  long TmpfsKib() const;

  pid_t first_ = 0;  // -1: ended
  int first_fd_ = -1;
  int tmpfs_fds_[SandboxRunFolderCount] = {-1, -1};
};

// The job's sandbox as the watch sees it.
struct JobChannel {
  int control;   // non-blocking
  pid_t keeper;  // the first run's process is its only child
  int bwrap_fd;  // a pidfd
};

class RunWatch : private WatchedRun {
 public:
  RunWatch(const JobChannel& job, const SandboxLimits& limits, const SandboxIo& io,
           const std::atomic<bool>& interrupted, ChildRun& run)
      : job_(job), io_(io), interrupted_(interrupted), run_(run),
        watch_(limits.time_s, limits.wall_s, limits.memory_kib, interrupted) {}

  // Watches the run asked for to its end, its output read from out_fd and
  // err_fd; false when the job's sandbox must serve no other run.
  bool Watch(int out_fd, int err_fd);

 private:
  enum class State { Asked, Running, Ended, Broken };

  // The loop's view: the job's control socket, bwrap and the run's first
  // process; the state the keeper's word and the clock make.
  int PollFds(pollfd* fds) const override;
  void OnPolled(const pollfd* fds, double now_ms) override;
  bool Ended() override { return state_ == State::Ended || state_ == State::Broken; }
  bool Watched() const override { return state_ == State::Running && !killed_; }
  double StartMs() const override { return start_ms_; }
  Usage Probe() const override { return usage_.Look(); }
  void Kill(Overrun why) override;

  void Read();
  void OnStarted(const int (&fds)[SandboxStartedFds]);
  void OnEnded(const SandboxMessage& message);
  void Finish();

  const JobChannel& job_;
  const SandboxIo& io_;
  const std::atomic<bool>& interrupted_;
  ChildRun& run_;
  LimitWatch watch_;
  State state_ = State::Asked;
  RunUsage usage_;
  SandboxMessage ended_;
  std::string problem_;  // why the job's sandbox broke
  double asked_ms_ = 0, start_ms_ = 0, first_dead_ms_ = 0;
  bool started_ = false;  // its start told, and its first process and folders held
  bool killed_ = false;
};

}  // namespace judge

#endif
