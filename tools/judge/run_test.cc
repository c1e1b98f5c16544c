// Judging one test. The verdict comes from "Result.Txt", unless the run was
// killed for a limit; the message says why a test failed.
#include "tools/judge/run_test.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "grader/messages.h"
#include "grader/rules.h"
#include "tools/judge/files.h"
#include "tools/judge/protocol_log.h"

namespace judge {

namespace fs = std::filesystem;

namespace {

// The stopwatch programs end at once; this only guards against a hang.
const Limits StopwatchLimits = {10.0, 0};

// mkdtemp fills in the X's of pattern in place, so the string returned is the real path. The
// folder belongs to the caller from then on; KeepOrRemoveFolder disposes of it.
std::string MakeScratchFolder() {
  std::string pattern = (fs::temp_directory_path() / "judge-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make a scratch folder in " +
                             fs::temp_directory_path().string());
  }
  return pattern;
}

// Cuts at a carriage return as well as a newline, so "ok\r\n" gives "ok". Text with no line end
// comes back whole, since find_first_of then gives npos.
std::string FirstLine(const std::string& text) {
  return text.substr(0, text.find_first_of("\r\n"));
}

// The run-time stop message "Runtime error NNN at SSSS:OOOO." in the
// solution's standard output, or "".
std::string RunTimeStopMessage(const std::string& out) {
  // The last occurrence counts, because the solution may have printed the same words itself
  // earlier on.
  size_t at = out.rfind("Runtime error ");
  return at == std::string::npos ? "" : FirstLine(out.substr(at));
}

// "0.05" as printed by stopwatch_read, or none.
std::optional<double> ParseSeconds(const std::string& line) {
  // strtod alone would also take leading spaces, "inf", hex and exponents, so the characters are
  // checked first. What passes here but is still no number, such as "1-2" or "-", fails the end
  // check below.
  if (line.empty() || line.find_first_not_of("-0123456789.") != std::string::npos) return {};
  char* end = nullptr;
  double seconds = std::strtod(line.c_str(), &end);
  if (end != line.c_str() + line.size()) return {};
  return seconds;
}

// Runs a stopwatch program; "" when it went well, else what went wrong.
std::string RunStopwatch(const std::string& program, const std::string& folder,
                         const std::atomic<bool>& interrupted, std::string* printed) {
  std::string name = fs::path(program).filename().string();
  std::string out_path = folder + "/" + name + ".out";
  // Output and errors go to one file, so the first line quoted on failure may come from either
  // stream.
  ChildRun run = RunChild(program, folder, StopwatchLimits, out_path, out_path, interrupted);
  if (!run.started) return run.error;
  std::string out = ReadWholeFile(out_path).value_or("");
  if (printed != nullptr) *printed = FirstLine(out);
  if (run.signal != 0) return name + " killed by " + SignalName(run.signal);
  if (run.exit_code != 0) {
    return name + " exit code " + std::to_string(run.exit_code) +
           (out.empty() ? "" : ": " + FirstLine(out));
  }
  return "";
}

// A limit is checked before the file, which a killed run may already have written. Only an exact
// first line counts. A signal or exit code does not alter the verdict; MessageFor reports it
// instead.
Verdict VerdictFrom(const ChildRun& run, const std::optional<std::string>& result_file) {
  if (run.overrun == Overrun::Time) return Verdict::TimeLimit;
  if (run.overrun == Overrun::Memory) return Verdict::MemoryLimit;
  if (!result_file) return Verdict::NoVerdict;
  std::string line = FirstLine(*result_file);
  if (line == Grader::MsgPassed) return Verdict::Passed;
  if (line == Grader::MsgNotPassed) return Verdict::NotPassed;
  return Verdict::NoVerdict;
}

// %g drops trailing zeros: 2.0 gives "2" and 0.5 gives "0.5".
std::string Seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", s);
  return text;
}

// Why the test failed, most telling reason first; "" when it passed cleanly.
std::string MessageFor(const TestReport& report, const ChildRun& run, const Limits& limits,
                       const std::string& stdout_text, const std::string& stderr_text,
                       const LogSummary& log, bool has_log) {
  if (run.overrun == Overrun::Time) {
    return "killed: past the time limit of " + Seconds(limits.time_s) + " s";
  }
  if (run.overrun == Overrun::Memory) {
    // Whole MiB, rounded down: 262144 KiB reads as 256 MiB.
    return "killed: past the memory limit of " + std::to_string(limits.memory_kib / 1024) + " MiB";
  }
  if (run.signal != 0) return "killed by " + SignalName(run.signal);
  std::string stop = RunTimeStopMessage(stdout_text);
  if (!stop.empty()) return stop;
  if (!log.error_line.empty()) return log.error_line;
  if (run.exit_code != 0) return "exit code " + std::to_string(run.exit_code);
  if (report.verdict == Verdict::NotPassed && has_log) {
    // A solution that gives up says why on its standard error.
    std::string said = FirstLine(stderr_text);
    return said.empty() ? "not every robber named" : "not every robber named: " + said;
  }
  if (report.verdict == Verdict::NotPassed) {
    return Utf8FromCp1251(FirstLine(stdout_text));  // an error stop before Init
  }
  if (report.verdict == Verdict::NoVerdict) return "no verdict in Result.Txt (was Init called?)";
  // A passed test gets here only if it had no signal, stop message, log error or nonzero exit
  // code, so a passed test can still carry a message.
  return "";
}

// Joins notes with "; ", so "a" and then "b" give "a; b"; an empty note changes nothing.
void AddNote(std::string& message, const std::string& note) {
  if (note.empty()) return;
  message += message.empty() ? note : "; " + note;
}

}  // namespace

const char* VerdictText(Verdict verdict) {
  switch (verdict) {
    case Verdict::Passed: return "passed";
    case Verdict::NotPassed: return "not passed";
    case Verdict::NoVerdict: return "no verdict";
    case Verdict::TimeLimit: return "time limit";
    case Verdict::MemoryLimit: return "memory limit";
    case Verdict::Skipped: return "skipped";
  }
  return "?";
}

// The folder stays empty, so KeepOrRemoveFolder has nothing to do for a skipped test.
TestReport SkippedTest(const TestCase& test, const std::string& reason) {
  TestReport report;
  report.name = test.name;
  report.size = test.size;
  report.verdict = Verdict::Skipped;
  report.message = reason;
  return report;
}

// All the programs work in one scratch folder, and the order matters: input file, stopwatch start,
// solution, stopwatch read, and only then the files they left. The folder still exists on return,
// for KeepOrRemoveFolder.
TestReport RunTest(const TestCase& test, const Programs& programs, const Limits& limits,
                   const std::atomic<bool>& interrupted, const SolutionRunner& runner) {
  TestReport report;
  report.name = test.name;
  report.size = test.size;
  report.folder = MakeScratchFolder();
  const std::string& folder = report.folder;
  WriteFileWhole(folder + "/" + Grader::InputFileName, test.bytes);

  // A stopwatch failure does not stop the test; it ends up as a note on the message.
  std::string start_problem = RunStopwatch(programs.stopwatch_start, folder, interrupted, nullptr);
  SolutionOutcome outcome;
  // A runner gets only the folder, not the limits. The output files are looked for under the same
  // names afterwards, and a missing one reads as empty.
  if (runner) {
    outcome = runner(folder);
  } else {
    outcome.run = RunChild(programs.solution, folder, limits, folder + "/solution.stdout",
                           folder + "/solution.stderr", interrupted);
  }
  const ChildRun& run = outcome.run;
  std::string elapsed;
  std::string read_problem = RunStopwatch(programs.stopwatch_read, folder, interrupted, &elapsed);

  std::optional<std::string> log_bytes = ReadWholeFile(folder + "/" + Grader::LogFileName);
  LogSummary log = ReadProtocolLog(log_bytes.value_or(""));
  // Set only when there is a log, so that no log can be told from a log without calls.
  if (log_bytes) report.test_calls = log.test_calls;
  report.verdict = VerdictFrom(run, ReadWholeFile(folder + "/" + Grader::ResultFileName));
  report.wall_ms = run.wall_ms;
  report.cpu_ms = run.cpu_ms;
  report.peak_kib = run.peak_kib;
  // An exit code means something only for a program that started and ended by itself.
  if (run.signal == 0 && run.started) report.exit_code = run.exit_code;
  if (run.signal != 0) report.signal = SignalAbbreviation(run.signal);
  if (!run.started) {
    report.message = run.error;
  } else {
    std::string stdout_text = ReadWholeFile(folder + "/solution.stdout").value_or("");
    std::string stderr_text = ReadWholeFile(folder + "/solution.stderr").value_or("");
    report.message =
        MessageFor(report, run, limits, stdout_text, stderr_text, log, log_bytes.has_value());
  }
  // The runner's own message replaces the one worked out above; the stopwatch notes still follow
  // it.
  if (!outcome.message.empty()) report.message = outcome.message;
  // The printed time counts only if both stopwatch programs went well.
  if (start_problem.empty() && read_problem.empty()) {
    report.stopwatch_s = ParseSeconds(elapsed);
    if (!report.stopwatch_s) AddNote(report.message, "stopwatch_read printed '" + elapsed + "'");
  }
  AddNote(report.message, start_problem);
  AddNote(report.message, read_problem);
  return report;
}

void KeepOrRemoveFolder(TestReport& report, const std::string& keep_dir) {
  if (report.folder.empty()) return;
  std::error_code error;
  if (!keep_dir.empty()) {
    fs::path target = fs::path(keep_dir) / report.name;
    // A folder kept by an earlier run under this name would make the rename fail. Nothing here
    // creates keep_dir itself, so it must exist.
    fs::remove_all(target, error);
    fs::rename(report.folder, target, error);
    if (error) {  // another file system: copy instead
      error.clear();
      fs::copy(report.folder, target, fs::copy_options::recursive, error);
    }
    if (!error) report.kept_in = target.string();
  }
  // After a rename nothing is left at the old path and this does nothing; after a copy it removes
  // the original.
  fs::remove_all(report.folder, error);
  // Makes a second call return at once.
  report.folder.clear();
}

}  // namespace judge
