// The verdict in "Result.Txt" on every way a run can end, the error stop's
// closing of the log, and the exit codes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "testing/grader_run.h"

namespace {

using namespace kit_testing;

class VerdictCase : public testing::TestWithParam<Case> {};

TEST_P(VerdictCase, LeavesExpectedFiles) { ExpectCase(CALL_SCRIPT_BIN, GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Ends, VerdictCase,
    testing::Values(Case{.name = "RobberLeft", .input = kWorked, .calls = "I", .log = kStart,
                         .result = kNotPassed},
                    Case{.name = "NoRobbersNoResult", .input = "3\r\n1\r\n1\r\n1\r\n",
                         .calls = "I P",
                         .log = Lines{kReading, "Ok!", "Init(3)", "Test(1,2,1,1)", "Test(1,3,1,1)", "Test(2,3,1,1)"},
                         .result = kPassed},
                    // The error stop's verdict stays, and the log is closed once, with
                    // no run-time stop after it.
                    Case{.name = "AllNamedThenHonest", .input = kWorked, .calls = "I R:1 R:2",
                         .log = Started({"Result(1)", "Result(2)", "2-й подозреваемый - не грабитель!!!"}),
                         .result = kNotPassed},
                    // An explicit stop keeps its code; the robbers decide the verdict.
                    Case{.name = "StopWithCode", .input = kWorked, .calls = "I R:1 X:7",
                         .log = Started({"Result(1)"}), .result = kPassed, .exit_code = 7},
                    // A run-time error of the solution is never a pass, even with
                    // every robber named.
                    Case{.name = "RunTimeErrorAfterAllNamed", .input = kWorked, .calls = "I R:1 E",
                         .log = Started({"Result(1)"}), .result = kNotPassed, .exit_code = 215,
                         .out = MaskedStopMessage("215")}),
    CaseName);

// A file the run cannot write: the log cannot be created, which ends the
// run with that failure's number, not one for closing a log that never
// opened; or Finish cannot write the verdict, and the log still reaches its
// file through the end of the program. Root could write anything, so the
// run is made as the lower user.
struct LockedCase {
  const char* locked;  // the read-only file, "Output.Txt" or "Result.Txt"
  const char* calls;
  std::string log;  // what the log holds afterwards
};

TEST(Verdict, FileThatCannotBeWritten) {
  const LockedCase cases[] = {
      {.locked = "Output.Txt", .calls = "I R:1", .log = "old\r\n"},
      {.locked = "Result.Txt", .calls = "I R:1", .log = Bytes(Started({"Result(1)"}))},
      {.locked = "Result.Txt",
       .calls = "I T:1,1",
       .log = Bytes(Started({"Неправильный вызов Test"}))},
  };
  for (const LockedCase& c : cases) {
    SCOPED_TRACE(std::string(c.locked) + " " + c.calls);
    kit_testing::ScratchDir dir;
    dir.Write("Input.Txt", kWorked);
    dir.Write(c.locked, "old\r\n");
    chmod(dir.PathOf(c.locked).c_str(), 0444);
    kit_testing::RunOptions options;
    options.as_lower_user = true;
#ifdef CALL_SCRIPT_COMPANIONS
    options.companions = {CALL_SCRIPT_COMPANIONS};  // the programs it starts
#endif
    Outcome got = RunIn(dir, CALL_SCRIPT_BIN, c.calls, options);
    EXPECT_EQ(got.run.exit_code, 5);
    EXPECT_EQ(MaskStopLocation(got.run.out), MaskedStopMessage("005"));
    EXPECT_EQ(got.log, c.log);
    EXPECT_EQ(got.result, c.locked == std::string("Result.Txt") ? "old\r\n" : kNotPassed);
  }
}

// The log fills the disk: the stop's number, and what had reached the
// disk stays: the blocks of 128 bytes before, and the part of a block that
// was taken in part.
TEST(Verdict, DiskFullWhileLogging) {
  std::string input = "30\r\n";
  for (int i = 0; i < 30; i++) input += "1\r\n";
  kit_testing::ScratchDir clean_dir;
  clean_dir.Write("Input.Txt", input);
  const std::string clean_log = RunIn(clean_dir, CALL_SCRIPT_BIN, "I P").log;
  ASSERT_GT(clean_log.size(), 300u);
  const struct {
    long limit;
    std::string result;
  } cases[] = {
      {.limit = 200, .result = kNotPassed},  // the second block is taken in part
      {.limit = 256, .result = kNotPassed},  // the third block is refused whole
      {.limit = 0, .result = ""},            // nothing fits: not even the verdict
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("limit " + std::to_string(c.limit));
    kit_testing::ScratchDir dir;
    dir.Write("Input.Txt", input);
    kit_testing::RunOptions options;
    options.file_size_limit = c.limit;
    Outcome got = RunIn(dir, CALL_SCRIPT_BIN, "I P", options);
    EXPECT_EQ(got.run.signal, 0);
    EXPECT_EQ(got.run.exit_code, 101);
    EXPECT_EQ(MaskStopLocation(got.run.out), MaskedStopMessage("101"));
    EXPECT_EQ(got.log, clean_log.substr(0, static_cast<size_t>(c.limit)));
    EXPECT_EQ(got.result, c.result);
  }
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
  EXPECT_EQ(MaskStopLocation(got.run.out), MaskedStopMessage("101"));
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
