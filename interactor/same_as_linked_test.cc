// The interactor against the linked grader on real runs: each bundled
// solution on each bundled test, built once with the grader and once with
// the stub. The interactor's log and verdict must be the linked grader's,
// byte for byte, and the solution must end with the same exit code and
// standard output; the stub build writes nothing into its own folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/interactor_peer.h"
#include "testing/run_program.h"

namespace {

struct Build {
  std::string name;
  std::string linked;
  std::string stub;
};

std::vector<std::string> BundledTests() {
  std::vector<std::string> tests;
  for (const auto& entry : std::filesystem::directory_iterator(BUNDLED_TESTS)) {
    tests.push_back(entry.path().string());
  }
  std::sort(tests.begin(), tests.end());
  return tests;
}

class SameAsLinked : public testing::TestWithParam<Build> {};

TEST_P(SameAsLinked, OnEveryBundledTest) {
  const Build& build = GetParam();
  const std::vector<std::string> tests = BundledTests();
  ASSERT_FALSE(tests.empty());
  for (const std::string& test : tests) {
    SCOPED_TRACE(test);
    const std::string input = kit_testing::ReadFileBytes(test);
    kit_testing::ScratchDir linked_dir;
    linked_dir.Write("Input.Txt", input);
    kit_testing::RunOptions options;
    options.stdin_null = true;
    kit_testing::RunResult linked = kit_testing::RunProgram(build.linked, linked_dir.path(), options);

    kit_testing::ScratchDir judge_dir;
    kit_testing::ScratchDir solution_dir;
    judge_dir.Write("Input.Txt", input);
    kit_testing::PairRun paired =
        kit_testing::RunPair(build.stub, judge_dir.path(), solution_dir.path());

    EXPECT_EQ(paired.interactor.exit_code, 0) << paired.interactor.err;
    EXPECT_EQ(paired.solution.exit_code, linked.exit_code);
    EXPECT_EQ(paired.solution.out, linked.out);
    EXPECT_EQ(paired.solution.err, linked.err);
    EXPECT_TRUE(judge_dir.Read("Output.Txt") == linked_dir.Read("Output.Txt")) << "logs differ";
    EXPECT_EQ(judge_dir.Read("Result.Txt"), linked_dir.Read("Result.Txt"));
    EXPECT_TRUE(std::filesystem::is_empty(solution_dir.path()));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Solutions, SameAsLinked,
    testing::Values(Build{"suspects", SUSPECTS_BIN, SUSPECTS_STUB_BIN},
                    Build{"suspects_linear", SUSPECTS_LINEAR_BIN, SUSPECTS_LINEAR_STUB_BIN}),
    [](const testing::TestParamInfo<Build>& info) { return info.param.name; });

}  // namespace
