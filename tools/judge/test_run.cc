// Judging one test. The verdict comes from "Result.Txt", unless the run was
// killed for a limit; the message says why a test failed.
#include "tools/judge/test_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "grader/messages.h"
#include "grader/rules.h"
#include "tools/judge/files.h"
#include "tools/judge/log_replay.h"
#include "tools/judge/protocol_log.h"
#include "tools/judge/shown_text.h"
#include "tools/judge/tree_copy.h"
#include "tools/judge/verdict_rules.h"

namespace judge {

namespace fs = std::filesystem;

namespace {

// The stopwatch programs end at once; this only guards against a hang.
const Limits StopwatchLimits = {10.0, 0, 10.0};

std::string MakeFolderIn(const fs::path& parent, const char* prefix) {
  std::string pattern = (parent / (std::string(prefix) + "XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make a scratch folder in " + parent.string());
  }
  return pattern;
}

// The folder that holds the test folders of one thread, made with its
// first test and removed when the thread ends (left only if a test's
// folder in it could not be removed). Jobs that made and removed their
// folders side by side in one folder, the temporary folder that the whole
// machine shares, would wait for each other on its lock.
class ThreadScratch {
 public:
  ThreadScratch() = default;
  ThreadScratch(const ThreadScratch&) = delete;
  ThreadScratch& operator=(const ThreadScratch&) = delete;
  ~ThreadScratch() {
    if (!path_.empty()) rmdir(path_.c_str());
  }

  const std::string& Path() {
    if (path_.empty()) path_ = MakeFolderIn(fs::temp_directory_path(), "judge-");
    return path_;
  }

 private:
  std::string path_;
};

std::string MakeScratchFolder() {
  thread_local ThreadScratch scratch;
  return MakeFolderIn(scratch.Path(), "test-");
}

// The run-time stop message "Runtime error NNN at SSSS:OOOO." in the
// solution's standard output, or "".
std::string RunTimeStopMessage(const std::string& out) {
  size_t at = out.rfind("Runtime error ");
  return at == std::string::npos ? "" : ShownLine(std::string_view(out).substr(at));
}

// What a program that failed says first on its standard error: the first
// line, or for a Python traceback its last, which names the error.
std::string FirstErrorLine(const std::string& err) {
  std::string_view text = err;
  if (text.starts_with("Traceback (most recent call last):")) {
    size_t end = text.find_last_not_of("\r\n");
    size_t start = end == std::string_view::npos ? 0 : text.find_last_of('\n', end);
    text = text.substr(start == std::string_view::npos ? 0 : start + 1);
  }
  return ShownLine(text);
}

// "0.05" as printed by stopwatch_read, or none.
std::optional<double> ParseSeconds(const std::string& line) {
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
  ChildRun run = RunChild(program, folder, StopwatchLimits, interrupted);
  if (!run.started) return ShownLine(run.error);
  std::string out = ShownLine(run.out.Text());
  if (printed != nullptr) *printed = out;
  if (run.signal != 0) return name + " killed by " + SignalName(run.signal);
  if (run.exit_code != 0) {
    std::string said = out.empty() ? ShownLine(run.err.Text()) : out;
    return name + " exit code " + std::to_string(run.exit_code) + (said.empty() ? "" : ": " + said);
  }
  return "";
}

std::string Seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", s);
  return text;
}

// Why the test failed, most telling reason first; "" when it passed cleanly.
std::string MessageFor(const TestReport& report, const ChildRun& run, const Limits& limits,
                       const LogSummary& log, bool has_log) {
  if (run.overrun == Overrun::CpuTime || run.overrun == Overrun::Time) {
    char spent[96];
    std::snprintf(spent, sizeof spent, " (%.0f ms of CPU time in %.0f ms)", run.cpu_ms, run.wall_ms);
    if (run.overrun == Overrun::CpuTime) {
      return "killed: past the CPU time limit of " + Seconds(limits.time_s) + " s" + spent;
    }
    return "killed: past the wall-time limit of " + Seconds(WallLimitS(limits)) + " s" + spent;
  }
  if (run.overrun == Overrun::Memory) {
    return "killed: past the memory limit of " + std::to_string(limits.memory_kib / 1024) + " MiB";
  }
  if (run.signal == SIGXFSZ) {
    return "killed: wrote a file past the judge's limit of " + std::to_string(FileSizeCap >> 20) +
           " MiB";
  }
  if (run.signal != 0) return "killed by " + SignalName(run.signal);
  std::string stop = RunTimeStopMessage(report.solution_stdout);
  if (!stop.empty()) return stop;
  if (!log.error_line.empty() && !log.error_gloss.empty()) {
    return log.error_line + " (" + log.error_gloss + ")";
  }
  if (!log.error_line.empty()) return log.error_line;
  if (report.verdict == Verdict::Passed) return ContestNote(run, report.verdict);
  if (run.exit_code != 0) {
    std::string said = FirstErrorLine(report.solution_stderr);
    std::string code = "exit code " + std::to_string(run.exit_code);
    return said.empty() ? code : said + "; " + code;
  }
  if (report.verdict == Verdict::NotPassed && has_log) {
    // A solution that gives up says why on its standard error.
    std::string said = ShownLine(report.solution_stderr);
    return said.empty() ? "not every robber named" : "not every robber named: " + said;
  }
  if (report.verdict == Verdict::NotPassed) {
    return ShownLine(report.solution_stdout);  // an error stop before Init
  }
  if (report.verdict == Verdict::NoVerdict && has_log) {
    // The grader writes the verdict into the working folder of the end.
    return "no Result.Txt beside the log Output.Txt: the verdict was written elsewhere or not "
           "at all (did the solution change its working folder?)";
  }
  if (report.verdict == Verdict::NoVerdict) return "no verdict in Result.Txt (was Init called?)";
  return "";
}

// Replays the log of an accepted test for the Test calls column, and says
// what makes a "passed" not stand: no log, or a log the grader did not
// write for this test. "" when nothing does.
std::string CrossCheck(const TestCase& test, const std::optional<std::string>& log_bytes,
                       const LogSummary& log, TestReport& report) {
  if (!log_bytes) return report.verdict == Verdict::Passed ? "no log Output.Txt beside the verdict" : "";
  if (!test.problem.empty()) {
    report.test_calls = log.test_calls;  // no test to replay against
    return "";
  }
  ReplayedLog replayed = ReplayLog(test.reading.kinds, *log_bytes);
  report.test_calls = replayed.test_calls;
  if (report.verdict != Verdict::Passed || replayed.matches) return "";
  return "log does not match the test: " + replayed.mismatch;
}

void AddNote(std::string& message, const std::string& note) {
  if (note.empty()) return;
  message += message.empty() ? note : "; " + note;
}


// Lets the judge into every folder under dir (a run may have taken the
// permissions away), never following a symbolic link.
void MakeWritable(const fs::path& dir) {
  chmod(dir.c_str(), S_IRWXU);
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir, error)) {
    if (entry.is_directory(error) && !entry.is_symlink(error)) MakeWritable(entry.path());
  }
}

// Removes dir and all in it; "" when done, else what is left and why.
std::string RemoveFolder(const fs::path& dir) {
  std::error_code error;
  if (fs::remove_all(dir, error) != static_cast<std::uintmax_t>(-1) && !error) return "";
  MakeWritable(dir);
  error.clear();
  fs::remove_all(dir, error);
  return error ? "scratch folder " + ShownLine(dir.string()) + " not removed: " + error.message()
               : "";
}

// Puts the run's folder, with what the solution wrote, at target; "" when
// done, else why not.
std::string KeepFolder(const TestReport& report, const fs::path& target) {
  try {
    WriteWholeFile(report.folder + "/solution.stdout", report.solution_stdout);
    WriteWholeFile(report.folder + "/solution.stderr", report.solution_stderr);
  } catch (const std::exception& error) {
    return error.what();
  }
  std::error_code error;
  if (fs::symlink_status(target, error).type() != fs::file_type::not_found) {
    std::string problem = RemoveFolder(target);
    if (!problem.empty()) return problem;
  }
  MakeWritable(report.folder);
  if (rename(report.folder.c_str(), target.c_str()) == 0) return "";
  // On another file system: copied.
  int folder_fd = open(report.folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  int copy_error = folder_fd < 0 ? errno : CopyTree(folder_fd, target.string(), ScratchCopyRules);
  if (folder_fd >= 0) close(folder_fd);
  if (copy_error == 0) return "";
  return "not kept in " + ShownLine(target.string()) + ": " + std::generic_category().message(copy_error);
}

}  // namespace

const char* VerdictName(Verdict verdict) {
  switch (verdict) {
    case Verdict::Passed: return "passed";
    case Verdict::NotPassed: return "not passed";
    case Verdict::NoVerdict: return "no verdict";
    case Verdict::TimeLimit: return "time limit";
    case Verdict::MemoryLimit: return "memory limit";
    case Verdict::Skipped: return "skipped";
    case Verdict::BadTest: return "bad test";
    case Verdict::LogMismatch: return "log does not match the test";
    case Verdict::RunTimeError: return "run-time error";
  }
  return "?";
}

TestReport SkippedTest(const TestCase& test, const std::string& reason) {
  TestReport report;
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
  if (timed) start_problem = RunStopwatch(programs.stopwatch_start, folder, interrupted, nullptr);
  SolutionOutcome outcome;
  if (runner) {
    outcome = runner(folder);
    report.solution_stdout = ReadWholeFile(folder + "/solution.stdout").value_or("");
    report.solution_stderr = ReadWholeFile(folder + "/solution.stderr").value_or("");
  } else {
    outcome.run = RunChild(programs.solution, folder, limits, interrupted);
    report.solution_stdout = outcome.run.out.Text();
    report.solution_stderr = outcome.run.err.Text();
  }
  const ChildRun& run = outcome.run;
  if (timed) read_problem = RunStopwatch(programs.stopwatch_read, folder, interrupted, &elapsed);

  std::optional<std::string> log_bytes = ReadWholeFile(folder + "/" + Grader::LogFileName);
  LogSummary log = ReadProtocolLog(log_bytes.value_or(""), test.size.n, outcome.last_test);
  report.verdict = VerdictOf(run, ReadWholeFile(folder + "/" + Grader::ResultFileName),
                             runner ? JudgedAs::Isolated : JudgedAs::Plain);
  std::string replay_problem = CrossCheck(test, log_bytes, log, report);
  report.wall_ms = run.wall_ms;
  report.cpu_ms = run.cpu_ms;
  report.peak_kib = run.peak_kib;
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
  if (!replay_problem.empty() && !runner) {
    report.verdict = Verdict::LogMismatch;
    report.message = replay_problem;
  }
  if (timed && start_problem.empty() && read_problem.empty()) {
    report.stopwatch_s = ParseSeconds(elapsed);
    if (!report.stopwatch_s) AddNote(report.message, "stopwatch_read printed '" + elapsed + "'");
  }
  AddNote(report.message, start_problem);
  AddNote(report.message, read_problem);
  return report;
}

void KeepOrRemoveFolder(TestReport& report, const std::string& keep_dir) {
  if (report.folder.empty()) return;
  if (!keep_dir.empty()) {
    std::string problem = KeepFolder(report, fs::path(keep_dir) / report.name);
    if (problem.empty()) report.kept_in = (fs::path(keep_dir) / report.name).string();
    AddNote(report.message, problem);
  }
  AddNote(report.message, RemoveFolder(report.folder));
  report.folder.clear();
  report.solution_stdout.clear();
  report.solution_stderr.clear();
}

}  // namespace judge
