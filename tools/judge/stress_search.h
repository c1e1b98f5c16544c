// Judging tests 0, 1, 2, ... side by side and finding the first one, in
// that order, that fails: whichever job meets a failure first, the answer
// is the lowest failing index, with every lower index judged. So the
// answer does not depend on the number of jobs or on their timing.
#ifndef SUSPECTS_TOOLS_JUDGE_STRESS_SEARCH_H
#define SUSPECTS_TOOLS_JUDGE_STRESS_SEARCH_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace judge {

enum class TryOutcome { Passes, Fails, CutShort };  // CutShort: a stop ended the run

// may_start(i) says whether test i may still start (a count, a deadline;
// once it says no, no later test starts); judge(i) judges it. Ends at the
// first failure, when may_start says no, or at a stop request or a run cut
// short; then the answer is a failing index if one was met, but lower ones
// may not have been judged.
std::optional<uint64_t> FirstFailing(size_t jobs, const std::function<bool(uint64_t)>& may_start,
                                     const std::function<TryOutcome(uint64_t)>& judge);

}  // namespace judge

#endif
