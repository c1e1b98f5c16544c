// The one way a program ends, run end to end: the run-time stop message
// and its place after all output, the handler loop, stops inside handlers,
// exit codes modulo 256, the overflow check; and that a whole run of the
// runtime allocates nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>

#include "runtime/runtime.h"
#include "testing/run_program.h"

namespace {

using kit_testing::RunOptions;
using kit_testing::RunProgram;
using kit_testing::RunResult;
using kit_testing::ScratchDir;

RunResult RunScenario(const ScratchDir& dir, std::vector<std::string> env,
                      const std::string& stdin_bytes = "") {
  RunOptions options;
  options.env = std::move(env);
  options.stdin_bytes = stdin_bytes;
  return RunProgram(RUNTIME_SCENARIOS, dir.path(), options);
}

// The whole message for code, with any location; the location as group 1.
std::string MessagePattern(int code) {
  char text[64];
  snprintf(text, sizeof text, "Runtime error %03d at ([0-9A-F]{4}:[0-9A-F]{4})\\.\r\n", code);
  return text;
}

TEST(StopMessage, FollowsTheOutputAndKeepsItsLocation) {
  std::string first_location;
  for (int run = 0; run < 2; run++) {
    ScratchDir dir;
    RunResult result = RunScenario(dir, {"SCENARIO=read_number"}, "12a\r\n");
    EXPECT_EQ(result.exit_code, 106);
    std::smatch match;
    std::regex expected("start\r\n" + MessagePattern(106));
    ASSERT_TRUE(std::regex_match(result.out, match, expected)) << result.out;
    if (run == 0) first_location = match[1];
    EXPECT_EQ(match[1], first_location);
  }
}

TEST(StopMessage, NeverGoesIntoARepointedOutput) {
  ScratchDir dir;
  RunResult result = RunScenario(dir, {"SCENARIO=redirected"}, "$\r\n");
  EXPECT_EQ(result.exit_code, 106);
  EXPECT_TRUE(std::regex_match(result.out, std::regex(MessagePattern(106)))) << result.out;
  EXPECT_EQ(dir.Read("Log.Txt"), "logged\r\nstart\r\n");
}

TEST(StopMessage, NoneAtANormalEnd) {
  ScratchDir dir;
  RunResult result = RunScenario(dir, {"SCENARIO=read_number"}, "  -12\r\n");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, "start\r\nread -12\r\n");
  EXPECT_EQ(result.err, "");
}

TEST(StopMessage, DifferentChecksHaveDifferentLocations) {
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

struct EndCase {
  const char* what;
  std::vector<std::string> env;
  std::string stdin_bytes;
  std::string out;  // a regular expression
  int exit_code;
};

const EndCase kEnds[] = {
    {"a handler that installs another has it called next",
     {"SCENARIO=chain"}, "", "handler 3 none\r\nsecond\r\n", 3},
    {"a failing handler: the sequence starts again with the new number",
     {"SCENARIO=failing_handler"}, "x\r\n",
     "start\r\nhandler 106 at\r\nhandler 2 at\r\n" + MessagePattern(2), 2},
    {"an explicit stop inside a handler removes the message",
     {"SCENARIO=stop_in_handler"}, "x\r\n", "start\r\nhandler 106 at\r\n", 4},
    {"stop 0", {"SCENARIO=stop", "CODE=0"}, "", "", 0},
    {"stop 255", {"SCENARIO=stop", "CODE=255"}, "", "", 255},
    {"stop 256", {"SCENARIO=stop", "CODE=256"}, "", "", 0},
    {"stop 300", {"SCENARIO=stop", "CODE=300"}, "", "", 44},
    {"stop -1", {"SCENARIO=stop", "CODE=-1"}, "", "", 255},
    {"run-time stop 2", {"SCENARIO=runtime_stop", "CODE=2"}, "", MessagePattern(2), 2},
    {"run-time stop 300", {"SCENARIO=runtime_stop", "CODE=300"}, "", MessagePattern(44), 44},
    {"run-time stop 512", {"SCENARIO=runtime_stop", "CODE=512"}, "", MessagePattern(0), 0},
    {"subtraction in range", {"SCENARIO=subtract", "A=5", "B=7"}, "", "-2\r\n", 0},
    {"subtraction to the lowest value", {"SCENARIO=subtract", "A=-1", "B=2147483647"}, "",
     "-2147483648\r\n", 0},
    {"subtraction below the range", {"SCENARIO=subtract", "A=-2147483648", "B=1"}, "",
     MessagePattern(215), 215},
    {"subtraction above the range", {"SCENARIO=subtract", "A=2147483647", "B=-1"}, "",
     MessagePattern(215), 215},
    {"subtracting the lowest value", {"SCENARIO=subtract", "A=0", "B=-2147483648"}, "",
     MessagePattern(215), 215},
};

TEST(EndOfProgram, HandlersStopsAndExitCodes) {
  for (const EndCase& c : kEnds) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    RunResult result = RunScenario(dir, c.env, c.stdin_bytes);
    EXPECT_EQ(result.exit_code, c.exit_code);
    EXPECT_TRUE(std::regex_match(result.out, std::regex(c.out))) << result.out;
  }
}

TEST(EndOfProgram, WholeRunAllocatesNothing) {
  ScratchDir dir;
  RunResult result = RunProgram(NO_HEAP_PROGRAM, dir.path());
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_TRUE(std::regex_match(result.out, std::regex("[0-9]+\r\nallocations 0\r\n" + MessagePattern(2))))
      << result.out;
}

}  // namespace
