// The first failing test of a sequence, judged by a pool of jobs.
#include "tools/judge/stress_search.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "tools/judge/stop_signals.h"

namespace judge {

std::optional<uint64_t> FirstFailing(size_t jobs, const std::function<bool(uint64_t)>& may_start,
                                     const std::function<TryOutcome(uint64_t)>& judge) {
  std::mutex mutex;
  uint64_t next = 0;
  bool closed = false;  // may_start said no, or a run was cut short
  uint64_t first = UINT64_MAX;
  // An index and the decision to start it are taken together, so that no
  // test starts once a lower one has been refused.
  auto take = [&](uint64_t& i) {
    std::lock_guard<std::mutex> lock(mutex);
    if (closed || StopRequested || next > first) return false;
    i = next++;
    if (!may_start(i)) closed = true;
    return !closed;
  };
  auto worker = [&] {
    for (uint64_t i; take(i);) {
      TryOutcome outcome = judge(i);
      std::lock_guard<std::mutex> lock(mutex);
      if (outcome == TryOutcome::CutShort) closed = true;
      if (outcome == TryOutcome::Fails && i < first) first = i;
    }
  };
  std::vector<std::thread> threads;
  for (size_t t = 0; t < jobs; t++) threads.emplace_back(worker);
  for (std::thread& thread : threads) thread.join();
  if (first == UINT64_MAX) return std::nullopt;
  return first;
}

}  // namespace judge
