// The one way a program ends, run end to end: the run-time stop message
// and its place after all output, the handler loop, stops inside handlers,
// exit codes modulo 256, the overflow check; and that a whole run of the
// runtime allocates nothing.
#include <gtest/gtest.h>

#include <string>

#include "runtime/runtime.h"
#include "testing/heap_report.h"
#include "testing/run_program.h"
#include "testing/stop_message.h"

namespace {

using kit_testing::MaskedStopMessage;
using kit_testing::MaskStopLocation;
using kit_testing::RunOptions;
using kit_testing::RunProgram;
using kit_testing::RunResult;
using kit_testing::ScratchDir;

// The SCENARIO entry in env picks what the child program does, and further entries carry its
// parameters. Files the program creates are read back from dir, so each caller makes a fresh one
// and keeps it alive until its last check.
RunResult RunScenario(const ScratchDir& dir, std::vector<std::string> env,
                      const std::string& stdin_bytes = "") {
  RunOptions options;
  options.env = std::move(env);
  options.stdin_bytes = stdin_bytes;
  return RunProgram(RUNTIME_SCENARIOS, dir.path(), options);
}


// "12a" is no number, so ReadInt leaves 106 in InOutRes and the next CheckIO ends the program. The
// line "start" was written earlier and has to come before the message.
TEST(StopMessage, FollowsTheOutputAndKeepsItsLocation) {
  std::string first_location;
  for (int run = 0; run < 2; run++) {
    ScratchDir dir;
    RunResult result = RunScenario(dir, {"SCENARIO=read_number"}, "12a\r\n");
    EXPECT_EQ(result.exit_code, 106);
    kit_testing::StopMessage stop = kit_testing::FindStopMessage(result.out);
    EXPECT_EQ(stop.code, 106) << result.out;
    EXPECT_EQ(stop.before, "start\r\n");
    // The first run only records the location, and the second compares against it. The location is
    // made from the source file and line of the check, so two processes running the same program
    // must show the same one.
    if (run == 0) first_location = stop.location;
    EXPECT_EQ(stop.location, first_location);
  }
}

// The scenario opens Output on Log.Txt before the failing read, yet the message alone appears on
// the real standard output. Log.Txt still gets both of its lines, so the end of the program hands
// on what a re-pointed Output holds.
TEST(StopMessage, NeverGoesIntoARepointedOutput) {
  ScratchDir dir;
  RunResult result = RunScenario(dir, {"SCENARIO=redirected"}, "$\r\n");
  EXPECT_EQ(result.exit_code, 106);
  EXPECT_EQ(MaskStopLocation(result.out), MaskedStopMessage("106"));
  EXPECT_EQ(dir.Read("Log.Txt"), "logged\r\nstart\r\n");
}

// Leading blanks before the number are skipped, and MainProgram simply returns, which ends the
// program with code 0 and no message.
TEST(StopMessage, NoneAtANormalEnd) {
  ScratchDir dir;
  RunResult result = RunScenario(dir, {"SCENARIO=read_number"}, "  -12\r\n");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, "start\r\nread -12\r\n");
  EXPECT_EQ(result.err, "");
}

TEST(StopMessage, DifferentChecksHaveDifferentLocations) {
  // These declarations depend on their layout: next must stand directly below here for the offsets
  // to differ by 1, and elsewhere directly below next, since it subtracts 1 to name the same line
  // as next.
  CodeLocation here = LocationOf(__builtin_FILE(), __builtin_LINE());
  CodeLocation next = LocationOf(__builtin_FILE(), __builtin_LINE());
  CodeLocation elsewhere = LocationOf("/some/other/folder/program_end_test.cc", __builtin_LINE() - 1);
  CodeLocation other_file = LocationOf("text_read.cc", 3);
  EXPECT_EQ(here.Known, 1);
  EXPECT_EQ(here.Segment, next.Segment);
  EXPECT_EQ(next.Offset, here.Offset + 1);
  EXPECT_EQ(elsewhere.Segment, next.Segment);  // the folder does not count
  EXPECT_EQ(elsewhere.Offset, next.Offset);
  EXPECT_NE(other_file.Segment, here.Segment);
}

// One run of the scenario program: what goes in, and the output and exit code that must come out.
struct EndCase {
  const char* what;
  std::vector<std::string> env;
  std::string stdin_bytes;
  std::string out;  // stop messages masked
  int exit_code;
};

// Exit codes keep the low eight bits: 300 - 256 = 44, 512 gives 0, and -1 gives 255. The message
// shows the reduced number too, so 512 prints 000 while the message still appears. For the
// subtractions, -1 - 2147483647 is exactly the lowest value and passes, while 0 - (-2147483648) is
// 2147483648, one above the highest, and stops with 215.
const EndCase kEnds[] = {
    {"a handler that installs another has it called next",
     {"SCENARIO=chain"}, "", "handler 3 none\r\nsecond\r\n", 3},
    {"a failing handler: the sequence starts again with the new number",
     {"SCENARIO=failing_handler"}, "x\r\n",
     "start\r\nhandler 106 at\r\nhandler 2 at\r\n" + MaskedStopMessage("002"), 2},
    {"an explicit stop inside a handler removes the message",
     {"SCENARIO=stop_in_handler"}, "x\r\n", "start\r\nhandler 106 at\r\n", 4},
    {"stop 0", {"SCENARIO=stop", "CODE=0"}, "", "", 0},
    {"stop 255", {"SCENARIO=stop", "CODE=255"}, "", "", 255},
    {"stop 256", {"SCENARIO=stop", "CODE=256"}, "", "", 0},
    {"stop 300", {"SCENARIO=stop", "CODE=300"}, "", "", 44},
    {"stop -1", {"SCENARIO=stop", "CODE=-1"}, "", "", 255},
    {"run-time stop 2", {"SCENARIO=runtime_stop", "CODE=2"}, "", MaskedStopMessage("002"), 2},
    {"run-time stop 300", {"SCENARIO=runtime_stop", "CODE=300"}, "", MaskedStopMessage("044"), 44},
    {"run-time stop 512", {"SCENARIO=runtime_stop", "CODE=512"}, "", MaskedStopMessage("000"), 0},
    {"subtraction in range", {"SCENARIO=subtract", "A=5", "B=7"}, "", "-2\r\n", 0},
    {"subtraction to the lowest value", {"SCENARIO=subtract", "A=-1", "B=2147483647"}, "",
     "-2147483648\r\n", 0},
    {"subtraction below the range", {"SCENARIO=subtract", "A=-2147483648", "B=1"}, "",
     MaskedStopMessage("215"), 215},
    {"subtraction above the range", {"SCENARIO=subtract", "A=2147483647", "B=-1"}, "",
     MaskedStopMessage("215"), 215},
    {"subtracting the lowest value", {"SCENARIO=subtract", "A=0", "B=-2147483648"}, "",
     MaskedStopMessage("215"), 215},
};

TEST(EndOfProgram, HandlersStopsAndExitCodes) {
  for (const EndCase& c : kEnds) {
    SCOPED_TRACE(c.what);
    // A new folder for each row keeps files of one run from reaching the next; the failing handler
    // counts on Missing.Txt not being there.
    ScratchDir dir;
    RunResult result = RunScenario(dir, c.env, c.stdin_bytes);
    EXPECT_EQ(result.exit_code, c.exit_code);
    EXPECT_EQ(MaskStopLocation(result.out), c.out);
  }
}

// The program ends by opening a missing file, hence code 2 rather than 0. The line end before
// "handler ran" closes the line with the sum, which shows that the main part finished before the
// handler ran.
TEST(EndOfProgram, WholeRunAllocatesNothing) {
  ScratchDir dir;
  RunResult result = RunProgram(NO_HEAP_PROGRAM, dir.path());
  EXPECT_EQ(result.exit_code, 2);
  kit_testing::StopMessage stop = kit_testing::FindStopMessage(result.out);
  EXPECT_EQ(stop.code, 2) << result.out;
  EXPECT_NE(stop.before.find("\r\nhandler ran\r\n"), std::string::npos) << result.out;
  kit_testing::HeapReport heap = kit_testing::ReadHeapReport(result.err);
  // Without a report the count below would say nothing, so the test ends here if none is found.
  ASSERT_TRUE(heap.found) << result.err;
  EXPECT_EQ(heap.after_main, 0u) << result.err;
}

}  // namespace
