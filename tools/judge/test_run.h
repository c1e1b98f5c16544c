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
#include "tools/judge/verdict_rules.h"

namespace judge {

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

// How the solution ran in the test's folder: its run, with what it wrote
// captured; message, unless "", says why the test failed better than the
// run does.
struct SolutionOutcome {
  ChildRun run;
  std::string message;
  std::optional<TestCall> last_test;  // told by a referee: the call a log lacks when refused
};

// How the solution is run in a test's folder, and in which mode it is
// judged.
struct SolutionRunner {
  JudgedAs mode;
  std::function<SolutionOutcome(const std::string& folder)> run;
};

// The plain mode's: the solution runs in the folder itself, under limits.
SolutionRunner PlainRunner(const std::string& solution, const Limits& limits,
                           const std::atomic<bool>& interrupted);

// Runs the test; the report's folder holds what the run left. Throws
// std::runtime_error when no scratch folder can be made.
TestReport RunTest(const TestCase& test, const Programs& programs, const Limits& limits,
                   const std::atomic<bool>& interrupted, const SolutionRunner& runner);

// Moves the test's folder to keep_dir/<name> (replacing an older one), or
// removes it when keep_dir is "". Folders a run made read-only are made
// writable first; symbolic links are kept as links. What cannot be kept or
// removed is said in the report's message.
void KeepOrRemoveFolder(TestReport& report, const std::string& keep_dir);

}  // namespace judge

#endif
