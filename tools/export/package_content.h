// What both packages hold, gathered once: the tests with what the kit's
// own programs make of them, the sample and its interaction, the limits,
// the contestants' files and the solutions, and where the kit keeps them.
#ifndef SUSPECTS_TOOLS_EXPORT_PACKAGE_CONTENT_H
#define SUSPECTS_TOOLS_EXPORT_PACKAGE_CONTENT_H

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tools/export/statement.h"
#include "tools/task/task_limits.h"
#include "tools/judge/task_folder.h"
#include "tools/judge/test_folder.h"

namespace judge_export {

// Where the kit keeps what a package copies, from the judge's own folder,
// in the build tree as under an install prefix.
struct KitFiles {
  std::filesystem::path export_dir;   // share/suspects-kit/export
  std::filesystem::path cms_manager;  // libexec/suspects-kit/cms_manager
  std::filesystem::path suspects;     // the linked programs beside the judge
  std::filesystem::path suspects_linear;
};

// What the system's package needs of them. Throws judge::UsageError
// naming what is missing.
KitFiles FindKitFiles(const std::filesystem::path& judge_folder, System system);

// The contestant's files of one language: copied from
// <export_dir>/stubs/<system>/<folder>/ (see PackagedStub) into CMS's sol/ (the one named cms_stub
// becomes the stub; a language without one is left out of the CMS
// package) and into Kattis's include/<kattis_language>/.
struct StubLanguage {
  const char* folder;
  const char* kattis_language;
  std::vector<const char*> files;
  const char* cms_stub;  // one of files, or nullptr when CMS has no stub for it
};
extern const std::vector<StubLanguage> StubLanguages;

// A stub's file as the system's package ships it: each system has its own
// copies, which speak the channel it gives.
std::filesystem::path PackagedStub(const KitFiles& kit, System system, const StubLanguage& language,
                                   const char* file);

// A solution shipped in both packages, as a contestant's source that
// needs only grader.h.
struct PackagedSolution {
  std::string file;              // its name in the package: "suspects_linear.cpp"
  std::string source;            // its text
  // The Kattis verdicts, which are the task folder's expectations: one per
  // test, and the worst of them (for a task's solution, its folder's).
  std::vector<judge::Expectation> verdicts;
  judge::Expectation overall = judge::Expectation::Accepted;
  // A task folder's solution: the files of its Kattis submission folder
  // (its sources with its language's stub), and whether CMS's sol/ holds it
  // (one file of a language it has a stub for). Empty and true for the
  // kit's own, C++ with the C++ stub.
  std::vector<std::pair<std::string, std::string>> submission_files;  // name, bytes
  std::string submission_name;  // its Kattis submission folder's name
  bool in_cms = true;
};

struct PackageTest {
  judge::TestCase test;
  int robbers;
};

// The limits a package states: the task's, or what judge export was given.
struct PackageLimits {
  double time_limit_s = task::TimeLimitSeconds;
  int memory_limit_mib = task::MemoryLimitMib;
};

struct PackageContent {
  PackageLimits limits;
  std::vector<PackageTest> tests;
  size_t sample;                         // index into tests
  std::vector<std::string> interaction;  // the sample run: "> init", "< 3", ...
  std::vector<SampleCall> sample_calls;
  std::vector<PackagedSolution> solutions;
  std::string local_grader;  // the contestants' grader.cpp, the rules inlined
  std::string paced_source;  // the Kattis package's paced solution, before its constants
  KitFiles kit;
};

// Runs the kit's linked programs over the tests, which the grader
// accepts (the reference solution for its verdicts, suspects_linear for
// its own and for the sample run).
PackageContent GatherContent(std::vector<judge::TestCase> tests, const KitFiles& kit);

StatementFacts FactsFor(const PackageContent& content, System system);

// Seconds as a decimal number: "2.0", "0.5".
std::string SecondsText(double seconds);

// "1 robber", "3 robbers".
std::string RobbersText(int robbers);

// "accepted", "wrong answer", "time limit exceeded", "run-time error".
const char* ExpectationWords(judge::Expectation verdict);

// A C++ source of the kit's (it includes the kit's headers) as a
// contestant's, which needs grader.h alone; a contestant's as it is.
// Throws judge::UsageError for a kit header a package cannot hold.
std::string ContestantSource(const std::string& source, const std::filesystem::path& solutions,
                             const std::string& name);

}  // namespace judge_export

#endif
