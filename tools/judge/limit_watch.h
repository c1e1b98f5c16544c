// The watch of a run's limits, one for plain and sandboxed runs alike:
// every few milliseconds what a usage probe reads of the run (its CPU time
// and memory) is held against the limits, and at the end what passed
// between two looks. The probe is the caller's: a plain run's own resident
// memory and the CPU time of its tree (child_process.cc), a sandboxed
// run's whole tree with what its tmpfs folders hold (sandbox_watch.cc).
#ifndef SUSPECTS_TOOLS_JUDGE_LIMIT_WATCH_H
#define SUSPECTS_TOOLS_JUDGE_LIMIT_WATCH_H

#include <atomic>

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

}  // namespace judge

#endif
