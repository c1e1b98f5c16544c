// The stub seen from the interactor's side of its channels: the requests
// it sends for the documented exchange, the exit replies it obeys, and a
// clear end when there is no interactor or it breaks off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/interactor_peer.h"
#include "testing/run_program.h"

namespace {

using kit_testing::Ended;
using kit_testing::Peer;
using kit_testing::ScratchDir;

const std::string kNoReply =
    "grader stub: the interactor ended the session without a proper reply\n";

TEST(Stub, SendsTheDocumentedRequests) {
  ScratchDir dir;
  Peer solution({SUSPECTS_STUB_BIN}, dir.path());
  const std::vector<std::pair<std::string, std::string>> exchange = {
      {"init", "3"},       {"test 1 2", "0 0"}, {"test 1 3", "1 0"},
      {"test 2 3", "1 1"}, {"result 1", "ok"},  {"end 0", "exit 0"}};
  for (const auto& [request, reply] : exchange) {
    EXPECT_EQ(solution.Line(), request);
    solution.Send(reply + "\n");
  }
  Ended ended = solution.Wait();
  EXPECT_EQ(ended.exit_code, 0);
  EXPECT_EQ(ended.out, "");
  EXPECT_EQ(ended.err, "");
  // Nothing of the grader's is written in the solution's folder.
  EXPECT_FALSE(dir.Exists("Output.Txt"));
  EXPECT_FALSE(dir.Exists("Result.Txt"));
}

// An exit reply ends the program with its code and prints its text.
TEST(Stub, ObeysAnExitReply) {
  ScratchDir dir;
  Peer solution({SUSPECTS_STUB_BIN}, dir.path());
  EXPECT_EQ(solution.Line(), "init");
  solution.Send("exit 7 6869210d0a\n");
  Ended ended = solution.Wait();
  EXPECT_EQ(ended.exit_code, 7);
  EXPECT_EQ(ended.out, "hi!\r\n");
  EXPECT_EQ(solution.Line(), "<eof>");
}

// Replies it cannot take: the session is over, and it says so.
TEST(Stub, BrokenOffSession) {
  for (const std::string reply : {"", "banana\n", "1 1\n", "3", "exit 300\n", "exit 0 6\n",
                                  "exit 0 4G\n", "3\n3\n"}) {
    SCOPED_TRACE(reply);
    ScratchDir dir;
    Peer solution({SUSPECTS_STUB_BIN}, dir.path());
    EXPECT_EQ(solution.Line(), "init");
    solution.Send(reply);
    solution.CloseSending();
    // "3\n3\n": the first reply is taken, the second answers nothing.
    Ended ended = solution.Wait();
    EXPECT_EQ(ended.exit_code, 99);
    EXPECT_NE(ended.err.find(kNoReply), std::string::npos) << ended.err;
  }
}

TEST(Stub, NoInteractor) {
  ScratchDir dir;
  kit_testing::RunOptions options;
  options.stdin_null = true;
  kit_testing::RunResult run = kit_testing::RunProgram(SUSPECTS_STUB_BIN, dir.path(), options);
  EXPECT_EQ(run.exit_code, 99);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "grader stub: no interactor on file descriptors 3 and 4 (run it with judge --isolate)\n");
  EXPECT_FALSE(dir.Exists("Output.Txt"));
}

}  // namespace
