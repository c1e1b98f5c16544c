// The interactor seen from the solution's side of its channels: the
// documented exchange, and every way that side can fail, each of which must
// end with "Test is not passed..." and the interactor's own exit, never a
// hang, a pass or a crash (SIGPIPE included).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "testing/grader_run.h"
#include "testing/interactor_peer.h"
#include "testing/run_program.h"

namespace {

using kit_testing::Ended;
using kit_testing::InteractorArgv;
using kit_testing::kNotPassed;
using kit_testing::kPassed;
using kit_testing::kWorked;
using kit_testing::Peer;
using kit_testing::ScratchDir;

// Every robber of the worked test named: a pass, if the run ended properly.
const std::string kAllNamed = "init\ntest 1 2\ntest 1 3\ntest 2 3\nresult 1\n";

struct Judged {
  ScratchDir dir;
  Judged() { dir.Write("Input.Txt", kWorked); }
};

TEST(Exchange, WorkedExampleAsDocumented) {
  Judged judged;
  Peer interactor(InteractorArgv(), judged.dir.path());
  const std::vector<std::pair<std::string, std::string>> exchange = {
      {"init", "3"},        {"test 1 2", "0 0"}, {"test 1 3", "1 0"},
      {"test 2 3", "1 1"},  {"result 1", "ok"},  {"end 0", "exit 0"}};
  for (const auto& [request, reply] : exchange) {
    ASSERT_TRUE(interactor.Send(request + "\n"));
    EXPECT_EQ(interactor.Line(), reply) << request;
  }
  Ended ended = interactor.Wait();
  EXPECT_EQ(ended.exit_code, 0);
  EXPECT_EQ(ended.out, "");
  EXPECT_EQ(ended.err, "");
  EXPECT_EQ(judged.dir.Read("Result.Txt"), kPassed);
}

std::string Hex(const std::string& bytes) {
  std::string hex;
  for (unsigned char c : bytes) {
    const char* digits = "0123456789abcdef";
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  return hex;
}

// What the linked grader would print goes to the solution in the exit
// reply, never to the interactor's own standard output, except a run-time
// stop of its own, which it shows too.
TEST(Exchange, GraderTextTravelsInTheExitReply) {
  {
    Judged judged;
    Peer interactor(InteractorArgv(), judged.dir.path());
    interactor.Send("test 1 2\n");
    const std::string refusal = kit_testing::Cp1251("Еще не было вызова Init!\r\n");
    EXPECT_EQ(interactor.Line(), "exit 0 " + Hex(refusal));
    Ended ended = interactor.Wait();
    EXPECT_EQ(ended.exit_code, 0);
    EXPECT_EQ(ended.out, "");
    EXPECT_EQ(judged.dir.Read("Result.Txt"), kNotPassed);
  }
  {
    ScratchDir dir;  // no Input.Txt: run-time stop 2 in the setup
    Peer interactor(InteractorArgv(), dir.path());
    interactor.Send("init\n");
    std::string reply = interactor.Line();
    Ended ended = interactor.Wait();
    EXPECT_EQ(ended.exit_code, 2);
    ASSERT_EQ(ended.out.size(), 33u);
    EXPECT_EQ(ended.out.substr(0, 21), "Runtime error 002 at ");
    EXPECT_EQ(reply, "exit 2 " + Hex(ended.out));
    EXPECT_EQ(dir.Read("Result.Txt"), kNotPassed);
  }
}

// The solution's own run-time stop after every robber is named: not
// passed, and said on standard error with its code, which the exit code
// (0, the verdict was reached) does not carry.
TEST(Exchange, SaysTheSolutionsRunTimeStop) {
  const std::pair<std::string, std::string> cases[] = {
      {"stop 0", "interactor: the solution stopped: run-time error 0\n"},
      {"stop 201", "interactor: the solution stopped: run-time error 201\n"},
      {"end 0", ""},
  };
  for (const auto& [ending, said] : cases) {
    SCOPED_TRACE(ending);
    Judged judged;
    Peer interactor(InteractorArgv(), judged.dir.path());
    interactor.Send(kAllNamed + ending + "\n");
    Ended ended = interactor.Wait();
    EXPECT_EQ(ended.exit_code, 0);
    EXPECT_EQ(ended.err, said);
    EXPECT_EQ(judged.dir.Read("Result.Txt"), said.empty() ? kPassed : kNotPassed);
  }
}

// A request of exactly the longest length is taken; one byte more is not.
TEST(Exchange, LongestRequestIsTakenOneByteMoreIsNot) {
  for (size_t length : {31u, 32u}) {
    SCOPED_TRACE(length);
    Judged judged;
    Peer interactor(InteractorArgv(), judged.dir.path());
    std::string request = "result 1";
    request.insert(7, length - 1 - request.size(), '0');
    ASSERT_EQ(request.size() + 1, length);
    interactor.Send("init\n" + request + "\n");
    EXPECT_EQ(interactor.Line(), "3");
    EXPECT_EQ(interactor.Line(), length == 31 ? "ok" : "<eof>");
    interactor.Send("end 0\n");
    Ended ended = interactor.Wait();
    EXPECT_EQ(ended.exit_code, length == 31 ? 0 : 99);
    EXPECT_EQ(judged.dir.Read("Result.Txt"), length == 31 ? kPassed : kNotPassed);
  }
}

// The solution's side fails after naming every robber: never a pass.
struct BrokenSide {
  std::string name;
  std::string bytes;     // after kAllNamed
  bool close = true;     // then close the request channel
  std::string reason;    // part of the interactor's line on standard error
};

void PrintTo(const BrokenSide& c, std::ostream* os) { *os << c.name; }

class BrokenSideTest : public testing::TestWithParam<BrokenSide> {};

TEST_P(BrokenSideTest, EndsNotPassed) {
  const BrokenSide& c = GetParam();
  Judged judged;
  Peer interactor(InteractorArgv({"--time-limit", "20"}), judged.dir.path());
  interactor.Send(kAllNamed + c.bytes);
  if (c.close) interactor.CloseSending();
  Ended ended = interactor.Wait();
  EXPECT_EQ(ended.exit_code, 99);
  EXPECT_EQ(ended.signal, 0);
  EXPECT_EQ(ended.out, "");
  EXPECT_NE(ended.err.find("interactor: the solution's side failed: " + c.reason), std::string::npos)
      << ended.err;
  EXPECT_EQ(judged.dir.Read("Result.Txt"), kNotPassed);
  EXPECT_NE(judged.dir.Read("Output.Txt").find("Result(1)"), std::string::npos);
}

const std::string kNoRequest = "a line that is no request";

INSTANTIATE_TEST_SUITE_P(
    Streams, BrokenSideTest,
    testing::Values(
        BrokenSide{"ClosedBeforeItsEnd", "", true, "it closed its request channel before its end"},
        BrokenSide{"PartLineThenGone", "end 0", true, "it ended in the middle of a request"},
        BrokenSide{"OverLongLineNeverEnded", std::string(40, 'a'), false,
                   "a request line longer than 31 bytes"},
        BrokenSide{"OverLongLine", "end " + std::string(40, '0') + "\n", true,
                   "a request line longer than 31 bytes"},
        BrokenSide{"Garbage", "hello\n", true, kNoRequest},
        BrokenSide{"NulByte", std::string("end\0 0\n", 7), true, kNoRequest},
        BrokenSide{"HighBytes", "end \xD0\xB0\n", true, kNoRequest},
        BrokenSide{"CrLf", "end 0\r\n", true, kNoRequest},
        BrokenSide{"EmptyLine", "\n", true, kNoRequest},
        BrokenSide{"UpperCase", "END 0\n", true, kNoRequest},
        BrokenSide{"TrailingSpace", "end 0 \n", true, kNoRequest},
        BrokenSide{"TwoSpaces", "test  1 2\n", true, kNoRequest},
        BrokenSide{"PlusSign", "result +1\n", true, kNoRequest},
        BrokenSide{"MissingNumber", "test 1\n", true, kNoRequest},
        BrokenSide{"NumberOver32Bits", "test 2147483648 1\n", true, kNoRequest},
        BrokenSide{"CodeOver255", "end 256\n", true, kNoRequest},
        BrokenSide{"NegativeCode", "stop -1\n", true, kNoRequest}),
    [](const testing::TestParamInfo<BrokenSide>& info) { return info.param.name; });

// Nothing at all from the solution: the code that says so, the verdict,
// and no log (there was no Init).
TEST(BrokenSide, SilentSolution) {
  for (bool wait_for_limit : {false, true}) {
    SCOPED_TRACE(wait_for_limit);
    Judged judged;
    Peer interactor(InteractorArgv({"--time-limit", "0.3"}), judged.dir.path());
    if (!wait_for_limit) interactor.CloseSending();
    // Wait() closes the channel too; give the time limit its chance first.
    if (wait_for_limit) {
      EXPECT_EQ(interactor.Line(), "<eof>");
    }
    Ended ended = interactor.Wait();
    EXPECT_EQ(ended.exit_code, 98);
    EXPECT_EQ(judged.dir.Read("Result.Txt"), kNotPassed);
    EXPECT_FALSE(judged.dir.Exists("Output.Txt"));
  }
}

TEST(BrokenSide, SilentPastTheTimeLimit) {
  Judged judged;
  Peer interactor(InteractorArgv({"--time-limit", "0.3"}), judged.dir.path());
  interactor.Send(kAllNamed);
  for (int i = 0; i < 5; i++) interactor.Line();
  EXPECT_EQ(interactor.Line(), "<eof>");
  Ended ended = interactor.Wait();
  EXPECT_EQ(ended.exit_code, 99);
  EXPECT_NE(ended.err.find("no request within the time limit"), std::string::npos) << ended.err;
  EXPECT_EQ(judged.dir.Read("Result.Txt"), kNotPassed);
}

// Requests sent without reading a reply fill both pipes; the time limit
// ends the wait.
TEST(BrokenSide, NeverReadsItsReplies) {
  ScratchDir dir;
  dir.Write("Input.Txt", "3\r\n1\r\n1\r\n1\r\n");
  Peer interactor(InteractorArgv({"--time-limit", "1"}), dir.path());
  interactor.Send("init\n");
  interactor.SendUntilFull("test 1 2\n");
  interactor.CloseReceiving();
  Ended ended = interactor.Wait();
  EXPECT_EQ(ended.exit_code, 99);
  EXPECT_EQ(ended.signal, 0);
  EXPECT_EQ(dir.Read("Result.Txt"), kNotPassed);
}

// A write into a closed pipe is an error the interactor handles, not
// SIGPIPE; the last reply may go unread without harm to the verdict.
TEST(BrokenSide, ClosedReplyChannel) {
  Judged judged;
  Peer interactor(InteractorArgv(), judged.dir.path());
  interactor.Send("init\ntest 1 2\n");
  interactor.Line();
  interactor.Line();
  interactor.CloseReceiving();
  interactor.Send("test 1 3\n");
  Ended ended = interactor.Wait();
  EXPECT_EQ(ended.signal, 0);
  EXPECT_EQ(ended.exit_code, 99);
  EXPECT_NE(ended.err.find("it closed its reply channel"), std::string::npos) << ended.err;
  EXPECT_EQ(judged.dir.Read("Result.Txt"), kNotPassed);
}

TEST(BrokenSide, LastReplyUnread) {
  Judged judged;
  Peer interactor(InteractorArgv(), judged.dir.path());
  interactor.Send(kAllNamed);
  for (int i = 0; i < 5; i++) interactor.Line();
  interactor.CloseReceiving();
  interactor.Send("end 0\n");
  Ended ended = interactor.Wait();
  EXPECT_EQ(ended.signal, 0);
  EXPECT_EQ(ended.exit_code, 0);
  EXPECT_EQ(judged.dir.Read("Result.Txt"), kPassed);
}

// A real stub solution killed while the interactor waits for its next
// request.
TEST(BrokenSide, SolutionKilledMidRun) {
  Judged judged;
  ScratchDir solution_dir;
  ASSERT_EQ(mkfifo(solution_dir.PathOf("Wait").c_str(), 0666), 0);
  setenv("GRADER_CALLS", "I T:1,2 R:1 B:Wait", 1);
  kit_testing::PairRun run = kit_testing::RunPair(
      STUB_CALL_SCRIPT_BIN, judged.dir.path(), solution_dir.path(), [&](pid_t solution) {
        while (judged.dir.Read("Output.Txt").find("Result(1)") == std::string::npos) {
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        kill(solution, SIGKILL);
      });
  unsetenv("GRADER_CALLS");
  EXPECT_EQ(run.solution.signal, SIGKILL);
  EXPECT_EQ(run.interactor.exit_code, 99);
  EXPECT_EQ(judged.dir.Read("Result.Txt"), kNotPassed);
}

// A solution linked with the grader instead of the stub never speaks on
// its channel: the interactor says so with its own code.
TEST(BrokenSide, SolutionLinkedWithTheGrader) {
  Judged judged;
  ScratchDir solution_dir;
  solution_dir.Write("Input.Txt", kWorked);
  kit_testing::PairRun run =
      kit_testing::RunPair(SUSPECTS_BIN, judged.dir.path(), solution_dir.path());
  EXPECT_EQ(run.solution.exit_code, 0);
  EXPECT_EQ(solution_dir.Read("Result.Txt"), kPassed);  // its own, worth nothing
  EXPECT_EQ(run.interactor.exit_code, 98);
  EXPECT_NE(run.interactor.err.find("without a single request"), std::string::npos);
  EXPECT_EQ(judged.dir.Read("Result.Txt"), kNotPassed);
}

// ---- The command line ----------------------------------------------------------

TEST(CommandLine, UsageErrorsWriteNothing) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{}, {"one"}, {"a", "b", "c"}, {"--time-limit", "x", "a", "b"},
                                             {"--time-limit", "-1", "a", "b"}, {"--time-limit"}}) {
    Judged judged;
    kit_testing::RunOptions options;
    options.args = args;
    options.stdin_null = true;
    kit_testing::RunResult run = kit_testing::RunProgram(INTERACTOR_BIN, judged.dir.path(), options);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err, "usage: interactor [--time-limit SECONDS] FROM TO\n");
    EXPECT_FALSE(judged.dir.Exists("Result.Txt"));
  }
}

TEST(CommandLine, HelpDescribesTheCommand) {
  for (const char* option : {"--help", "-h"}) {
    Judged judged;
    kit_testing::RunOptions options;
    options.args = {option};
    options.stdin_null = true;
    kit_testing::RunResult run = kit_testing::RunProgram(INTERACTOR_BIN, judged.dir.path(), options);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "");
    for (const char* part : {"Usage: interactor [--time-limit SECONDS] FROM TO", "Exit status", "98"}) {
      EXPECT_NE(run.out.find(part), std::string::npos) << run.out;
    }
    EXPECT_FALSE(judged.dir.Exists("Result.Txt"));
  }
}

TEST(CommandLine, ChannelThatCannotBeOpened) {
  Judged judged;
  kit_testing::RunOptions options;
  options.args = {"missing-requests", "missing-replies"};
  options.stdin_null = true;
  kit_testing::RunResult run = kit_testing::RunProgram(INTERACTOR_BIN, judged.dir.path(), options);
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.err, "interactor: cannot open missing-replies: No such file or directory\n");
  EXPECT_FALSE(judged.dir.Exists("Result.Txt"));
  EXPECT_FALSE(judged.dir.Exists("Output.Txt"));
}

// FIFOs that no solution ever opens: the time limit ends the wait.
TEST(CommandLine, ChannelsNeverOpened) {
  Judged judged;
  ASSERT_EQ(mkfifo(judged.dir.PathOf("requests").c_str(), 0666), 0);
  ASSERT_EQ(mkfifo(judged.dir.PathOf("replies").c_str(), 0666), 0);
  kit_testing::RunOptions options;
  options.args = {"--time-limit", "0.3", "requests", "replies"};
  options.stdin_null = true;
  kit_testing::RunResult run = kit_testing::RunProgram(INTERACTOR_BIN, judged.dir.path(), options);
  EXPECT_EQ(run.exit_code, 98);
  EXPECT_EQ(judged.dir.Read("Result.Txt"), kNotPassed);
}

}  // namespace
