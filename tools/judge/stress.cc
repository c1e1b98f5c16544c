// judge stress: the search for a failing test among random ones, its
// shrinking, and the report: the smallest failing test in the --out file,
// its facts on standard output and in the JSON file.
#include "tools/judge/stress.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <unordered_set>

#include "tools/gentest/robber_placement.h"
#include "tools/judge/child_process.h"
#include "tools/judge/files.h"
#include "tools/judge/report.h"
#include "tools/judge/session.h"
#include "tools/judge/shown_text.h"
#include "tools/judge/stop_signals.h"
#include "tools/judge/stress_options.h"
#include "tools/judge/stress_search.h"
#include "tools/judge/stress_tests.h"

namespace judge {

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
using gentest::Kinds;

// What shrinking remembers of the tests that did not fail as wanted, so
// that a test met again is not judged again; forgotten past this size.
constexpr size_t MaxRememberedBytes = 64 << 20;

// Robbers listed on standard output; the file and the JSON have them all.
constexpr size_t MaxRobbersShown = 40;

// A test kept with the report of the run that failed it, so that the texts and the JSON are made
// without judging it again.
struct FailingTest {
  Kinds kinds;
  TestReport report;
};

// Search fills the first part and sets first and smallest together; Shrink then replaces only
// smallest. So either both are set or neither is, and the reports rely on that when they test just
// one of them.
struct StressRun {
  uint64_t seed = 0;
  uint64_t tests_run = 0;       // in the search
  double search_seconds = 0;
  std::optional<FailingTest> first;     // the search's first failing test
  uint64_t first_index = 0;             // its number in the search, from 0
  std::optional<FailingTest> smallest;  // the smallest failing test so far
  uint64_t shrink_runs = 0;
  bool minimal = false;  // shrinking ended: no smaller test fails the same way
};

// Whether the file holds exactly the bytes judge stress writes for the
// test it holds: only such a file is replaced without --force.
bool WrittenByStress(const std::string& bytes) {
  // The test is read and written out again, then compared byte for byte. A valid test with other
  // spacing differs from its own rewriting, so a file made by hand is normally kept.
  input_reader::Reading reading = input_reader::ReadInput(bytes);
  if (reading.outcome != input_reader::Outcome::Accepted) return false;
  return gentest::TestText(Kinds(reading.kinds.begin(), reading.kinds.end())) == bytes;
}

// "" when the --out file may be written, else why not.
std::string OutFileProblem(const StressOptions& options) {
  std::error_code error;
  // symlink_status does not follow links, so a symbolic link counts as something other than a
  // regular file and is refused without --force, whatever it points to.
  fs::file_status status = fs::symlink_status(options.out, error);
  if (status.type() == fs::file_type::not_found || options.force) return "";
  if (status.type() != fs::file_type::regular) {
    return "--out " + options.out + " exists and is not a file";
  }
  // A file that cannot be read gives no bytes and falls through to the refusal below.
  std::optional<std::string> bytes = ReadWholeFile(options.out);
  if (bytes && WrittenByStress(*bytes)) return "";
  return "--out " + options.out +
         " exists and is not a test judge stress wrote; --force replaces it";
}

uint64_t ChosenSeed() {
  std::random_device device;
  uint64_t time = static_cast<uint64_t>(Clock::now().time_since_epoch().count());
  // Two draws fill the high and low halves and the clock is mixed in. The remainder keeps the seed
  // to at most 12 digits, short enough to type after --seed.
  return ((static_cast<uint64_t>(device()) << 32) ^ device() ^ time) % 1000000000000ull;
}

std::string Fixed(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A line on standard error, only when it is a terminal, redrawn at most
// ten times a second; the caller holds the lock of what it shows.
class ProgressLine {
 public:
  ProgressLine() : shown_(isatty(2) == 1) {}

  void Show(const std::string& text) {
    Clock::time_point now = Clock::now();
    // A text that comes too soon is dropped, not kept for later, so the line may lag behind the
    // counters.
    if (!shown_ || now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    // The return and the erase come first, so that a shorter text leaves no tail of the longer one
    // before it.
    std::fprintf(stderr, "\r\033[Kjudge stress: %s", text.c_str());
  }

  void Clear() {
    if (shown_) std::fputs("\r\033[K", stderr);
  }

 private:
  bool shown_;
  Clock::time_point last_;
};

// Judges kinds; none when a stop came during the run, whose verdict then
// says nothing of the solution.
std::optional<TestReport> JudgeUnlessStopped(const Session& session, const std::string& name,
                                             const Kinds& kinds) {
  TestReport report = JudgeOne(session, AsTestCase(name, kinds));
  // Read after the run, not before: a stop that came while the solution ran may have ended that
  // run itself.
  if (StopRequested) return std::nullopt;
  return report;
}

// Judges the tests numbered k through FirstFailing, which may call the lambdas from several
// threads. The mutex guards the counter, the failures and the progress line, and the results are
// read without it once FirstFailing has returned.
void Search(const Session& session, const StressOptions& options, StressRun& run) {
  std::mutex mutex;
  ProgressLine progress;
  // Jobs running side by side may each find a failure, so they are kept by number until
  // FirstFailing says which one counts.
  std::map<uint64_t, FailingTest> failures;
  const Clock::time_point start = Clock::now();
  const auto deadline = start + std::chrono::duration<double>(options.seconds);
  // The first lambda tells whether test k may start. The clock is looked at there and not during a
  // run, so a test begun just before the deadline is still judged to its end.
  std::optional<uint64_t> first = FirstFailing(
      JobCount(session.options),
      [&](uint64_t k) { return (!options.count || k < *options.count) && Clock::now() < deadline; },
      [&](uint64_t k) {
        // The test depends only on the seed, k and max_n, not on the thread or the moment, and so
        // the same seed gives the same tests under any number of jobs.
        Kinds kinds = StressTest(run.seed, k, options.max_n);
        std::optional<TestReport> report =
            JudgeUnlessStopped(session, "test " + std::to_string(k + 1), kinds);
        // Returned before the counter is raised: a run cut short is not among tests_run.
        if (!report) return TryOutcome::CutShort;
        // Taken only after the judging, since holding it during a run would make the jobs wait for
        // each other.
        std::lock_guard<std::mutex> lock(mutex);
        run.tests_run++;
        progress.Show(std::to_string(run.tests_run) + " random tests judged, " +
                      Fixed(SecondsSince(start), 0) + " s");
        if (!Failed(*report)) return TryOutcome::Passes;
        // Must be stored before Fails is returned, because the lookup after the search expects an
        // entry for the number it gets.
        failures.emplace(k, FailingTest{std::move(kinds), std::move(*report)});
        return TryOutcome::Fails;
      });
  run.search_seconds = SecondsSince(start);
  progress.Clear();
  if (first) {
    run.first_index = *first;
    run.first = run.smallest = failures.at(*first);
  }
}

// Removes suspects from the smallest failing test while the solution still
// fails the smaller test with the same verdict; run.smallest is always a
// failing test, so a stop leaves the smallest found so far.
void Shrink(const Session& session, StressRun& run) {
  // Fixed once from the search's failure, so that shrinking cannot drift to a test that fails for
  // another reason. The caller must have set run.smallest.
  const Verdict wanted = run.smallest->report.verdict;
  std::unordered_set<std::string> not_failing;
  size_t remembered = 0;
  std::mutex mutex;
  ProgressLine progress;
  // Each round tries the tests made from the current smallest, takes the one FirstFailing returns
  // and starts again from it. The loop ends when a round finds none or a stop comes.
  while (!StopRequested) {
    SmallerTests smaller(run.smallest->kinds);
    std::map<uint64_t, FailingTest> failures;
    std::optional<uint64_t> found = FirstFailing(
        JobCount(session.options), [&](uint64_t i) { return i < smaller.Count(); },
        [&](uint64_t i) {
          Kinds kinds = smaller.Test(i);
          // The kinds themselves are the key, so a test reached again by another order of removals
          // is recognised.
          std::string key(kinds.begin(), kinds.end());
          {
            // This block ends before the judging, so the lock is not held while the solution runs.
            // Two jobs may therefore judge the same test at once, which costs a run but changes no
            // result.
            std::lock_guard<std::mutex> lock(mutex);
            // Passes means here that the test does not fail as wanted. A remembered test costs no
            // run and is not counted in shrink_runs.
            if (not_failing.count(key) != 0) return TryOutcome::Passes;
          }
          std::optional<TestReport> report =
              JudgeUnlessStopped(session, "smaller test", kinds);
          if (!report) return TryOutcome::CutShort;
          std::lock_guard<std::mutex> lock(mutex);
          run.shrink_runs++;
          progress.Show("shrinking: N = " + std::to_string(run.smallest->kinds.size()) + " fails, " +
                        std::to_string(run.shrink_runs) + " runs");
          // A failure with a different verdict is treated like a pass and remembered as one.
          if (report->verdict == wanted) {
            failures.emplace(i, FailingTest{std::move(kinds), std::move(*report)});
            return TryOutcome::Fails;
          }
          // Only the bytes of the keys are counted, not what the set itself takes. Forgetting them
          // all is harmless: a test met again is just judged again.
          if (remembered > MaxRememberedBytes) {
            not_failing.clear();
            remembered = 0;
          }
          remembered += key.size();
          not_failing.insert(std::move(key));
          return TryOutcome::Passes;
        });
    if (!found) {
      // A round without a find proves something only when it was not cut short, so a stop leaves
      // minimal false.
      run.minimal = !StopRequested;
      break;
    }
    // Done between rounds, when no job is reading run.smallest. The number found is good for this
    // round only, since the next one builds its own list of smaller tests.
    run.smallest = failures.at(*found);
  }
  progress.Clear();
}

// A word the shell reads as itself.
std::string ShellWord(const std::string& word) {
  // An empty word is not plain either: it becomes '' and so stays an argument of its own.
  bool plain = !word.empty() && word.find_first_not_of(
                                    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                    "0123456789_./=+:,@%-") == std::string::npos;
  if (plain) return word;
  std::string quoted = "'";
  // A quote cannot stand inside single quotes, so it closes them, adds an escaped quote and opens
  // them again: it's becomes 'it'\''s'.
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string Seconds(double s) {
  char text[32];
  // %g drops needless zeros, so 2.0 becomes 2 and 0.5 stays 0.5.
  std::snprintf(text, sizeof text, "%g", s);
  return text;
}

// The judge command that judges the --out file as this run judged it.
std::string ReplayCommand(const StressOptions& options, const fs::path& judge_folder) {
  // Only limits that differ from the defaults are named, which keeps the command short. The wall
  // limit is optional and is named whenever it was given.
  const Options& judge = options.judge;
  const Options defaults;
  std::string command = ShellWord((judge_folder / "judge").string());
  if (judge.isolate) command += " --isolate";
  if (judge.time_limit_s != defaults.time_limit_s) {
    command += " --time-limit " + Seconds(judge.time_limit_s);
  }
  if (judge.wall_limit_s) command += " --wall-limit " + Seconds(*judge.wall_limit_s);
  if (judge.memory_limit_mib != defaults.memory_limit_mib) {
    command += " --memory-limit " + std::to_string(judge.memory_limit_mib);
  }
  return command + " " + ShellWord(judge.solution) + " " + ShellWord(options.out);
}

std::string RobbersText(const Kinds& kinds) {
  std::vector<int> robbers = RobberNumbers(kinds);
  if (robbers.empty()) return "none";
  std::string text;
  // With 43 robbers this lists 40, and the text then ends with "... (3 more)".
  for (size_t i = 0; i < robbers.size() && i < MaxRobbersShown; i++) {
    text += (i == 0 ? "" : ", ") + std::to_string(robbers[i]);
  }
  if (robbers.size() > MaxRobbersShown) {
    text += ", ... (" + std::to_string(robbers.size() - MaxRobbersShown) + " more)";
  }
  return text;
}

std::string SizeText(const Kinds& kinds) {
  size_t robbers = RobberNumbers(kinds).size();
  return "N = " + std::to_string(kinds.size()) + ", " + std::to_string(robbers) +
         (robbers == 1 ? " robber" : " robbers");
}

std::string VerdictLine(const TestReport& report) {
  // The message goes through ShownLine, so it stays on the verdict's line and brings no raw
  // control character to the terminal.
  return VerdictName(report.verdict) +
         (report.message.empty() ? std::string() : ": " + ShownLine(report.message));
}

std::string SearchText(const StressRun& run, const StressOptions& options, bool interrupted) {
  std::string text = std::to_string(run.tests_run) + " random tests in " +
                     Fixed(run.search_seconds, 2) + " s (seed " + std::to_string(run.seed) +
                     ", N up to " + std::to_string(options.max_n) + ")";
  // Without a failing test, an interrupted search may not claim that every test passed, as planned
  // ones may not have run.
  if (!run.first) {
    return text + (interrupted ? ", interrupted: no failing test so far\n"
                               : ": every one passed\n");
  }
  // Numbers are shown from 1, as in the names Search gives its tests: index 0 is test 1.
  return text + "; test " + std::to_string(run.first_index + 1) +
         " failed: " + SizeText(run.first->kinds) + ", " + VerdictName(run.first->report.verdict) +
         "\n";
}

std::string ShrinkText(const StressRun& run, bool interrupted, const std::string& written,
                       const std::string& replay) {
  // Minimal is asked first, so a stop that comes after the shrinking has ended does not make its
  // result look unfinished.
  std::string text = "shrunk in " + std::to_string(run.shrink_runs) + " runs" +
                     (run.minimal ? ": no test one removal smaller fails the same way"
                      : interrupted ? ", interrupted before the end"
                                    : "") +
                     "\n";
  text += "smallest failing test: " + SizeText(run.smallest->kinds) + "\n";
  text += "  robbers: " + RobbersText(run.smallest->kinds) + "\n";
  text += "  verdict: " + VerdictLine(run.smallest->report) + "\n";
  text += written.empty() ? "  not written\n" : "  written to " + written + "\n";
  return text + "replay: " + replay + "\n";
}

std::string JsonFailure(const FailingTest& test) {
  std::string json = JsonTestOf(test.report);
  std::string robbers;
  for (int robber : RobberNumbers(test.kinds)) robbers += (robbers.empty() ? "" : ", ") + std::to_string(robber);
  // Puts the list before the last character, so JsonTestOf's text must end with its closing brace
  // and nothing after it. Robbers 2 and 5 add "robbers_at": [2, 5] as the last member.
  json.insert(json.size() - 1, ", \"robbers_at\": [" + robbers + "]");
  return json;
}

std::string JsonText(const StressRun& run, const StressOptions& options, bool interrupted,
                     const std::string& written, const std::string& replay) {
  // The keys are the same for every outcome: what does not exist, such as a failure or a written
  // file, is null, so a reader need not test for missing keys.
  std::string json = "{\"solution\": " + JsonStringOf(options.judge.solution);
  json += ", \"seed\": " + std::to_string(run.seed);
  json += ", \"max_n\": " + std::to_string(options.max_n);
  json += ",\n \"tests_run\": " + std::to_string(run.tests_run);
  json += ", \"search_seconds\": " + Fixed(run.search_seconds, 3);
  json += ", \"found\": " + std::string(run.first ? "true" : "false");
  json += ", \"interrupted\": " + std::string(interrupted ? "true" : "false");
  json += ",\n \"first_failure\": " + (run.first ? JsonFailure(*run.first) : "null");
  json += ",\n \"shrink_runs\": " + std::to_string(run.shrink_runs);
  json += ", \"locally_minimal\": " + std::string(run.minimal ? "true" : "false");
  json += ",\n \"smallest_failure\": " + (run.smallest ? JsonFailure(*run.smallest) : "null");
  json += ",\n \"out\": " + (written.empty() ? "null" : JsonStringOf(written));
  json += ", \"replay\": " + (run.smallest ? JsonStringOf(replay) : "null");
  return json + "}\n";
}

// Checks what can be checked before anything runs; throws UsageError.
void Prepare(Session& session, const StressOptions& options) {
  PrepareSolution(session);
  // Asked before the search, so that a wrong --out does not cost a whole run before it is
  // reported.
  std::string problem = OutFileProblem(options);
  if (!problem.empty()) throw UsageError(problem);
  CheckJsonPath(options.out);
  if (options.judge.json_file) CheckJsonPath(*options.judge.json_file);
  if (options.judge.isolate) PrepareIsolation(session);  // last: it leaves files to remove
}

// Writes the reports; returns the exit status.
int WriteReports(const StressRun& run, const StressOptions& options, const fs::path& judge_folder) {
  // Read once, so that the exit status, the texts and the JSON agree even if a signal comes while
  // they are written.
  bool interrupted = StopRequested;
  // A stop outranks a failing test: SIGINT, signal 2, gives 130 even when one was found.
  int status = interrupted ? 128 + StopSignal : run.smallest ? 1 : 0;
  std::string written, replay = ReplayCommand(options, judge_folder);
  if (run.smallest) {
    // Asked again, because the file may have appeared or changed while the tests ran.
    std::string problem = OutFileProblem(options);
    try {
      if (!problem.empty()) throw std::runtime_error(problem);
      WriteWholeFile(options.out, gentest::TestText(run.smallest->kinds));
      // Set only after the write has succeeded; left empty, it makes the text say "not written"
      // and the JSON null.
      written = options.out;
    } catch (const std::exception& error) {
      std::fprintf(stderr, "judge stress: the smallest failing test is not written: %s\n",
                   error.what());
      // Replaces the 1 or the signal's status, but the reports below are still made, so the test's
      // facts are not lost.
      status = 2;
    }
  }
  // When a test failed, StressMain has already printed the search's line before shrinking, so only
  // the shrinking is told here.
  if (run.smallest) std::fputs(ShrinkText(run, interrupted, written, replay).c_str(), stdout);
  else std::fputs(SearchText(run, options, interrupted).c_str(), stdout);
  std::fflush(stdout);
  if (options.judge.json_file) {
    try {
      WriteWholeFile(*options.judge.json_file, JsonText(run, options, interrupted, written, replay));
    } catch (const std::exception& error) {
      std::fprintf(stderr, "judge stress: %s\n", error.what());
      status = 2;
    }
  }
  if (interrupted) {
    std::fprintf(stderr, "judge stress: interrupted by %s\n", SignalAbbreviation(StopSignal).c_str());
  }
  return status;
}

}  // namespace

int StressMain(const std::vector<std::string>& args, const fs::path& judge_folder) {
  StressOptions options;
  Session session;
  try {
    options = ParseStressOptions(args);
    // Help ends here, before the solution is prepared or any file is looked at.
    if (options.help) {
      std::fputs(StressHelpText, stdout);
      return 0;
    }
    session.options = options.judge;
    Prepare(session, options);
  } catch (const UsageError& error) {
    std::fprintf(stderr, "judge stress: %s\n", error.what());
    return 2;
  }
  if (!options.judge.isolate) std::fputs("judge stress: " JUDGE_PLAIN_MODE_NOTE "\n", stderr);
  StressRun run;
  run.seed = options.seed.value_or(ChosenSeed());
  // Printed and flushed before the first test, so that the seed is known even if the judge is
  // ended at once later.
  std::printf("judge stress: seed %llu%s\n", static_cast<unsigned long long>(run.seed),
              options.seed ? "" : " (chosen; --seed repeats this run)");
  std::fflush(stdout);
  Search(session, options, run);
  if (run.smallest) {
    // Shown before the shrinking, which can take a while.
    std::fputs(SearchText(run, options, StopRequested).c_str(), stdout);
    std::fflush(stdout);
    // Works on run.smallest, which Search has set to the first failing test; if a stop has already
    // come, it returns at once and that test is reported.
    Shrink(session, run);
  }
  // Only after Search and Shrink, whose isolated runs need these files, and before the reports, so
  // that a failed write leaves none behind.
  if (session.isolated) RemoveSandboxFiles(session.isolated->sandbox);
  ReapAllOrphans();
  return WriteReports(run, options, judge_folder);
}

}  // namespace judge
