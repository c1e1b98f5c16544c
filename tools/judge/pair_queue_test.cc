// The matrix's queue: every pair once, a job on its row while the row has
// pairs left, a moving job to the row with the most left, each row from
// its own first test; and the pool over it.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tools/judge/pair_queue.h"

namespace {

using judge::MatrixPair;
using judge::PairQueue;

// Asks the queue for a pair for the jobs in `calls`, cycled until every
// job has been told none is left, and checks each answer against the
// rules; returns the pairs as handed out.
std::vector<MatrixPair> Drain(size_t rows, size_t tests, size_t jobs, const std::vector<size_t>& calls) {
  PairQueue queue(rows, tests, jobs);
  std::vector<size_t> left(rows, tests);
  std::vector<size_t> row_of(jobs, rows);  // rows: none yet
  std::set<std::pair<size_t, size_t>> seen;
  std::set<size_t> done;
  std::vector<MatrixPair> order;
  for (size_t k = 0; done.size() < jobs; k++) {
    size_t job = calls[k % calls.size()];
    std::optional<MatrixPair> pair = queue.Next(job);
    size_t most = 0;
    for (size_t r = 0; r < rows; r++) most = left[r] > left[most] ? r : most;
    if (!pair) {
      EXPECT_TRUE(rows == 0 || left[most] == 0) << "job " << job << " told none left";
      done.insert(job);
      continue;
    }
    EXPECT_FALSE(done.count(job)) << "job " << job << " given a pair after none";
    EXPECT_TRUE(seen.insert({pair->row, pair->test}).second) << pair->row << "/" << pair->test << " twice";
    bool stays = row_of[job] < rows && left[row_of[job]] > 0;
    EXPECT_EQ(pair->row, stays ? row_of[job] : most) << "job " << job << "'s pair " << k;
    EXPECT_EQ(pair->test, (pair->row * tests / rows + tests - left[pair->row]) % tests);
    left[pair->row]--;
    row_of[job] = pair->row;
    order.push_back(*pair);
  }
  EXPECT_EQ(seen.size(), rows * tests);
  return order;
}

TEST(PairQueue, HandsOutEveryPairOnceKeepingEachJobOnItsRow) {
  const struct {
    const char* name;
    size_t rows, tests, jobs;
    std::vector<size_t> calls;  // the jobs in the order they ask, cycled
  } cases[] = {
      {"fewer jobs than rows", 5, 4, 2, {0, 1}},
      {"more jobs than rows", 3, 6, 7, {0, 1, 2, 3, 4, 5, 6}},
      {"a job four times slower than the others", 4, 10, 3, {0, 1, 2, 1, 2, 1, 2, 1, 2}},
      {"one job asking for many before the rest ask at all", 3, 5, 3, {0, 0, 0, 0, 0, 0, 0, 1, 2}},
      {"fewer tests than rows", 7, 2, 3, {0, 1, 2}},
      {"one row", 1, 9, 4, {3, 2, 1, 0}},
      {"no tests", 3, 0, 2, {0, 1}},
      {"no rows", 0, 4, 2, {0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Drain(c.rows, c.tests, c.jobs, c.calls);
  }
}

TEST(PairQueue, SpreadsTheJobsOverTheRowsAndTheRowsOverTheTests) {
  // Four jobs on three rows of six tests: the fourth job joins the first
  // row, the rows start at tests 0, 2 and 4.
  std::vector<MatrixPair> order = Drain(3, 6, 4, {0, 1, 2, 3});
  const std::vector<std::pair<size_t, size_t>> first = {{0, 0}, {1, 2}, {2, 4}, {0, 1}, {0, 2}, {1, 3}, {2, 5}};
  for (size_t k = 0; k < first.size(); k++) {
    EXPECT_EQ(order[k].row, first[k].first) << k;
    EXPECT_EQ(order[k].test, first[k].second) << k;
  }
  // One job goes row by row, each row from its own first test round.
  order = Drain(2, 3, 1, {0});
  const std::vector<std::pair<size_t, size_t>> alone = {{0, 0}, {0, 1}, {0, 2}, {1, 1}, {1, 2}, {1, 0}};
  for (size_t k = 0; k < alone.size(); k++) {
    EXPECT_EQ(order[k].row, alone[k].first) << k;
    EXPECT_EQ(order[k].test, alone[k].second) << k;
  }
}

// Each pair run once, on no more threads than jobs (all of them live
// until the last pair is done, so no two share an id).
TEST(PairQueue, RunsEveryPairOnceOnTheJobsThreads) {
  std::mutex mutex;
  std::map<std::pair<size_t, size_t>, int> runs;
  std::set<std::thread::id> threads;
  judge::RunPairs(6, 40, 4, [&](MatrixPair pair) {
    std::lock_guard<std::mutex> lock(mutex);
    runs[{pair.row, pair.test}]++;
    threads.insert(std::this_thread::get_id());
  });
  EXPECT_EQ(runs.size(), 240u);
  for (const auto& [pair, count] : runs) EXPECT_EQ(count, 1) << pair.first << "/" << pair.second;
  EXPECT_LE(threads.size(), 4u);
}

}  // namespace
