// Test and Result: the answers, the checks in their order, the log lines
// and the limit of 20000 accepted calls of Test.
#include <gtest/gtest.h>

#include <string>

#include "testing/grader_run.h"

namespace {

using namespace kit_testing;

const std::string kNoInit = "Еще не было вызова Init!\r\n";
const std::string kBadTest = "Неправильный вызов Test";
const std::string kBadResult = "Неправильный вызов Result";

class QuestionCase : public testing::TestWithParam<Case> {};

TEST_P(QuestionCase, LeavesExpectedFiles) { ExpectCase(CALL_SCRIPT_BIN, GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Calls, QuestionCase,
    testing::Values(Case{.name = "WorkedExample", .input = kWorked,
                         .calls = "I T:1,2 T:1,3 T:2,3 R:1",
                         .log = Started({"Test(1,2,0,0)", "Test(1,3,1,0)", "Test(2,3,1,1)", "Result(1)"}),
                         .result = kPassed},
                    // Suspect 2 is the robber. A pair of honest suspects draws nothing;
                    // x is what i says of j, y what j says of i.
                    Case{.name = "WhoSaysWhat", .input = "3\r\n1\r\n0\r\n1\r\n",
                         .calls = "I T:1,3 T:1,2 T:2,3",
                         .log = Lines{kReading, "Ok!", "Init(3)", "Test(1,3,1,1)", "Test(1,2,0,0)", "Test(2,3,1,0)"},
                         .result = kNotPassed},
                    // Seeded with 7, the first two draws are 0 and 1: x draws first.
                    Case{.name = "TwoRobbersDrawXFirst",
                         .input = "7\r\n0\r\n0\r\n0\r\n1\r\n1\r\n1\r\n1\r\n", .calls = "I T:1,2",
                         .log = Lines{kReading, "Ok!", "Init(7)", "Test(1,2,0,1)"},
                         .result = kNotPassed},
                    Case{.name = "TestBeforeInit", .input = kWorked, .calls = "T:1,2",
                         .log = std::nullopt, .result = kNotPassed, .exit_code = 0, .out = kNoInit},
                    Case{.name = "ResultBeforeInit", .input = kWorked, .calls = "R:1",
                         .log = std::nullopt, .result = kNotPassed, .exit_code = 0, .out = kNoInit},
                    Case{.name = "TestSameSuspect", .input = kWorked, .calls = "I T:3,3",
                         .log = Started({kBadTest}), .result = kNotPassed},
                    Case{.name = "TestZero", .input = kWorked, .calls = "I T:0,1",
                         .log = Started({kBadTest}), .result = kNotPassed},
                    Case{.name = "TestAboveN", .input = kWorked, .calls = "I T:1,4",
                         .log = Started({kBadTest}), .result = kNotPassed},
                    Case{.name = "TestNegative", .input = kWorked, .calls = "I T:2,-1",
                         .log = Started({kBadTest}), .result = kNotPassed},
                    Case{.name = "TestAfterResult", .input = kWorked, .calls = "I R:1 T:2,3",
                         .log = Started({"Result(1)", "Вызов Test после Result!!!"}),
                         .result = kNotPassed},
                    // The argument check comes before the order check.
                    Case{.name = "SameSuspectAfterResult", .input = kWorked, .calls = "I R:1 T:1,1",
                         .log = Started({"Result(1)", kBadTest}), .result = kNotPassed},
                    Case{.name = "ResultZero", .input = kWorked, .calls = "I R:0",
                         .log = Started({"Result(0)", kBadResult}), .result = kNotPassed},
                    Case{.name = "ResultMinusOne", .input = kWorked, .calls = "I R:-1",
                         .log = Started({"Result(-1)", kBadResult}), .result = kNotPassed},
                    Case{.name = "ResultAboveN", .input = kWorked, .calls = "I R:4",
                         .log = Started({"Result(4)", kBadResult}), .result = kNotPassed},
                    Case{.name = "ResultHonest", .input = "5\r\n0\r\n1\r\n1\r\n1\r\n1\r\n",
                         .calls = "I R:4",
                         .log = Lines{kReading, "Ok!", "Init(5)", "Result(4)", "4-й подозреваемый - не грабитель!!!"},
                         .result = kNotPassed},
                    Case{.name = "ResultTwice", .input = "5\r\n1\r\n0\r\n1\r\n1\r\n0\r\n",
                         .calls = "I R:2 R:2",
                         .log = Lines{kReading, "Ok!", "Init(5)", "Result(2)", "Result(2)", "Уже был вызов Result для2-го рабочего!!!"},
                         .result = kNotPassed}),
    CaseName);

// A number outside 1 to N is logged as given before it is refused: the
// log's number text at every length, both ends of the 32-bit range.
TEST(ResultLine, NumbersOfEveryLength) {
  for (const char* number : {"9", "10", "99", "100", "9999", "10000", "12345", "99999999",
                             "100000000", "999999999", "1000000000", "2147483647",
                             "-2147483648", "-10"}) {
    SCOPED_TRACE(number);
    const std::string text(number);
    ExpectCase(CALL_SCRIPT_BIN, Case{.name = "", .input = kWorked, .calls = "I R:" + text,
                                     .log = Started({"Result(" + text + ")", kBadResult}),
                                     .result = kNotPassed});
  }
}

// Three honest suspects asked about the same pair over and over.
Lines RepeatedTests(int count) {
  Lines lines = kStart;
  for (int n = 0; n < count; n++) lines.push_back("Test(1,2,1,1)");
  return lines;
}

// 20000 calls are answered; the one above the limit is logged, then refused.
TEST(TestLimit, LastCallAnsweredAndTheOneAboveRefused) {
  Lines above = RepeatedTests(20001);
  above.push_back("Слишком много вызовов Test!!!");
  const Case cases[] = {
      {.name = "AtTheLimit",
       .input = "3\r\n1\r\n1\r\n1\r\n",
       .calls = "I M:20000",
       .log = RepeatedTests(20000),
       .result = kPassed},
      {.name = "AboveTheLimit",
       .input = "3\r\n1\r\n1\r\n1\r\n",
       .calls = "I M:20001",
       .log = above,
       .result = kNotPassed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectCase(CALL_SCRIPT_BIN, c);
  }
}

}  // namespace
