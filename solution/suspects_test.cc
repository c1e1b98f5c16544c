// The reference solution: its survey order, the robbers its search names,
// the bound on their number, and its refusal of more than 200 suspects.
#include <gtest/gtest.h>

#include <string>

#include "testing/grader_run.h"
#include "testing/run_program.h"

namespace {

using namespace kit_testing;

const std::string kRefusal = "suspects: this solution handles at most 200 suspects\r\n";

std::string Kinds(int n, const std::string& robbers_at) {
  std::string text = std::to_string(n) + "\r\n";
  for (int i = 1; i <= n; i++) {
    bool robber = (" " + robbers_at + " ").find(" " + std::to_string(i) + " ") != std::string::npos;
    text += robber ? "0\r\n" : "1\r\n";
  }
  return text;
}

// ---- With the real grader ---------------------------------------------------

class WithGrader : public testing::TestWithParam<Case> {};

TEST_P(WithGrader, LeavesExpectedFiles) { ExpectCase(SUSPECTS_BIN, GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Runs, WithGrader,
    testing::Values(Case{.name = "OneSuspect", .input = "1\r\n1\r\n", .calls = "",
                         .log = Lines{kReading, "Ok!", "Init(1)"}, .result = kPassed},
                    Case{.name = "TwoSuspects", .input = "2\r\n1\r\n1\r\n", .calls = "",
                         .log = Lines{kReading, "Ok!", "Init(2)", "Test(1,2,1,1)"},
                         .result = kPassed},
                    Case{.name = "WorkedExample", .input = "3\r\n0\r\n1\r\n1\r\n", .calls = "",
                         .log = Lines{kReading, "Ok!", "Init(3)", "Test(1,2,0,0)", "Test(1,3,1,0)", "Test(2,3,1,1)", "Result(1)"},
                         .result = kPassed}),
    CaseName);

size_t CountOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) count++;
  return count;
}

struct LargeCase {
  std::string name;
  int n;
  std::string robbers;
};

void PrintTo(const LargeCase& c, std::ostream* os) { *os << c.name; }

class LargeRun : public testing::TestWithParam<LargeCase> {};

// Every pair once, then the robbers named in ascending order.
TEST_P(LargeRun, SurveysEveryPairAndPasses) {
  const LargeCase& c = GetParam();
  kit_testing::ScratchDir dir;
  dir.Write("Input.Txt", Kinds(c.n, c.robbers));
  Outcome got = RunIn(dir, SUSPECTS_BIN, "");
  EXPECT_EQ(got.run.exit_code, 0);
  EXPECT_EQ(got.run.out, "");
  EXPECT_EQ(got.result, kPassed);
  EXPECT_EQ(CountOf(got.log, "Test("), static_cast<size_t>(c.n * (c.n - 1) / 2));
  std::string tail;
  if (!c.robbers.empty()) {
    std::string rest = c.robbers;
    for (size_t at; (at = rest.find(' ')) != std::string::npos; rest = rest.substr(at + 1)) {
      tail += "Result(" + rest.substr(0, at) + ")\r\n";
    }
    tail += "Result(" + rest + ")\r\n";
  }
  std::string last_test = "Test(" + std::to_string(c.n - 1) + "," + std::to_string(c.n) + ",";
  size_t at = got.log.rfind(last_test);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(got.log.substr(got.log.find("\r\n", at) + 2), tail);
}

INSTANTIATE_TEST_SUITE_P(Sizes, LargeRun,
                         testing::Values(LargeCase{"Hundred", 100, "3 17 50 99"},
                                         LargeCase{"HundredAllHonest", 100, ""},
                                         // 19900 calls, within the grader's 20000.
                                         LargeCase{"TwoHundred", 200, "1 2 100 150 200"},
                                         LargeCase{"TwoHundredAllHonest", 200, ""}),
                         [](const testing::TestParamInfo<LargeCase>& info) {
                           return info.param.name;
                         });

// More suspects than the tables hold: nobody is asked or named, and the
// grader judges the run.
TEST(Capacity, RefusesMoreThanTwoHundred) {
  kit_testing::ScratchDir dir;
  dir.Write("Input.Txt", Kinds(201, "7"));
  Outcome got = RunIn(dir, SUSPECTS_BIN, "");
  EXPECT_EQ(got.run.exit_code, 0);
  EXPECT_EQ(got.run.err, kRefusal);
  EXPECT_EQ(got.log, Bytes({kReading, "Ok!", "Init(201)"}));
  EXPECT_EQ(got.result, kNotPassed);
}

// ---- With chosen answers ----------------------------------------------------

struct Scripted {
  std::string name;
  int n;
  std::string x;  // the x of each call in survey order; y answers 1
  std::string y;
  std::string named;  // the robbers named, blank-separated
};

std::string Survey(int n) {
  std::string calls;
  for (int i = 1; i < n; i++) {
    for (int j = i + 1; j <= n; j++) {
      calls += "Test(" + std::to_string(i) + "," + std::to_string(j) + ")\r\n";
    }
  }
  return calls;
}

kit_testing::RunResult RunScripted(int n, const std::string& x, const std::string& y) {
  kit_testing::ScratchDir dir;
  kit_testing::RunOptions options;
  options.stdin_null = true;
  options.env = {"FAKE_N=" + std::to_string(n), "FAKE_X=" + x, "FAKE_Y=" + y};
  return kit_testing::RunProgram(FAKE_GRADER_BIN, dir.path(), options);
}

void PrintTo(const Scripted& c, std::ostream* os) { *os << c.name; }

class Search : public testing::TestWithParam<Scripted> {};

TEST_P(Search, NamesFirstAcceptedAssignment) {
  const Scripted& c = GetParam();
  kit_testing::RunResult got = RunScripted(c.n, c.x, c.y);
  std::string expected = Survey(c.n);
  std::string rest = c.named;
  while (!rest.empty()) {
    size_t at = rest.find(' ');
    expected += "Result(" + rest.substr(0, at) + ")\r\n";
    rest = at == std::string::npos ? "" : rest.substr(at + 1);
  }
  EXPECT_EQ(got.exit_code, 0);
  EXPECT_EQ(got.out, expected);
  EXPECT_EQ(got.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Answers, Search,
    testing::Values(Scripted{"OneSuspect", 1, "", "", ""},
                    // What suspect 1 said of suspect 2 gives 1 away.
                    Scripted{"WorkedExample", 3, "011", "001", "1"},
                    // All first bytes 1: all honest, whatever the second bytes say.
                    Scripted{"FirstBytesAllOne", 3, "111", "000", ""},
                    // The first consistent assignment has robbers 1 and 2, two of
                    // four, and is passed over for robber 3 alone.
                    Scripted{"FourTwoRobbersRefused", 4, "101011", "", "3"},
                    Scripted{"FourSecondBytesIgnored", 4, "101011", "000000", "3"},
                    // Three robbers of five are refused, then 1 and 4 are named.
                    Scripted{"FiveThreeRobbersRefused", 5, "0000101011", "", "1 4"},
                    // Two robbers of five are named, though one alone comes later.
                    Scripted{"FiveTwoRobbersAccepted", 5, "1011011111", "", "1 2"}),
    [](const testing::TestParamInfo<Scripted>& info) { return info.param.name; });

// The level of the search is 8 bits wide: 256 would wrap to 0 and 10000 to
// 16, so these are refused like 201.
TEST(Capacity, RefusesBeforeAskingAnything) {
  for (int n : {201, 256, 10000}) {
    SCOPED_TRACE(n);
    kit_testing::RunResult got = RunScripted(n, "", "");
    EXPECT_EQ(got.exit_code, 0);
    EXPECT_EQ(got.out, "");
    EXPECT_EQ(got.err, kRefusal);
  }
}

TEST(Capacity, TwoHundredIsSurveyed) {
  kit_testing::RunResult got = RunScripted(200, "", "");
  EXPECT_EQ(got.exit_code, 0);
  EXPECT_EQ(got.out, Survey(200));
  EXPECT_EQ(got.err, "");
}

}  // namespace
