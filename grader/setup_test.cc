// The setup: reading and checking "Input.Txt", and the log's first lines.
#include <gtest/gtest.h>

#include <string>

#include "grader/grader_test_support.h"

namespace {

using namespace grader_testing;

const std::string kBadN = "Неправильное N!!!";
const std::string kTooMany = "Слишком много грабителей!!!";

std::string Input(const std::string& first, int32_t robbers, int32_t honest) {
  std::string text = first + "\r\n";
  for (int32_t i = 0; i < robbers; i++) text += "0\r\n";
  for (int32_t i = 0; i < honest; i++) text += "1\r\n";
  return text;
}

class SetupCase : public testing::TestWithParam<Case> {};

TEST_P(SetupCase, LeavesExpectedFiles) { ExpectCase(CALL_SCRIPT_BIN, GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Input, SetupCase,
    testing::Values(
        Case{"OneHonest", "1\r\n1\r\n", "I", Lines{kReading, "Ok!", "Init(1)"}, kPassed},
        Case{"OneRobber", "1\r\n0\r\n", "I", Lines{kReading, kTooMany}, kNotPassed},
        Case{"NZero", "0\r\n", "I", Lines{kReading, kBadN}, kNotPassed},
        Case{"NNegative", "-3\r\n1\r\n", "I", Lines{kReading, kBadN}, kNotPassed},
        Case{"NAboveLimit", "10001\r\n1\r\n", "I", Lines{kReading, kBadN}, kNotPassed},
        Case{"EmptyFile", "", "I", Lines{kReading, kBadN}, kNotPassed},
        // The kinds keep their low 8 bits: 256 is a robber, which Result
        // accepts, and 257 honest.
        Case{"Kinds256And257", "3\r\n256\r\n257\r\n257\r\n", "I R:1",
             Lines{kReading, "Ok!", "Init(3)", "Result(1)"}, kPassed},
        Case{"Kind255", "3\r\n1\r\n255\r\n1\r\n", "I",
             Lines{kReading, "2-й подозреваемый не определен!!!"}, kNotPassed},
        Case{"KindMinusOne", "3\r\n1\r\n1\r\n-1\r\n", "I",
             Lines{kReading, "3-й подозреваемый не определен!!!"}, kNotPassed},
        // Suspects after the bad kind are not read (the x would be a
        // malformed number) and the robbers are not counted.
        Case{"BadKindStopsReading", "4\r\n0\r\n0\r\n2\r\nx\r\n", "I",
             Lines{kReading, "3-й подозреваемый не определен!!!"}, kNotPassed},
        // The missing kinds of suspects 4 and 5 count as robbers.
        Case{"TooFewKinds", "5\r\n1\r\n1\r\n1\r\n", "I R:4 R:5",
             Lines{kReading, "Ok!", "Init(5)", "Result(4)", "Result(5)"}, kPassed},
        Case{"TooFewKindsTooMany", "5\r\n1\r\n1\r\n", "I", Lines{kReading, kTooMany}, kNotPassed},
        // The skip after N finds no CR, so every kind reads as 0.
        Case{"LineFeedsOnly", "3\n1\n1\n1\n", "I", Lines{kReading, kTooMany}, kNotPassed},
        Case{"BlanksAndTextAroundValues", "\r\n  3 suspects\r\n\r\n1\thonest\r\n 1 x\r\n1\r\n", "I",
             Lines{kReading, "Ok!", "Init(3)"}, kPassed},
        Case{"LinesAfterLastKindUnread", "2\r\n1\r\n1\r\nrubbish\r\n", "I",
             Lines{kReading, "Ok!", "Init(2)"}, kPassed},
        Case{"TwoRobbersAmongFive", Input("5", 2, 3), "I R:1 R:2",
             Lines{kReading, "Ok!", "Init(5)", "Result(1)", "Result(2)"}, kPassed},
        Case{"TwoRobbersAmongFour", Input("4", 2, 2), "I", Lines{kReading, kTooMany}, kNotPassed},
        Case{"OneRobberAmongTwo", Input("2", 1, 1), "I", Lines{kReading, kTooMany}, kNotPassed},
        Case{"Robbers4999Of10000", Input("10000", 4999, 5001), "I",
             Lines{kReading, "Ok!", "Init(10000)"}, kNotPassed},
        Case{"Robbers5000Of10000", Input("10000", 5000, 5000), "I", Lines{kReading, kTooMany},
             kNotPassed},
        // Run-time stops: the stop's number, its message, and no pass.
        Case{"MissingInput", std::nullopt, "I", Lines{kReading}, kNotPassed, 2, StopMessage("002")},
        Case{"MalformedKind", "3\r\n1a\r\n1\r\n1\r\n", "I", Lines{kReading}, kNotPassed, 106,
             StopMessage("106")},
        Case{"MalformedN", "3x\r\n1\r\n1\r\n1\r\n", "I", Lines{kReading}, kNotPassed, 106,
             StopMessage("106")}),
    CaseName);

}  // namespace
