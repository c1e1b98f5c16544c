// Judging one test: its folder, the stopwatch around the solution's run,
// the verdict from what the run left, the log's cross-check and the
// message, in that order (each step in a file of its own:
// test_run_steps.h).
#include "tools/judge/test_run.h"

#include "grader/rules.h"
#include "tools/judge/files.h"
#include "tools/judge/protocol_log.h"
#include "tools/judge/shown_text.h"
#include "tools/judge/test_run_steps.h"

namespace judge {

SolutionRunner PlainRunner(const std::string& solution, const Limits& limits,
                           const std::atomic<bool>& interrupted) {
  // The solution path and the limits are copied into the closure, but interrupted is held by
  // reference, so the flag must outlive the runner. The empty message and absent last test leave
  // RunTest to explain a failure from the run itself.
  return {JudgedAs::Plain, [solution, limits, &interrupted](const std::string& folder) {
            return SolutionOutcome{RunChild(solution, folder, limits, interrupted), "", {}};
          }};
}

TestReport SkippedTest(const TestCase& test, const std::string& reason) {
  TestReport report;
  // No scratch folder is made, so folder stays "" and the measurements keep their defaults.
  report.name = test.name;
  report.size = test.size;
  report.verdict = Verdict::Skipped;
  report.message = reason;
  return report;
}

TestReport RunTest(const TestCase& test, const Programs& programs, const Limits& limits,
                   const std::atomic<bool>& interrupted, const SolutionRunner& runner) {
  TestReport report;
  report.name = test.name;
  report.size = test.size;
  report.folder = MakeScratchFolder();
  const std::string& folder = report.folder;
  WriteWholeFile(folder + "/" + Grader::InputFileName, test.bytes);

  const bool timed = !programs.stopwatch_start.empty();
  std::string start_problem, read_problem, elapsed;
  // A stopwatch that fails to start does not stop the test: the problem is kept and noted at the
  // end, and the verdict does not depend on it.
  if (timed) start_problem = RunStopwatch(programs.stopwatch_start, folder, interrupted, nullptr);
  SolutionOutcome outcome = runner.run(folder);
  const ChildRun& run = outcome.run;
  report.solution_stdout = run.out.Text();
  report.solution_stderr = run.err.Text();
  if (timed) read_problem = RunStopwatch(programs.stopwatch_read, folder, interrupted, &elapsed);

  // A missing log and an empty one parse alike here, so the optional itself goes on to CrossCheck,
  // and has_value() to MessageFor, to tell them apart.
  std::optional<std::string> log_bytes = ReadWholeFile(folder + "/" + Grader::LogFileName);
  LogSummary log = ReadProtocolLog(log_bytes.value_or(""), test.size.n, outcome.last_test);
  // Set before CrossCheck, which is handed the report and replays the log only of an accepted
  // test.
  report.verdict = VerdictOf(run, ReadWholeFile(folder + "/" + Grader::ResultFileName), runner.mode);
  std::string replay_problem = CrossCheck(test, log_bytes, log, report);
  report.wall_ms = run.wall_ms;
  report.cpu_ms = run.cpu_ms;
  report.peak_kib = run.peak_kib;
  // A run that never started, or that a signal ended, has no exit code, which keeps it distinct
  // from an exit with 0.
  if (run.signal == 0 && run.started) report.exit_code = run.exit_code;
  if (run.signal != 0) report.signal = SignalAbbreviation(run.signal);
  report.message = run.started ? MessageFor(report, run, limits, log, log_bytes.has_value())
                               : ShownLine(run.error);
  if (!outcome.message.empty()) {
    // The referee's view, after what the program itself said as it failed
    // (a Python script's import error, say), which tells more.
    bool said = run.started && run.signal == 0 && run.exit_code != 0 &&
                !FirstErrorLine(report.solution_stderr).empty();
    report.message = said ? report.message + "; " + ShownLine(outcome.message) : ShownLine(outcome.message);
  }
  // Replaces the message whole, so it has to come before the stopwatch notes are appended. In
  // other modes the replay problem is dropped.
  if (!replay_problem.empty() && runner.mode == JudgedAs::Plain) {
    report.verdict = Verdict::LogMismatch;
    report.message = replay_problem;
  }
  // With both programs successful, "0.05" becomes 0.05 s; a line that does not parse leaves the
  // time unset and is quoted in a note.
  if (timed && start_problem.empty() && read_problem.empty()) {
    report.stopwatch_s = ParseSeconds(elapsed);
    if (!report.stopwatch_s) AddNote(report.message, "stopwatch_read printed '" + elapsed + "'");
  }
  AddNote(report.message, start_problem);
  AddNote(report.message, read_problem);
  return report;
}

}  // namespace judge
