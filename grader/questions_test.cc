// Test and Result: the answers, the checks in their order, the log lines
// and the limit of 20000 accepted calls of Test.
#include <gtest/gtest.h>

#include <string>

#include "grader/grader_test_support.h"

namespace {

using namespace grader_testing;

// Three suspects, the first a robber: the generator is seeded with 3 and
// draws 0, 1, 1, 0, ...
const std::string kWorked = "3\r\n0\r\n1\r\n1\r\n";
const Lines kStart = {kReading, "Ok!", "Init(3)"};
const std::string kNoInit = "Еще не было вызова Init!\r\n";
const std::string kBadTest = "Неправильный вызов Test";
const std::string kBadResult = "Неправильный вызов Result";

Lines Started(const Lines& more) {
  Lines lines = kStart;
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

class QuestionCase : public testing::TestWithParam<Case> {};

TEST_P(QuestionCase, LeavesExpectedFiles) { ExpectCase(CALL_SCRIPT_BIN, GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Calls, QuestionCase,
    testing::Values(
        Case{"WorkedExample", kWorked, "I T:1,2 T:1,3 T:2,3 R:1",
             Started({"Test(1,2,0,0)", "Test(1,3,1,0)", "Test(2,3,1,1)", "Result(1)"}), kPassed},
        // Suspect 2 is the robber. A pair of honest suspects draws nothing;
        // x is what i says of j, y what j says of i.
        Case{"WhoSaysWhat", "3\r\n1\r\n0\r\n1\r\n", "I T:1,3 T:1,2 T:2,3",
             Lines{kReading, "Ok!", "Init(3)", "Test(1,3,1,1)", "Test(1,2,0,0)", "Test(2,3,1,0)"},
             kNotPassed},
        // Seeded with 7, the first two draws are 0 and 1: x draws first.
        Case{"TwoRobbersDrawXFirst", "7\r\n0\r\n0\r\n0\r\n1\r\n1\r\n1\r\n1\r\n", "I T:1,2",
             Lines{kReading, "Ok!", "Init(7)", "Test(1,2,0,1)"}, kNotPassed},
        Case{"TestBeforeInit", kWorked, "T:1,2", std::nullopt, kNotPassed, 0, kNoInit},
        Case{"ResultBeforeInit", kWorked, "R:1", std::nullopt, kNotPassed, 0, kNoInit},
        Case{"TestSameSuspect", kWorked, "I T:3,3", Started({kBadTest}), kNotPassed},
        Case{"TestZero", kWorked, "I T:0,1", Started({kBadTest}), kNotPassed},
        Case{"TestAboveN", kWorked, "I T:1,4", Started({kBadTest}), kNotPassed},
        Case{"TestNegative", kWorked, "I T:2,-1", Started({kBadTest}), kNotPassed},
        Case{"TestAfterResult", kWorked, "I R:1 T:2,3",
             Started({"Result(1)", "Вызов Test после Result!!!"}), kNotPassed},
        // The argument check comes before the order check.
        Case{"SameSuspectAfterResult", kWorked, "I R:1 T:1,1", Started({"Result(1)", kBadTest}),
             kNotPassed},
        Case{"ResultZero", kWorked, "I R:0", Started({"Result(0)", kBadResult}), kNotPassed},
        Case{"ResultMinusOne", kWorked, "I R:-1", Started({"Result(-1)", kBadResult}), kNotPassed},
        Case{"ResultAboveN", kWorked, "I R:4", Started({"Result(4)", kBadResult}), kNotPassed},
        Case{"ResultHonest", "5\r\n0\r\n1\r\n1\r\n1\r\n1\r\n", "I R:4",
             Lines{kReading, "Ok!", "Init(5)", "Result(4)", "4-й подозреваемый - не грабитель!!!"},
             kNotPassed},
        Case{"ResultTwice", "5\r\n1\r\n0\r\n1\r\n1\r\n0\r\n", "I R:2 R:2",
             Lines{kReading, "Ok!", "Init(5)", "Result(2)", "Result(2)",
                   "Уже был вызов Result для2-го рабочего!!!"},
             kNotPassed}),
    CaseName);

// A number outside 1 to N is logged as given before it is refused: the
// log's number text at every length, both ends of the 32-bit range.
TEST(ResultLine, NumbersOfEveryLength) {
  for (const char* number : {"9", "10", "99", "100", "12345", "999999999", "1000000000",
                             "2147483647", "-2147483648", "-10"}) {
    SCOPED_TRACE(number);
    const std::string text(number);
    ExpectCase(CALL_SCRIPT_BIN, Case{"", kWorked, "I R:" + text,
                                     Started({"Result(" + text + ")", kBadResult}), kNotPassed});
  }
}

// Three honest suspects asked about the same pair over and over.
Lines RepeatedTests(int count) {
  Lines lines = kStart;
  for (int n = 0; n < count; n++) lines.push_back("Test(1,2,1,1)");
  return lines;
}

TEST(TestLimit, TwentyThousandCallsAreAnswered) {
  ExpectCase(CALL_SCRIPT_BIN,
             Case{"", "3\r\n1\r\n1\r\n1\r\n", "I M:20000", RepeatedTests(20000), kPassed});
}

TEST(TestLimit, CallAboveTheLimitIsLoggedThenRefused) {
  Lines lines = RepeatedTests(20001);
  lines.push_back("Слишком много вызовов Test!!!");
  ExpectCase(CALL_SCRIPT_BIN, Case{"", "3\r\n1\r\n1\r\n1\r\n", "I M:20001", lines, kNotPassed});
}

}  // namespace
