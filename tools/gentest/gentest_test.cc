// gentest run as a program: the file format, every placement, determinism,
// the refusals and --help.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testing/run_program.h"

namespace {

kit_testing::RunResult Gentest(const std::vector<std::string>& args) {
  kit_testing::ScratchDir dir;
  kit_testing::RunOptions options;
  options.args = args;
  options.stdin_null = true;
  return kit_testing::RunProgram(GENTEST_BIN, dir.path(), options);
}

// The kinds as one string of digits, suspect 1 first, after checking that
// the text is N and then one kind per line, all with CR LF.
std::string KindsOf(const std::string& text, int n) {
  std::string expected_start = std::to_string(n) + "\r\n";
  EXPECT_EQ(text.substr(0, expected_start.size()), expected_start);
  std::string kinds;
  for (size_t i = expected_start.size(); i < text.size(); i += 3) {
    EXPECT_EQ(text.substr(i + 1, 2), "\r\n") << "at byte " << i;
    kinds += text[i];
  }
  EXPECT_EQ(kinds.size(), static_cast<size_t>(n));
  return kinds;
}

TEST(Gentest, WritesNThenOneKindPerLineWithCrLf) {
  kit_testing::RunResult run = Gentest({"5", "--robbers-at", "2,5"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "5\r\n1\r\n0\r\n1\r\n1\r\n0\r\n");
  EXPECT_EQ(run.err, "");
}

struct PlacementCase {
  std::vector<std::string> args;
  std::string kinds;
};

TEST(Gentest, PlacesRobbersAsAsked) {
  const PlacementCase cases[] = {
      {{"7", "3", "--place", "first"}, "0001111"},
      {{"7", "3", "--place", "last"}, "1111000"},
      {{"7", "3", "--place", "alternate"}, "1010101"},
      {{"7", "3", "--place=alternate"}, "1010101"},
      {{"7", "0"}, "1111111"},
      {{"1", "0"}, "1"},
      {{"10", "--robbers-at", "10,1,4"}, "0110111110"},
      {{"10000", "4999", "--place", "first"}, std::string(4999, '0') + std::string(5001, '1')},
  };
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    kit_testing::RunResult run = Gentest(c.args);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(KindsOf(run.out, static_cast<int>(c.kinds.size())), c.kinds);
  }
}

TEST(Gentest, RandomPlacementHasTheRobbersAskedFor) {
  for (std::string n : {"3", "100", "10000"}) {
    std::string robbers = std::to_string((std::stoi(n) - 1) / 2);
    kit_testing::RunResult run = Gentest({n, robbers, "--seed", "42"});
    std::string kinds = KindsOf(run.out, std::stoi(n));
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), '0'), std::stoi(robbers)) << n;
  }
}

TEST(Gentest, IsDeterministicAndTheSeedMatters) {
  std::string first = Gentest({"200", "99", "--seed", "7"}).out;
  EXPECT_EQ(Gentest({"200", "99", "--seed", "7"}).out, first);
  EXPECT_EQ(Gentest({"200", "99", "--place", "random", "--seed=7"}).out, first);
  EXPECT_NE(Gentest({"200", "99", "--seed", "8"}).out, first);
  EXPECT_EQ(Gentest({"200", "99"}).out, Gentest({"200", "99", "--seed", "1"}).out);
  // The random placement is not secretly one of the fixed ones.
  EXPECT_NE(first, Gentest({"200", "99", "--place", "first"}).out);
}

// The generator's draws are its own: this exact test must come out with
// every compiler and library, or the bundled test set would change.
TEST(Gentest, RandomPlacementIsStableAcrossBuilds) {
  EXPECT_EQ(KindsOf(Gentest({"20", "9", "--seed", "3"}).out, 20), "01100011110110000111");
}

struct RefusalCase {
  std::vector<std::string> args;
  std::string message;  // a part of the one-line error
};

TEST(Gentest, RefusesWhatTheGraderRefusesAndMalformedArguments) {
  const RefusalCase cases[] = {
      {{}, "missing N"},
      {{"0", "0"}, "N must be"},
      {{"10001", "0"}, "N must be"},
      {{"-3", "0"}, "N must be"},
      {{"abc", "0"}, "N must be"},
      {{"5"}, "missing ROBBERS"},
      {{"5", "x"}, "ROBBERS must be"},
      {{"1", "1"}, "too many robbers"},
      {{"4", "2"}, "too many robbers"},
      {{"10000", "5000"}, "too many robbers"},
      {{"5", "--robbers-at", "1,2,3"}, "too many robbers"},
      {{"5", "--robbers-at", "0"}, "robber position '0'"},
      {{"5", "--robbers-at", "6"}, "robber position '6'"},
      {{"5", "--robbers-at", "1,,2"}, "robber position ''"},
      {{"5", "--robbers-at", "2,2"}, "given twice"},
      {{"5", "--robbers-at"}, "--robbers-at needs a value"},
      {{"5", "1", "--robbers-at", "2"}, "not both"},
      {{"5", "--robbers-at", "2", "--place", "first"}, "do not go with"},
      {{"5", "1", "--place", "middle"}, "--place must be"},
      {{"5", "1", "--seed", "-1"}, "--seed must be"},
      {{"5", "1", "--seed", "18446744073709551616"}, "--seed must be"},
      {{"5", "1", "7"}, "unexpected argument '7'"},
      {{"5", "1", "--verbose"}, "unknown option '--verbose'"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    kit_testing::RunResult run = Gentest(c.args);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
  }
}

TEST(Gentest, HelpDescribesEveryOption) {
  kit_testing::RunResult run = Gentest({"--help"});
  EXPECT_EQ(run.exit_code, 0);
  for (const char* option : {"--place", "random", "first", "last", "alternate", "--seed",
                             "--robbers-at", "--help"}) {
    EXPECT_NE(run.out.find(option), std::string::npos) << option;
  }
}

}  // namespace
