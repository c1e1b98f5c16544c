// Loading a test set. Every test is read and checked before anything runs,
// so that an unreadable or a bad test stops the judge before it has
// written anything.
#include "tools/judge/test_folder.h"

#include <algorithm>
#include <filesystem>

#include "grader/rules.h"
#include "tools/judge/files.h"
#include "tools/judge/options.h"

namespace judge {

namespace fs = std::filesystem;

// The checks go from general to specific, so that each kind of bad path gets its own message. The
// error_code overloads return false on failure instead of throwing, which turns a path that can't
// be examined into a UsageError too.
std::vector<std::string> TestNames(const std::string& dir) {
  std::error_code error;
  if (!fs::exists(dir, error)) throw UsageError("test folder '" + dir + "' does not exist");
  if (!fs::is_directory(dir, error)) {
    throw UsageError("'" + dir + "' is neither a folder of tests nor a test file");
  }
  std::vector<std::string> names;
  fs::directory_iterator entries(dir, error);
  if (error) throw UsageError("cannot read test folder '" + dir + "': " + error.message());
  for (const fs::directory_entry& entry : entries) {
    std::string name = entry.path().filename().string();
    if (!name.starts_with(".")) names.push_back(name);
  }
  if (names.empty()) throw UsageError("test folder '" + dir + "' holds no tests");
  // Directory iteration has no specified order, so sorting is what makes the run order repeatable.
  // It compares characters, not numbers: "10.txt" comes before "2.txt".
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<TestCase> LoadTestSet(const std::string& dir) {
  std::vector<TestCase> tests;
  std::error_code error;
  // When dir is itself a file, it serves as the full path and only its last component becomes the
  // test's name.
  const bool one_file = fs::is_regular_file(dir, error);
  std::vector<std::string> names =
      one_file ? std::vector<std::string>{fs::path(dir).filename().string()} : TestNames(dir);
  for (const std::string& name : names) {
    std::string path = one_file ? dir : (fs::path(dir) / name).string();
    // TestNames doesn't filter by type, so a subfolder among the tests ends the load here.
    if (!fs::is_regular_file(path, error)) throw UsageError("test '" + path + "' is not a file");
    std::string reason;
    std::optional<std::string> bytes = ReadWholeFile(path, &reason);
    if (!bytes) throw UsageError("cannot read test '" + path + "': " + reason);
    // The initializers follow the member order of TestCase. The problem and the size start out
    // empty and are filled in from the reading just below.
    TestCase test{name, *bytes, input_reader::ReadInput(*bytes), "", {}};
    test.problem = input_reader::Problem(test.reading);
    test.size.n = test.reading.n;
    if (Grader::IsSuspectCount(test.reading.n)) test.size.robbers = test.reading.robbers;
    tests.push_back(std::move(test));
  }
  return tests;
}

void RefuseBadTests(const std::vector<TestCase>& tests, const std::string& dir) {
  const TestCase* first = nullptr;
  int bad = 0;
  for (const TestCase& test : tests) {
    if (test.problem.empty()) continue;
    // The counter is tested before it is incremented, so only the first bad test sets the pointer.
    // It points into the caller's vector, which stays unchanged here.
    if (bad++ == 0) first = &test;
  }
  if (bad == 0) return;
  // The first bad test is named in full, so the count leaves it out: 3 bad tests give "(and 2 more
  // bad tests)".
  std::string more = bad == 1 ? "" : " (and " + std::to_string(bad - 1) + " more bad tests)";
  std::error_code error;
  std::string path = fs::is_regular_file(dir, error) ? dir : (fs::path(dir) / first->name).string();
  throw UsageError("test '" + path +
                   "' is refused by the grader: " + first->problem + more +
                   "; --allow-bad-tests runs such tests anyway");
}

}  // namespace judge
