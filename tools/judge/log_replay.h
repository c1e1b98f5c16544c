// Checking a protocol log against the test: the lines the grader writes in
// a run that names every robber, replayed with the grader's own generator.
// A solution linked with the grader could write "Result.Txt" itself; the
// log it leaves then has to be one the grader could have written too.
//
// The log matches when, in order, it holds the setup's two lines, Init(N)
// with the test's N, Test lines each answered as the grader answers that
// call at that point of the run, and Result lines that name every robber
// once; lines of the solution's own (written through Output) may come in
// between, unless they look like the grader's.
#ifndef SUSPECTS_TOOLS_JUDGE_LOG_REPLAY_H
#define SUSPECTS_TOOLS_JUDGE_LOG_REPLAY_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace judge {

struct ReplayedLog {
  bool matches = false;
  int test_calls = 0;       // Test lines replayed before the end or a mismatch, accepted ones only
  int mismatch_line = 0;    // 1 for the first line; 0 when it matches
  std::string mismatch;     // what is wrong there, in UTF-8 ("" when it matches)
};

// kinds: the test as the grader reads it, suspect i at [i - 1] (1 honest,
// 0 robber). log: the bytes of "Output.Txt". Safe to call from several
// threads: the generator's state is taken under a lock.
ReplayedLog ReplayLog(const std::vector<uint8_t>& kinds, std::string_view log);

}  // namespace judge

#endif
