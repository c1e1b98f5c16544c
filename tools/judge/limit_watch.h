// The one watch over a run, for plain and sandboxed runs alike: one loop
// waits on the run's captured streams and its own descriptors, drains the
// streams, hands the run what came, and every few milliseconds holds what
// the run's usage probe reads (its CPU time and memory) against its
// limits; at the end, what passed between two looks. The run says what it
// waits on, how it ends and what its probe reads: a plain run its leader's
// end, the CPU time of its tree and the program's own resident peak
// (child_process.cc); a sandboxed run its keeper's word, and its whole
// tree with what its tmpfs folders hold (sandbox_watch.cc).
#ifndef SUSPECTS_TOOLS_JUDGE_LIMIT_WATCH_H
#define SUSPECTS_TOOLS_JUDGE_LIMIT_WATCH_H

#include <poll.h>

#include <atomic>
#include <vector>

#include "tools/judge/child_process.h"

namespace judge {

constexpr int WatchIntervalMs = 5;

// What a probe reads of a run.
struct Usage {
  double cpu_ms = 0;
  long memory_kib = 0;
};

class LimitWatch {
 public:
  // Each limit 0 for none; wall_s with its default filled in.
  LimitWatch(double time_s, double wall_s, long memory_kib, const std::atomic<bool>& interrupted)
      : time_s_(time_s), wall_s_(wall_s), memory_kib_(memory_kib), interrupted_(interrupted) {}

  // Whether a look is due at now_ms: one every WatchIntervalMs.
  bool Due(double now_ms);

  // The overrun that usage shows at now_ms for a run whose wall clock
  // started at start_ms, or None; an interrupt comes first. The highest
  // use seen is kept.
  Overrun Look(double now_ms, double start_ms, const Usage& usage);
  const Usage& Highest() const { return highest_; }

  // The overrun that only the end shows, or None: the CPU backstop's
  // signal, the CPU time of children the looks could not see, a limit
  // passed between two looks.
  Overrun AtEnd(const ChildRun& run) const;

 private:
  const double time_s_, wall_s_;
  const long memory_kib_;
  const std::atomic<bool>& interrupted_;
  double last_look_ms_ = 0;
  Usage highest_;
};

// A run as the loop sees it.
class WatchedRun {
 public:
  static constexpr int MaxFds = 4;

  virtual ~WatchedRun() = default;
  // The descriptors it waits on besides its streams, into fds (-1: none
  // for now); how many, at most MaxFds.
  virtual int PollFds(pollfd* fds) const = 0;
  // After each wait: what came on them, at now_ms.
  virtual void OnPolled(const pollfd* fds, double now_ms) = 0;
  virtual bool Ended() = 0;
  // Whether its limits are looked at now, the start of its wall clock,
  // what it uses, and its end at a limit.
  virtual bool Watched() const = 0;
  virtual double StartMs() const = 0;
  virtual Usage Probe() const = 0;
  virtual void Kill(Overrun why) = 0;
};

// Watches run until it has ended, waiting wait_ms at most between two
// turns; open[k] turns false once captures[k] is at its end.
void WatchRun(WatchedRun& run, LimitWatch& watch, const std::vector<CapturePipe>& captures,
              std::vector<bool>& open, int wait_ms);

}  // namespace judge

#endif
