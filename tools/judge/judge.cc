// judge: runs a solution linked with the grader on every test of a test
// set and reports verdicts, Test calls, times and peak memory.
//
//   judge [options] SOLUTION [TESTS]
//   judge export cms|kattis DIR [TESTS]    (tools/export/)
//
// Exit status 0 when every test that ran passed, 1 when some did not, 2 for
// a usage or set-up error, found before anything runs.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "tools/export/export_command.h"
#include "tools/judge/child_process.h"
#include "tools/judge/files.h"
#include "tools/judge/isolated_run.h"
#include "tools/judge/options.h"
#include "tools/judge/report.h"
#include "tools/judge/runnable.h"
#include "tools/judge/script.h"
#include "tools/judge/stop_signals.h"
#include "tools/judge/test_folder.h"
#include "tools/judge/test_run.h"

namespace fs = std::filesystem;

namespace {

// Turns the command line into a Session, judges the chosen tests on worker threads and prints the
// results. Main passes "export" on to its own command; otherwise PrepareSession checks the
// programs, tests and output paths before a run starts. JudgeAll then lets its threads take test
// indexes from one shared counter, and each JudgeOne call fills the report slot of its own test.
// The session does not change while the threads run; what they share and change is the counter and
// the progress line, and they read the stop flag before taking a new test.
const std::atomic<bool>& Interrupted = judge::StopRequested;

// PrepareSession fills it before the threads start and JudgeAll hands it to them by const
// reference, so no lock guards it.
struct Session {
  judge::Options options;
  judge::Programs programs;
  judge::Limits limits;
  std::vector<judge::TestCase> tests;
  std::optional<judge::IsolatedSetup> isolated;  // with --isolate
};

fs::path OwnFolder() {
  std::error_code error;
  // The error code keeps a failed read from throwing; the current folder then stands in for the
  // judge's own.
  fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::current_path() : self.parent_path();
}

// The kit's shared files, in the build tree as under an install prefix.
std::string KitShared(const std::string& name) {
  // The ".." is folded away in the text alone: with the judge in /opt/kit/bin, "tests" gives
  // /opt/kit/share/suspects-kit/tests.
  return (OwnFolder() / "../share/suspects-kit" / name).lexically_normal().string();
}

// An executable program at path, made absolute (the runs change folder).
std::string CheckedProgram(const std::string& path, const std::string& what) {
  std::error_code error;
  if (!fs::exists(path, error)) throw judge::UsageError(what + " '" + path + "' does not exist");
  if (!fs::is_regular_file(path, error)) throw judge::UsageError(what + " '" + path + "' is not a file");
  if (access(path.c_str(), X_OK) != 0) {
    throw judge::UsageError(what + " '" + path + "' is not executable");
  }
  // The execute bit alone does not prove that a file can be started, so its content is asked about
  // too.
  std::string why = judge::WhyNotRunnable(path);
  if (!why.empty()) throw judge::UsageError(what + " '" + path + "' is " + why);
  return fs::absolute(path).lexically_normal().string();
}

// A folder in which the judge can create files: tried with a file made and
// removed at once, since permissions alone do not tell (root, a read-only
// file system).
void CheckWritableFolder(const fs::path& folder, const std::string& what) {
  // The parent of a bare name such as r.json is an empty path, which here means the current
  // folder.
  fs::path dir = folder.empty() ? fs::path(".") : folder;
  std::error_code error;
  std::string probe = (dir / ".judge-probe-XXXXXX").string();
  // mkstemp writes the name it chose over the X's in probe itself, so the unlink below removes the
  // very file that was made. A path that is no folder skips the attempt and ends in the same
  // error.
  int fd = fs::is_directory(dir, error) ? mkstemp(probe.data()) : -1;
  if (fd < 0) {
    throw judge::UsageError("cannot write " + what + ": folder '" + dir.string() +
                            "' is missing or not writable");
  }
  close(fd);
  unlink(probe.c_str());
}

void CheckJsonPath(const std::string& path) {
  std::error_code error;
  if (fs::is_directory(path, error)) {
    throw judge::UsageError("cannot write " + path + ": it is a folder");
  }
  CheckWritableFolder(fs::path(path).parent_path(), path);
}

// The interactor and sandbox_init beside the judge, the sandbox's copies
// of the programs, and a first empty sandbox to see that one can be made.
void PrepareIsolation(Session& session) {
  judge::IsolatedSetup setup;
  setup.interactor = CheckedProgram((OwnFolder() / "interactor").string(), "interactor");
  std::string init = CheckedProgram((OwnFolder() / "sandbox_init").string(), "sandbox program");
  // Files may already be on disk when a step here fails. They are removed on the spot, because
  // session.isolated is not set yet and Main removes only what it holds.
  try {
    setup.sandbox = judge::PrepareSandboxFiles(init, session.programs.solution);
    judge::AddScriptSupport(setup.sandbox, session.programs.solution, KitShared("stubs"));
  } catch (const std::runtime_error& error) {
    judge::RemoveSandboxFiles(setup.sandbox);
    throw judge::UsageError(error.what());
  }
  setup.limits = judge::SandboxLimitsFor(session.limits);
  setup.keep_work = session.options.keep_dir.has_value();
  std::string problem = judge::SandboxProblem(setup.sandbox, setup.limits);
  if (!problem.empty()) {
    judge::RemoveSandboxFiles(setup.sandbox);
    throw judge::UsageError("--isolate: " + problem);
  }
  // Set only once the trial sandbox has worked; from here on Main has the files to remove.
  session.isolated = setup;
}

// A bare name that is no file here is looked up on PATH, as a shell would.
std::string FoundOnPath(const std::string& name) {
  std::error_code error;
  if (name.find('/') != std::string::npos || fs::exists(name, error)) return name;
  const char* path = std::getenv("PATH");
  std::string folders = path == nullptr ? "" : path;
  // With PATH "/a:/b" (5 characters) the parts run from 0 to 2 and from 3 to 5, then start becomes
  // 6 and the loop ends. min turns the npos after the last colon into the length, and end > start
  // passes over empty parts.
  for (size_t start = 0; start <= folders.size();) {
    size_t end = std::min(folders.find(':', start), folders.size());
    fs::path candidate = fs::path(folders.substr(start, end - start)) / name;
    if (end > start && fs::is_regular_file(candidate, error) && access(candidate.c_str(), X_OK) == 0) {
      return candidate.string();
    }
    start = end + 1;
  }
  // Left as it was, so that the error from CheckedProgram names what the user typed.
  return name;
}

Session PrepareSession(const judge::Options& options) {
  Session session;
  session.options = options;
  session.programs.solution = CheckedProgram(FoundOnPath(options.solution), "solution");
  if (options.stopwatch) {
    fs::path dir = options.stopwatch_dir ? fs::path(*options.stopwatch_dir) : OwnFolder();
    session.programs.stopwatch_start =
        CheckedProgram((dir / "stopwatch_start").string(), "stopwatch program");
    session.programs.stopwatch_read =
        CheckedProgram((dir / "stopwatch_read").string(), "stopwatch program");
  }
  // The option counts MiB and the limit KiB: 64 becomes 65536.
  session.limits = {options.time_limit_s, options.memory_limit_mib * 1024};

  std::string tests = options.tests ? *options.tests : KitShared("tests");
  session.tests = judge::LoadTestSet(tests);
  if (!options.allow_bad_tests) judge::RefuseBadTests(session.tests, tests);

  if (options.json_file) CheckJsonPath(*options.json_file);
  if (options.keep_dir) {
    std::error_code error;
    // A failure is not looked at here: the probe on the next line reports a folder that is missing
    // or not writable.
    fs::create_directories(*options.keep_dir, error);
    CheckWritableFolder(*options.keep_dir, "into --keep folder " + *options.keep_dir);
  }
  if (options.isolate) PrepareIsolation(session);  // last: it leaves files to remove
  return session;
}

// NoVerdict counts as a failure, while a skipped or bad test says nothing against the solution.
bool Failed(const judge::TestReport& r) {
  return r.verdict != judge::Verdict::Passed && r.verdict != judge::Verdict::Skipped &&
         r.verdict != judge::Verdict::BadTest;
}

// A progress line on standard error, only when it is a terminal.
class Progress {
 public:
  explicit Progress(size_t total) : total_(total), shown_(isatty(2) == 1) {}

  // Workers call this at the same time; the lock keeps the counts and the printed line in step.
  // The leading carriage return puts each line over the last.
  void TestDone(bool failed) {
    std::lock_guard<std::mutex> lock(mutex_);
    done_++;
    failed_ += failed ? 1 : 0;
    if (shown_) std::fprintf(stderr, "\rjudge: %zu of %zu tests done, %zu failed", done_, total_, failed_);
  }

  void Clear() {
    // Takes no lock, as JudgeAll calls it after the threads are joined.
    if (shown_) std::fputs("\r\033[K", stderr);
  }

 private:
  std::mutex mutex_;
  size_t total_, done_ = 0, failed_ = 0;
  bool shown_;
};

// Turns an exception from the run into a report, since one that left a worker thread would end the
// whole process.
judge::TestReport JudgeOne(const Session& session, const judge::TestCase& test) {
  const judge::Options& options = session.options;
  if (options.max_n && test.size.n > *options.max_n) {
    return judge::SkippedTest(test, "more than " + std::to_string(*options.max_n) + " suspects");
  }
  judge::TestReport report;
  try {
    judge::SolutionRunner runner;
    if (session.isolated) {
      runner = [&session](const std::string& folder) {
        judge::IsolatedRun run = judge::RunIsolated(*session.isolated, folder, Interrupted);
        return judge::SolutionOutcome{run.solution, run.message};
      };
    }
    report = judge::RunTest(test, session.programs, session.limits, Interrupted, runner);
  } catch (const std::exception& error) {
    // SkippedTest builds a report from the test and the error text; the verdict is then changed to
    // NoVerdict so that Failed counts it.
    report = judge::SkippedTest(test, error.what());
    report.verdict = judge::Verdict::NoVerdict;
  }
  if (!test.problem.empty()) {
    // The grader refuses the test, so whatever the run did is not the
    // solution's verdict.
    std::string ran = judge::VerdictText(report.verdict);
    report.message = test.problem + " (the run: " + ran +
                     (report.message.empty() ? "" : ", " + report.message) + ")";
    report.verdict = judge::Verdict::BadTest;
  }
  // Decided after the change to BadTest above, so a bad test's folder is kept only with keep_all.
  // After a stop request nothing is kept.
  bool keep = options.keep_dir && (options.keep_all || Failed(report)) && !Interrupted;
  judge::KeepOrRemoveFolder(report, keep ? *options.keep_dir : "");
  return report;
}

std::vector<judge::TestReport> JudgeAll(const Session& session) {
  const size_t count = session.tests.size();
  // Sized up front, one slot for each test: threads write to different elements without a lock,
  // and the reports stay in the order of the tests whichever run ends first.
  std::vector<judge::TestReport> reports(count);
  // hardware_concurrency may return 0, hence the floor of 1.
  size_t jobs = session.options.jobs > 0 ? static_cast<size_t>(session.options.jobs)
                                         : std::max(1u, std::thread::hardware_concurrency());
  jobs = std::min(jobs, count);
  std::atomic<size_t> next{0};
  Progress progress(count);
  auto worker = [&] {
    // The stop flag is read first, so a stop takes no further index. next++ yields the old value
    // and gives each index to one thread: with 2 tests, 0 and 1 are judged and a thread that draws
    // 2 leaves the loop.
    for (size_t i; !Interrupted && (i = next++) < count;) {
      reports[i] = JudgeOne(session, session.tests[i]);
      progress.TestDone(Failed(reports[i]));
    }
  };
  std::vector<std::thread> threads;
  for (size_t t = 0; t < jobs; t++) threads.emplace_back(worker);
  for (std::thread& thread : threads) thread.join();
  progress.Clear();
  return reports;
}

int Main(const std::vector<std::string>& args) {
  if (!args.empty() && args[0] == "export") {
    return judge_export::ExportMain({args.begin() + 1, args.end()}, OwnFolder());
  }
  Session session;
  try {
    judge::Options options = judge::ParseOptions(args);
    if (options.help) {
      std::fputs(judge::HelpText, stdout);
      return 0;
    }
    session = PrepareSession(options);
  } catch (const judge::UsageError& error) {
    std::fprintf(stderr, "judge: %s\n", error.what());
    return 2;
  }

  std::vector<judge::TestReport> reports = JudgeAll(session);
  // Done before the interrupt check, so that an interrupted session is cleaned up as well.
  if (session.isolated) judge::RemoveSandboxFiles(session.isolated->sandbox);
  judge::ReapAllOrphans();
  if (Interrupted) {
    std::fprintf(stderr, "judge: interrupted by %s\n",
                 judge::SignalAbbreviation(judge::StopSignal).c_str());
    // The shell's form for an end by signal: SIGINT, number 2, gives 130.
    return 128 + judge::StopSignal;
  }
  std::string keep_dir = session.options.keep_dir.value_or("");
  std::fputs(judge::TableText(reports).c_str(), stdout);
  std::fputs(judge::SummaryLine(reports, keep_dir).c_str(), stdout);
  // Flushed before the JSON is written, so the table is out even when that write fails.
  std::fflush(stdout);
  if (session.options.json_file) {
    try {
      judge::WriteFileWhole(*session.options.json_file,
                            judge::JsonText(session.options.solution, reports));
    } catch (const std::exception& error) {
      std::fprintf(stderr, "judge: %s\n", error.what());
      return 2;
    }
  }
  return judge::TallyOf(reports).failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Both calls come before Main, which starts the threads and the child processes.
  judge::InstallStopHandlers();
  judge::EnableOrphanReaping();
  return Main(std::vector<std::string>(argv + 1, argv + argc));
}
