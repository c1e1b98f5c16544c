// Init: the setup on the first call, the refusal of every later one, and
// the standard streams handed over to the log and the test.
#include <gtest/gtest.h>

#include <string>

#include "testing/grader_run.h"

namespace {

using namespace kit_testing;

// Runs a program that makes a scripted string of grader calls, each time in a scratch folder, and
// compares what the run leaves there with what is expected. The table feeds InitCase, whose one
// body hands each case to ExpectCase. The two plain tests call RunIn themselves, because one needs
// a file in place before the run and the other sets two runs side by side.
class InitCase : public testing::TestWithParam<Case> {};

TEST_P(InitCase, LeavesExpectedFiles) { ExpectCase(CALL_SCRIPT_BIN, GetParam()); }

// Both refused calls still leave a second Init(3) in the log, since Init logs a call before it
// checks it. InitAfterResult breaks both rules at once, so its last line also fixes the order of
// the checks: Result first, then the repeat.
INSTANTIATE_TEST_SUITE_P(Calls, InitCase,
                         testing::Values(Case{.name = "SecondInit", .input = kWorked,
                                              .calls = "I I",
                                              .log = Lines{kReading, "Ok!", "Init(3)", "Init(3)", "Второй вызов Init!!!"},
                                              .result = kNotPassed},
                                         Case{.name = "InitAfterResult", .input = kWorked,
                                              .calls = "I R:1 I",
                                              .log = Lines{kReading, "Ok!", "Init(3)", "Result(1)", "Init(3)", "Вызов Init после Result!!!"},
                                              .result = kNotPassed},
                                         Case{.name = "NeverCalled", .input = kWorked, .calls = "",
                                              .log = std::nullopt, .result = std::nullopt},
                                         // After Init the program's standard output is the log.
                                         Case{.name = "WriteAfterInit", .input = kWorked,
                                              .calls = "W:before I W:after R:1",
                                              .log = Lines{kReading, "Ok!", "Init(3)", "after", "Result(1)"},
                                              .result = kPassed, .exit_code = 0,
                                              .out = "before\r\n"},
                                         // and its standard input is closed.
                                         Case{.name = "ReadAfterInit", .input = kWorked,
                                              .calls = "I S",
                                              .log = Lines{kReading, "Ok!", "Init(3)"},
                                              .result = kNotPassed, .exit_code = 104,
                                              .out = MaskedStopMessage("104")}),
                         CaseName);

TEST(Init, NeverCalledLeavesAnOldVerdictAlone) {
  kit_testing::ScratchDir dir;
  dir.Write("Input.Txt", kWorked);
  // Text that no verdict uses, so an untouched file can be told from a rewritten one.
  dir.Write("Result.Txt", "earlier\r\n");
  Outcome got = RunIn(dir, CALL_SCRIPT_BIN, "");
  EXPECT_EQ(got.run.exit_code, 0);
  EXPECT_FALSE(got.log_exists);
  EXPECT_EQ(got.result, "earlier\r\n");
}

// The robbers' answers depend on N and the calls alone.
TEST(Init, TwoRunsWriteTheSameLog) {
  // Suspects 1, 3, 6 and 9 are robbers: 4 of 9, the most the setup accepts, as (9 - 1) / 2 = 4.
  const std::string input = "9\r\n0\r\n1\r\n0\r\n1\r\n1\r\n0\r\n1\r\n1\r\n0\r\n";
  kit_testing::ScratchDir first;
  kit_testing::ScratchDir second;
  first.Write("Input.Txt", input);
  second.Write("Input.Txt", input);
  Outcome a = RunIn(first, CALL_SCRIPT_BIN, "I P");
  Outcome b = RunIn(second, CALL_SCRIPT_BIN, "I P");
  EXPECT_EQ(a.log, b.log);
  // Two empty logs would also be equal; this shows that the pairs were asked, up to honest 8 with
  // robber 9.
  EXPECT_NE(a.log.find("Test(8,9,"), std::string::npos);
}

}  // namespace
