// Replaying a log against its test: the lines the grader writes, answered
// by the grader's generator in call order.
#include "tools/judge/log_replay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grader/messages.h"

namespace {

// The worked example: suspect 1 is the robber, so the generator (seeded
// with 3) answers for suspect 1 with its draws 0 and then 1.
const std::vector<uint8_t> Example = {0, 1, 1};

// Every line gets CR LF, the last one too. A line ended by LF alone is itself a mismatch, as the
// LF-only case below expects.
std::string Lines(const std::vector<std::string>& lines) {
  std::string log;
  for (const std::string& line : lines) log += line + "\r\n";
  return log;
}

std::string SetupLines(int n = 3) {
  return Lines({Grader::MsgReadingInput, "Ok!", "Init(" + std::to_string(n) + ")"});
}

struct LogCase {
  const char* what;
  std::string log;
  int test_calls;
  int mismatch_line;        // 0: it matches
  std::string mismatch;     // a part of the reason
};

TEST(ReplayLog, AcceptsOnlyTheLinesTheGraderWritesForTheTest) {
  // The third number of the first two calls is the robber's answer, the draws 0 and 1 in turn; the
  // fourth is the honest partner's, 0 for a robber. The last call pairs two honest suspects and
  // uses no draw.
  const std::string run = Lines({"Test(1,2,0,0)", "Test(1,3,1,0)", "Test(2,3,1,1)"});
  const LogCase cases[] = {
      {"the worked run", SetupLines() + run + Lines({"Result(1)"}), 3, 0, ""},
      {"draws follow the order of the calls", SetupLines() + Lines({"Test(1,3,0,0)", "Test(1,2,1,0)", "Result(1)"}), 2, 0, ""},
      {"the solution's own lines between", SetupLines() + Lines({"thinking", "Test(1,2,0,0)", "Result(1)", "done"}), 1, 0, ""},
      {"an answer the grader does not give", SetupLines() + Lines({"Test(1,2,1,0)", "Result(1)"}), 0, 4, "the grader answers Test(1,2,0,0)"},
      {"a robber not named", SetupLines() + run, 3, 7, "robbers not named: 1"},
      {"an honest suspect named", SetupLines() + Lines({"Result(1)", "Result(2)"}), 0, 5, "suspect 2 is honest"},
      {"a robber named twice", SetupLines() + Lines({"Result(1)", "Result(1)"}), 0, 5, "named twice"},
      {"Test after Result", SetupLines() + Lines({"Result(1)", "Test(2,3,1,1)"}), 0, 5, "after a Result line"},
      {"a refused Test call", SetupLines() + Lines({"Test(2,2,1,1)", "Result(1)"}), 0, 4, "refuses"},
      {"another N", SetupLines(4) + Lines({"Result(1)"}), 0, 3, "'Init(3)'"},
      {"no setup", Lines({"Init(3)", "Result(1)"}), 0, 1, "the grader writes"},
      {"an empty log", "", 0, 1, "ends before Init"},
      {"a grader's line of the solution's", SetupLines() + Lines({"Result(1)", "Ok!"}), 0, 5, "does not write here"},
      {"a grader's message of the solution's", SetupLines() + Lines({"Result(1)", std::string("3") + Grader::MsgNotARobber}), 0, 5, "does not write here"},
      {"a number written otherwise", SetupLines() + Lines({"Test(01,2,0,0)", "Result(1)"}), 0, 4, "does not write"},
      {"LF-only line ends", std::string(Grader::MsgReadingInput) + "\nOk!\nInit(3)\nResult(1)\n", 0, 1, "without CR LF"},
  };
  for (const LogCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The draws start afresh on each replay, so the cases do not depend on their order.
    judge::ReplayedLog replayed = judge::ReplayLog(Example, c.log);
    EXPECT_EQ(replayed.matches, c.mismatch_line == 0) << replayed.mismatch;
    EXPECT_EQ(replayed.test_calls, c.test_calls);
    EXPECT_EQ(replayed.mismatch_line, c.mismatch_line) << replayed.mismatch;
    // An empty part is found in every string, so this asks nothing of the accepted cases.
    EXPECT_NE(replayed.mismatch.find(c.mismatch), std::string::npos) << replayed.mismatch;
  }
}

TEST(ReplayLog, CountsNoCallPastTheLimit) {
  // Two honest suspects: no draws, the same answer every time.
  std::string log = SetupLines();
  // Counting from 0 to 20000 inclusive writes 20001 calls, one more than the limit.
  for (int call = 0; call <= 20000; call++) log += "Test(2,3,1,1)\r\n";
  log += "Result(1)\r\n";
  judge::ReplayedLog replayed = judge::ReplayLog(Example, log);
  EXPECT_FALSE(replayed.matches);
  EXPECT_EQ(replayed.test_calls, 20000);
  EXPECT_EQ(replayed.mismatch_line, 3 + 20001);
  EXPECT_NE(replayed.mismatch.find("limit of 20000"), std::string::npos) << replayed.mismatch;
}

}  // namespace
