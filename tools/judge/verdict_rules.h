// How the end of a run and the grader's Result.Txt make the judge's
// verdict: one rule for plain mode and --isolate, the one that contest
// judges (CMS, Kattis, DOMjudge) follow, so that a solution gets the same
// verdict wherever it is judged.
//
//   the run went past a limit                time limit, memory limit
//   it was killed by a signal (a crash)      run-time error
//   it ended with an exit code other than 0  run-time error
//     (a run-time stop, Stop(N))
//   else Result.Txt                          passed, not passed
//   no Result.Txt                            no verdict
//
// Plain mode alone keeps the grader's "passed" for a program that named
// every robber and then ended with Stop(N): the note says that contest
// judges take that for a run-time error.
#ifndef SUSPECTS_TOOLS_JUDGE_VERDICT_RULES_H
#define SUSPECTS_TOOLS_JUDGE_VERDICT_RULES_H

#include <optional>
#include <string>

#include "tools/judge/child_process.h"

namespace judge {

enum class Verdict {
  Passed,
  NotPassed,
  NoVerdict,
  TimeLimit,
  MemoryLimit,
  Skipped,
  BadTest,      // the grader refuses the test (run with --allow-bad-tests)
  LogMismatch,  // "Test is passed!" beside a log the grader did not write
  RunTimeError, // a crash or an exit code other than 0
};

const char* VerdictName(Verdict verdict);  // "passed", "not passed", ...

// Plain: the solution runs in the test's folder; Isolated: in a sandbox,
// with the interactor as its grader.
enum class JudgedAs { Plain, Isolated };

// result_file: the bytes of Result.Txt, none when there is none.
Verdict VerdictOf(const ChildRun& run, const std::optional<std::string>& result_file,
                  JudgedAs judged_as);

// "exit code 3: a run-time error on contest judges" for a plain-mode
// "passed" that a contest judge would not give, else "".
std::string ContestNote(const ChildRun& run, Verdict verdict);

}  // namespace judge

#endif
