// The results of judging a task: for every solution its build and one
// report per test, plain data that the matrix, the JSON, a cache or
// another report can take; and what the folder rules make of them.
#ifndef SUSPECTS_TOOLS_JUDGE_TASK_RESULTS_H
#define SUSPECTS_TOOLS_JUDGE_TASK_RESULTS_H

#include <string>
#include <vector>

#include "tools/judge/child_process.h"
#include "tools/judge/task_build.h"
#include "tools/judge/task_folder.h"
#include "tools/judge/test_run.h"

namespace judge {

struct SolutionResult {
  TaskSolution solution;
  BuiltSolution build;
  std::vector<TestReport> tests;  // one per test of the task; none when it did not build
  // Whether the build, and each test's run, finished: all do unless a
  // signal ended the judging. finished: one per test, or empty for all.
  bool build_finished = true;
  std::vector<char> finished;
};

struct TaskResults {
  std::string task;                  // the folder as given
  Limits limits;
  std::vector<std::string> tests;    // the tests' names, in order
  std::vector<SolutionResult> solutions;
  std::string interrupted_by;        // the signal that ended the judging ("SIGINT"); "": none
};

// Whether the row's run of test k finished.
bool Finished(const SolutionResult& result, size_t k);

// One test's cell of the matrix: '.' passed, 'W' not passed, 'T' time
// limit, 'M' memory limit, 'R' a run-time error or no verdict, 'B' a bad
// test; 'C' for every test of a solution that did not build.
char CellOf(const TestReport& report);
constexpr char NotBuiltCell = 'C';
constexpr char NotRunCell = '-';  // a run a signal cut short, or never started

// What a row must show to match its folder, as a sentence.
const char* RuleText(Expectation expectation);

// Whether a row of the folder may show the cell anywhere.
bool CellAllowed(Expectation expectation, char cell);

struct RuleCheck {
  bool matches = false;
  // false when not every test ran and those that did break nothing: the
  // row may still match or not.
  bool known = true;
  std::vector<size_t> breaking;  // tests whose cells the folder does not allow
  std::string missing;           // the cell the row lacks and must have, said; "" when none
};
RuleCheck CheckRule(const SolutionResult& result);

}  // namespace judge

#endif
