// Loading a test set. Every test is read before anything runs, so that an
// unreadable test stops the judge before it has written anything.
#include "tools/judge/test_folder.h"

#include <algorithm>
#include <filesystem>

#include "tools/judge/files.h"
#include "tools/judge/options.h"

namespace judge {

namespace fs = std::filesystem;

namespace {

std::vector<std::string> TestNames(const std::string& dir) {
  std::error_code error;
  if (!fs::exists(dir, error)) throw UsageError("test folder '" + dir + "' does not exist");
  if (!fs::is_directory(dir, error)) throw UsageError("'" + dir + "' is not a folder of tests");
  std::vector<std::string> names;
  fs::directory_iterator entries(dir, error);
  if (error) throw UsageError("cannot read test folder '" + dir + "': " + error.message());
  for (const fs::directory_entry& entry : entries) {
    std::string name = entry.path().filename().string();
    if (!name.starts_with(".")) names.push_back(name);
  }
  if (names.empty()) throw UsageError("test folder '" + dir + "' holds no tests");
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

std::vector<TestCase> LoadTestSet(const std::string& dir) {
  std::vector<TestCase> tests;
  for (const std::string& name : TestNames(dir)) {
    std::string path = (fs::path(dir) / name).string();
    std::error_code error;
    if (!fs::is_regular_file(path, error)) throw UsageError("test '" + path + "' is not a file");
    std::string reason;
    std::optional<std::string> bytes = ReadWholeFile(path, &reason);
    if (!bytes) throw UsageError("cannot read test '" + path + "': " + reason);
    tests.push_back({name, *bytes, ReadTestSize(*bytes)});
  }
  return tests;
}

}  // namespace judge
