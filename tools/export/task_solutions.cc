// A task folder's solutions for a package: judged first, then each as a
// Kattis submission folder (its sources and its language's packaged stub,
// the main file of a Pascal or Python one named main.*, as problemtools
// looks for it) and, when it is one file of a language CMS has a stub
// for (C++, C), in CMS's sol/.
#include "tools/export/task_solutions.h"

#include <regex>
#include <set>

#include "tools/judge/files.h"
#include "tools/judge/options.h"
#include "tools/judge/task_command.h"

namespace judge_export {

namespace fs = std::filesystem;
using judge::Expectation;

namespace {

Expectation PackageVerdict(char cell) {
  switch (cell) {
    case '.': return Expectation::Accepted;
    case 'W': return Expectation::WrongAnswer;
    case 'T': return Expectation::TimeLimitExceeded;
    default: return Expectation::RunTimeError;  // a memory limit too, as the Kattis format takes it
  }
}

const StubLanguage& StubFor(const judge::TaskSolution& solution) {
  for (const StubLanguage& language : StubLanguages) {
    if (std::string(language.folder) == judge::LanguageName(solution.language)) return language;
  }
  throw judge::UsageError("solution '" + solution.name + "' is a ready program, which a package cannot hold");
}

std::string Read(const fs::path& path) {
  std::string why;
  std::optional<std::string> bytes = judge::ReadWholeFile(path.string(), &why);
  if (!bytes) throw judge::UsageError("cannot read " + path.string() + ": " + why);
  return *bytes;
}

PackagedSolution Packaged(const judge::SolutionResult& result, const KitFiles& kit) {
  const judge::TaskSolution& solution = result.solution;
  const StubLanguage& stub = StubFor(solution);
  const bool cpp = solution.language == judge::Language::Cpp;
  const bool main_named = solution.language == judge::Language::Pascal ||
                          solution.language == judge::Language::Python;
  const fs::path kit_solutions = kit.export_dir / "solutions";
  PackagedSolution packaged;
  packaged.overall = solution.expected;
  for (const judge::TestReport& report : result.tests) {
    packaged.verdicts.push_back(PackageVerdict(judge::CellOf(report)));
  }
  for (size_t k = 0; k < solution.sources.size(); k++) {
    fs::path source(solution.sources[k]);
    std::string name = source.filename().string();
    std::string bytes = Read(source);
    if (cpp) bytes = ContestantSource(bytes, kit_solutions, solution.name);
    if (main_named && k == 0) name = "main" + source.extension().string();
    packaged.submission_files.emplace_back(name, bytes);
  }
  for (const char* file : stub.files) {
    packaged.submission_files.emplace_back(file, Read(PackagedStub(kit, System::Kattis, stub, file)));
  }
  std::string entry = fs::path(solution.path).filename().string();
  packaged.submission_name = std::regex_replace(entry, std::regex("\\."), "_");
  static const std::regex allowed("[A-Za-z0-9][A-Za-z0-9_.-]{0,200}");
  if (!std::regex_match(packaged.submission_name, allowed)) {
    throw judge::UsageError("solution '" + solution.name +
                            "' has a name the Kattis format does not allow (letters, digits, '.', '-', '_')");
  }
  // CMS builds the languages it has a stub for, each from one file.
  packaged.in_cms = stub.cms_stub != nullptr && solution.sources.size() == 1;
  packaged.file = packaged.in_cms ? fs::path(entry).stem().string() +
                                        fs::path(stub.cms_stub).extension().string()
                                  : entry;
  if (packaged.in_cms) packaged.source = packaged.submission_files.front().second;
  return packaged;
}

}  // namespace

bool IsTaskFolder(const std::string& folder) {
  std::error_code error;
  return fs::is_directory(fs::path(folder) / "solutions", error);
}

std::vector<PackagedSolution> TaskSolutions(const std::string& task, const KitFiles& kit,
                                            const PackageLimits& limits) {
  judge::Options options;
  options.tests = task;
  options.time_limit_s = limits.time_limit_s;
  options.memory_limit_mib = limits.memory_limit_mib;
  // The verdicts a package records are the CPU limit's; the wall limit only
  // ends a run that hangs, far above it, so that a loaded machine waiting
  // at every query cannot turn an accepted run into a time limit.
  options.wall_limit_s = 10 * limits.time_limit_s + 10;
  options.isolate = true;
  judge::TaskResults results = judge::JudgeTaskFolder(options);
  if (!results.interrupted_by.empty()) return {};  // the caller ends with the signal
  std::vector<PackagedSolution> packaged;
  std::set<std::string> cms_names, kattis_names;
  for (const judge::SolutionResult& result : results.solutions) {
    if (!judge::CheckRule(result).matches) {
      throw judge::UsageError("solution '" + result.solution.name +
                              "' does not get what its folder expects (see judge task " + task + ")");
    }
    PackagedSolution solution = Packaged(result, kit);
    std::string kattis = std::string(judge::ExpectationFolder(solution.overall)) + "/" + solution.submission_name;
    if (!kattis_names.insert(kattis).second || (solution.in_cms && !cms_names.insert(solution.file).second)) {
      throw judge::UsageError("two solutions would be '" + solution.file + "' in the package");
    }
    packaged.push_back(std::move(solution));
  }
  return packaged;
}

}  // namespace judge_export
