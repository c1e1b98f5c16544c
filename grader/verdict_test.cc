// The verdict in "Result.Txt" on every way a run can end, the error stop's
// closing of the log, and the exit codes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "grader/grader_test_support.h"

namespace {

using namespace grader_testing;

const std::string kWorked = "3\r\n0\r\n1\r\n1\r\n";
const Lines kStart = {kReading, "Ok!", "Init(3)"};

Lines Started(const Lines& more) {
  Lines lines = kStart;
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

class VerdictCase : public testing::TestWithParam<Case> {};

TEST_P(VerdictCase, LeavesExpectedFiles) { ExpectCase(CALL_SCRIPT_BIN, GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Ends, VerdictCase,
    testing::Values(
        Case{"RobberLeft", kWorked, "I", kStart, kNotPassed},
        Case{"NoRobbersNoResult", "3\r\n1\r\n1\r\n1\r\n", "I P",
             Lines{kReading, "Ok!", "Init(3)", "Test(1,2,1,1)", "Test(1,3,1,1)", "Test(2,3,1,1)"},
             kPassed},
        // The error stop's verdict stays, and the log is closed once, with
        // no run-time stop after it.
        Case{"AllNamedThenHonest", kWorked, "I R:1 R:2",
             Started({"Result(1)", "Result(2)", "2-й подозреваемый - не грабитель!!!"}), kNotPassed},
        // An explicit stop keeps its code; the robbers decide the verdict.
        Case{"StopWithCode", kWorked, "I R:1 X:7", Started({"Result(1)"}), kPassed, 7},
        // A run-time error of the solution is never a pass, even with
        // every robber named.
        Case{"RunTimeErrorAfterAllNamed", kWorked, "I R:1 E", Started({"Result(1)"}), kNotPassed,
             215, StopMessage("215")}),
    CaseName);

bool IsRoot() { return geteuid() == 0; }

// A log that cannot be created ends the run with that failure's number,
// not with one for closing a log that never opened.
TEST(Verdict, LogThatCannotBeCreated) {
  if (!IsRoot()) GTEST_SKIP() << "needs root to drop to nobody";
  kit_testing::ScratchDir dir;
  dir.Write("Input.Txt", kWorked);
  dir.Write("Output.Txt", "old log\r\n");
  chmod(dir.PathOf("Output.Txt").c_str(), 0444);
  kit_testing::RunOptions options;
  options.as_nobody = true;
  Outcome got = RunIn(dir, CALL_SCRIPT_BIN, "I R:1", options);
  EXPECT_EQ(got.run.exit_code, 5);
  EXPECT_EQ(MaskLocation(got.run.out), StopMessage("005"));
  EXPECT_EQ(got.log, "old log\r\n");
  EXPECT_EQ(got.result, kNotPassed);
}

// Finish cannot write the verdict: a run-time stop, and the log still
// reaches its file through the end of the program.
TEST(Verdict, VerdictThatCannotBeWritten) {
  if (!IsRoot()) GTEST_SKIP() << "needs root to drop to nobody";
  for (const std::string calls : {"I R:1", "I T:1,1"}) {
    SCOPED_TRACE(calls);
    kit_testing::ScratchDir dir;
    dir.Write("Input.Txt", kWorked);
    dir.Write("Result.Txt", "old\r\n");
    chmod(dir.PathOf("Result.Txt").c_str(), 0444);
    kit_testing::RunOptions options;
    options.as_nobody = true;
    Outcome got = RunIn(dir, CALL_SCRIPT_BIN, calls, options);
    EXPECT_EQ(got.run.exit_code, 5);
    EXPECT_EQ(MaskLocation(got.run.out), StopMessage("005"));
    EXPECT_EQ(got.result, "old\r\n");
    Lines log = calls == "I R:1" ? Started({"Result(1)"}) : Started({"Неправильный вызов Test"});
    EXPECT_EQ(got.log, Bytes(log));
  }
}

// The log fills the disk: the stop's number, and what had reached the
// disk stays, in whole blocks.
TEST(Verdict, DiskFullWhileLogging) {
  kit_testing::ScratchDir dir;
  std::string input = "30\r\n";
  for (int i = 0; i < 30; i++) input += "1\r\n";
  dir.Write("Input.Txt", input);
  kit_testing::RunOptions options;
  options.file_size_limit = 256;
  Outcome got = RunIn(dir, CALL_SCRIPT_BIN, "I P", options);
  EXPECT_EQ(got.run.exit_code, 101);
  EXPECT_EQ(MaskLocation(got.run.out), StopMessage("101"));
  EXPECT_EQ(got.log.size(), 256u);
  EXPECT_EQ(got.result, kNotPassed);
}

// Only the log's last block fails, when the end-of-run handler closes it:
// the run is not judged a pass, and the stop keeps the log's number.
TEST(Verdict, LastLogBlockLostIsNotAPass) {
  kit_testing::ScratchDir dir;
  dir.Write("Input.Txt", "3\r\n0\r\n1\r\n1\r\n");
  kit_testing::RunOptions options;
  options.file_size_limit = 40;  // the verdict fits, the 96-byte log does not
  Outcome got = RunIn(dir, CALL_SCRIPT_BIN, "I P R:1", options);
  EXPECT_EQ(got.run.exit_code, 101);
  EXPECT_EQ(MaskLocation(got.run.out), StopMessage("101"));
  EXPECT_EQ(got.log.size(), 40u);
  EXPECT_EQ(got.result, kNotPassed);
}

// A break at the console ends the run with 255. The setup is made to wait
// by a FIFO in place of a file.
struct BreakCase {
  std::string name;
  std::string fifo;  // the file that waits
  std::string input;
  std::string calls;
  Lines log;
  std::string result;
};

void PrintTo(const BreakCase& c, std::ostream* os) { *os << c.name; }

class BreakTest : public testing::TestWithParam<BreakCase> {};

TEST_P(BreakTest, JudgedByWhatWasDone) {
  const BreakCase& c = GetParam();
  kit_testing::ScratchDir dir;
  if (c.fifo != "Input.Txt") dir.Write("Input.Txt", c.input);
  ASSERT_EQ(mkfifo(dir.PathOf(c.fifo).c_str(), 0666), 0);
  kit_testing::RunOptions options;
  options.interrupt_after_ms = 300;
  options.timeout_ms = 10000;
  Outcome got = RunIn(dir, CALL_SCRIPT_BIN, c.calls, options);
  EXPECT_EQ(got.run.exit_code, 255);
  EXPECT_EQ(got.run.out, "");
  EXPECT_EQ(got.log, Bytes(c.log));
  EXPECT_EQ(got.result, c.result);
}

INSTANTIATE_TEST_SUITE_P(
    Breaks, BreakTest,
    testing::Values(
        // Nothing was tested, so no pass.
        BreakCase{"DuringSetup", "Input.Txt", "", "I", Lines{kReading}, kNotPassed},
        BreakCase{"AfterAllNamed", "Wait", kWorked, "I R:1 B:Wait", Started({"Result(1)"}),
                  kPassed},
        BreakCase{"WithRobberLeft", "Wait", kWorked, "I B:Wait", kStart, kNotPassed}),
    [](const testing::TestParamInfo<BreakCase>& info) { return info.param.name; });

}  // namespace
