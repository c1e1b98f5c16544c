// A session's checks and the judging of one test, shared by the judge's
// commands.
#include "tools/judge/session.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>

#include "tools/judge/path_lookup.h"
#include "tools/judge/runnable.h"
#include "tools/judge/script.h"
#include "tools/judge/stub_check.h"
#include "tools/judge/stop_signals.h"

namespace fs = std::filesystem;

namespace judge {


// Turns the options into a checked session and then judges its tests, on several threads if asked.
// PrepareSolution must run before PrepareIsolation, which reads the solution's path and the limits
// it stored. Bad input found by these checks is thrown as UsageError before any test runs. From
// then on JudgeOne only reads the session, so the workers of RunJobs can share it, and an
// exception from a run becomes that test's report instead of leaving the thread.
fs::path OwnFolder() {
  std::error_code error;
  fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::current_path() : self.parent_path();
}

std::string KitShared(const std::string& name) {
  // Worked out on the text of the path alone: a judge in /opt/kit/bin gives
  // /opt/kit/share/suspects-kit/NAME, whether or not that exists.
  return (OwnFolder() / "../share/suspects-kit" / name).lexically_normal().string();
}

std::string ProgramPath(const std::string& name) {
  std::error_code error;
  // A file in the current folder wins over one of the same name on PATH. A name found nowhere is
  // returned unchanged, so that CheckedProgram can report it as missing.
  if (name.find('/') != std::string::npos || fs::exists(name, error)) return name;
  std::string found = FindOnPath(name);
  return found.empty() ? name : found;
}

std::string CheckedProgram(const std::string& path, const std::string& what) {
  std::error_code error;
  if (!fs::exists(path, error)) throw UsageError(what + " '" + path + "' does not exist");
  if (!fs::is_regular_file(path, error)) throw UsageError(what + " '" + path + "' is not a file");
  if (access(path.c_str(), X_OK) != 0) {
    throw UsageError(what + " '" + path + "' is not executable");
  }
  // Asked last, as the execute bit alone does not mean that the system can start the file.
  std::string why = WhyNotRunnable(path);
  if (!why.empty()) throw UsageError(what + " '" + path + "' is " + why);
  return fs::absolute(path).lexically_normal().string();
}

// Tried with a file made and removed at once, since permissions alone do
// not tell (root, a read-only file system).
void CheckWritableFolder(const fs::path& folder, const std::string& what) {
  // The parent path of a bare file name such as "out.json" is empty and means the current folder.
  fs::path dir = folder.empty() ? fs::path(".") : folder;
  std::error_code error;
  std::string probe = (dir / ".judge-probe-XXXXXX").string();
  // mkstemp writes the name it chose into probe, which is how unlink below finds the file.
  int fd = fs::is_directory(dir, error) ? mkstemp(probe.data()) : -1;
  if (fd < 0) {
    throw UsageError("cannot write " + what + ": folder '" + dir.string() +
                     "' is missing or not writable");
  }
  close(fd);
  unlink(probe.c_str());
}

void CheckJsonPath(const std::string& path) {
  std::error_code error;
  if (fs::is_directory(path, error)) {
    throw UsageError("cannot write " + path + ": it is a folder");
  }
  // Only the folder is probed; an existing file at path is neither opened nor emptied.
  CheckWritableFolder(fs::path(path).parent_path(), path);
}

void PrepareSolution(Session& session) {
  const Options& options = session.options;
  session.programs.solution = CheckedProgram(ProgramPath(options.solution), "solution");
  // Needs the checked path stored just above, not the name as the user gave it.
  if (!options.isolate && TalksToAnInteractor(session.programs.solution)) {
    throw UsageError(options.solution + " talks to an interactor: judge it with --isolate");
  }
  if (options.stopwatch) {
    fs::path dir = options.stopwatch_dir ? fs::path(*options.stopwatch_dir) : OwnFolder();
    session.programs.stopwatch_start =
        CheckedProgram((dir / "stopwatch_start").string(), "stopwatch program");
    session.programs.stopwatch_read =
        CheckedProgram((dir / "stopwatch_read").string(), "stopwatch program");
  }
  session.limits = LimitsOf(options);
}

Limits LimitsOf(const Options& options) {
  // The memory limit goes from MiB to KiB: 256 becomes 262144. A wall limit that was not given is
  // derived from the time limit.
  return {options.time_limit_s, options.memory_limit_mib * 1024,
          options.wall_limit_s.value_or(DefaultWallLimitS(options.time_limit_s))};
}

namespace {

// What the solution must never see: the kit's shared files (the bundled
// tests among them), the folder of the tests judged and, where links lead,
// the folder of each test file. The tests are read from the folder, since
// a task's sessions do not hold them.
void HideTheTests(const Session& session, SandboxFiles& files) {
  HideFromSandbox(files, KitShared(""));
  if (session.tests_folder.empty()) return;
  HideFromSandbox(files, session.tests_folder);
  std::error_code error;
  // The folder's own path is already hidden by now; without a readable folder there are no test
  // names to follow.
  if (!fs::is_directory(session.tests_folder, error)) return;
  for (const std::string& name : TestNames(session.tests_folder)) {
    HideFromSandbox(files, (fs::path(session.tests_folder) / name).string());
  }
}

}  // namespace

void PrepareIsolation(Session& session) {
  IsolatedSetup setup;
  // Both programs are checked before any copy is made, so a throw here leaves nothing to remove.
  setup.interactor = CheckedProgram((OwnFolder() / "interactor").string(), "interactor");
  std::string init = CheckedProgram((OwnFolder() / "sandbox_init").string(), "sandbox program");
  try {
    setup.sandbox = PrepareSandboxFiles(init, session.programs.solution);
    AddScriptSupport(setup.sandbox, session.programs.solution,
                     session.stubs.empty() ? KitShared("stubs") : session.stubs);
  } catch (const std::runtime_error& error) {
    // The copies may be half made when the script's support fails. If PrepareSandboxFiles itself
    // threw, setup.sandbox is still empty.
    RemoveSandboxFiles(setup.sandbox);
    throw UsageError(error.what());
  }
  try {
    HideTheTests(session, setup.sandbox);
  } catch (const std::runtime_error& error) {
    RemoveSandboxFiles(setup.sandbox);
    throw UsageError(std::string("--isolate: ") + error.what());
  }
  setup.limits = SandboxLimitsFor(session.limits);
  setup.keep_work = session.options.keep_dir.has_value();
  setup.stdio_channel = session.options.stdio;
  // Tried last, when the stub and the hidden paths are already part of the setup, so the trial is
  // given the same files as the runs.
  std::string problem = SandboxProblem(setup.sandbox, setup.limits);
  if (!problem.empty()) {
    RemoveSandboxFiles(setup.sandbox);
    throw UsageError("--isolate: " + problem);
  }
  // Stored only after every step has succeeded; each failure above removes the copies and leaves
  // session.isolated as it was.
  session.isolated = setup;
}

bool Failed(const TestReport& r) {
  return r.verdict != Verdict::Passed && r.verdict != Verdict::Skipped &&
         r.verdict != Verdict::BadTest;
}

TestReport JudgeOne(const Session& session, const TestCase& test) {
  const Options& options = session.options;
  // A test with N equal to the maximum is still judged. This return comes before any run, so there
  // is no folder to keep or remove.
  if (options.max_n && test.size.n > *options.max_n) {
    return SkippedTest(test, "N > " + std::to_string(*options.max_n));
  }
  TestReport report;
  try {
    SolutionRunner runner = PlainRunner(session.programs.solution, session.limits, StopRequested);
    if (session.isolated) {
      // Holds the session by reference, which is enough because the runner does not outlive this
      // block.
      runner = {JudgedAs::Isolated, [&session](const std::string& folder) {
                  IsolatedRun run = RunIsolated(*session.isolated, folder, StopRequested);
                  return SolutionOutcome{run.solution, run.message, run.last_test};
                }};
    }
    report = RunTest(test, session.programs, session.limits, StopRequested, runner);
  } catch (const std::exception& error) {
    // Caught here because an exception that left a worker thread would end the whole process.
    report = SkippedTest(test, error.what());
    report.verdict = Verdict::NoVerdict;
  }
  if (!test.problem.empty()) {
    // The grader refuses the test, so whatever the run did is not the
    // solution's verdict.
    std::string ran = VerdictName(report.verdict);
    report.message = test.problem + " (the run: " + ran +
                     (report.message.empty() ? "" : ", " + report.message) + ")";
    report.verdict = Verdict::BadTest;
  }
  // Judged on the final verdict: a bad test does not count as failed, so its folder is kept only
  // with keep_all. After a stop request no folder is kept.
  bool keep = options.keep_dir && (options.keep_all || Failed(report)) && !StopRequested;
  KeepOrRemoveFolder(report, keep ? *options.keep_dir : "");
  return report;
}

size_t JobCount(const Options& options) {
  // hardware_concurrency may return 0 when the number is unknown, hence at least one job.
  return options.jobs > 0 ? static_cast<size_t>(options.jobs)
                          : std::max(1u, std::thread::hardware_concurrency());
}

void RunJobs(size_t count, size_t jobs, const std::function<void(size_t)>& job) {
  std::atomic<size_t> next{0};
  auto worker = [&] {
    // The stop is checked before an index is taken, and the atomic increment gives each index to
    // one worker. Jobs already begun run to their end. The job is called from several threads at
    // once, so what it shares must allow that.
    for (size_t i; !StopRequested && (i = next++) < count;) job(i);
  };
  std::vector<std::thread> threads;
  // No more threads than indexes: 3 tests with 8 jobs start 3 threads, and a count of 0 starts
  // none.
  for (size_t t = 0; t < std::min(jobs, count); t++) threads.emplace_back(worker);
  for (std::thread& thread : threads) thread.join();
}

}  // namespace judge
