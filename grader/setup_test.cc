// The setup: reading and checking "Input.Txt", and the log's first lines.
#include <gtest/gtest.h>

#include <string>

#include "testing/grader_run.h"

namespace {

using namespace kit_testing;

// Logged when N is outside 1 to 10000. The check comes before the first kind is read, so such a
// log holds only the reading line and this text, whatever the rest of the input says.
const std::string kBadN = "Неправильное N!!!";
// Logged once every kind has been read and 2 * robbers >= N: 2 of 4 is refused since 4 >= 4, 2 of
// 5 is accepted since 4 < 5. The check precedes the "Ok!" line, so a log with this text never
// holds "Ok!".
const std::string kTooMany = "Слишком много грабителей!!!";

// The count in "first" is text and is not compared with the two numbers, so the caller keeps it
// equal to robbers + honest. With a larger count the missing kinds would be read as robbers; with
// a smaller one the last lines would stay unread.
std::string Input(const std::string& first, int32_t robbers, int32_t honest) {
  std::string text = first + "\r\n";
  // The robbers come first, so they are suspects 1 to "robbers": Input("5", 2, 3) makes 1 and 2
  // the robbers. The case TwoRobbersAmongFive names them with "R:1 R:2" and depends on this order.
  for (int32_t i = 0; i < robbers; i++) text += "0\r\n";
  for (int32_t i = 0; i < honest; i++) text += "1\r\n";
  return text;
}

// Adds nothing to the parameter; its name ties the test body below to the list of cases, so the
// three must agree.
class SetupCase : public testing::TestWithParam<Case> {};

// One body serves accepted, refused and stopped setups alike, since they differ only in the data
// of the case. A refusal goes through Fail, which ends the run with Stop(0), so only the run-time
// stops at the end of the list give an exit code.
TEST_P(SetupCase, LeavesExpectedFiles) { ExpectCase(CALL_SCRIPT_BIN, GetParam()); }

// The log of a case shows how far the setup came: the reading line alone means a run-time stop, a
// message after it a refusal, "Ok!" and the Init line an accepted test. Acceptance is not yet a
// pass, which also needs every robber named: OneHonest passes with no Result call because it has
// no robber, while Robbers4999Of10000 is accepted (9998 < 10000) and still not passed. A kind is
// cut to 8 bits before its check, so KindMinusOne is refused as 255, like Kind255.
INSTANTIATE_TEST_SUITE_P(
    Input, SetupCase,
    testing::Values(Case{.name = "OneHonest", .input = "1\r\n1\r\n", .calls = "I",
                         .log = Lines{kReading, "Ok!", "Init(1)"}, .result = kPassed},
                    Case{.name = "OneRobber", .input = "1\r\n0\r\n", .calls = "I",
                         .log = Lines{kReading, kTooMany}, .result = kNotPassed},
                    Case{.name = "NZero", .input = "0\r\n", .calls = "I",
                         .log = Lines{kReading, kBadN}, .result = kNotPassed},
                    Case{.name = "NNegative", .input = "-3\r\n1\r\n", .calls = "I",
                         .log = Lines{kReading, kBadN}, .result = kNotPassed},
                    Case{.name = "NAboveLimit", .input = "10001\r\n1\r\n", .calls = "I",
                         .log = Lines{kReading, kBadN}, .result = kNotPassed},
                    Case{.name = "EmptyFile", .input = "", .calls = "I",
                         .log = Lines{kReading, kBadN}, .result = kNotPassed},
                    // The kinds keep their low 8 bits: 256 is a robber, which Result
                    // accepts, and 257 honest.
                    Case{.name = "Kinds256And257", .input = "3\r\n256\r\n257\r\n257\r\n",
                         .calls = "I R:1", .log = Lines{kReading, "Ok!", "Init(3)", "Result(1)"},
                         .result = kPassed},
                    Case{.name = "Kind255", .input = "3\r\n1\r\n255\r\n1\r\n", .calls = "I",
                         .log = Lines{kReading, "2-й подозреваемый не определен!!!"},
                         .result = kNotPassed},
                    Case{.name = "KindMinusOne", .input = "3\r\n1\r\n1\r\n-1\r\n", .calls = "I",
                         .log = Lines{kReading, "3-й подозреваемый не определен!!!"},
                         .result = kNotPassed},
                    // Suspects after the bad kind are not read (the x would be a
                    // malformed number) and the robbers are not counted.
                    Case{.name = "BadKindStopsReading", .input = "4\r\n0\r\n0\r\n2\r\nx\r\n",
                         .calls = "I", .log = Lines{kReading, "3-й подозреваемый не определен!!!"},
                         .result = kNotPassed},
                    // The missing kinds of suspects 4 and 5 count as robbers.
                    Case{.name = "TooFewKinds", .input = "5\r\n1\r\n1\r\n1\r\n",
                         .calls = "I R:4 R:5",
                         .log = Lines{kReading, "Ok!", "Init(5)", "Result(4)", "Result(5)"},
                         .result = kPassed},
                    Case{.name = "TooFewKindsTooMany", .input = "5\r\n1\r\n1\r\n", .calls = "I",
                         .log = Lines{kReading, kTooMany}, .result = kNotPassed},
                    // The skip after N finds no CR, so every kind reads as 0.
                    Case{.name = "LineFeedsOnly", .input = "3\n1\n1\n1\n", .calls = "I",
                         .log = Lines{kReading, kTooMany}, .result = kNotPassed},
                    Case{.name = "BlanksAndTextAroundValues",
                         .input = "\r\n  3 suspects\r\n\r\n1\thonest\r\n 1 x\r\n1\r\n",
                         .calls = "I", .log = Lines{kReading, "Ok!", "Init(3)"}, .result = kPassed},
                    Case{.name = "LinesAfterLastKindUnread", .input = "2\r\n1\r\n1\r\nrubbish\r\n",
                         .calls = "I", .log = Lines{kReading, "Ok!", "Init(2)"}, .result = kPassed},
                    Case{.name = "TwoRobbersAmongFive", .input = Input("5", 2, 3),
                         .calls = "I R:1 R:2",
                         .log = Lines{kReading, "Ok!", "Init(5)", "Result(1)", "Result(2)"},
                         .result = kPassed},
                    Case{.name = "TwoRobbersAmongFour", .input = Input("4", 2, 2), .calls = "I",
                         .log = Lines{kReading, kTooMany}, .result = kNotPassed},
                    Case{.name = "OneRobberAmongTwo", .input = Input("2", 1, 1), .calls = "I",
                         .log = Lines{kReading, kTooMany}, .result = kNotPassed},
                    Case{.name = "Robbers4999Of10000", .input = Input("10000", 4999, 5001),
                         .calls = "I", .log = Lines{kReading, "Ok!", "Init(10000)"},
                         .result = kNotPassed},
                    Case{.name = "Robbers5000Of10000", .input = Input("10000", 5000, 5000),
                         .calls = "I", .log = Lines{kReading, kTooMany}, .result = kNotPassed},
                    // Run-time stops: the stop's number, its message, and no pass.
                    Case{.name = "MissingInput", .input = std::nullopt, .calls = "I",
                         .log = Lines{kReading}, .result = kNotPassed, .exit_code = 2,
                         .out = MaskedStopMessage("002")},
                    Case{.name = "MalformedKind", .input = "3\r\n1a\r\n1\r\n1\r\n", .calls = "I",
                         .log = Lines{kReading}, .result = kNotPassed, .exit_code = 106,
                         .out = MaskedStopMessage("106")},
                    Case{.name = "MalformedN", .input = "3x\r\n1\r\n1\r\n1\r\n", .calls = "I",
                         .log = Lines{kReading}, .result = kNotPassed, .exit_code = 106,
                         .out = MaskedStopMessage("106")}),
    CaseName);

}  // namespace
