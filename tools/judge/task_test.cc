// judge task end to end on small task folders: a task whose solutions all
// match their folders, a wrong one under accepted/, a compile error, a
// solution of every kind, the set-up errors, bad tests, the order of
// names, the colours and an interrupt.
#include <gtest/gtest.h>

#include <csignal>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "testing/run_program.h"
#include "testing/task_fixture.h"

namespace fs = std::filesystem;

namespace {

using kit_testing::ExampleN3;
using kit_testing::TestN5;

const std::string KitTask = KIT_TASK_DIR;

const std::string SpinsInPython =
    "#!/usr/bin/env python3\nimport grader\ngrader.init()\nwhile True:\n    pass\n";
const std::string NotCpp = "#include \"grader.h\"\nvoid MainProgram() { this is not C++ }\n";

class Task : public kit_testing::TaskFolderTest {
 protected:
  kit_testing::RunResult Run(std::vector<std::string> args, bool on_terminal = false) const {
    args.insert(args.begin(), "task");
    kit_testing::RunOptions options = JudgeOptions(args);
    options.on_terminal = on_terminal;
    options.env.push_back("NO_COLOR=");
    options.timeout_ms = 240000;
    return kit_testing::RunProgram(JUDGE_BIN, dir_.path(), options);
  }
};

void ExpectHas(const std::string& text, const std::string& part) {
  EXPECT_NE(text.find(part), std::string::npos) << "'" << part << "' not in: " << text;
}

// The matrix row of a solution: its line, from its name to its mark.
std::string RowOf(const std::string& out, const std::string& solution) {
  size_t at = out.find("\n" + solution + " ");
  if (at == std::string::npos) return "";
  return out.substr(at + 1, out.find('\n', at + 1) - at - 1);
}

TEST_F(Task, PassesWhenEverySolutionMatchesItsFolder) {
  CopyKitSolution("accepted/suspects_linear.cpp", "accepted/suspects_linear.cpp");
  CopyKitSolution("wrong_answer/names_honest.cpp", "wrong_answer/names_honest.cpp");
  CopyKitSolution("run_time_error/divides_by_zero.cpp", "run_time_error/divides_by_zero.cpp");
  WriteProgram("task/solutions/time_limit_exceeded/spins.py", SpinsInPython);
  kit_testing::RunResult run =
      Run({"--time-limit", "0.5", "--json", dir_.PathOf("report.json"), TaskDir()});
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_EQ(run.err, "");
  const struct {
    std::string solution, cells;
  } rows[] = {
      {"accepted/suspects_linear.cpp", " ..  "},
      {"wrong_answer/names_honest.cpp", " WW  "},
      {"time_limit_exceeded/spins.py", " TT  "},
      {"run_time_error/divides_by_zero.cpp", " RR  "},
  };
  for (const auto& row : rows) {
    std::string line = RowOf(run.out, row.solution);
    ExpectHas(line, row.cells);
    EXPECT_TRUE(line.ends_with("  yes")) << line;
  }
  ExpectHas(run.out, ". passed  W not passed  T time limit");
  EXPECT_TRUE(run.out.ends_with("\n4 solutions: 4 as expected, 0 not\n")) << run.out;

  std::string json = dir_.Read("report.json");
  ExpectHas(json, "{\"task\": \"" + TaskDir() + "\", \"limits\": {\"time_s\": 0.5, \"wall_s\": 2.0, \"memory_mib\": 256},");
  ExpectHas(json, "{\"name\": \"accepted/suspects_linear.cpp\", \"expected\": \"accepted\", "
                  "\"language\": \"cpp\", \"compile\": {\"ok\": true, \"message\": \"\", \"cached\": false}, "
                  "\"matches\": true,");
  ExpectHas(json, "{\"name\": \"01-n3-example\", \"verdict\": \"passed\", \"test_calls\": 3, ");
  ExpectHas(json, "\"language\": \"python\"");
  ExpectHas(json, "\"verdict\": \"time limit\"");
  ExpectHas(json, "\"summary\": {\"solutions\": 4, \"as_expected\": 4, \"not_as_expected\": 0, \"not_known\": 0}}");
  kit_testing::RunOptions check;
  check.args = {"-m", "json.tool", dir_.PathOf("report.json")};
  EXPECT_EQ(kit_testing::RunProgram("/usr/bin/python3", dir_.path(), check).exit_code, 0)
      << "not valid JSON: " << json;
}

TEST_F(Task, NamesTheRowAndTheTestsThatBreakItsRule) {
  CopyKitSolution("accepted/suspects_linear.cpp", "accepted/suspects_linear.cpp");
  CopyKitSolution("wrong_answer/names_honest.cpp", "accepted/names_honest.cpp");
  CopyKitSolution("accepted/suspects_linear.cpp", "wrong_answer/suspects_linear.cpp");
  kit_testing::RunResult run = Run({TaskDir()});
  EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
  EXPECT_TRUE(RowOf(run.out, "accepted/suspects_linear.cpp").ends_with("  yes"));
  std::string row = RowOf(run.out, "accepted/names_honest.cpp");
  ExpectHas(row, " WW  ");
  EXPECT_TRUE(row.ends_with("  NO")) << row;
  ExpectHas(run.out, "\naccepted/names_honest.cpp (must pass every test):\n"
                     "  1 01-n3-example  W not passed: 2-й подозреваемый - не грабитель!!! (Result(2): suspect 2 is honest)\n"
                     "  2 02-n5  W not passed: 1-й подозреваемый - не грабитель!!! (Result(1): suspect 1 is honest)\n");
  // A row that lacks the verdict its folder needs.
  ExpectHas(run.out, "\nwrong_answer/suspects_linear.cpp (must get \"not passed\" on some test, "
                     "with no limit or run-time error anywhere):\n"
                     "  no test ended \"not passed\"\n");
  EXPECT_TRUE(run.out.ends_with("\n3 solutions: 1 as expected, 2 not\n")) << run.out;
}

TEST_F(Task, ACompileErrorIsThatSolutionsResult) {
  Write("task/solutions/accepted/broken.cpp", NotCpp);
  Write("task/solutions/accepted/broken.pas", "program broken;\nuses grader;\nbegin\n  Init(n)\nend.\n");
  Write("task/solutions/accepted/broken.py", "import grader\ndef f(:\n");
  CopyKitSolution("accepted/suspects_linear.c", "accepted/suspects_linear.c");
  kit_testing::RunResult run = Run({"--json", dir_.PathOf("report.json"), TaskDir()});
  EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
  std::string row = RowOf(run.out, "accepted/broken.cpp");
  ExpectHas(row, " CC  ");
  ExpectHas(row, "  -  NO");
  ExpectHas(run.out, "\naccepted/broken.cpp (must pass every test):\n  compile error\n    broken.cpp:2:");
  ExpectHas(run.out, "error: ");
  // Each from its first error: fpc's banner and Python's traceback left out.
  ExpectHas(run.out, "\naccepted/broken.pas (must pass every test):\n  compile error\n    broken.pas(4,");
  ExpectHas(run.out, "\naccepted/broken.py (must pass every test):\n  compile error\n"
                     "    broken.py:2: invalid syntax\n");
  EXPECT_TRUE(RowOf(run.out, "accepted/suspects_linear.c").ends_with("  yes"));
  std::string json = dir_.Read("report.json");
  ExpectHas(json, "\"compile\": {\"ok\": false, \"message\": \"broken.cpp:2:");
  ExpectHas(json, "\"matches\": false,\n   \"tests\": []}");
}

TEST_F(Task, BuildsAndRunsASolutionOfEveryKind) {
  CopyKitSolution("accepted/suspects_linear.cpp", "accepted/linear.cc");
  CopyKitSolution("accepted/suspects_linear.c", "accepted/linear.c");
  CopyKitSolution("accepted/suspects_linear.pas", "accepted/linear.pas");
  // A Python source needs no #! line.
  std::string python = kit_testing::ReadFileBytes(KitTask + "/solutions/accepted/suspects_linear.py");
  Write("task/solutions/accepted/linear.py", python.substr(python.find('\n') + 1));
  WriteProgram("task/solutions/accepted/ready", kit_testing::ReadFileBytes(SUSPECTS_LINEAR_STUB_BIN));
  // Folders of sources: one program each, its main file named main.
  Write("task/solutions/wrong_answer/in_two_files/main.cc",
        "#include \"grader.h\"\nvoid NameFrom(int32_t first, int32_t last);\n"
        "void MainProgram() { int32_t n = 0; Init(n); NameFrom(1, n); }\n");
  Write("task/solutions/wrong_answer/in_two_files/names.cc",
        "#include \"grader.h\"\n"
        "void NameFrom(int32_t first, int32_t last) { for (int32_t i = first; i <= last; i++) Result(i); }\n");
  Write("task/solutions/wrong_answer/modules/main.py",
        "import grader\nimport helper\nhelper.name_all(grader.init())\n");
  Write("task/solutions/wrong_answer/modules/helper.py",
        "import grader\ndef name_all(n):\n    for i in range(1, n + 1):\n        grader.result(i)\n");
  kit_testing::RunResult run = Run({"--json", dir_.PathOf("report.json"), TaskDir()});
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  for (const char* name : {"accepted/linear.c ", "accepted/linear.cc ", "accepted/linear.pas ",
                           "accepted/linear.py ", "accepted/ready ", "wrong_answer/in_two_files ",
                           "wrong_answer/modules "}) {
    ExpectHas(run.out, std::string("\n") + name);
  }
  std::string json = dir_.Read("report.json");
  for (const char* language : {"c", "cpp", "pascal", "python", "program"}) {
    ExpectHas(json, std::string("\"language\": \"") + language + "\"");
  }
}

TEST_F(Task, KeepsItsBuildsAndFailedRunsWhereAskedButNotAmongTheSolutions) {
  CopyKitSolution("accepted/suspects_linear.c", "accepted/linear.c");
  CopyKitSolution("wrong_answer/names_honest.cpp", "wrong_answer/names_honest.cpp");
  kit_testing::RunResult run =
      Run({"--build-dir", dir_.PathOf("builds"), "--keep", dir_.PathOf("kept"), TaskDir()});
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_TRUE(dir_.Exists("builds/0/linear")) << "the program is not kept";
  EXPECT_TRUE(dir_.Exists("kept/wrong_answer/names_honest.cpp/02-n5/Result.Txt"));
  EXPECT_TRUE(fs::is_empty(dir_.PathOf("kept/accepted/linear.c"))) << "a run that passed is kept";
  run = Run({"--build-dir", TaskDir() + "/solutions/builds", TaskDir()});
  EXPECT_EQ(run.exit_code, 2);
  ExpectHas(run.err, "lies inside the task's solutions/ folder");
  EXPECT_FALSE(dir_.Exists("task/solutions/builds"));
}

TEST_F(Task, RefusesAFolderItCannotJudge) {
  struct Case {
    const char* name;
    std::function<void()> make;
    std::string message;
  };
  auto with_solution = [this] { CopyKitSolution("accepted/suspects_linear.c", "accepted/linear.c"); };
  const Case cases[] = {
      {"no tests folder", [&] { with_solution(); fs::remove_all(TaskDir() + "/tests"); },
       "has no tests/ folder"},
      {"empty tests folder",
       [&] {
         with_solution();
         fs::remove_all(TaskDir() + "/tests");
         fs::create_directory(TaskDir() + "/tests");
       },
       "no tests"},
      {"no solutions folder", [] {}, "has no solutions/ folder"},
      {"no solution in it", [&] { fs::create_directories(TaskDir() + "/solutions/accepted"); },
       "no solution under"},
      {"an unknown folder",
       [&] {
         with_solution();
         fs::create_directories(TaskDir() + "/solutions/presentation_error");
       },
       "presentation_error' is not one of the folders accepted/, wrong_answer/"},
      {"a file beside the folders", [&] { with_solution(); Write("task/solutions/x.cpp", ""); },
       "x.cpp' is not one of the folders"},
      {"no kind of solution", [&] { with_solution(); Write("task/solutions/accepted/notes.txt", "hi"); },
       "'accepted/notes.txt' under solutions/ is no solution"},
      {"a folder of mixed languages",
       [&] {
         with_solution();
         Write("task/solutions/accepted/mixed/a.c", "");
         Write("task/solutions/accepted/mixed/b.py", "");
       },
       "solution 'accepted/mixed' mixes c and python sources"},
      {"a bad test",
       [&] {
         with_solution();
         Write("task/tests/03-bad", "3\r\n0\r\n0\r\n1\r\n");
       },
       "03-bad' is refused by the grader"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(TaskDir());
    Write("task/tests/01-n3-example", ExampleN3);
    c.make();
    kit_testing::RunResult run = Run({TaskDir()});
    EXPECT_EQ(run.exit_code, 2) << run.out << run.err;
    EXPECT_EQ(run.out, "");
    ExpectHas(run.err, c.message);
    EXPECT_TRUE(run.err.starts_with("judge task: ")) << run.err;
  }
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--max-n", "5"}, {"--stopwatch"}, {"--bogus"}, {TaskDir(), "extra"}}) {
    kit_testing::RunResult run = Run(args);
    EXPECT_EQ(run.exit_code, 2) << args[0];
    EXPECT_EQ(run.out, "");
  }
}

TEST_F(Task, RunsBadTestsWhenAskedAndHoldsNoRowToThem) {
  CopyKitSolution("accepted/suspects_linear.c", "accepted/linear.c");
  Write("task/tests/03-too-many-robbers", "3\r\n0\r\n0\r\n1\r\n");
  kit_testing::RunResult run = Run({"--allow-bad-tests", TaskDir()});
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  ExpectHas(RowOf(run.out, "accepted/linear.c"), " ..B  ");
}

TEST_F(Task, SortsNamesNaturallyAndTakesTheCurrentFolderByDefault) {
  fs::remove_all(TaskDir() + "/tests");
  Write("task/tests/10", TestN5);
  Write("task/tests/9", ExampleN3);
  CopyKitSolution("accepted/suspects_linear.c", "accepted/linear10.c");
  CopyKitSolution("accepted/suspects_linear.c", "accepted/linear9.c");
  kit_testing::RunOptions options;
  options.args = {"task", "--json", dir_.PathOf("report.json")};
  options.stdin_null = true;
  options.env = {"TMPDIR=" + TempDir()};
  kit_testing::RunResult run = kit_testing::RunProgram(JUDGE_BIN, TaskDir(), options);
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_LT(run.out.find("accepted/linear9.c"), run.out.find("accepted/linear10.c")) << run.out;
  std::string json = dir_.Read("report.json");
  EXPECT_LT(json.find("{\"name\": \"9\""), json.find("{\"name\": \"10\"")) << json;
  ExpectHas(json, "{\"task\": \".\",");
}

// A compiler is looked up on PATH only: files called gcc and g++ in the
// folder the judge runs in are neither used nor a reason to refuse.
TEST_F(Task, FindsTheCompilersOnPathOnlyNotInTheCurrentFolder) {
  CopyKitSolution("accepted/suspects_linear.c", "accepted/linear.c");
  CopyKitSolution("accepted/suspects_linear.cpp", "accepted/linear.cpp");
  for (const char* compiler : {"gcc", "g++"}) WriteProgram(compiler, "#!/bin/sh\nexit 1\n");
  kit_testing::RunResult run = Run({TaskDir()});
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  ExpectHas(run.out, "\n2 solutions: 2 as expected, 0 not\n");
}

TEST_F(Task, ColoursTheMatrixOnATerminalOnly) {
  CopyKitSolution("accepted/suspects_linear.c", "accepted/linear.c");
  kit_testing::RunResult plain = Run({TaskDir()});
  EXPECT_EQ(plain.out.find('\033'), std::string::npos) << plain.out;
  kit_testing::RunOptions options;
  options.args = {"task", TaskDir()};
  options.stdin_null = true;
  options.on_terminal = true;
  options.env = {"TMPDIR=" + TempDir(), "TERM=xterm"};
  kit_testing::RunResult coloured = kit_testing::RunProgram(JUDGE_BIN, dir_.path(), options);
  EXPECT_EQ(coloured.exit_code, 0) << coloured.out;
  ExpectHas(coloured.out, "\033[32m.\033[0m");
  ExpectHas(coloured.out, "\033[32myes\033[0m");
}

// Names every suspect: not passed on every test but one of N = 5, where
// it sleeps, far past the point where the test interrupts it and well
// within the wall limit the test gives.
const std::string NamesAllButSleepsOnN5 =
    "import time\nimport grader\nn = grader.init()\nif n == 5:\n    time.sleep(20)\n"
    "for i in range(1, n + 1):\n    grader.result(i)\n";

// Interrupted once three runs are done at -j 1, the third row's first
// run not yet started and the second row sleeping in its second: the
// matrix shows what finished, a row whose runs so far break its rule as
// not matching, one they leave open as not known, and the JSON and the
// page say the run is not complete.
TEST_F(Task, AnInterruptReportsTheRunsThatFinished) {
  CopyKitSolution("accepted/suspects_linear.c", "accepted/linear.c");
  WriteProgram("task/solutions/accepted/sleeps.py", NamesAllButSleepsOnN5);
  WriteProgram("task/solutions/wrong_answer/sleeps.py", NamesAllButSleepsOnN5);
  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    fs::remove(dir_.PathOf("report.json"));
    kit_testing::RunOptions options;
    // Standard error on the terminal too, where the progress shows.
    options.args = {"-c", "exec \"$0\" \"$@\" 2>&1", JUDGE_BIN, "task", "-j", "1", "--no-cache",
                    "--wall-limit", "40", "--json", dir_.PathOf("report.json"),
                    "--html", dir_.PathOf("report.html"), TaskDir()};
    options.env = {"TMPDIR=" + TempDir(), "NO_COLOR=1"};
    options.on_terminal = true;
    options.timeout_ms = 60000;
    options.hold_stdin_until = kit_testing::SignalOnceShown(signal, "3 of 6 runs done");
    kit_testing::RunResult run = kit_testing::RunProgram("/bin/sh", dir_.path(), options);
    EXPECT_EQ(run.exit_code, 128 + signal) << run.out;
    std::string out;
    for (char c : run.out) {
      if (c != '\r') out += c;
    }
    std::string name = signal == SIGINT ? "SIGINT" : "SIGTERM";
    const struct {
      std::string solution, cells, mark;
    } rows[] = {
        {"accepted/linear.c", " ..  ", "  yes"},
        {"accepted/sleeps.py", " W-  ", "  NO"},
        {"wrong_answer/sleeps.py", " --  ", "  -"},
    };
    for (const auto& row : rows) {
      std::string line = RowOf(out, row.solution);
      ExpectHas(line, row.cells);
      EXPECT_TRUE(line.ends_with(row.mark)) << line;
    }
    ExpectHas(out, "\n- not run: the judging was interrupted; a mark - : not known");
    ExpectHas(out, "\naccepted/sleeps.py (must pass every test):\n  1 01-n3-example  W not passed");
    EXPECT_EQ(out.find("\nwrong_answer/sleeps.py ("), std::string::npos) << out;
    ExpectHas(out, "\ninterrupted by " + name +
                       " after 3 of 6 runs: 3 solutions: 1 as expected, 1 not, 1 not known\n");
    EXPECT_TRUE(out.ends_with("judge task: interrupted by " + name + "\n")) << out;

    std::string json = dir_.Read("report.json");
    ExpectHas(json, "}, \"complete\": false,\n");
    ExpectHas(json, "\"name\": \"accepted/sleeps.py\", \"expected\": \"accepted\", \"language\": \"python\", "
                    "\"compile\": {\"ok\": true, \"message\": \"\", \"cached\": false}, \"matches\": false,\n"
                    "   \"tests\": [\n    {\"name\": \"01-n3-example\", \"verdict\": \"not passed\"");
    ExpectHas(json, "\"matches\": null,\n   \"tests\": []}");
    EXPECT_EQ(json.find("\"02-n5\", \"verdict\": \"skipped\""), std::string::npos) << json;
    ExpectHas(json, "\"summary\": {\"solutions\": 3, \"as_expected\": 1, \"not_as_expected\": 1, \"not_known\": 1}}");
    kit_testing::RunOptions check;
    check.args = {"-m", "json.tool", dir_.PathOf("report.json")};
    EXPECT_EQ(kit_testing::RunProgram("/usr/bin/python3", dir_.path(), check).exit_code, 0)
        << "not valid JSON: " << json;
    std::string html = dir_.Read("report.html");
    ExpectHas(html, "<p class=\"interrupted\">Interrupted by " + name + ": ");
    ExpectHas(html, "02-n5: not run, the judging was interrupted");
  }
}

TEST(TaskOnTheKitsTask, HasEverySolutionAsExpected) {
  kit_testing::ScratchDir dir;
  kit_testing::RunOptions options;
  // A wall limit far above the runs' CPU time: on a loaded machine a run
  // of 20000 queries waits for its CPU at every one of them.
  options.args = {"task", "--wall-limit", "60", KitTask};
  options.stdin_null = true;
  options.timeout_ms = 240000;
  kit_testing::RunResult run = kit_testing::RunProgram(JUDGE_BIN, dir.path(), options);
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_TRUE(run.out.ends_with("\n9 solutions: 9 as expected, 0 not\n")) << run.out;
  size_t start = 0;
  while (start < run.out.size()) {
    size_t end = run.out.find('\n', start);
    std::string line = run.out.substr(start, end - start);
    EXPECT_LE(line.size(), 100u) << line;
    start = end + 1;
  }
}

}  // namespace
