// Solutions in C, Pascal and Python judged with judge --isolate: the
// examples pass the bundled test set, and in each language a solution
// that names an honest suspect, one that ends in a run-time error, one
// that names nobody and one that asks before Init are not passed, with a
// message saying which. Each stub without an interactor or with a wrong
// one, and a user break while a call waits.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "testing/interactor_peer.h"
#include "testing/run_program.h"

namespace {

const std::string Built = STUBS_BUILD_DIR;       // c/ and pascal/ programs
const std::string Scripts = STUBS_SCRIPTS_DIR;   // the Python ones

kit_testing::RunResult Judge(const std::vector<std::string>& args) {
  kit_testing::RunOptions options;
  options.args = {"--isolate", "--jobs", "2"};  // light on a machine running other tests
  options.args.insert(options.args.end(), args.begin(), args.end());
  options.stdin_null = true;
  kit_testing::ScratchDir dir;
  return kit_testing::RunProgram(JUDGE_BIN, dir.path(), options);
}

// The table row of the test.
std::string Row(const std::string& table, const std::string& test) {
  size_t at = table.find("\n" + test + " ");
  if (at == std::string::npos) return "";
  return table.substr(at + 1, table.find('\n', at + 1) - at - 1);
}

struct ExampleCase {
  const char* language;
  std::string program;
  std::string summary;
};

TEST(Examples, PassTheBundledTestSet) {
  const ExampleCase cases[] = {
      {"C", EXAMPLES_BUILD_DIR "/c/suspects_linear", "20 tests: 20 passed, 0 failed, 0 skipped"},
      {"Python", EXAMPLES_DIR "/python/suspects_linear.py", "20 tests: 20 passed, 0 failed, 0 skipped"},
  };
  for (const ExampleCase& c : cases) {
    SCOPED_TRACE(c.language);
    kit_testing::RunResult run = Judge({c.program});
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_NE(run.out.find(c.summary), std::string::npos) << run.out;
  }
}

// The Pascal port of the reference solution passes every test it can
// handle and, as the original, names nobody when there are more than 200
// suspects.
TEST(Examples, PascalSuspectsPassesUpTo200AndRefusesMore) {
  kit_testing::RunResult run = Judge({EXAMPLES_BUILD_DIR "/pascal/suspects"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.out.find("20 tests: 16 passed, 4 failed (4 not passed), 0 skipped"),
            std::string::npos)
      << run.out;
  EXPECT_NE(Row(run.out, "15-n200-99-robbers").find(" passed  "), std::string::npos) << run.out;
  std::string refused = Row(run.out, "17-n1000-499-robbers");
  EXPECT_NE(refused.find("not passed"), std::string::npos) << run.out;
  EXPECT_NE(refused.find("suspects: this solution handles at most 200 suspects"), std::string::npos)
      << refused;
}

struct FailureCase {
  std::string program;
  std::string verdict;
  std::string message;  // the row's message starts with it
};

TEST(Stubs, FailingSolutionsFailSayingWhy) {
  // Suspect 1 is honest, 3 and 5 are robbers.
  kit_testing::ScratchDir tests;
  tests.Write("01-n5", "5\r\n1\r\n1\r\n0\r\n1\r\n0\r\n");
  const std::string honest_named = "1-й подозреваемый - не грабитель!!!";
  const std::string not_passed = "not passed", run_time_error = "run-time error";
  const FailureCase cases[] = {
      {Built + "/c/names_honest", not_passed, honest_named},
      {Built + "/c/names_nobody", not_passed, "not every robber named"},
      {Built + "/c/crashes", run_time_error, "Runtime error 217 at SIGSEGV."},
      {Built + "/c/asks_before_init", not_passed, "Еще не было вызова Init!"},
      {Built + "/pascal/names_honest", not_passed, honest_named},
      {Built + "/pascal/names_nobody", not_passed, "not every robber named"},
      {Built + "/pascal/divides_by_zero", run_time_error, "Runtime error 200 at $"},
      {Built + "/pascal/raises", run_time_error, "Runtime error 217."},
      {Built + "/pascal/asks_before_init", not_passed, "Еще не было вызова Init!"},
      {Scripts + "/names_honest.py", not_passed, honest_named},
      {Scripts + "/names_nobody.py", not_passed, "not every robber named"},
      {Scripts + "/raises.py", run_time_error, "Runtime error 217 at raises.py:7 (RuntimeError)."},
      {Scripts + "/exits_with_code.py", run_time_error, "exit code 3"},
      {Scripts + "/asks_before_init.py", not_passed, "Еще не было вызова Init!"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.program);
    kit_testing::RunResult run = Judge({c.program, tests.path()});
    EXPECT_EQ(run.exit_code, 1) << run.err;
    std::string row = Row(run.out, "01-n5");
    EXPECT_NE(row.find(" " + c.verdict + " "), std::string::npos) << run.out;
    EXPECT_NE(row.find("  " + c.message), std::string::npos) << row;
  }
}

// A program built with a stub, judged without --isolate, is refused before
// anything runs, in every language.
TEST(Stubs, ProgramsAreRefusedWithoutIsolate) {
  for (const std::string& program :
       {std::string(SUSPECTS_LINEAR_STUB_BIN), std::string(EXAMPLES_BUILD_DIR "/c/suspects_linear"),
        std::string(EXAMPLES_BUILD_DIR "/pascal/suspects"),
        std::string(EXAMPLES_DIR "/python/suspects_linear.py")}) {
    SCOPED_TRACE(program);
    kit_testing::RunOptions options;
    options.args = {program};
    options.stdin_null = true;
    kit_testing::ScratchDir dir;
    kit_testing::RunResult run = kit_testing::RunProgram(JUDGE_BIN, dir.path(), options);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "judge: " + program + " talks to an interactor: judge it with --isolate\n");
  }
}

// Run by hand: without descriptors 3 and 4, with a channel that ends at
// once, as when the interactor is gone, and with one that answers nonsense.
TEST(Stubs, SayWhenTheInteractorIsMissingOrWrong) {
  struct Channel {
    std::string redirections;
    std::string said;
  };
  const Channel channels[] = {
      {"3<&- 4>&-",
       "grader stub: no interactor on file descriptors 3 and 4 (run it with judge --isolate)\n"},
      {"3</dev/null 4>/dev/null", "grader stub: the interactor closed the reply channel\n"},
      {"3<nonsense 4>/dev/null", "grader stub: unexpected reply: 1 2 3\n"},
  };
  const std::string programs[] = {Built + "/c/names_nobody", Built + "/pascal/names_nobody",
                                  "/usr/bin/python3 " + Scripts + "/names_nobody.py"};
  for (const Channel& channel : channels) {
    for (const std::string& program : programs) {
      SCOPED_TRACE(program + " " + channel.redirections);
      kit_testing::RunOptions options;
      options.args = {"-c", "exec " + program + " " + channel.redirections};
      options.env = {"PYTHONPATH=" STUBS_DIR "/python"};
      options.stdin_null = true;
      kit_testing::ScratchDir dir;
      dir.Write("nonsense", "1 2 3\n");
      kit_testing::RunResult run = kit_testing::RunProgram("/bin/sh", dir.path(), options);
      EXPECT_EQ(run.exit_code, 99);
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err, channel.said);
    }
  }
}

// A user break while a call waits for its answer: the stub reports the end
// with the exit code of a break and takes the final reply past the answer
// still due. The test plays the interactor.
TEST(Stubs, ReportAUserBreakWhileACallWaits) {
  setenv("PYTHONPATH", STUBS_DIR "/python", 1);
  const std::vector<std::string> programs[] = {
      {Built + "/c/crashes"},
      {Built + "/pascal/divides_by_zero"},
      {"/usr/bin/python3", Scripts + "/raises.py"},
  };
  for (const std::vector<std::string>& argv : programs) {
    SCOPED_TRACE(argv.back());
    kit_testing::ScratchDir dir;
    kit_testing::Peer solution(argv, dir.path());
    ASSERT_EQ(solution.Line(), "init");
    solution.Send("5\n");
    ASSERT_EQ(solution.Line(), "test 1 2");
    kill(solution.pid(), SIGINT);
    EXPECT_EQ(solution.Line(), "end 255");
    solution.Send("1 1\nexit 255\n");
    kit_testing::Ended ended = solution.Wait();
    EXPECT_EQ(ended.exit_code, 255) << ended.err;
    EXPECT_EQ(ended.out, "");
  }
}

}  // namespace
