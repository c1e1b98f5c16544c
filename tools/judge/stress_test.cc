// judge stress run end to end: a failure found and shrunk to the smallest
// test of its kind, a right solution that runs out its count, a time limit
// shrunk to the smallest N that reaches it, the seed, the --out file's
// rules, the usage errors and Ctrl-C while shrinking.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "testing/judge_fixture.h"
#include "testing/run_program.h"

namespace fs = std::filesystem;

namespace {

const std::string TestPrograms = TEST_PROGRAMS_DIR;
const std::string MissesAtOddFull = TestPrograms + "/judge_stress_misses_at_odd_full";
const std::string SleepsFrom30 = TestPrograms + "/judge_stress_sleeps_from_30";
const std::string HangsOnceFailed = TestPrograms + "/judge_stress_hangs_once_failed";

// The kinds of a test file, suspect 1 first, as a string of digits.
std::string KindsOf(const std::string& bytes) {
  std::string kinds;
  size_t line = bytes.find("\r\n");
  while (line != std::string::npos && line + 2 < bytes.size()) {
    kinds += bytes[line + 2];
    line = bytes.find("\r\n", line + 2);
  }
  return kinds;
}

std::string TestText(const std::string& kinds) {
  std::string text = std::to_string(kinds.size()) + "\r\n";
  for (char kind : kinds) text += std::string(1, kind) + "\r\n";
  return text;
}

void ExpectHas(const std::string& text, const std::string& part) {
  EXPECT_NE(text.find(part), std::string::npos) << "'" << part << "' not in: " << text;
}

// Exit status 2, nothing on standard output, and one line on standard
// error that says message.
void ExpectRefused(const kit_testing::RunResult& run, const std::string& message) {
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.out, "");
  ExpectHas(run.err, "judge stress: ");
  ExpectHas(run.err, message);
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
}

class Stress : public kit_testing::JudgeScratchTest {
 protected:
  std::string Out() const { return dir_.Read("stress-failure.txt"); }

  kit_testing::RunResult Run(const std::vector<std::string>& args) const {
    kit_testing::RunOptions options = JudgeOptions(args);
    options.args.insert(options.args.begin(), "stress");
    return kit_testing::RunProgram(JUDGE_BIN, dir_.path(), options);
  }

  // Judges every test one removal smaller than kinds (each suspect alone,
  // each robber with each honest suspect) that the grader accepts, with
  // plain judge; true when the solution passes every one.
  bool PassesEverySmallerTest(const std::string& solution, const std::string& kinds,
                              const std::vector<std::string>& limits = {}) const {
    fs::create_directory(dir_.PathOf("smaller"));
    auto add = [&](size_t a, size_t b) {
      std::string smaller;
      for (size_t s = 0; s < kinds.size(); s++) {
        if (s != a && s != b) smaller += kinds[s];
      }
      long robbers = std::count(smaller.begin(), smaller.end(), '0');
      if (smaller.empty() || 2 * robbers >= static_cast<long>(smaller.size())) return;
      dir_.Write("smaller/" + std::to_string(a) + "-" + std::to_string(b), TestText(smaller));
    };
    for (size_t a = 0; a < kinds.size(); a++) {
      add(a, kinds.size());
      for (size_t b = 0; b < kinds.size(); b++) {
        if (kinds[a] == '0' && kinds[b] == '1') add(a, b);
      }
    }
    kit_testing::RunOptions options = JudgeOptions(limits);
    options.args.insert(options.args.end(), {solution, dir_.PathOf("smaller")});
    kit_testing::RunResult run = kit_testing::RunProgram(JUDGE_BIN, dir_.path(), options);
    EXPECT_NE(run.exit_code, 2) << run.err;
    return run.exit_code == 0;
  }

  kit_testing::ScratchDir dir_;
};

TEST_F(Stress, FindsAFailureAndShrinksItToTheSmallestOfItsKind) {
  kit_testing::RunResult run =
      Run({"--seed", "3", "-j", "4", "--json", dir_.PathOf("stress.json"), MissesAtOddFull});
  EXPECT_EQ(run.exit_code, 1) << run.err;
  // Wrong only at odd N from 37 with (N - 1) / 2 robbers: the smallest
  // such test has 37 suspects and 18 robbers.
  std::string kinds = KindsOf(Out());
  EXPECT_EQ(Out(), TestText(kinds));
  EXPECT_EQ(kinds.size(), 37u) << Out();
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), '0'), 18);
  ExpectHas(run.out, "judge stress: seed 3\n");
  ExpectHas(run.out, "random tests in ");
  ExpectHas(run.out, "(seed 3, N up to 200); test ");
  ExpectHas(run.out, "smallest failing test: N = 37, 18 robbers\n");
  ExpectHas(run.out, "  verdict: not passed: not every robber named\n");
  ExpectHas(run.out, "  written to stress-failure.txt\n");
  ExpectHas(run.out, " runs: no test one removal smaller fails the same way\n");
  std::string json = dir_.Read("stress.json");
  ExpectHas(json, "\"seed\": 3, \"max_n\": 200");
  ExpectHas(json, "\"found\": true, \"interrupted\": false");
  ExpectHas(json, "\"locally_minimal\": true");
  ExpectHas(json, "\"smallest_failure\": {\"name\": ");
  ExpectHas(json, "\"n\": 37, \"robbers\": 18, \"verdict\": \"not passed\"");
  ExpectHas(json, "\"out\": \"stress-failure.txt\"");

  // The replay command judges the file with the same verdict.
  size_t replay = run.out.find("replay: ");
  ASSERT_NE(replay, std::string::npos);
  std::string command = run.out.substr(replay + 8, run.out.find('\n', replay) - replay - 8);
  EXPECT_EQ(command, std::string(JUDGE_BIN) + " " + MissesAtOddFull + " stress-failure.txt");
  kit_testing::RunOptions options = JudgeOptions({MissesAtOddFull, "stress-failure.txt"});
  kit_testing::RunResult replayed = kit_testing::RunProgram(JUDGE_BIN, dir_.path(), options);
  EXPECT_EQ(replayed.exit_code, 1);
  ExpectHas(replayed.out, "not passed");

  EXPECT_TRUE(PassesEverySmallerTest(MissesAtOddFull, kinds));
}

TEST_F(Stress, ARightSolutionRunsOutItsCount) {
  kit_testing::RunResult run =
      Run({"--count", "300", "--json", dir_.PathOf("stress.json"), SUSPECTS_LINEAR_BIN});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  ExpectHas(run.out, " (chosen; --seed repeats this run)\n");
  ExpectHas(run.out, "300 random tests in ");
  ExpectHas(run.out, "N up to 200): every one passed\n");
  EXPECT_FALSE(dir_.Exists("stress-failure.txt"));
  std::string json = dir_.Read("stress.json");
  ExpectHas(json, "\"tests_run\": 300");
  ExpectHas(json, "\"found\": false");
  ExpectHas(json, "\"smallest_failure\": null");
  ExpectHas(run.err, "judge stress: plain mode trusts the solution; judge untrusted code with --isolate\n");
}

// The solution sleeps from 30 suspects on, killed at the wall limit; below 30
// it ends in about a millisecond, far inside the limit however busy the
// machine.
TEST_F(Stress, ShrinksATimeLimitToTheSmallestNThatReachesIt) {
  const std::vector<std::string> limits = {"--time-limit", "0.5", "--wall-limit", "1"};
  std::vector<std::string> args = {"--seed", "5", SleepsFrom30};
  args.insert(args.begin(), limits.begin(), limits.end());
  kit_testing::RunResult run = Run(args);
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_EQ(KindsOf(Out()).size(), 30u) << Out();
  ExpectHas(run.out, "  verdict: time limit: ");
  ExpectHas(run.out, "replay: " + std::string(JUDGE_BIN) + " --time-limit 0.5 --wall-limit 1 " +
                        SleepsFrom30);
  EXPECT_TRUE(PassesEverySmallerTest(SleepsFrom30, KindsOf(Out()), limits));
}

TEST_F(Stress, TheSameSeedGivesTheSameTestWhateverTheJobs) {
  std::string seed;
  std::string first;
  for (const char* jobs : {"1", "8"}) {
    SCOPED_TRACE(jobs);
    // The first run chooses its seed; the second is given it.
    std::vector<std::string> args = {"--force", "-j", jobs, MissesAtOddFull};
    if (!seed.empty()) args.insert(args.begin(), {"--seed", seed});
    kit_testing::RunResult run = Run(args);
    EXPECT_EQ(run.exit_code, 1) << run.err;
    if (seed.empty()) {
      size_t at = run.out.find("judge stress: seed ");
      ASSERT_EQ(at, 0u) << run.out;
      seed = run.out.substr(19, run.out.find(' ', 19) - 19);
      first = Out();
    } else {
      EXPECT_EQ(Out(), first) << "seed " << seed;
    }
  }
  EXPECT_NE(Run({"--force", "--seed", "3", MissesAtOddFull}).out,
            Run({"--force", "--seed", "4", MissesAtOddFull}).out);
}

// The sandbox of judge: a program built with the stub passes there; one
// linked with the grader fails at once, on the smallest test.
TEST_F(Stress, JudgesInTheSandboxWithIsolate) {
  kit_testing::RunResult run = Run({"--isolate", "--count", "40", SUSPECTS_LINEAR_STUB_BIN});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  ExpectHas(run.out, "40 random tests in ");
  EXPECT_EQ(run.err.find("plain mode"), std::string::npos) << run.err;
  run = Run({"--isolate", "--seed", "1", SUSPECTS_LINEAR_BIN});
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_EQ(Out(), "1\r\n1\r\n");
  ExpectHas(run.out, "test 1 failed: N = 1, 0 robbers");
  ExpectHas(run.out, "replay: " + std::string(JUDGE_BIN) + " --isolate " + SUSPECTS_LINEAR_BIN);
}

struct OutFileCase {
  std::string what;
  std::string existing;  // the --out file's bytes before the run
  bool force;
  bool replaced;
};

TEST_F(Stress, ReplacesOnlyAFileItWroteUnlessForced) {
  const OutFileCase cases[] = {
      {"a test as it writes one", "3\r\n1\r\n0\r\n1\r\n", false, true},
      {"notes", "my notes\n", false, false},
      {"notes, forced", "my notes\n", true, true},
      {"a test with LF line ends", "3\n1\n0\n1\n", false, false},
      {"a test with more after it", "3\r\n1\r\n0\r\n1\r\n1\r\n", false, false},
      {"an empty file", "", false, false},
  };
  for (const OutFileCase& c : cases) {
    SCOPED_TRACE(c.what);
    dir_.Write("stress-failure.txt", c.existing);
    std::vector<std::string> args = {"--seed", "3", MissesAtOddFull};
    if (c.force) args.insert(args.begin(), "--force");
    kit_testing::RunResult run = Run(args);
    if (c.replaced) {
      EXPECT_EQ(run.exit_code, 1) << run.err;
      EXPECT_EQ(KindsOf(Out()).size(), 37u);
    } else {
      ExpectRefused(run, "--out stress-failure.txt exists and is not a test judge stress wrote; "
                         "--force replaces it");
      EXPECT_EQ(Out(), c.existing);
    }
  }
}

struct UsageCase {
  std::string what;
  std::vector<std::string> args;
  std::string message;  // a part of the one-line error
};

TEST_F(Stress, RefusesBadUsageBeforeRunningAnything) {
  fs::create_directory(dir_.PathOf("folder"));
  const std::string json = dir_.PathOf("stress.json");
  const UsageCase cases[] = {
      {"no solution", {}, "missing SOLUTION"},
      {"missing solution", {dir_.PathOf("none")}, "does not exist"},
      {"a test folder", {SUSPECTS_LINEAR_BIN, dir_.path()}, "judge stress makes its own tests"},
      {"unknown option", {"--fast", SUSPECTS_LINEAR_BIN}, "unknown option '--fast'"},
      {"seed not a number", {"--seed", "-1", SUSPECTS_LINEAR_BIN}, "--seed needs a whole number"},
      {"seed too large", {"--seed=18446744073709551616", SUSPECTS_LINEAR_BIN}, "--seed needs"},
      {"no seconds", {"--seconds", "0", SUSPECTS_LINEAR_BIN}, "--seconds needs"},
      {"seconds not a number", {"--seconds", "soon", SUSPECTS_LINEAR_BIN}, "--seconds needs"},
      {"no count", {"--count", "0", SUSPECTS_LINEAR_BIN}, "--count needs a whole number from 1"},
      {"option without its value", {SUSPECTS_LINEAR_BIN, "--count"}, "--count needs a value"},
      {"max-n above the grader's", {"--max-n", "10001", SUSPECTS_LINEAR_BIN}, "--max-n needs"},
      {"a bad time limit", {"--time-limit", "0", SUSPECTS_LINEAR_BIN}, "--time-limit needs"},
      {"keep", {"--keep", dir_.PathOf("folder"), SUSPECTS_LINEAR_BIN}, "--keep does not go with"},
      {"out onto a folder", {"--out", dir_.PathOf("folder"), SUSPECTS_LINEAR_BIN}, "is not a file"},
      {"out into a missing folder", {"--out", dir_.PathOf("none/f.txt"), SUSPECTS_LINEAR_BIN},
       "cannot write"},
      {"JSON onto a folder", {"--json", dir_.PathOf("folder"), SUSPECTS_LINEAR_BIN}, "it is a folder"},
  };
  for (const UsageCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), {"--json", json});  // a later --json wins
    ExpectRefused(Run(args), c.message);
    EXPECT_FALSE(fs::exists(json)) << "a report was written";
  }
  kit_testing::RunResult help = Run({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  for (const char* option : {"--seed", "--max-n", "--seconds", "--count", "--out", "--force",
                             "--json", "--time-limit", "--isolate"}) {
    ExpectHas(help.out, option);
  }
}

// Ctrl-C while a shrinking run hangs: the smallest failing test so far is
// written and reported. With one job the search stops at the first test of
// 40 suspects, and shrinking takes it down to 40 before its first try
// below 40 hangs.
TEST_F(Stress, AnInterruptWritesTheSmallestFailingTestSoFar) {
  fs::create_directory(dir_.PathOf("marks"));
  const std::string hanging = dir_.PathOf("marks/hanging");
  kit_testing::RunOptions options =
      JudgeOptions({"stress", "-j", "1", "--seed", "3", "--json", dir_.PathOf("stress.json"),
               HangsOnceFailed});
  options.env.push_back("STRESS_MARKS=" + dir_.PathOf("marks"));
  options.stdin_null = false;  // held open until the interrupt
  options.hold_stdin_until = [&](int pid, const std::string& out, const std::string&) {
    if (out.find(" failed: ") == std::string::npos) return false;
    for (int i = 0; i < 3000 && !fs::exists(hanging); i++) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGINT);
    return true;
  };
  kit_testing::RunResult run = kit_testing::RunProgram(JUDGE_BIN, dir_.path(), options);
  EXPECT_TRUE(fs::exists(hanging));
  EXPECT_EQ(run.exit_code, 130) << run.err;
  EXPECT_EQ(KindsOf(Out()).size(), 40u) << Out();
  ExpectHas(run.out, ", interrupted before the end\n");
  ExpectHas(run.out, "smallest failing test: N = 40, ");
  ExpectHas(run.err, "judge stress: interrupted by SIGINT\n");
  ExpectHas(dir_.Read("stress.json"), "\"interrupted\": true");
}

}  // namespace
