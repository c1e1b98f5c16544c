// The process services run end to end: the user break while waiting and
// while busy, and runaway recursion ending as run-time stop 202.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "testing/run_program.h"
#include "testing/stop_message.h"

namespace {

using kit_testing::RunOptions;
using kit_testing::RunProgram;
using kit_testing::RunResult;
using kit_testing::ScratchDir;

bool Ready(const std::string& err) { return err.find("ready") != std::string::npos; }

// A break while the program waits in a read: its handler runs, and no
// message follows. Two breaks while it computes: the first is left pending,
// the second ends it at once, with neither handler nor message.
TEST(UserBreak, EndsTheProgramWith255) {
  const struct {
    const char* scenario;
    std::vector<int> breaks_ms;  // the pause before each SIGINT once ready
    const char* out;
  } cases[] = {
      {.scenario = "wait_interrupted", .breaks_ms = {50}, .out = "waiting\r\nhandler 255 none\r\n"},
      {.scenario = "busy", .breaks_ms = {0, 200}, .out = ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scenario);
    ScratchDir dir;
    RunOptions options;
    options.env = {std::string("SCENARIO=") + c.scenario};
    options.timeout_ms = 10000;
    bool sent = false;
    options.hold_stdin_until = [&](int pid, const std::string&, const std::string& err) {
      if (Ready(err) && !sent) {
        for (int pause_ms : c.breaks_ms) {
          usleep(pause_ms * 1000);
          kill(pid, SIGINT);
        }
        sent = true;
      }
      return false;  // the input never comes
    };
    RunResult result = RunProgram(RUNTIME_SCENARIOS, dir.path(), options);
    EXPECT_TRUE(sent);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exit_code, 255);
    EXPECT_EQ(result.out, c.out);
  }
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
