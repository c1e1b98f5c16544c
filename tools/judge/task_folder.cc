// Reading a task folder: the tests as the judge reads a test set, the
// solutions by folder and by the endings of their sources.
#include "tools/judge/task_folder.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "tools/judge/natural_order.h"
#include "tools/judge/options.h"
#include "tools/judge/runnable.h"

namespace fs = std::filesystem;

namespace judge {

namespace {

struct ExpectationName {
  Expectation expectation;
  const char* folder;
};
// The order here is also the order of the solutions in the task, as ReadTaskFolder walks this
// table.
const ExpectationName ExpectationNames[] = {
    {Expectation::Accepted, "accepted"},
    {Expectation::WrongAnswer, "wrong_answer"},
    {Expectation::TimeLimitExceeded, "time_limit_exceeded"},
    {Expectation::RunTimeError, "run_time_error"},
};

struct SourceEnding {
  const char* ending;
  Language language;
};
// Compared exactly with the last extension of the name, so "a.CPP" is not a source.
const SourceEnding SourceEndings[] = {
    {".cpp", Language::Cpp}, {".cc", Language::Cpp},   {".c", Language::C},
    {".pas", Language::Pascal}, {".py", Language::Python},
};

const char* const SolutionKinds =
    "a .cpp, .cc, .c, .pas or .py source, a folder of sources, or an executable program";

// Sets language only when it returns true; otherwise the caller's value is untouched.
bool IsSource(const fs::path& path, Language& language) {
  for (const SourceEnding& source : SourceEndings) {
    if (path.extension() == source.ending) {
      language = source.language;
      return true;
    }
  }
  return false;
}

// Hidden entries, such as a .gitkeep, are passed over where another unknown entry would be
// refused.
bool Hidden(const fs::path& path) { return path.filename().string().starts_with("."); }

// The entries of a folder but the hidden ones, in natural order.
std::vector<fs::path> EntriesOf(const fs::path& folder) {
  std::vector<fs::path> entries;
  std::error_code error;
  // A failed open or increment leaves the end iterator and sets error, so the loop stops and the
  // check below tells a read failure from the end of the folder.
  for (fs::directory_iterator it(folder, error); !error && it != fs::directory_iterator();
       it.increment(error)) {
    if (!Hidden(it->path())) entries.push_back(it->path());
  }
  if (error) throw UsageError("cannot read folder '" + folder.string() + "': " + error.message());
  // A directory is listed in no particular order; sorting keeps the solutions, and the sources of
  // each, in the same order from run to run.
  std::sort(entries.begin(), entries.end(), [](const fs::path& a, const fs::path& b) {
    return NaturalLess(a.filename().string(), b.filename().string());
  });
  return entries;
}

// The sources of a folder solution, all of one language.
void ReadSourceFolder(TaskSolution& solution) {
  // Stays true until a source is found: it keeps the language check from reading solution.language
  // before it is set, and afterwards tells that the folder held none.
  bool first = true;
  for (const fs::path& entry : EntriesOf(solution.path)) {
    Language language;
    std::error_code error;
    // Other files and subfolders are skipped here, not refused as they are directly under an
    // expectation's folder.
    if (!fs::is_regular_file(entry, error) || !IsSource(entry, language)) continue;
    // Languages are compared, not endings: .cpp beside .cc is fine, .c beside .cpp is refused.
    if (!first && language != solution.language) {
      throw UsageError("solution '" + solution.name + "' mixes " + LanguageName(solution.language) +
                       " and " + LanguageName(language) + " sources");
    }
    first = false;
    solution.language = language;
    solution.sources.push_back(entry.string());
  }
  if (first) throw UsageError("solution folder '" + solution.name + "' holds no source (" +
                              SolutionKinds + ")");
  // Only the commands for Pascal and Python take MAIN, which is sources.front(); C and C++ are
  // given all sources.
  if (solution.language != Language::Pascal && solution.language != Language::Python) return;
  auto main = std::find_if(solution.sources.begin(), solution.sources.end(),
                           [](const std::string& s) { return fs::path(s).stem() == "main"; });
  // Puts main in front and keeps the others in order: {a, b, main, z} becomes {main, a, b, z}.
  // With no file named main, the first in natural order serves as the main source.
  if (main != solution.sources.end()) std::rotate(solution.sources.begin(), main, main + 1);
}

TaskSolution SolutionAt(const fs::path& entry, Expectation expected) {
  TaskSolution solution;
  solution.name = std::string(ExpectationFolder(expected)) + "/" + entry.filename().string();
  // Absolute, because the compiler runs in the build folder, where a relative path would point
  // elsewhere. The sources of a folder solution get absolute paths from it too.
  solution.path = fs::absolute(entry).lexically_normal().string();
  solution.expected = expected;
  std::error_code error;
  // The order of the cases decides: a folder named x.cpp is read as a folder, and a .py file with
  // its executable bit set is still a source, not a ready program.
  if (fs::is_directory(entry, error)) {
    ReadSourceFolder(solution);
  } else if (fs::is_regular_file(entry, error) && IsSource(entry, solution.language)) {
    solution.sources = {solution.path};
  } else if (fs::is_regular_file(entry, error) && access(entry.c_str(), X_OK) == 0 &&
             WhyNotRunnable(entry.string()).empty()) {
    solution.language = Language::Program;
    solution.sources = {solution.path};
  } else {
    // One unknown entry, say notes.txt, stops the whole command instead of being left out of the
    // matrix unnoticed.
    throw UsageError("'" + solution.name + "' under solutions/ is no solution (" + SolutionKinds + ")");
  }
  return solution;
}

const ExpectationName* ExpectationNamed(const std::string& folder) {
  for (const ExpectationName& name : ExpectationNames) {
    if (folder == name.folder) return &name;
  }
  return nullptr;
}

}  // namespace

const char* ExpectationFolder(Expectation expectation) {
  for (const ExpectationName& name : ExpectationNames) {
    if (name.expectation == expectation) return name.folder;
  }
  // Reached only for a value that the table does not list.
  return "?";
}

const char* LanguageName(Language language) {
  // Without a default case, compilers can warn when a new Language has no name here.
  switch (language) {
    case Language::Cpp: return "cpp";
    case Language::C: return "c";
    case Language::Pascal: return "pascal";
    case Language::Python: return "python";
    case Language::Program: return "program";
  }
  return "?";
}

TaskFolder ReadTaskFolder(const std::string& path, bool allow_bad_tests) {
  TaskFolder task;
  // Kept as given, so it may be relative, such as ".".
  task.path = path;
  fs::path root(path);
  std::error_code error;
  if (!fs::is_directory(root, error)) throw UsageError("task folder '" + path + "' does not exist");
  fs::path solutions = root / "solutions";
  if (!fs::is_directory(root / "tests", error)) {
    throw UsageError("task folder '" + path + "' has no tests/ folder");
  }
  if (!fs::is_directory(solutions, error)) {
    throw UsageError("task folder '" + path + "' has no solutions/ folder");
  }
  // The first pass only refuses what is not an expectation's folder, so a misspelt name is
  // reported instead of its solutions being ignored.
  for (const fs::path& entry : EntriesOf(solutions)) {
    const ExpectationName* expected = ExpectationNamed(entry.filename().string());
    if (expected == nullptr || !fs::is_directory(entry, error)) {
      throw UsageError("'" + entry.string() +
                       "' is not one of the folders accepted/, wrong_answer/, "
                       "time_limit_exceeded/ and run_time_error/");
    }
  }
  for (const ExpectationName& name : ExpectationNames) {
    // A missing expectation folder is allowed; only a task with no solution at all is refused
    // below.
    if (!fs::is_directory(solutions / name.folder, error)) continue;
    for (const fs::path& entry : EntriesOf(solutions / name.folder)) {
      task.solutions.push_back(SolutionAt(entry, name.expectation));
    }
  }
  if (task.solutions.empty()) throw UsageError("no solution under '" + solutions.string() + "'");

  std::string tests = (root / "tests").string();
  task.tests = LoadTestSet(tests);
  // Stable, so tests whose names compare equal keep the order in which LoadTestSet gave them.
  std::stable_sort(task.tests.begin(), task.tests.end(), [](const TestCase& a, const TestCase& b) {
    return NaturalLess(a.name, b.name);
  });
  if (!allow_bad_tests) RefuseBadTests(task.tests, tests);
  return task;
}

}  // namespace judge
