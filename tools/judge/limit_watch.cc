// The loop, and the limits checked in one order for every run: an
// interrupt, CPU time, wall time, memory.
#include "tools/judge/limit_watch.h"

#include <algorithm>
#include <csignal>

namespace judge {

// A true answer also restarts the interval, counted from now_ms, so a late look is not made up
// for: after one at 100, 104 is too early and 107 moves the next to 112.
bool LimitWatch::Due(double now_ms) {
  if (now_ms - last_look_ms_ < WatchIntervalMs) return false;
  last_look_ms_ = now_ms;
  return true;
}

// The peaks are raised before any return, so they include the use that broke a limit. A limit is
// passed only above it: with time_s_ 2, 2000 ms is still within.
Overrun LimitWatch::Look(double now_ms, double start_ms, const Usage& usage) {
  highest_.cpu_ms = std::max(highest_.cpu_ms, usage.cpu_ms);
  highest_.memory_kib = std::max(highest_.memory_kib, usage.memory_kib);
  if (interrupted_) return Overrun::Interrupted;
  if (time_s_ > 0 && usage.cpu_ms > time_s_ * 1000.0) return Overrun::CpuTime;
  if (wall_s_ > 0 && now_ms - start_ms > wall_s_ * 1000.0) return Overrun::Time;
  if (memory_kib_ > 0 && usage.memory_kib > memory_kib_) return Overrun::Memory;
  return Overrun::None;
}

// SIGXCPU counts as CPU time even when the measured time is below the limit, but only if there is
// one.
Overrun LimitWatch::AtEnd(const ChildRun& run) const {
  if (time_s_ > 0 && (run.signal == SIGXCPU || run.cpu_ms > time_s_ * 1000.0)) return Overrun::CpuTime;
  if (wall_s_ > 0 && run.wall_ms > wall_s_ * 1000.0) return Overrun::Time;
  if (memory_kib_ > 0 && run.peak_kib > memory_kib_) return Overrun::Memory;
  return Overrun::None;
}

void WatchRun(WatchedRun& run, LimitWatch& watch, const std::vector<CapturePipe>& captures,
              std::vector<bool>& open, int wait_ms) {
  const size_t count = captures.size();
  std::vector<pollfd> fds(count + WatchedRun::MaxFds);
  for (;;) {
    // poll skips a negative descriptor and leaves its revents 0, so a finished stream keeps its
    // slot.
    for (size_t k = 0; k < count; k++) fds[k] = {open[k] ? captures[k].fd : -1, POLLIN, 0};
    int own = run.PollFds(fds.data() + count);
    poll(fds.data(), count + static_cast<size_t>(own), wait_ms);
    for (size_t k = 0; k < count; k++) {
      if (fds[k].revents != 0) open[k] = Drain(captures[k]);
    }
    double now = NowMs();
    run.OnPolled(fds.data() + count, now);
    if (run.Ended()) return;
    if (run.Watched() && watch.Due(now)) {
      Overrun overrun = watch.Look(now, run.StartMs(), run.Probe());
      // The loop goes on after this, still draining, until the run reports its end.
      if (overrun != Overrun::None) run.Kill(overrun);
    }
  }
}

}  // namespace judge
