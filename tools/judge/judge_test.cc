// judge run end to end on small test sets: the verdict, the table, the JSON
// and the exit status for a passing solution and for each way of failing;
// --max-n, --keep and the usage errors.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/judge_fixture.h"
#include "testing/run_program.h"

namespace fs = std::filesystem;

namespace {

using kit_testing::ExampleN3;
using kit_testing::TestN5;

// Runs the built judge as a separate program on small test sets and checks what its user sees:
// exit status, table, standard error, JSON and kept folders. The Judge fixture gives each test a
// scratch folder with a set of two tests; a test may change that set, then starts the judge,
// mostly through Run, and searches the results with TableRow, JsonTest and ExpectHas. Small
// solutions that each misbehave in one way supply the outcomes. The last test uses no fixture and
// judges the bundled set.
const std::string TestPrograms = TEST_PROGRAMS_DIR;

// What every run without --isolate says first.
const std::string PlainModeNote =
    "judge: plain mode trusts the solution; judge untrusted code with --isolate\n";

// The scratch folder dir_ comes from the base class. The test set, the JSON report and kept
// folders are put inside it, so tests do not see each other's files.
class Judge : public kit_testing::JudgeScratchTest {
 protected:
  // The base class goes first, since the lines after it write into dir_. The set then holds 3
  // suspects with 1 robber and 5 suspects with 2, numbers that the expectations below repeat.
  void SetUp() override {
    JudgeScratchTest::SetUp();
    fs::create_directory(TestsDir());
    AddTest("01-n3-example", ExampleN3);
    AddTest("02-n5", TestN5);
  }

  std::string TestsDir() const { return dir_.PathOf("tests"); }
  std::string JsonPath() const { return dir_.PathOf("report.json"); }
  std::string Json() const { return dir_.Read("report.json"); }
  // Writes over a test of the same name, which lets a loop put a new "03-bad" in place on each
  // pass.
  void AddTest(const std::string& name, const std::string& bytes) const {
    dir_.Write("tests/" + name, bytes);
  }

  // Runs the judge with the scratch folder as its working folder. The env entries are added after
  // the fixture's own.
  kit_testing::RunResult Run(const std::vector<std::string>& args, bool as_lower_user = false,
                             const std::vector<std::string>& env = {}) const {
    kit_testing::RunOptions options = JudgeOptions(args);
    options.as_lower_user = as_lower_user;
    options.env.insert(options.env.end(), env.begin(), env.end());
    return kit_testing::RunProgram(JUDGE_BIN, dir_.path(), options);
  }
};

// The line of text that starts with (or, for JSON, names) the test.
std::string LineOf(const std::string& text, const std::string& start) {
  size_t at = text.find(start);
  // An absent test gives an empty string, so a later ExpectHas on it fails and prints what was
  // missing.
  if (at == std::string::npos) return "";
  size_t line_start = text.rfind('\n', at);
  line_start = line_start == std::string::npos ? 0 : line_start + 1;
  return text.substr(line_start, text.find('\n', at) - line_start);
}

// The newline and the space tie the search to a whole name at the start of a line: "01-n1" does
// not match a row for "01-n10", nor a mention of the name inside a message.
std::string TableRow(const kit_testing::RunResult& run, const std::string& test) {
  return LineOf(run.out, "\n" + test + " ");
}

// Relies on the report holding each test's object on one line that opens with its name, so fields
// of other tests cannot satisfy a check.
std::string JsonTest(const std::string& json, const std::string& test) {
  return LineOf(json, "{\"name\": \"" + test + "\"");
}

// Not fatal: the test goes on and can show several differences at once. An empty part is found in
// any text, so "" checks nothing.
void ExpectHas(const std::string& text, const std::string& part) {
  EXPECT_NE(text.find(part), std::string::npos) << "'" << part << "' not in: " << text;
}

struct TestExpectation {
  std::string verdict;
  std::string json_fields;  // a part of the test's JSON object
  std::string message;      // a part of the message; "": no message
};

// One run of the judge on both tests of the fixture's set: n3 is expected of "01-n3-example" and
// n5 of "02-n5".
struct SolutionCase {
  std::string program;
  std::vector<std::string> options;
  TestExpectation n3, n5;
  int exit_status;
};

TEST_F(Judge, ReportsEachWayASolutionCanEnd) {
  // The two tests of a case often look at different JSON fields, so that one run covers more of
  // them. A run ended by a signal has a null exit code and a signal name; one that exits has the
  // code and a null signal. judge_names_honest passes with 3 suspects and fails with 5, where
  // suspect 1 is honest, which shows that verdicts belong to single tests.
  const SolutionCase cases[] = {
      {SUSPECTS_BIN, {},
       {"passed", "\"test_calls\": 3, ", ""},
       {"passed", "\"test_calls\": 10, ", ""}, 0},
      {TestPrograms + "/judge_names_nobody", {},
       {"not passed", "\"test_calls\": 0, ", "not every robber named"},
       {"not passed", "\"exit_code\": 0, ", "not every robber named"}, 1},
      {TestPrograms + "/judge_names_honest", {},
       {"passed", "\"exit_code\": 0, ", ""},
       {"not passed", "\"exit_code\": 0, ", "1-й подозреваемый - не грабитель!!! (Result(1): suspect 1 is honest)"}, 1},
      {TestPrograms + "/judge_sleeps_past_limit", {"--wall-limit", "0.5"},
       {"time limit", "\"signal\": \"SIGKILL\"", "killed: past the wall-time limit of 0.5 s ("},
       {"time limit", "\"exit_code\": null", "time limit"}, 1},
      {TestPrograms + "/judge_allocates_past_limit", {"--memory-limit", "64"},
       {"memory limit", "\"signal\": \"SIGKILL\"", "memory limit of 64 MiB"},
       {"memory limit", "\"exit_code\": null", "memory limit"}, 1},
      {TestPrograms + "/judge_crashes", {},
       {"run-time error", "\"exit_code\": null, \"signal\": \"SIGABRT\"", "killed by SIGABRT"},
       {"run-time error", "\"signal\": \"SIGABRT\"", "SIGABRT"}, 1},
      {TestPrograms + "/judge_stops_at_run_time", {},
       {"run-time error", "\"exit_code\": 215, \"signal\": null", "Runtime error 215 at "},
       {"run-time error", "\"test_calls\": 1, ", "Runtime error 215 at "}, 1},
      {TestPrograms + "/judge_forges_the_verdict", {},
       {"log does not match the test", "\"test_calls\": null, ", "no log Output.Txt beside the verdict"},
       {"log does not match the test", "\"exit_code\": 0, ", "no log Output.Txt"}, 1},
      {TestPrograms + "/judge_writes_grader_lines", {},
       {"log does not match the test", "\"test_calls\": 0, ", "line 5 'Result(1)': suspect 1 is named twice"},
       {"not passed", "\"exit_code\": 0, ", "1-й подозреваемый - не грабитель!!!"}, 1},
      {TestPrograms + "/judge_reads_the_test", {},
       {"passed", "\"test_calls\": 0, ", ""},
       {"passed", "\"test_calls\": 0, ", ""}, 0},
      {TestPrograms + "/judge_asks_too_often", {},
       {"not passed", "\"test_calls\": 20000, ", "Слишком много вызовов Test!!!"},
       {"not passed", "\"test_calls\": 20000, ", "Слишком много вызовов Test!!! (more than 20000 Test calls)"}, 1},
  };
  for (const SolutionCase& c : cases) {
    SCOPED_TRACE(c.program);
    std::vector<std::string> args = c.options;
    // Added after the case's own options, so that the solution and the test folder end the command
    // line.
    args.insert(args.end(), {"--json", JsonPath(), c.program, TestsDir()});
    kit_testing::RunResult run = Run(args);
    EXPECT_EQ(run.exit_code, c.exit_status) << run.err;
    // An exact match: a progress line or a stray warning would fail it too, as standard error is
    // no terminal here.
    EXPECT_EQ(run.err, PlainModeNote);
    ExpectHas(run.out, "test ");
    ExpectHas(run.out, "verdict");
    std::string json = Json();
    ExpectHas(json, "{\"solution\": \"" + c.program + "\",");
    // Pairs each test's name with its number of suspects, its number of robbers and the
    // expectation for it.
    for (const auto& [name, n, robbers, expected] :
         {std::tuple{"01-n3-example", "3", "1", c.n3}, std::tuple{"02-n5", "5", "2", c.n5}}) {
      SCOPED_TRACE(name);
      std::string row = TableRow(run, name);
      ExpectHas(row, " " + std::string(n) + " ");
      // The two spaces on each side keep "passed" from being found in "not passed", where only one
      // space comes before the word.
      ExpectHas(row, "  " + expected.verdict + "  ");
      ExpectHas(row, expected.message);
      std::string test = JsonTest(json, name);
      ExpectHas(test, "\"n\": " + std::string(n) + ", \"robbers\": " + robbers + ", ");
      ExpectHas(test, "\"verdict\": \"" + expected.verdict + "\"");
      ExpectHas(test, expected.json_fields);
      // An empty message needs the whole field spelled out, since a search for "" would succeed on
      // any report.
      ExpectHas(test, expected.message.empty() ? "\"message\": \"\"" : expected.message);
    }
    // Each comparison gives 0 or 1. For judge_names_honest that makes 1 passed and 2 - 1 = 1
    // failed, which the JSON summary and the table's last line must both show.
    int passed = (c.n3.verdict == "passed") + (c.n5.verdict == "passed");
    ExpectHas(json, "\"summary\": {\"total\": 2, \"passed\": " + std::to_string(passed) +
                        ", \"failed\": " + std::to_string(2 - passed) +
                        ", \"skipped\": 0, \"bad_tests\": 0}");
    ExpectHas(run.out, "2 tests: " + std::to_string(passed) + " passed, ");
  }
}

TEST_F(Judge, MeasuresTheRunAndTimesItWithTheStopwatchOnlyWhenAsked) {
  for (bool stopwatch : {false, true}) {
    std::vector<std::string> args = {"--json", JsonPath(), SUSPECTS_BIN, TestsDir()};
    // Put in front, as an option before the solution's name.
    if (stopwatch) args.insert(args.begin(), "--stopwatch");
    kit_testing::RunResult run = Run(args);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    std::string test = JsonTest(Json(), "02-n5");
    // A run of milliseconds.
    ExpectHas(test, stopwatch ? "\"stopwatch_s\": 0." : "\"stopwatch_s\": null");
    // A zero here would mean that the time was not measured. The trailing comma keeps a figure
    // such as 0.04 from matching.
    EXPECT_EQ(test.find("\"wall_ms\": 0.0,"), std::string::npos) << test;
    EXPECT_EQ(test.find("\"peak_kib\": 0,"), std::string::npos) << test;
  }
}

TEST_F(Judge, SkipsTestsAboveMaxNAndJudgesTheBundledSetByDefault) {
  // No test folder is named, so the judge takes the bundled set from its shared files.
  kit_testing::RunResult run = Run({"--max-n", "5", "--json", JsonPath(), SUSPECTS_BIN});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  ExpectHas(TableRow(run, "03-n3-example"), "passed");
  ExpectHas(TableRow(run, "20-n10000-4999-robbers"), "skipped");
  // A skipped test still shows its size and its number of robbers, but has null for the calls, as
  // nothing ran.
  ExpectHas(JsonTest(Json(), "20-n10000-4999-robbers"),
            "\"n\": 10000, \"robbers\": 4999, \"verdict\": \"skipped\", \"test_calls\": null");
  // 5 passed and 15 skipped make up the 20 tests: a skipped test is not a failure, hence the exit
  // status 0 above.
  ExpectHas(run.out, "20 tests: 5 passed, 0 failed, 15 skipped");
  // Fit for a terminal of 100 columns, without the columns that say nothing.
  EXPECT_EQ(run.out.find("stopwatch s"), std::string::npos) << run.out;
  ExpectHas(run.out, "  calls  wall ms  CPU ms  peak KiB  message\n");
  // Goes through the finished lines: each newline found ends one, and the next starts right after
  // it. The length is counted in bytes, so a letter of two bytes counts twice.
  for (size_t start = 0, end; (end = run.out.find('\n', start)) != std::string::npos; start = end + 1) {
    EXPECT_LE(end - start, 100u) << run.out.substr(start, end - start);
  }
  // Tests run in parallel but are reported in name order.
  EXPECT_LT(run.out.find("\n01-n1 "), run.out.find("\n02-n2 "));
  // Tests of the largest size end at times that depend on the machine, so finishing order alone
  // could not be trusted to give this result.
  EXPECT_LT(run.out.find("\n19-n10000"), run.out.find("\n20-n10000"));
}

// What a program that ends with an exit code other than 0 says first on
// its standard error comes before the code: its first line, and of a
// Python traceback the last, which names the error.
TEST_F(Judge, ShowsWhatAFailedProgramSaidBeforeItsExitCode) {
  // One test is enough here, as each case looks at the row of the first test only.
  fs::remove(TestsDir() + "/02-n5");
  dir_.Write("imports_a_missing_module.py", "#!/usr/bin/env python3\nimport no_such_module\n");
  // Without the execute bit the judge would refuse the script as a usage error and never run it.
  fs::permissions(dir_.PathOf("imports_a_missing_module.py"), fs::perms::owner_all);
  struct SaidCase {
    std::vector<std::string> args;
    std::string message;
  };
  const std::string script = dir_.PathOf("imports_a_missing_module.py");
  const std::string import_error = "ModuleNotFoundError: No module named 'no_such_module'; exit code 1";
  // The same script runs plain and with --isolate; the isolated run must put the program's own
  // words before the interactor's.
  const SaidCase cases[] = {
      {{TestPrograms + "/judge_complains_and_exits"}, "cannot go on: no memory for the table; exit code 4"},
      {{script}, import_error},
      // Before what the interactor makes of a program that never spoke.
      {{"--isolate", script}, import_error + "; the solution said nothing on its channel"},
  };
  for (const SaidCase& c : cases) {
    SCOPED_TRACE(c.args.back());
    std::vector<std::string> args = c.args;
    args.push_back(TestsDir());
    const std::string& message = c.message;
    kit_testing::RunResult run = Run(args);
    EXPECT_EQ(run.exit_code, 1) << run.err;
    std::string row = TableRow(run, "01-n3-example");
    ExpectHas(row, "run-time error");
    // The two spaces are the gap between columns, so the message has to begin with this text and
    // not merely hold it.
    ExpectHas(row, "  " + message);
  }
}

TEST_F(Judge, FailsWhenNotOneTestWasJudged) {
  // Leaves only "02-n5", whose 5 suspects are above the --max-n 4 given below, so that it is
  // skipped.
  fs::remove(TestsDir() + "/01-n3-example");
  for (std::string what : {"all skipped", "all skipped or bad"}) {
    SCOPED_TRACE(what);
    std::vector<std::string> args = {"--max-n", "4", SUSPECTS_BIN, TestsDir()};
    if (what == "all skipped or bad") {
      // 4 suspects are not above --max-n 4, so this test does run. With 2 robbers among 4 the
      // grader refuses it, and it counts as bad instead of skipped.
      AddTest("03-bad", "4\r\n0\r\n0\r\n1\r\n1\r\n");
      args.insert(args.begin(), "--allow-bad-tests");
    }
    kit_testing::RunResult run = Run(args);
    EXPECT_EQ(run.exit_code, 1);
    ExpectHas(run.out, ": 0 passed, 0 failed, ");
    // The whole of standard error is compared, so the reason must come once and after the note.
    EXPECT_EQ(run.err, PlainModeNote + "judge: not one test was judged: all were skipped or bad tests\n");
  }
}

TEST_F(Judge, LooksUpABareSolutionNameOnPath) {
  std::string folder = fs::path(SUSPECTS_BIN).parent_path().string();
  // "suspects" has no slash and is no file in the scratch folder, so the judge has to search PATH,
  // where the folder of the built program stands first.
  kit_testing::RunResult run = Run({"suspects", TestsDir()}, false, {"PATH=" + folder + ":/usr/bin:/bin"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  ExpectHas(run.out, "2 tests: 2 passed");
}

TEST_F(Judge, JudgesOneTestFileAsASetOfOne) {
  // A file in place of the folder: the other test beside it must not be picked up, which the last
  // check makes sure of.
  kit_testing::RunResult run = Run({SUSPECTS_BIN, TestsDir() + "/02-n5"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  ExpectHas(TableRow(run, "02-n5"), "passed");
  EXPECT_EQ(run.out.find("01-n3-example"), std::string::npos) << run.out;
}

// What a solution that gives up says on its standard error shows in the row.
TEST_F(Judge, ShowsWhyASolutionGaveUp) {
  // One robber, then 200 honest suspects from the loop: 201 in all, one more than this solution
  // handles.
  std::string test = "201\r\n0\r\n";
  for (int i = 2; i <= 201; i++) test += "1\r\n";
  AddTest("03-n201", test);
  kit_testing::RunResult run = Run({SUSPECTS_BIN, TestsDir()});
  EXPECT_EQ(run.exit_code, 1) << run.err;
  ExpectHas(TableRow(run, "03-n201"),
            "not every robber named: suspects: this solution handles at most 200 suspects");
}

// Interrupted once the second of three tests is done, while the third
// sleeps: the report holds the two that finished, the failure was shown
// as it happened, and the JSON says the run is not complete.
TEST_F(Judge, AnInterruptReportsTheTestsThatFinished) {
  // With "02-n1" in its place, the set in name order is a pass, a failure and the test on which
  // the solution sleeps.
  fs::remove(TestsDir() + "/02-n5");
  AddTest("02-n1", "1\r\n1\r\n");
  AddTest("03-n5", TestN5);
  // Each signal gets a run of its own, and the exit status must tell them apart: 130 for SIGINT,
  // 143 for SIGTERM and 129 for SIGHUP.
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    kit_testing::RunOptions options;
    // Standard error on the terminal too, where the progress shows.
    options.args = {"-c", "exec \"$0\" \"$@\" 2>&1", JUDGE_BIN, "-j", "1", "--json", JsonPath(),
                    TestPrograms + "/judge_sleeps_on_n5", TestsDir()};
    options.env = {"TMPDIR=" + TempDir()};
    options.on_terminal = true;
    // An upper bound in milliseconds, so that a judge that ignored the signal would fail the test
    // instead of hanging it.
    options.timeout_ms = 20000;
    // The signal waits for the text on the terminal, not for a fixed time, so it arrives after the
    // second test on slow machines as well.
    options.hold_stdin_until = kit_testing::SignalOnceShown(signal, "2 of 3 tests done");
    kit_testing::RunResult run = kit_testing::RunProgram("/bin/sh", dir_.path(), options);
    EXPECT_EQ(run.exit_code, 128 + signal) << run.out;
    ExpectHas(run.out, "judge: 1 of 3 tests done, 0 failed, 0:0");
    ExpectHas(run.out, " left");
    // A terminal turns each newline into CR LF, hence the \r\n. The line stands apart from the
    // table: it is shown when the test fails.
    ExpectHas(run.out, "02-n1: not passed: 1-й подозреваемый - не грабитель!!! (Result(1): suspect 1 is honest)\r\n");
    ExpectHas(run.out, "\n01-n3-example ");
    EXPECT_EQ(run.out.find("\n03-n5 "), std::string::npos) << run.out;
    ExpectHas(run.out, "interrupted by " + std::string(signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "SIGHUP") +
                           " after 2 of 3 tests: 1 passed, 1 failed (1 not passed), 0 skipped");
    std::string json = Json();
    ExpectHas(json, "\"complete\": false");
    // The total counts the finished tests, 2, and not the 3 of the set.
    ExpectHas(json, "\"total\": 2, ");
    EXPECT_EQ(json.find("03-n5"), std::string::npos) << json;
  }
}

TEST_F(Judge, KeepsTheFoldersOfFailedTestsOrOfAll) {
  // Naming nobody is wrong where there is a robber, so this solution fails the fixture's two tests
  // and passes the one added next.
  std::string nobody = TestPrograms + "/judge_names_nobody";
  AddTest("03-n1", "1\r\n1\r\n");  // passes: there is no robber to name
  std::string keep = dir_.PathOf("kept");

  kit_testing::RunResult run = Run({"--keep", keep, nobody, TestsDir()});
  EXPECT_EQ(run.exit_code, 1);
  // The kept folder holds the test under the name the solution reads it by, byte for byte.
  EXPECT_EQ(kit_testing::ReadFileBytes(keep + "/01-n3-example/Input.Txt"), ExampleN3);
  EXPECT_EQ(kit_testing::ReadFileBytes(keep + "/02-n5/Result.Txt"), "Test is not passed...\r\n");
  EXPECT_TRUE(fs::exists(keep + "/02-n5/Output.Txt"));
  // A passing test's folder goes away unless --keep-all asks for it.
  EXPECT_FALSE(fs::exists(keep + "/03-n1"));
  ExpectHas(run.out, "folders kept in " + keep);

  // Runs into the same keep folder, which already holds the two failed tests. The folder missing
  // before must now be there.
  run = Run({"--keep", keep, "--keep-all", nobody, TestsDir()});
  EXPECT_EQ(kit_testing::ReadFileBytes(keep + "/03-n1/Result.Txt"), "Test is passed!\r\n");
}

// what labels the case in a failure, and message is a part of the one line that the judge must
// print.
struct UsageCase {
  std::string what;
  std::vector<std::string> args;
  std::string message;
};

TEST_F(Judge, RefusesBadUsageBeforeRunningAnything) {
  // Written without the execute bit. The same file also serves as a test the grader refuses and as
  // a --keep folder that is a file.
  dir_.Write("not-executable", "#!/bin/sh\n");
  dir_.Write("garbage", "MZ this is no program\n");
  dir_.Write("no-interpreter", "#!/no/such/shell\n");
  // These two files get the execute bit, so that they pass the permission check and are refused
  // for what they contain.
  fs::permissions(dir_.PathOf("garbage"), fs::perms::owner_all);
  fs::permissions(dir_.PathOf("no-interpreter"), fs::perms::owner_all);
  fs::create_directory(dir_.PathOf("empty"));
  fs::create_directory(dir_.PathOf("folder-in-set"));
  dir_.Write("folder-in-set/01-n3", ExampleN3);
  fs::create_directory(dir_.PathOf("folder-in-set/02-folder"));
  const std::string json = JsonPath();
  // The large numbers aim at arithmetic: 4294967297 is 2^32 + 1 and would become 1 if cut to 32
  // bits, 2147483648 is 2^31 and would turn negative, and 9223372036854775807 MiB no longer fits
  // in 64 bits once multiplied by 1024.
  const UsageCase cases[] = {
      {"no arguments", {}, "missing SOLUTION"},
      {"missing solution", {dir_.PathOf("none"), TestsDir()}, "does not exist"},
      {"non-executable solution", {dir_.PathOf("not-executable"), TestsDir()}, "not executable"},
      {"missing test folder", {SUSPECTS_BIN, dir_.PathOf("none")}, "does not exist"},
      {"empty test folder", {SUSPECTS_BIN, dir_.PathOf("empty")}, "holds no tests"},
      {"tests neither a folder nor a file", {SUSPECTS_BIN, "/dev/null"}, "neither a folder of tests nor a test file"},
      {"a test file the grader refuses", {SUSPECTS_BIN, dir_.PathOf("not-executable")},
       "test '" + dir_.PathOf("not-executable") + "' is refused by the grader"},
      {"a test that is a folder", {SUSPECTS_BIN, dir_.PathOf("folder-in-set")}, "02-folder' is not a file"},
      {"unknown option", {"--fast", SUSPECTS_BIN, TestsDir()}, "unknown option '--fast'"},
      {"two test folders", {SUSPECTS_BIN, TestsDir(), TestsDir()}, "unexpected argument"},
      {"bad time limit", {"--time-limit", "0", SUSPECTS_BIN}, "--time-limit needs"},
      {"bad wall limit", {"--wall-limit", "-1", SUSPECTS_BIN}, "--wall-limit needs seconds above 0"},
      {"bad memory limit", {"--memory-limit", "lots", SUSPECTS_BIN}, "--memory-limit needs"},
      {"bad job count", {"-j0", SUSPECTS_BIN}, "-j needs"},
      {"option without its value", {SUSPECTS_BIN, "--max-n"}, "--max-n needs a value"},
      {"keep-all alone", {"--keep-all", SUSPECTS_BIN, TestsDir()}, "--keep-all needs --keep"},
      {"no stopwatch", {"--stopwatch", "--stopwatch-dir", dir_.PathOf("empty"), SUSPECTS_BIN, TestsDir()}, "stopwatch_start"},
      {"stopwatch folder alone", {"--stopwatch-dir", dir_.PathOf("empty"), SUSPECTS_BIN}, "--stopwatch-dir needs --stopwatch"},
      {"stdio alone", {"--stdio", SUSPECTS_BIN}, "--stdio needs --isolate"},
      {"N that wraps to 1", {"--max-n", "4294967297", SUSPECTS_BIN}, "--max-n needs a whole number from 1 to 10000"},
      {"N that wraps negative", {"--max-n", "2147483648", SUSPECTS_BIN}, "--max-n needs"},
      {"N above the grader's", {"--max-n", "10001", SUSPECTS_BIN}, "--max-n needs"},
      {"memory limit that overflows", {"--memory-limit", "9223372036854775807", SUSPECTS_BIN}, "--memory-limit needs"},
      {"JSON into a missing folder", {"--json", dir_.PathOf("none/r.json"), SUSPECTS_BIN, TestsDir()}, "cannot write"},
      {"JSON onto a folder", {"--json", dir_.PathOf("empty"), SUSPECTS_BIN, TestsDir()}, "it is a folder"},
      {"keep into a file", {"--keep", dir_.PathOf("not-executable"), SUSPECTS_BIN, TestsDir()}, "--keep folder"},
      {"a solution no system runs", {dir_.PathOf("garbage"), TestsDir()}, "not a program this system can run"},
      {"a script without its interpreter", {dir_.PathOf("no-interpreter"), TestsDir()}, "interpreter /no/such/shell"},
  };
  for (const UsageCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = c.args;
    // In front also keeps "--max-n" last in the case that leaves out its value.
    args.insert(args.begin(), {"--json", json});  // a later --json wins
    kit_testing::RunResult run = Run(args);
    EXPECT_EQ(run.exit_code, 2);
    // No table, not even a heading: the refusal must come before the first run.
    EXPECT_EQ(run.out, "");
    ExpectHas(run.err, "judge: ");
    ExpectHas(run.err, c.message);
    // The first newline must be the last character, so there is one line and it is ended. An empty
    // text would pass this comparison, but the checks above rule that out.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    EXPECT_FALSE(fs::exists(json)) << "a report was written";
  }
}

// bytes is the whole content of the test file, written as it stands.
struct BadTestCase {
  std::string what;
  std::string bytes;
  std::string problem;  // a part of what the judge says is wrong
};

// The tests the grader refuses, each alone beside the good ones.
const BadTestCase BadTests[] = {
    {"empty", "", "the file holds no number"},
    {"garbage", "three\r\n", "three"},
    {"N out of range", "10001\r\n", "10001"},
    {"too many robbers", "4\r\n0\r\n0\r\n1\r\n1\r\n", "too many robbers"},
    {"too few lines", "5\r\n1\r\n1\r\n", "too many robbers"},
    {"LF-only line ends", "3\n0\n1\n1\n", "LF-only line ends; the grader needs CR LF"},
};

TEST_F(Judge, RefusesATestSetWithATestTheGraderRefuses) {
  for (const BadTestCase& c : BadTests) {
    SCOPED_TRACE(c.what);
    // Replaces the file of the pass before, so the set holds one bad test at a time.
    AddTest("03-bad", c.bytes);
    kit_testing::RunResult run = Run({"--json", JsonPath(), SUSPECTS_BIN, TestsDir()});
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.out, "");
    // The two good tests do not save the set: one refused test stops everything, and the message
    // gives its full path.
    ExpectHas(run.err, "judge: test '" + TestsDir() + "/03-bad' is refused by the grader: ");
    ExpectHas(run.err, c.problem);
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    EXPECT_FALSE(fs::exists(JsonPath()));
  }
}

TEST_F(Judge, RunsBadTestsWhenAskedAndMarksTheirRows) {
  // Index 3 is "too many robbers" and index 5 the LF-only file, so these lines depend on the order
  // of BadTests.
  AddTest("03-bad", BadTests[3].bytes);
  AddTest("04-bad", BadTests[5].bytes);
  kit_testing::RunResult run = Run({"--allow-bad-tests", "--json", JsonPath(), SUSPECTS_BIN, TestsDir()});
  EXPECT_EQ(run.exit_code, 0) << "bad tests are not the solution's failures: " << run.err;
  ExpectHas(TableRow(run, "03-bad"), "bad test");
  ExpectHas(TableRow(run, "03-bad"), "too many robbers");
  // JudgeOne puts the run's own verdict in brackets behind the test's problem, so what the
  // solution did is still shown.
  ExpectHas(TableRow(run, "03-bad"), "(the run: not passed, ");
  ExpectHas(TableRow(run, "04-bad"), "LF-only line ends");
  ExpectHas(run.out, "4 tests: 2 passed, 0 failed, 0 skipped, 2 bad tests");
  ExpectHas(Json(), "\"skipped\": 0, \"bad_tests\": 2}");
}

TEST_F(Judge, RefusesAnUnreadableTest) {
  AddTest("03-locked", ExampleN3);
  // No permission at all on the file, while the folder is opened to everyone: the lower user can
  // list the test but not read it.
  fs::permissions(TestsDir() + "/03-locked", fs::perms::none);
  fs::permissions(TestsDir(), fs::perms::all);
  // Root reads anything, so the judge runs as the lower user, with the
  // programs it finds beside itself copied along.
  for (const char* companion : {"stopwatch_start", "stopwatch_read", "sandbox_init"}) {
    kit_testing::ReachableCopy((fs::path(JUDGE_BIN).parent_path() / companion).string());
  }
  // The solution is copied as well, as the lower user may have no way into the build folder.
  kit_testing::RunResult run =
      Run({kit_testing::ReachableCopy(SUSPECTS_BIN), TestsDir()}, /*as_lower_user=*/true);
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.out, "");
  // The text after the colon is the system's own for the error, so the cause is named and not only
  // the file.
  ExpectHas(run.err, "cannot read test '" + TestsDir() + "/03-locked': Permission denied");
}

// ---- Solutions that work against the judge --------------------------------

// The total size of the files under dir.
uintmax_t FolderBytes(const std::string& dir) {
  uintmax_t bytes = 0;
  // Goes into subfolders too; folders themselves add nothing to the sum.
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file()) bytes += entry.file_size();
  }
  return bytes;
}

TEST_F(Judge, EndsEveryProcessARunLeavesBehind) {
  std::string markers = dir_.PathOf("markers");
  fs::create_directory(markers);
  // Open to every user, so that the solution's processes can write here whichever user they run
  // as.
  fs::permissions(markers, fs::perms::all);
  // One run at a time, since both tests write files of the same names into the markers folder.
  kit_testing::RunResult run = Run({"-j", "1", TestPrograms + "/judge_leaves_processes", TestsDir()},
                                   false, {"JUDGE_TEST_MARKERS=" + markers});
  EXPECT_EQ(run.exit_code, 1) << run.err;
  ExpectHas(run.out, "2 tests: 0 passed, 2 failed");
  sleep(2);  // the markers would have been written a second after the pids
  for (const char* name : {"child", "grandchild"}) {
    SCOPED_TRACE(name);
    std::string pid = kit_testing::ReadFileBytes(markers + "/" + name + ".pid");
    // Fatal on purpose: std::stoi below throws on an empty string.
    ASSERT_NE(pid, "") << "the solution did not start it";
    EXPECT_FALSE(fs::exists(markers + "/" + name + ".marker"));
    // Signal 0 sends nothing and only asks whether the process exists. A zombie still counts as
    // existing, so the process must have been reaped as well as ended.
    EXPECT_TRUE(kill(std::stoi(pid), 0) != 0 && errno == ESRCH) << "process " << pid << " is left";
  }
}

// The figure after "field": in a JSON object.
double JsonNumber(const std::string& object, const std::string& field) {
  // The pattern is the field's name and four more characters, two quotes, a colon and a space, so
  // the number after "cpu_ms" starts 6 + 4 = 10 characters on. A missing field gives -1, which
  // fails the lower bounds used below.
  size_t at = object.find("\"" + field + "\": ");
  return at == std::string::npos ? -1 : std::stod(object.substr(at + field.size() + 4));
}

TEST_F(Judge, CountsTheCpuTimeOfAChildOnlyTheJudgeReaps) {
  // A single test leaves a single figure to check.
  fs::remove(TestsDir() + "/02-n5");
  kit_testing::RunResult run = Run({"--json", JsonPath(), TestPrograms + "/judge_leaves_a_busy_child",
                                    TestsDir()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // The exit status shows that the solution itself passed; the time has to include what its child
  // used.
  EXPECT_GE(JsonNumber(JsonTest(Json(), "01-n3-example"), "cpu_ms"), 300.0) << Json();
}

TEST_F(Judge, KeepsOnlyTheStartAndTheEndOfOutputWithoutEnd) {
  std::string keep = dir_.PathOf("kept");
  // The flood has no end of its own, so the limit of 1 second is what stops each run.
  kit_testing::RunResult run = Run({"--time-limit", "1", "--keep", keep, "-j", "1",
                                    TestPrograms + "/judge_floods_output", TestsDir()});
  EXPECT_EQ(run.exit_code, 1) << run.err;
  ExpectHas(TableRow(run, "02-n5"), "time limit");
  for (const char* stream : {"solution.stdout", "solution.stderr"}) {
    std::string kept = kit_testing::ReadFileBytes(keep + "/02-n5/" + stream);
    // The bound covers the start, the end and the note between them that says how much was
    // dropped.
    EXPECT_LE(kept.size(), 70u * 1024) << stream;
    ExpectHas(kept, " bytes not kept]");
  }
  // Two tests with two streams each, 70 KiB at most for every stream: 286720 bytes for all that
  // was kept.
  EXPECT_LE(FolderBytes(keep), 4u * 70 * 1024);
  rusage usage{};
  // Covers the children this process has waited for and those they waited for in turn. ru_maxrss
  // is the peak of the largest one, not a sum, and Linux gives it in KiB: the bound is 256 MiB.
  getrusage(RUSAGE_CHILDREN, &usage);  // the judge's peak, and its solutions'
  EXPECT_LT(usage.ru_maxrss, 256 * 1024) << "KiB";
}

TEST_F(Judge, CapsTheFilesARunWrites) {
  std::string keep = dir_.PathOf("kept");
  kit_testing::RunResult run = Run({"--keep", keep, "-j", "1", TestPrograms + "/judge_floods_its_log",
                                    TestsDir()});
  EXPECT_EQ(run.exit_code, 1) << run.err;
  ExpectHas(TableRow(run, "02-n5"), "killed: wrote a file past the judge's limit of 16 MiB");
  // 16 shifted left by 20 bits is 16777216 bytes, the 16 MiB named in the message. The file itself
  // is measured, so the cap must have held on disk.
  EXPECT_LE(fs::file_size(keep + "/02-n5/Output.Txt"), 16u << 20);
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  // A log of that size must not make the judge itself grow past the same bound as in the test
  // before.
  EXPECT_LT(usage.ru_maxrss, 256 * 1024) << "KiB";
}

TEST_F(Judge, IgnoresSignalsFromTheRuns) {
  kit_testing::RunResult run = Run({"--json", JsonPath(), TestPrograms + "/judge_signals_the_judge",
                                    TestsDir()});
  EXPECT_EQ(run.exit_code, 1) << run.err;
  ExpectHas(TableRow(run, "01-n3-example"), "passed");
  ExpectHas(TableRow(run, "02-n5"), "not passed");
  // Both tests have a verdict and the table is printed in full, so the signals did not cut the
  // session short.
  ExpectHas(run.out, "2 tests: 1 passed, 1 failed");
  ExpectHas(Json(), "\"summary\": {\"total\": 2");
}

TEST_F(Judge, ShowsWhatASolutionWritesAsOneLineOfValidText) {
  kit_testing::RunResult run = Run({"--json", JsonPath(), TestPrograms + "/judge_writes_control_bytes",
                                    TestsDir()});
  EXPECT_EQ(run.exit_code, 1) << run.err;
  std::string row = TableRow(run, "02-n5");
  ExpectHas(row, "not every robber named: gave up:");
  // The escape byte could move the cursor and wipe rows of the table. It has to appear as the four
  // characters \x1b, which the next check looks for.
  EXPECT_EQ(row.find('\x1b'), std::string::npos) << row;
  ExpectHas(row, "\\x1b[1A\\x1b[2K");
  ExpectHas(row, "АБВ");  // read as Windows-1251, not valid UTF-8
  // The whole output is searched here, not only what belongs to this test.
  EXPECT_EQ(run.out.find("\x1b"), std::string::npos);
  kit_testing::RunOptions check;
  // Python's parser serves as an independent judge of the report: json.tool exits with an error on
  // bytes or escapes that are not valid JSON.
  check.args = {"-m", "json.tool", JsonPath()};
  check.stdin_null = true;
  kit_testing::RunResult tool = kit_testing::RunProgram("/usr/bin/python3", dir_.path(), check);
  EXPECT_EQ(tool.exit_code, 0) << tool.err;
}

TEST_F(Judge, RemovesFoldersARunLockedAndKeepsLinksAsLinks) {
  std::string keep = dir_.PathOf("kept");
  // With --keep-all both folders are moved out of the scratch area, whatever their verdicts.
  kit_testing::RunResult run = Run({"--keep", keep, "--keep-all",
                                    TestPrograms + "/judge_leaves_a_locked_folder", TestsDir()});
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_EQ(run.out.find("not removed"), std::string::npos) << run.out;
  // is_symlink looks at the link and not at its target, so a copy of the file it points to would
  // fail here.
  EXPECT_TRUE(fs::is_symlink(keep + "/02-n5/link"));
  EXPECT_EQ(fs::read_symlink(keep + "/02-n5/link"), "/etc/hostname");
  EXPECT_TRUE(fs::exists(keep + "/02-n5/locked/inside"));
  // TearDown: no scratch folder left behind.
}

// Kept folders on another file system are copied, links still as links,
// files with their bytes and modes.
TEST_F(Judge, KeepsFoldersOnAnotherFileSystem) {
  // Compares device numbers: moving a folder between two file systems cannot be a plain rename,
  // and that is the case wanted here. Where /dev/shm is missing, not writable or on the same
  // device, there is nothing to test.
  struct stat here{}, shm{};
  if (stat("/dev/shm", &shm) != 0 || stat(dir_.path().c_str(), &here) != 0 ||
      here.st_dev == shm.st_dev || access("/dev/shm", W_OK) != 0) {
    GTEST_SKIP() << "no second file system to keep into";
  }
  kit_testing::ScratchDir tmp_on_shm;  // TMPDIR is on /dev/shm only if that is the default
  // The process id keeps two test processes that run at once from sharing the folder.
  std::string keep = "/dev/shm/judge-test-keep-" + std::to_string(getpid());
  kit_testing::RunOptions options;
  options.args = {"--keep", keep, TestPrograms + "/judge_leaves_a_locked_folder", TestsDir()};
  options.stdin_null = true;
  options.env = {"TMPDIR=" + TempDir()};
  kit_testing::RunResult run = kit_testing::RunProgram(JUDGE_BIN, dir_.path(), options);
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_TRUE(fs::is_symlink(keep + "/02-n5/link")) << run.out;
  EXPECT_TRUE(fs::exists(keep + "/02-n5/locked/inside"));
  EXPECT_EQ(kit_testing::ReadFileBytes(keep + "/02-n5/script"), "#!/bin/sh\n");
  // 0751 is a mode that a newly made file would hardly get by default, so it shows that the mode
  // was copied.
  EXPECT_EQ(fs::status(keep + "/02-n5/script").permissions(), fs::perms(0751));
  std::error_code ignored;
  // The folder lies outside the scratch area, so the test removes it itself. The checks above are
  // not fatal, so a failure still reaches this line.
  fs::remove_all(keep, ignored);
}

TEST_F(Judge, SaysWhatHappenedToAVerdictWrittenInAnotherFolder) {
  kit_testing::RunResult run = Run({TestPrograms + "/judge_changes_folder", TestsDir()});
  EXPECT_EQ(run.exit_code, 1) << run.err;
  ExpectHas(TableRow(run, "01-n3-example"), "no verdict");
  // The solution ran to its end, so the row has to hint at why its result is not where the judge
  // looks.
  ExpectHas(TableRow(run, "01-n3-example"), "did the solution change its working folder?");
}

TEST_F(Judge, SaysCpuTimeRanOutWhenManyThreadsSpendIt) {
  AddTest("02-n5", "1\r\n1\r\n");  // one test is enough
  fs::remove(TestsDir() + "/02-n5");
  // Many threads add up their CPU time, so 3 seconds of it can be spent in less time on the clock.
  // The message has to name the CPU limit and not the wall limit.
  kit_testing::RunResult run = Run({"--time-limit", "3", "--json", JsonPath(),
                                    TestPrograms + "/judge_spins_many_threads", TestsDir()});
  EXPECT_EQ(run.exit_code, 1) << run.err;
  std::string row = TableRow(run, "01-n3-example");
  ExpectHas(row, "time limit");
  ExpectHas(row, "killed: past the CPU time limit of 3 s (");
}

// Eight runs that each need half a second of CPU time share one CPU, so
// that the last of them ends four seconds after the start: the limit is
// the CPU time a run spends, not the time it waits for a CPU.
TEST_F(Judge, CountsCpuTimeNotTheWaitForACpu) {
  fs::remove(TestsDir() + "/01-n3-example");
  fs::remove(TestsDir() + "/02-n5");
  const int runs = 8;
  // Gives "00-n1" to "07-n1". The single digit after the 0 is why the number of runs must stay
  // below 10.
  for (int i = 0; i < runs; i++) AddTest("0" + std::to_string(i) + "-n1", "1\r\n1\r\n");
  // The old mask is saved to be put back at the end of the test.
  cpu_set_t saved, one;
  ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
  CPU_ZERO(&one);
  // The CPU this thread runs on now is surely one it is allowed to use, which a fixed number might
  // not be.
  CPU_SET(sched_getcpu(), &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);  // the judge and its runs inherit it
  // At the lowest priority, so that other tests' processes on that CPU
  // barely notice the eight spinning ones (this process ends with the test).
  setpriority(PRIO_PROCESS, 0, 19);
  struct LimitCase {
    std::string time_limit;
    std::string verdict;
    std::string message;
  };
  // Each run needs about 0.5 s of CPU time, so a limit of 1 s lets all of them pass and 0.3 s
  // stops every one, though they wait equally long for the CPU.
  for (const LimitCase& c : {LimitCase{"1", "passed", ""},
                             LimitCase{"0.3", "time limit", "killed: past the CPU time limit of 0.3 s ("}}) {
    SCOPED_TRACE(c.time_limit);
    // All eight start at once. The wide wall limit of 60 s leaves the CPU time as the only limit
    // that can end a run.
    kit_testing::RunResult run = Run({"-j", std::to_string(runs), "--time-limit", c.time_limit,
                                      "--wall-limit", "60", "--json", JsonPath(),
                                      TestPrograms + "/judge_spends_cpu", TestsDir()});
    double cpu_ms = 0, longest_wall_ms = 0;
    for (int i = 0; i < runs; i++) {
      std::string test = JsonTest(Json(), "0" + std::to_string(i) + "-n1");
      ExpectHas(test, "\"verdict\": \"" + c.verdict + "\"");
      ExpectHas(test, "\"message\": \"" + c.message);
      cpu_ms += JsonNumber(test, "cpu_ms");
      longest_wall_ms = std::max(longest_wall_ms, JsonNumber(test, "wall_ms"));
    }
    EXPECT_EQ(run.exit_code, c.verdict == "passed" ? 0 : 1) << run.out << run.err;
    // One CPU did all the work, so the last run waited for the others.
    EXPECT_GE(longest_wall_ms, 0.9 * cpu_ms) << Json();
    if (c.verdict == "passed") {
      // Checked for the passing case only, as runs stopped at 0.3 s never reach their half second.
      EXPECT_GE(cpu_ms, runs * 500.0) << Json();
    }
  }
  sched_setaffinity(0, sizeof saved, &saved);
}

TEST_F(Judge, HelpDescribesEveryOption) {
  kit_testing::RunResult run = Run({"--help"});
  EXPECT_EQ(run.exit_code, 0);
  // Besides the options, the list names two passages that the help text must keep.
  for (const char* option : {"--time-limit", "--wall-limit", "--memory-limit", "-j", "--max-n", "--json", "--keep",
                             "--keep-all", "--allow-bad-tests", "--stopwatch", "--stopwatch-dir", "--html", "--cache",
                             "Exit status", "plain mode trusts the solution"}) {
    ExpectHas(run.out, option);
  }
}

// The bundled test set, by default, with the solution for every test.
TEST(JudgeOnBundledSet, PassesSuspectsLinearOnEveryTest) {
  kit_testing::ScratchDir dir;
  kit_testing::RunOptions options;
  // No test folder is given, so the judge falls back to the bundled set, with two tests at a time.
  options.args = {"-j", "2", SUSPECTS_LINEAR_BIN};
  options.stdin_null = true;
  // Ten minutes, as this set goes up to 10000 suspects.
  options.timeout_ms = 600000;
  kit_testing::RunResult run = kit_testing::RunProgram(JUDGE_BIN, dir.path(), options);
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
}

}  // namespace
