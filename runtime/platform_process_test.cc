// The process services run end to end: the user break while waiting and
// while busy, and runaway recursion ending as run-time stop 202.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>

#include "testing/run_program.h"
#include "testing/stop_message.h"

namespace {

using kit_testing::RunOptions;
using kit_testing::RunProgram;
using kit_testing::RunResult;
using kit_testing::ScratchDir;

bool Ready(const std::string& err) { return err.find("ready") != std::string::npos; }

TEST(UserBreak, WhileWaitingForInputRunsTheHandlerWithoutMessage) {
  ScratchDir dir;
  RunOptions options;
  options.env = {"SCENARIO=wait_interrupted"};
  options.timeout_ms = 10000;
  bool sent = false;
  options.hold_stdin_until = [&](int pid, const std::string&, const std::string& err) {
    if (Ready(err) && !sent) {
      usleep(50 * 1000);  // let the program settle into its read
      kill(pid, SIGINT);
      sent = true;
    }
    return false;  // the input never comes
  };
  RunResult result = RunProgram(RUNTIME_SCENARIOS, dir.path(), options);
  EXPECT_TRUE(sent);
  EXPECT_EQ(result.exit_code, 255);
  EXPECT_EQ(result.out, "waiting\r\nhandler 255 none\r\n");
}

TEST(UserBreak, SecondBreakEndsABusyProgramAtOnce) {
  ScratchDir dir;
  RunOptions options;
  options.env = {"SCENARIO=busy"};
  options.timeout_ms = 10000;
  bool sent = false;
  options.hold_stdin_until = [&](int pid, const std::string&, const std::string& err) {
    if (Ready(err) && !sent) {
      kill(pid, SIGINT);
      usleep(200 * 1000);  // the first is taken and left pending
      kill(pid, SIGINT);
      sent = true;
    }
    return false;
  };
  RunResult result = RunProgram(RUNTIME_SCENARIOS, dir.path(), options);
  EXPECT_TRUE(sent);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exit_code, 255);
  EXPECT_EQ(result.out, "");  // no handler, no message
}

// The same ordinary routine built as the kit builds it, and at -O0 and -O2.
TEST(StackOverflow, RunawayRecursionIsRunTimeStop202) {
  for (const char* program : {RUNTIME_SCENARIOS, RUNTIME_SCENARIOS_O0, RUNTIME_SCENARIOS_O2}) {
    SCOPED_TRACE(program);
    ScratchDir dir;
    RunOptions options;
    options.env = {"SCENARIO=recurse"};
    options.timeout_ms = 20000;
    RunResult result = RunProgram(program, dir.path(), options);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exit_code, 202);
    EXPECT_EQ(kit_testing::MaskStopLocation(result.out),
              "handler 202 at\r\n" + kit_testing::MaskedStopMessage("202"));
  }
}

}  // namespace
