// The order in which judge task's jobs take the pairs of its matrix: a job
// keeps to one row (one solution), so that the sandbox it keeps serves its
// next run too, and moves only when that row has no pair left.
#ifndef SUSPECTS_TOOLS_JUDGE_PAIR_QUEUE_H
#define SUSPECTS_TOOLS_JUDGE_PAIR_QUEUE_H

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace judge {

struct MatrixPair {
  size_t row, test;
};

// Every pair of rows x tests, each handed out once. A job takes the next
// pair of its row while one is left; a job without a row, or whose row
// is done, takes the row with the most pairs left (the first of those on
// a tie), so that no job waits while a pair is left and a long row is
// shared out among the jobs that finished theirs. Each row starts at its
// own test, row r at r x tests / rows, and goes round from there: the
// rows reach their largest tests at different times.
class PairQueue {
 public:
  PairQueue(size_t rows, size_t tests, size_t jobs);

  // The next pair for job (below jobs); none once all are handed out.
  std::optional<MatrixPair> Next(size_t job);

 private:
  static constexpr size_t NoRow = static_cast<size_t>(-1);

  std::mutex mutex_;
  size_t tests_;
  std::vector<size_t> taken_;   // per row, the pairs handed out
  std::vector<size_t> row_of_;  // per job, its row, or NoRow
};

// Calls run for every pair of rows x tests, `jobs` at a time on threads of
// their own, in the queue's order, until all are done or a stop is
// requested.
void RunPairs(size_t rows, size_t tests, size_t jobs, const std::function<void(MatrixPair)>& run);

}  // namespace judge

#endif
