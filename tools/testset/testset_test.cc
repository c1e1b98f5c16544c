// The bundled test set: every test is one the grader accepts, and
// suspects_linear solves each within 2N - 2 calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "grader/input_reader.h"
#include "testing/grader_run.h"

namespace {

std::vector<std::filesystem::path> BundledTests() {
  std::vector<std::filesystem::path> tests;
  for (const auto& entry : std::filesystem::directory_iterator(BUNDLED_TESTS)) {
    if (entry.is_regular_file()) tests.push_back(entry.path());
  }
  std::sort(tests.begin(), tests.end());
  return tests;
}

TEST(BundledSet, SuspectsLinearSolvesEveryTestWithinTwoNMinusTwoCalls) {
  const auto tests = BundledTests();
  ASSERT_FALSE(tests.empty()) << BUNDLED_TESTS;
  for (const auto& test : tests) {
    SCOPED_TRACE(test.filename().string());
    const std::string bytes = kit_testing::ReadFileBytes(test.string());
    const long n = input_reader::ReadInput(bytes).n;
    kit_testing::ExpectSolves(LINEAR_BIN, bytes, 2 * n - 2);
  }
}

}  // namespace
