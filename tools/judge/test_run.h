// Judging one test: a fresh folder holding the test as "Input.Txt", the
// solution run in it under its limits (between stopwatch_start and
// stopwatch_read when asked), and the verdict from what the run left.
#ifndef SUSPECTS_TOOLS_JUDGE_TEST_RUN_H
#define SUSPECTS_TOOLS_JUDGE_TEST_RUN_H

#include <atomic>
#include <functional>
#include <optional>
#include <string>

#include "tools/judge/child_process.h"
#include "tools/judge/protocol_log.h"
#include "tools/judge/test_folder.h"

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
  RunTimeError, // a crash or an exit code other than 0 (verdict_rules.h)
};

const char* VerdictName(Verdict verdict);  // "passed", "not passed", ...

struct Programs {
  std::string solution;         // absolute paths
  std::string stopwatch_start;  // "": the run is not timed by the stopwatch
  std::string stopwatch_read;
};

struct TestReport {
  std::string name;
  TestSize size;
  Verdict verdict = Verdict::Skipped;
  std::optional<int> test_calls;     // the Test lines replayed; none without a log
  std::optional<double> stopwatch_s;
  double wall_ms = 0;
  double cpu_ms = 0;
  long peak_kib = 0;
  std::optional<int> exit_code;      // none when ended by a signal
  std::string signal;                // "SIGSEGV", or ""
  std::string message;
  std::string folder;                // the scratch folder, while it exists
  std::string kept_in;               // where it was kept, or ""
  bool cached = false;               // read back from the judge's cache, as first judged
  // What the solution wrote (as much as was kept), until the folder is
  // kept or removed: a kept folder gets them as files.
  std::string solution_stdout, solution_stderr;
};

// A test not run (more suspects than --max-n).
TestReport SkippedTest(const TestCase& test, const std::string& reason);

// A run of the solution in the test's folder that leaves its standard
// output and error there as "solution.stdout" and "solution.stderr" (as
// judge --isolate runs it); message, unless "", says why the test failed
// better than the run does.
struct SolutionOutcome {
  ChildRun run;
  std::string message;
  std::optional<TestCall> last_test;  // told by a referee: the call a log lacks when refused
};
using SolutionRunner = std::function<SolutionOutcome(const std::string& folder)>;

// Runs the test; the report's folder holds what the run left. Without a
// runner the solution runs in the folder itself. Throws std::runtime_error
// when no scratch folder can be made.
TestReport RunTest(const TestCase& test, const Programs& programs, const Limits& limits,
                   const std::atomic<bool>& interrupted, const SolutionRunner& runner = nullptr);

// Moves the test's folder to keep_dir/<name> (replacing an older one), or
// removes it when keep_dir is "". Folders a run made read-only are made
// writable first; symbolic links are kept as links. What cannot be kept or
// removed is said in the report's message.
void KeepOrRemoveFolder(TestReport& report, const std::string& keep_dir);

}  // namespace judge

#endif
