// The matrix's queue: one lock over the rows' counts, held only to pick a
// pair (a run takes milliseconds, the pick a few comparisons).
#include "tools/judge/pair_queue.h"

#include <algorithm>
#include <thread>

#include "tools/judge/stop_signals.h"

namespace judge {

PairQueue::PairQueue(size_t rows, size_t tests, size_t jobs)
    : tests_(tests), taken_(rows, 0), row_of_(jobs, NoRow) {}

std::optional<MatrixPair> PairQueue::Next(size_t job) {
  std::lock_guard<std::mutex> lock(mutex_);
  size_t& row = row_of_.at(job);
  if (row == NoRow || taken_[row] == tests_) {
    // The fewest taken is the most left; min_element keeps the first.
    auto fewest = std::min_element(taken_.begin(), taken_.end());
    if (fewest == taken_.end() || *fewest == tests_) return std::nullopt;
    row = static_cast<size_t>(fewest - taken_.begin());
  }
  size_t start = row * tests_ / taken_.size();
  return MatrixPair{row, (start + taken_[row]++) % tests_};
}

void RunPairs(size_t rows, size_t tests, size_t jobs, const std::function<void(MatrixPair)>& run) {
  size_t threads = std::min(jobs, rows * tests);
  PairQueue queue(rows, tests, threads);
  auto worker = [&](size_t job) {
    for (std::optional<MatrixPair> pair; !StopRequested && (pair = queue.Next(job));) run(*pair);
  };
  std::vector<std::thread> started;
  for (size_t job = 0; job < threads; job++) started.emplace_back(worker, job);
  for (std::thread& thread : started) thread.join();
}

}  // namespace judge
