// Counting the accepted Test calls of a log and finding its error line.
#include "tools/judge/protocol_log.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// "Чтение входных данных..." in Windows-1251.
const std::string Reading =
    "\xD7\xF2\xE5\xED\xE8\xE5 \xE2\xF5\xEE\xE4\xED\xFB\xF5 \xE4\xE0\xED\xED\xFB\xF5...\r\n";

// The log ends on a call line, so there is no error; Init and Result lines don't start with
// "Test(" and leave the count at 3.
TEST(ReadProtocolLog, CountsTestLinesOfANormalRun) {
  judge::LogSummary log = judge::ReadProtocolLog(
      Reading + "Ok!\r\nInit(3)\r\nTest(1,2,0,0)\r\nTest(1,3,1,0)\r\nTest(2,3,1,1)\r\nResult(1)\r\n");
  EXPECT_EQ(log.test_calls, 3);
  EXPECT_EQ(log.error_line, "");
}

// Two Test lines are logged and the limit message takes one back: 2 - 1 = 1.
TEST(ReadProtocolLog, TheCallPastTheLimitIsLoggedButNotCounted) {
  // "Слишком много вызовов Test!!!"
  std::string too_many =
      "\xD1\xEB\xE8\xF8\xEA\xEE\xEC \xEC\xED\xEE\xE3\xEE \xE2\xFB\xE7\xEE\xE2\xEE\xE2 Test!!!\r\n";
  judge::LogSummary log = judge::ReadProtocolLog(
      Reading + "Ok!\r\nInit(3)\r\nTest(1,2,0,0)\r\nTest(1,2,1,0)\r\n" + too_many);
  EXPECT_EQ(log.test_calls, 1);
  // The log's bytes are Windows-1251 and the expected text is UTF-8, so this also checks the
  // conversion and that the line end is gone.
  EXPECT_EQ(log.error_line, "Слишком много вызовов Test!!!");
}

TEST(ReadProtocolLog, GivesTheErrorLineInUtf8) {
  // "4-й подозреваемый - не грабитель!!!"
  std::string honest =
      "4-\xE9 \xEF\xEE\xE4\xEE\xE7\xF0\xE5\xE2\xE0\xE5\xEC\xFB\xE9 - \xED\xE5 "
      "\xE3\xF0\xE0\xE1\xE8\xF2\xE5\xEB\xFC!!!\r\n";
  judge::LogSummary log =
      judge::ReadProtocolLog(Reading + "Ok!\r\nInit(5)\r\nTest(1,4,1,1)\r\nResult(4)\r\n" + honest);
  // Only the limit message lowers the count; after this error the one logged call still stands.
  EXPECT_EQ(log.test_calls, 1);
  EXPECT_EQ(log.error_line, "4-й подозреваемый - не грабитель!!!");
}

// A first line is accepted whatever it says, and an empty log returns the default summary.
TEST(ReadProtocolLog, ALogThatStoppedInTheSetupHasNoErrorLine) {
  EXPECT_EQ(judge::ReadProtocolLog(Reading).error_line, "");
  EXPECT_EQ(judge::ReadProtocolLog("").test_calls, 0);
}

}  // namespace
