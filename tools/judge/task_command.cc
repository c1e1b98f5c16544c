// judge task: reads and checks the task folder, builds every solution in a
// scratch build folder, judges every (solution, test) pair under
// --isolate in one pool of jobs, and prints the matrix.
#include "tools/judge/task_command.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "tools/judge/build_cache.h"
#include "tools/judge/files.h"
#include "tools/judge/html_report.h"
#include "tools/judge/options.h"
#include "tools/judge/pair_queue.h"
#include "tools/judge/progress.h"
#include "tools/judge/result_cache.h"
#include "tools/judge/report.h"
#include "tools/judge/session.h"
#include "tools/judge/shown_text.h"
#include "tools/judge/stop_signals.h"
#include "tools/judge/task_report.h"

namespace fs = std::filesystem;

namespace judge {

// The defaults, compiler flags and exit statuses are written out by hand here, so a change to
// BuildRules or to what TaskMain returns has to be repeated in this text.
const char* const TaskHelpText =
    "Usage: judge task [options] [TASK]\n"
    "\n"
    "Judges every solution of the task folder TASK (default: the current\n"
    "folder) over every test of TASK/tests, each in the sandbox against the\n"
    "interactor (as judge --isolate), and holds each to the rule of its\n"
    "folder under TASK/solutions:\n"
    "  accepted/             must pass every test\n"
    "  wrong_answer/         must get \"not passed\" on some test, with no\n"
    "                        limit or run-time error anywhere\n"
    "  time_limit_exceeded/  must hit the time limit on some test, and\n"
    "                        otherwise pass\n"
    "  run_time_error/       must end with a run-time error (or no verdict)\n"
    "                        on some test, and otherwise pass\n"
    "A solution is a source (.cpp or .cc C++, .c C, .pas Pascal, .py Python\n"
    "3), a folder of sources of one program, or a ready program. Sources are\n"
    "built with the kit's stub of their language, as contests build them:\n"
    "  g++ -std=gnu++17 -O2 -pipe -static    gcc -std=gnu11 -O2 -pipe -static\n"
    "  fpc -O2                               Python: run with the Python stub\n"
    "\n"
    "Options (as for judge):\n"
    "  --time-limit SECONDS  CPU time per test (default: the task's, 2)\n"
    "  --wall-limit SECONDS  wall time per test (default: 2 x the time limit + 1)\n"
    "  --memory-limit MIB    per test (default 256)\n"
    "  -j, --jobs N          runs at a time (default: one per core)\n"
    "  --json FILE           also write the results as JSON to FILE\n"
    "  --html FILE           also write a report to look at: one HTML page with\n"
    "                        the matrix, the breaking tests and plots of time\n"
    "                        and Test calls by N\n"
    "  --cache DIR           keep the results and builds in DIR (default:\n"
    "                        TASK/.judge-cache): a run judges only the pairs of\n"
    "                        a program and a test whose result is not there\n"
    "  --no-cache            neither read nor write the cache\n"
    "  --keep DIR            keep the folders of the runs that did not pass in\n"
    "                        DIR/<solution>/<test name>\n"
    "  --keep-all            with --keep: keep the folders of all runs\n"
    "  --allow-bad-tests     run the tests that the grader refuses too\n"
    "  --build-dir DIR       build into DIR/<number>/ and keep it there\n"
    "                        (default: a scratch folder, removed at the end)\n"
    "  -h, --help            this text\n"
    "\n"
    "Ctrl-C (or another ending signal) kills the runs and prints the matrix of\n"
    "what finished, the runs not made shown as -; the JSON and the page are\n"
    "written too, marked as not complete. A second one ends it at once.\n"
    "\n"
    "Exit status: 0 when every solution matches its folder's rule, 1 when one\n"
    "does not, 2 for a usage or set-up error (nothing is run then), 128 + the\n"
    "signal's number when a signal ended it.\n";

namespace {

// What a run of the command holds: the task, a session per solution that
// built, and the scratch build folder.
struct TaskRun {
  // options.tests holds the task folder itself, not its tests/ folder.
  Options options;
  std::string build_dir;          // kept; "": a scratch folder, removed
  TaskFolder task;
  std::string build_folder;
  // results.solutions, task.solutions and sessions share one index: element i of each is about the
  // same solution.
  TaskResults results;
  // Sized for all solutions, and left empty where the build failed or a stop request cut it short;
  // JudgeMatrix leaves the empty ones out.
  std::vector<std::optional<Session>> sessions;  // one per solution that built
  std::unique_ptr<JudgeCache> cache;  // none with --no-cache

  // Cleanup sits in the destructor so that it also happens when Prepare or BuildAll throws
  // UsageError halfway, with only some of the sandboxes made.
  ~TaskRun() {
    for (const std::optional<Session>& session : sessions) {
      if (session && session->isolated) RemoveSandboxFiles(session->isolated->sandbox);
    }
    std::error_code error;
    // build_folder is still "" when Prepare threw before making one, and a non-empty build_dir
    // marks a folder the user asked to keep. The error_code overload reports a failed removal
    // without throwing out of the destructor.
    if (!build_folder.empty() && build_dir.empty()) fs::remove_all(build_folder, error);
  }
};

// The command's own option, --build-dir DIR, taken out of args.
std::string TakeBuildDir(std::vector<std::string>& args) {
  // args is edited in place, so ParseOptionList never meets this option. When it is given twice,
  // the last value wins.
  std::string dir;
  for (size_t i = 0; i < args.size(); i++) {
    // What follows "--" is not an option, so a --build-dir there stays in args.
    if (args[i] == "--") break;
    size_t taken = 0;
    if (args[i] == "--build-dir") {
      // An empty value is refused because "" already means a scratch folder that is removed at the
      // end.
      if (i + 1 >= args.size() || args[i + 1].empty()) throw UsageError("option --build-dir needs a value");
      dir = args[i + 1];
      taken = 2;
    } else if (args[i].starts_with("--build-dir=")) {
      // 12 is the length of "--build-dir=".
      dir = args[i].substr(12);
      if (dir.empty()) throw UsageError("option --build-dir needs a value");
      taken = 1;
    }
    if (taken > 0) args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i + taken));
    // The next argument has moved to index i, so i steps back to meet it. With {"--build-dir",
    // "out", "t"} the erase leaves {"t"}, i wraps from 0 to the largest size_t, and the loop's i++
    // brings it back to 0; unsigned wrap-around is well defined.
    if (taken > 0) i--;
  }
  return dir;
}

Options ParseTaskOptions(std::vector<std::string> args, std::string& build_dir) {
  // Must come before ParseOptionList, which gets only what is left; args is a copy, so the
  // caller's list keeps the option.
  build_dir = TakeBuildDir(args);
  std::vector<std::string> positional;
  Options options = ParseOptionList(args, positional);
  // Returned before the checks below, so --help is answered even beside an option this command
  // refuses.
  if (options.help) return options;
  if (options.stopwatch) throw UsageError("judge task does not take --stopwatch");
  if (options.max_n) throw UsageError("judge task does not take --max-n");
  if (positional.size() > 1) throw UsageError("unexpected argument '" + positional[1] + "'");
  // The positional argument is the task folder; Prepare hands it to ReadTaskFolder.
  options.tests = positional.empty() ? "." : positional[0];
  options.isolate = true;
  return options;
}

// --build-dir: made when missing, refused inside the solutions, whose
// every entry is taken for a solution.
std::string BuildDirFolder(const std::string& dir, const TaskFolder& task) {
  std::error_code error;
  // weakly_canonical, as the folder may not exist yet: the part that exists has its symlinks
  // resolved, so a link into solutions/ is recognised too. solutions/ itself must exist for
  // canonical, hence the call after ReadTaskFolder.
  fs::path build = fs::weakly_canonical(fs::absolute(dir), error);
  fs::path solutions = fs::canonical(fs::path(task.path) / "solutions", error);
  // Compares whole path components, and build lies inside when solutions runs out first. With
  // /t/solutions, the folder /t/solutions/out is refused while /t/solutions2 passes, which a
  // comparison of plain strings would get wrong.
  auto [end, rest] = std::mismatch(solutions.begin(), solutions.end(), build.begin(), build.end());
  if (end == solutions.end()) {
    throw UsageError("--build-dir " + dir + " lies inside the task's solutions/ folder");
  }
  fs::create_directories(build, error);
  CheckWritableFolder(build, "into --build-dir folder " + dir);
  return build.string();
}

std::string MakeBuildFolder() {
  // mkdtemp overwrites the six X in place, so this must be a writable string, and afterwards it
  // holds the path of the folder made.
  std::string pattern = (fs::temp_directory_path() / "judge-task-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throw UsageError("cannot make a build folder in " + fs::temp_directory_path().string());
  }
  return pattern;
}

// Runs before any build, and the order matters: the task is read first because later steps use its
// solutions, tests and path, and the build folder comes late so that an earlier refusal leaves no
// scratch folder behind.
void Prepare(TaskRun& run) {
  const Options& options = run.options;
  run.task = ReadTaskFolder(*options.tests, options.allow_bad_tests);
  CheckCompilers(run.task.solutions);
  if (options.json_file) CheckJsonPath(*options.json_file);
  if (options.html_file) CheckJsonPath(*options.html_file);
  if (options.keep_dir) {
    std::error_code error;
    fs::create_directories(*options.keep_dir, error);
    CheckWritableFolder(*options.keep_dir, "into --keep folder " + *options.keep_dir);
  }
  // The returned path is not used; the call is here for its check, before time is spent on builds.
  CheckedProgram((OwnFolder() / "interactor").string(), "interactor");
  run.results.task = *options.tests;
  run.results.limits = LimitsOf(options);
  for (const TestCase& test : run.task.tests) run.results.tests.push_back(test.name);
  // From this assignment on, ~TaskRun has a scratch folder to remove if anything throws.
  run.build_folder = run.build_dir.empty() ? MakeBuildFolder() : BuildDirFolder(run.build_dir, run.task);
  run.cache = OpenCache(options, (fs::path(*options.tests) / TaskCacheFolder).string(), "judge task");
}

// A sandbox for a solution that built. Throws UsageError.
Session SessionFor(const TaskRun& run, const SolutionResult& result) {
  // Called from several jobs at once, so it only reads run and fills a session of its own.
  Session session;
  session.options = run.options;
  // solution.name includes its expectation folder: --keep out and accepted/a.cpp give
  // out/accepted/a.cpp, so equal file names under two expectations stay apart.
  if (run.options.keep_dir) session.options.keep_dir = *run.options.keep_dir + "/" + result.solution.name;
  session.limits = run.results.limits;
  session.stubs = result.build.stubs;
  session.tests_folder = run.task.path + "/tests";
  // The fields above and this one are filled before PrepareIsolation, which is given the whole
  // session.
  session.programs.solution = CheckedProgram(result.build.program, "solution " + result.solution.name);
  PrepareIsolation(session);
  if (session.options.keep_dir) {
    std::error_code error;
    fs::create_directories(*session.options.keep_dir, error);
  }
  return session;
}

// Builds every solution and makes its sandbox, all at once as jobs allow.
// Throws UsageError when a sandbox cannot be made.
void BuildAll(TaskRun& run) {
  const size_t count = run.task.solutions.size();
  // Both vectors get their full size before the jobs start: each job holds a reference to its own
  // element, and growing a vector later would move the elements away under it.
  run.results.solutions.resize(count);
  run.sessions.resize(count);
  std::string stubs = KitShared("stubs");
  // Guards problem and the storing into sessions; the results need no lock, as job i writes only
  // element i.
  std::mutex mutex;
  std::string problem;  // the first sandbox that could not be made
  for (size_t i = 0; i < count; i++) {
    run.results.solutions[i].solution = run.task.solutions[i];
    run.results.solutions[i].build_finished = false;  // until it has
  }
  Progress progress(count, "builds");
  RunJobs(count, JobCount(run.options), [&](size_t i) {
    SolutionResult& result = run.results.solutions[i];
    result.build = BuildCached(run.cache.get(), result.solution, i, run.build_folder, stubs, StopRequested);
    // Without this check a compiler killed by the signal would be shown as a compile error.
    // Returning here leaves build_finished false and the session empty.
    if (StopRequested) return;  // the interrupt may have killed the compiler
    result.build_finished = true;
    progress.Done(!result.build.ok, result.build.ok ? "" : ShownLine(result.solution.name) + ": compile error");
    if (!result.build.ok) return;
    try {
      // Made outside the lock, so that sandboxes are prepared in parallel; only the move into
      // sessions is locked.
      std::optional<Session> session = SessionFor(run, result);
      std::lock_guard<std::mutex> lock(mutex);
      run.sessions[i] = std::move(session);
    } catch (const UsageError& error) {
      std::lock_guard<std::mutex> lock(mutex);
      // The message is kept and thrown after the pool has ended, on the caller's thread, instead
      // of leaving a job as an exception. Later problems are dropped.
      if (problem.empty()) problem = error.what();
    }
  });
  progress.Clear();
  if (!problem.empty()) throw UsageError(problem);
}

// Every (solution, test) pair in one pool of jobs.
void JudgeMatrix(TaskRun& run) {
  // Maps a row of the pool to a solution's index. If solution 1 of 0, 1, 2 did not build, rows is
  // {0, 2} and pair.row 1 means solution 2.
  std::vector<size_t> rows;
  for (size_t i = 0; i < run.results.solutions.size(); i++) {
    if (!run.sessions[i]) continue;
    rows.push_back(i);
    SolutionResult& result = run.results.solutions[i];
    // Placeholders let jobs assign by test index in whatever order they end, and they are what
    // remains of the pairs an interrupt left out.
    for (const TestCase& test : run.task.tests) result.tests.push_back(SkippedTest(test, "not run"));
    result.finished.assign(run.task.tests.size(), 0);
  }
  // Each job keeps to one row (the sandbox it keeps serves one solution),
  // the rows at different tests (pair_queue.h): the largest tests of
  // different rows, which talk the most with the interactor, then seldom
  // run beside each other.
  std::vector<std::string> keys(run.sessions.size());
  // Indexed by solution, not by pool row. If one key cannot be made the cache is dropped for all
  // rows, so a partly filled keys is never used for a lookup, and JudgeTaskFolder has nothing to
  // tidy.
  try {
    for (size_t row : rows) keys[row] = run.cache ? SessionKey(*run.sessions[row]) : "";
  } catch (const std::runtime_error& error) {
    std::fprintf(stderr, "judge task: %s; judging without the cache\n", error.what());
    run.cache.reset();
  }
  const size_t tests = run.task.tests.size();
  Progress progress(rows.size() * tests, "runs");
  RunPairs(rows.size(), tests, JobCount(run.options), [&](MatrixPair pair) {
    size_t row = rows[pair.row], test = pair.test;
    TestReport report = JudgeCached(run.cache.get(), *run.sessions[row], keys[row], run.task.tests[test]);
    // Checked after the run, not before: the placeholder stays and finished remains 0, so a killed
    // run does not count as the solution's failure.
    if (StopRequested) return;  // a run the interrupt killed did not finish
    SolutionResult& result = run.results.solutions[row];
    // Judges this one cell only, for the progress line. A rule such as "must hit the time limit on
    // some test" needs the whole row and is left to AllAsExpected.
    bool breaks = !CellAllowed(result.solution.expected, CellOf(report));
    progress.Done(breaks, breaks ? ShownLine(result.solution.name) + ", " + FailureLine(report) : "");
    // Moved last, since CellOf and FailureLine above still read report.
    result.tests[test] = std::move(report);
    result.finished[test] = 1;
  });
  progress.Clear();
}

// Descriptor 1 is stdout, where the matrix goes. By the NO_COLOR convention a variable that is set
// but empty does not turn colours off.
bool ColourWanted() {
  const char* no_colour = std::getenv("NO_COLOR");
  return isatty(1) == 1 && (no_colour == nullptr || *no_colour == '\0');
}

}  // namespace

TaskResults JudgeTaskFolder(const Options& options, const std::string& build_dir) {
  // Its destructor runs after the results are copied for the caller, so a program path inside the
  // scratch folder no longer exists when the caller reads it.
  TaskRun run;
  run.options = options;
  run.build_dir = build_dir;
  Prepare(run);
  BuildAll(run);
  if (!StopRequested) JudgeMatrix(run);
  ReapAllOrphans();
  // Read once: a signal from now on asks nothing more (a second one ends
  // the judge). An interrupted run prunes nothing: it did not reach all.
  if (StopRequested) {
    // A non-empty interrupted_by is what TaskMain takes as the sign of an interrupted run.
    run.results.interrupted_by = SignalAbbreviation(StopSignal);
  } else if (run.cache) {
    run.cache->Tidy();
  }
  return run.results;
}

int TaskMain(const std::vector<std::string>& args, const fs::path& /*judge_folder*/) {
  // Declared outside the try because the reports below need both.
  TaskResults results;
  Options options;
  try {
    std::string build_dir;
    options = ParseTaskOptions(args, build_dir);
    if (options.help) {
      std::fputs(TaskHelpText, stdout);
      return 0;
    }
    results = JudgeTaskFolder(options, build_dir);
  } catch (const UsageError& error) {
    std::fprintf(stderr, "judge task: %s\n", error.what());
    return 2;
  }
  // Taken from the results, not from StopRequested, so a signal that comes while the reports are
  // written does not change the exit status.
  const bool interrupted = !results.interrupted_by.empty();
  std::fputs(MatrixText(results, ColourWanted()).c_str(), stdout);
  // Brings the matrix out before the messages on stderr when stdout is a buffered pipe or file.
  std::fflush(stdout);
  try {
    if (options.json_file) WriteWholeFile(*options.json_file, TaskJsonText(results));
    if (options.html_file) WriteWholeFile(*options.html_file, TaskHtml(results));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "judge task: %s\n", error.what());
    // A report that cannot be written gives 2 even though everything was judged, but an interrupt
    // takes precedence: SIGINT, number 2, gives 130.
    return interrupted ? 128 + StopSignal : 2;
  }
  if (interrupted) {
    std::fprintf(stderr, "judge task: interrupted by %s\n", results.interrupted_by.c_str());
    return 128 + StopSignal;
  }
  return AllAsExpected(results) ? 0 : 1;
}

}  // namespace judge
