// What one judge run over a test set holds (the options, the programs,
// the limits, the tests and the sandbox's setup), how it is checked before
// anything runs, and judging one test of it. The judge's commands share it.
#ifndef SUSPECTS_TOOLS_JUDGE_SESSION_H
#define SUSPECTS_TOOLS_JUDGE_SESSION_H

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/judge/isolated_run.h"
#include "tools/judge/options.h"
#include "tools/judge/test_folder.h"
#include "tools/judge/test_run.h"

namespace judge {

struct Session {
  Options options;
  Programs programs;
  Limits limits;
  std::vector<TestCase> tests;
  std::optional<IsolatedSetup> isolated;  // with --isolate
  std::string stubs;  // the language stubs a script's sandbox takes; "": the kit's
  std::string tests_folder;  // where the tests come from, hidden from the sandbox; "": none
};

// The folder of the judge's own program.
std::filesystem::path OwnFolder();

// The kit's shared files, in the build tree as under an install prefix.
std::string KitShared(const std::string& name);

// The program a name given to the judge stands for: a path, a file here,
// or else a bare name looked up on PATH, as a shell would; the name itself
// when it is not found there.
std::string ProgramPath(const std::string& name);

// An executable program at path, made absolute (the runs change folder).
// Throws UsageError naming `what` when it is missing or cannot run.
std::string CheckedProgram(const std::string& path, const std::string& what);

// A folder in which the judge can create files, and a JSON file it can
// write. Throw UsageError.
void CheckWritableFolder(const std::filesystem::path& folder, const std::string& what);
void CheckJsonPath(const std::string& path);

// The solution of session.options (a bare name looked up on PATH, as a
// shell would), the stopwatch programs when asked for, and the limits; into
// session.programs and session.limits. Throws UsageError.
void PrepareSolution(Session& session);

// The limits the options set, defaults filled in.
Limits LimitsOf(const Options& options);

// The interactor and sandbox_init beside the judge, the sandbox's copies
// of session.programs.solution, and a first empty sandbox to see that one
// can be made; into session.isolated. Throws UsageError.
void PrepareIsolation(Session& session);

// Not passed, at a limit or without a verdict: neither passed, skipped nor
// a bad test.
bool Failed(const TestReport& report);

// Runs one test of the session and keeps or removes its folder.
TestReport JudgeOne(const Session& session, const TestCase& test);

// -j N, or one job per core.
size_t JobCount(const Options& options);

// Calls job(0) to job(count - 1), `jobs` at a time on threads of their
// own, each index once, until all are done or a stop is requested.
void RunJobs(size_t count, size_t jobs, const std::function<void(size_t)>& job);

}  // namespace judge

#endif
