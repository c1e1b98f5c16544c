// The judge command: runs a solution on every test of a test set and
// reports verdicts, Test calls, times and peak memory; its subcommands
// come from the judge library (tools/judge) and the export library
// (tools/export), which builds on it.
//
//   judge [options] SOLUTION [TESTS]
//   judge export cms|kattis DIR [TESTS|TASK] (export_command.h)
//   judge task [options] [TASK]            (task_command.h)
//   judge stress [options] SOLUTION        (stress.h)
//
// Exit status 0 when every test that ran passed, 1 when some did not or
// none ran, 2 for a usage or set-up error, found before anything runs.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "tools/export/export_command.h"
#include "tools/judge/child_process.h"
#include "tools/judge/files.h"
#include "tools/judge/options.h"
#include "tools/judge/html_report.h"
#include "tools/judge/progress.h"
#include "tools/judge/report.h"
#include "tools/judge/result_cache.h"
#include "tools/judge/session.h"
#include "tools/judge/stop_signals.h"
#include "tools/judge/stress.h"
#include "tools/judge/task_command.h"

namespace fs = std::filesystem;

namespace {

using judge::KitShared;
using judge::OwnFolder;
using judge::Session;

const std::atomic<bool>& Interrupted = judge::StopRequested;

Session PrepareSession(const judge::Options& options) {
  Session session;
  session.options = options;
  judge::PrepareSolution(session);

  std::string tests = options.tests ? *options.tests : KitShared("tests");
  session.tests = judge::LoadTestSet(tests);
  session.tests_folder = tests;
  if (!options.allow_bad_tests) judge::RefuseBadTests(session.tests, tests);

  if (options.json_file) judge::CheckJsonPath(*options.json_file);
  if (options.html_file) judge::CheckJsonPath(*options.html_file);
  if (options.keep_dir) {
    std::error_code error;
    fs::create_directories(*options.keep_dir, error);
    judge::CheckWritableFolder(*options.keep_dir, "into --keep folder " + *options.keep_dir);
  }
  if (options.isolate) judge::PrepareIsolation(session);  // last: it leaves files to remove
  return session;
}

// The reports of the tests that finished, in name order: all of them
// unless a signal ended the run.
std::vector<judge::TestReport> JudgeAll(const Session& session, judge::JudgeCache* cache) {
  std::vector<judge::TestReport> reports(session.tests.size());
  std::vector<char> finished(reports.size(), 0);
  std::string key;
  try {
    if (cache != nullptr) key = judge::SessionKey(session);
  } catch (const std::runtime_error& error) {
    std::fprintf(stderr, "judge: %s; judging without the cache\n", error.what());
    cache = nullptr;
  }
  judge::Progress progress(reports.size(), "tests");
  judge::RunJobs(reports.size(), judge::JobCount(session.options), [&](size_t i) {
    reports[i] = judge::JudgeCached(cache, session, key, session.tests[i]);
    finished[i] = !Interrupted;  // a run the interrupt killed did not finish
    bool failed = judge::Failed(reports[i]);
    if (finished[i]) progress.Done(failed, failed ? judge::FailureLine(reports[i]) : "");
  });
  progress.Clear();
  std::vector<judge::TestReport> done;
  for (size_t i = 0; i < reports.size(); i++) {
    if (finished[i]) done.push_back(std::move(reports[i]));
  }
  return done;
}

// The commands after "judge": each takes the arguments after its name and
// the judge's own folder, and returns the exit status.
struct Subcommand {
  const char* name;
  int (*main)(const std::vector<std::string>& args, const fs::path& judge_folder);
};
const Subcommand Subcommands[] = {
    {"export", judge_export::ExportMain},
    {"task", judge::TaskMain},
    {"stress", judge::StressMain},
};

int Main(const std::vector<std::string>& args) {
  for (const Subcommand& command : Subcommands) {
    if (!args.empty() && args[0] == command.name) {
      return command.main({args.begin() + 1, args.end()}, OwnFolder());
    }
  }
  Session session;
  try {
    judge::Options options = judge::ParseOptions(args);
    if (options.help) {
      std::fputs(judge::HelpText.c_str(), stdout);
      return 0;
    }
    session = PrepareSession(options);
  } catch (const judge::UsageError& error) {
    std::fprintf(stderr, "judge: %s\n", error.what());
    return 2;
  }
  if (!session.options.isolate) std::fputs("judge: " JUDGE_PLAIN_MODE_NOTE "\n", stderr);

  std::unique_ptr<judge::JudgeCache> cache = judge::OpenCache(session.options, "", "judge");
  std::vector<judge::TestReport> reports = JudgeAll(session, cache.get());
  if (session.isolated) judge::RemoveSandboxFiles(session.isolated->sandbox);
  judge::ReapAllOrphans();
  // Read once: a signal now asks nothing more (a second one ends the judge).
  const bool interrupted = Interrupted;
  const std::string signal = judge::SignalAbbreviation(judge::StopSignal);
  if (cache && !interrupted) cache->Tidy();
  std::string keep_dir = session.options.keep_dir.value_or("");
  std::fputs(judge::TableText(reports).c_str(), stdout);
  std::fputs((interrupted ? judge::InterruptedSummaryLine(reports, session.tests.size(), signal, keep_dir)
                          : judge::SummaryLine(reports, keep_dir)).c_str(), stdout);
  std::fflush(stdout);
  try {
    if (session.options.json_file) {
      judge::WriteWholeFile(*session.options.json_file,
                            judge::JsonText(session.options.solution, reports, !interrupted));
    }
    if (session.options.html_file && !interrupted) {
      judge::WriteWholeFile(*session.options.html_file, judge::SolutionHtml(session, reports));
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "judge: %s\n", error.what());
    return interrupted ? 128 + judge::StopSignal : 2;
  }
  if (interrupted) {
    std::fprintf(stderr, "judge: interrupted by %s\n", signal.c_str());
    return 128 + judge::StopSignal;
  }
  judge::Tally tally = judge::TallyOf(reports);
  if (tally.passed + tally.failed == 0) {
    std::fputs("judge: not one test was judged: all were skipped or bad tests\n", stderr);
    return 1;
  }
  return tally.failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  judge::InstallStopHandlers();
  judge::EnableOrphanReaping();
  return Main(std::vector<std::string>(argv + 1, argv + argc));
}
