// The judge's cache end to end: judge task and judge on one solution
// judging only what changed, the marks and the JSON of what was read back,
// damaged entries, two judges on one cache, time limits near and far, and
// an interrupted run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "testing/run_program.h"
#include "testing/task_fixture.h"

namespace fs = std::filesystem;

namespace {

using kit_testing::Count;

// A count of 5 and its five values with CRLF line ends, put in place of 02-n5 to change one test
// and leave the other as it was.
const std::string OtherN5 = "5\r\n0\r\n1\r\n1\r\n1\r\n0\r\n";

// Never ends by itself, so it is still spinning however far past the limit the judge lets it run.
const std::string SpinsInPython =
    "#!/usr/bin/env python3\nimport grader\ngrader.init()\nwhile True:\n    pass\n";
// Spends 0.45 s of CPU time, then gives up: past a limit of 0.3 s, within
// twice that.
const std::string SpinsAWhile =
    "#include <cstdint>\n#include <ctime>\n#include \"grader.h\"\n"
    "void MainProgram() {\n  int32_t n = 0;\n  Init(n);\n"
    "  while (std::clock() < CLOCKS_PER_SEC * 45 / 100) {}\n}\n";

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  // The search goes on behind the text just put in, so a replacement that contains the searched
  // text is not replaced again. The searched text must not be empty, as that is found everywhere
  // and the loop would not end.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Runs the judge as a program and looks at what it leaves: its output, its JSON and the files in
// the cache folder. RunTask judges the whole task and expects exit code 0, while Run takes any
// arguments and leaves the exit code to the test.
class Cache : public kit_testing::TaskFolderTest {
 protected:
  // Where judge task keeps its cache when no option names a place.
  std::string CacheDir() const { return TaskDir() + "/.judge-cache"; }
  // The two C++ solutions most tests take.
  void WriteTwoSolutions() const {
    // The second solution is meant to fail, so "yes" at the end of its row says that it failed as
    // expected, not that it passed.
    CopyKitSolution("accepted/suspects_linear.cpp", "accepted/linear.cpp");
    CopyKitSolution("wrong_answer/names_honest.cpp", "wrong_answer/names_honest.cpp");
  }
  // The entry files under the cache folder.
  std::vector<fs::path> Entries() const {
    // Listed in the order the directory gives, unsorted. The cache folder must exist, since the
    // iterator throws otherwise, so a run has to come first.
    std::vector<fs::path> entries;
    for (const auto& entry : fs::recursive_directory_iterator(CacheDir())) {
      // The tag marks the folder as a cache and holds no result or build.
      if (entry.is_regular_file() && entry.path().filename() != "CACHEDIR.TAG") {
        entries.push_back(entry.path());
      }
    }
    return entries;
  }

  kit_testing::RunResult Run(std::vector<std::string> args) const {
    kit_testing::RunOptions options = JudgeOptions(args);
    options.env.push_back("NO_COLOR=");
    // Four minutes, as one run may compile several solutions before it judges them.
    options.timeout_ms = 240000;
    return kit_testing::RunProgram(JUDGE_BIN, dir_.path(), options);
  }
  kit_testing::RunResult RunTask(std::vector<std::string> args = {}) const {
    args.insert(args.begin(), "task");
    args.push_back(TaskDir());
    kit_testing::RunResult run = Run(args);
    // EXPECT and not ASSERT, which cannot be used in a function that returns a value; the caller
    // still gets the run and its output.
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    return run;
  }
};

// The matrix row of a solution, from its name to its last mark.
std::string RowOf(const std::string& out, const std::string& solution) {
  // The newline before and the space after make the name match whole: "accepted/linear.c" does not
  // find the row of "accepted/linear.cpp".
  size_t at = out.find("\n" + solution + " ");
  // This text ends in no mark, so the caller's check fails and the reason can be seen.
  if (at == std::string::npos) return "no row for " + solution;
  // With the newline before the row at 10 and the one after it at 50, this takes 39 characters
  // from 11 to 49, neither newline included.
  return out.substr(at + 1, out.find('\n', at + 1) - at - 1);
}

// The steps build on one another: each run reads what the earlier ones left in the cache, so their
// order matters.
TEST_F(Cache, JudgesAgainOnlyWhatChanged) {
  WriteTwoSolutions();
  std::string first = dir_.PathOf("first.json"), second = dir_.PathOf("second.json");
  kit_testing::RunResult run = RunTask({"--json", first});
  EXPECT_TRUE(RowOf(run.out, "accepted/linear.cpp").ends_with("  yes")) << run.out;
  EXPECT_EQ(Count(dir_.Read("first.json"), "\"cached\": true"), 0u);

  run = RunTask({"--json", second});
  for (const char* row : {"accepted/linear.cpp", "wrong_answer/names_honest.cpp"}) {
    // The star says that the whole row was read back; the first run's rows ended at "yes".
    EXPECT_TRUE(RowOf(run.out, row).ends_with("  yes  *")) << run.out;
  }
  EXPECT_NE(run.out.find("\n* read from the cache"), std::string::npos) << run.out;
  // Every result and both builds read back, with the first run's times.
  std::string json = dir_.Read("second.json");
  // Two solutions on two tests make 4 results, and their 2 builds make 6.
  EXPECT_EQ(Count(json, "\"cached\": true"), 6u) << json;
  // With the flags evened out the two reports must match byte for byte, which measured times would
  // hardly do if anything had run again.
  EXPECT_EQ(Replaced(json, "\"cached\": true", "\"cached\": false"), dir_.Read("first.json"));

  // A comment more builds it again into the same program, whose results stand.
  const std::string source = "task/solutions/wrong_answer/names_honest.cpp";
  Write(source, dir_.Read(source) + "// a comment\n");
  run = RunTask({"--json", second});
  EXPECT_TRUE(RowOf(run.out, "wrong_answer/names_honest.cpp").ends_with("  yes  *")) << run.out;
  // One less than before: the edited solution's build is new, while its two results and the other
  // solution's three items are read back.
  EXPECT_EQ(Count(dir_.Read("second.json"), "\"cached\": true"), 5u);
  // Unlike a comment, a global variable with external linkage ends up in the program, so its bytes
  // change and its results no longer stand.
  Write(source, dir_.Read(source) + "const char* edited_note = \"edited\";\n");
  run = RunTask();
  EXPECT_TRUE(RowOf(run.out, "accepted/linear.cpp").ends_with("  yes  *")) << run.out;
  EXPECT_TRUE(RowOf(run.out, "wrong_answer/names_honest.cpp").ends_with("  yes")) << run.out;

  // One of two tests changes, so each row mixes a result read back with a new one, which the plus
  // marks.
  Write("task/tests/02-n5", OtherN5);
  run = RunTask();
  for (const char* row : {"accepted/linear.cpp", "wrong_answer/names_honest.cpp"}) {
    EXPECT_TRUE(RowOf(run.out, row).ends_with("  yes  +")) << "one test edited: " << run.out;
  }
  EXPECT_NE(run.out.find("\n+ some of the row's results"), std::string::npos) << run.out;

  run = RunTask({"--memory-limit", "200"});
  // The limits are part of what a result is kept under, so a run with another memory limit reads
  // back no result.
  EXPECT_EQ(run.out.find("*"), std::string::npos) << "other limits: " << run.out;
  EXPECT_EQ(run.out.find("+"), std::string::npos) << "other limits: " << run.out;
  // ... whose run keeps the results of the same pairs under the first limits.
  run = RunTask();
  EXPECT_TRUE(RowOf(run.out, "accepted/linear.cpp").ends_with("  yes  *")) << run.out;
}

TEST_F(Cache, NoCacheNeitherReadsNorWrites) {
  WriteTwoSolutions();
  RunTask();
  std::vector<fs::path> before = Entries();
  fs::path entry = before.front();
  // The list of names alone would miss an entry rewritten in place; the write time shows that.
  fs::file_time_type written = fs::last_write_time(entry);
  kit_testing::RunResult run = RunTask({"--no-cache"});
  EXPECT_EQ(run.out.find("*"), std::string::npos) << run.out;
  EXPECT_EQ(Entries(), before);
  EXPECT_EQ(fs::last_write_time(entry), written);
  // With the folder gone, a run that wrote anything to the cache would have to make it again.
  fs::remove_all(CacheDir());
  RunTask({"--no-cache"});
  EXPECT_FALSE(fs::exists(CacheDir()));
}

TEST_F(Cache, JudgesADamagedEntryAgainAndWritesItAnew) {
  WriteTwoSolutions();
  RunTask();
  std::vector<fs::path> entries = Entries();
  // ASSERT, because the code below indexes the entries and needs at least two of them.
  ASSERT_EQ(entries.size(), 6u) << "4 results and 2 builds";
  // Cut short, rubbish, and one entry's bytes under another's name.
  std::string other = kit_testing::ReadFileBytes(entries[1].string());
  for (size_t k = 0; k < entries.size(); k++) {
    std::string bytes = kit_testing::ReadFileBytes(entries[k].string());
    // Of the six, entries 0 and 3 are cut in half, 1 and 4 become rubbish, and 2 and 5 get the
    // bytes entry 1 had before the loop. Those last two are whole and their digest matches, so
    // only the key or kind inside gives them away.
    std::string damaged = k % 3 == 0 ? bytes.substr(0, bytes.size() / 2)
                        : k % 3 == 1 ? std::string("rubbish")
                                     : other;
    Write(fs::relative(entries[k], dir_.path()).string(), damaged);
  }
  kit_testing::RunResult run = RunTask();
  // Neither mark may appear: a single damaged entry accepted as a result would show as a star or a
  // plus.
  EXPECT_EQ(run.out.find("*"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("+"), std::string::npos) << run.out;
  EXPECT_TRUE(RowOf(run.out, "wrong_answer/names_honest.cpp").ends_with("  yes")) << run.out;
  // The run before must have replaced the damaged entries, or this one could not read the row
  // back.
  run = RunTask();
  EXPECT_TRUE(RowOf(run.out, "accepted/linear.cpp").ends_with("  yes  *")) << run.out;
}

TEST_F(Cache, TwoJudgesSharingItLeaveItWhole) {
  WriteTwoSolutions();
  CopyKitSolution("accepted/suspects_linear.c", "accepted/linear.c");
  kit_testing::RunResult runs[2];
  // Each thread fills its own slot, and the slots are read after the join, so the runs need no
  // lock between them.
  std::thread other([&] { runs[1] = RunTask(); });
  runs[0] = RunTask();
  other.join();
  for (const kit_testing::RunResult& run : runs) {
    EXPECT_TRUE(run.out.ends_with("\n3 solutions: 3 as expected, 0 not\n")) << run.out << run.err;
  }
  for (const fs::path& entry : Entries()) {
    // An entry is named by its key of 64 hex digits, so a half-written file left under a temporary
    // name of another length would show here.
    EXPECT_EQ(entry.filename().string().size(), 64u) << "not an entry: " << entry;
  }
  // A third run reads back what the two wrote together; an entry spoiled by their meeting would
  // cost its row the star.
  kit_testing::RunResult run = RunTask();
  for (const char* row : {"accepted/linear.c", "accepted/linear.cpp", "wrong_answer/names_honest.cpp"}) {
    EXPECT_TRUE(RowOf(run.out, row).ends_with("  yes  *")) << run.out;
  }
}

TEST_F(Cache, KeepsATimeLimitOnlyWhenFarPastIt) {
  WriteProgram("task/solutions/time_limit_exceeded/spins.py", SpinsInPython);
  Write("task/solutions/time_limit_exceeded/spins_a_while.cpp", SpinsAWhile);
  // Fills the cache; the checks are on the second run, which shows what the first one kept.
  RunTask({"--time-limit", "0.3"});
  kit_testing::RunResult run = RunTask({"--time-limit", "0.3"});
  EXPECT_TRUE(RowOf(run.out, "time_limit_exceeded/spins.py").ends_with("  yes  *")) << run.out;
  // 0.45 s lies between the limit of 0.3 s and twice that, 0.6 s, so this result is not kept and
  // the row has no star.
  EXPECT_TRUE(RowOf(run.out, "time_limit_exceeded/spins_a_while.cpp").ends_with("  yes")) << run.out;
  // One T for each of the two tests: judged again, it still ends at the time limit.
  EXPECT_NE(RowOf(run.out, "time_limit_exceeded/spins_a_while.cpp").find(" TT "), std::string::npos)
      << run.out;
}

TEST_F(Cache, AnInterruptedRunPrunesNothing) {
  WriteTwoSolutions();
  // The same limit as in the interrupted run below, so that both look for the same entries. It is
  // long enough for the spinning script to be still running when the interrupt comes.
  RunTask({"--time-limit", "60"});
  std::vector<fs::path> before = Entries();
  // Leaves entries that no solution reaches any more, so that a run which pruned would have
  // something to remove.
  fs::remove(dir_.PathOf("task/solutions/wrong_answer/names_honest.cpp"));
  WriteProgram("task/solutions/time_limit_exceeded/spins.py", SpinsInPython);
  kit_testing::RunOptions options;
  options.args = {"task", "--time-limit", "60", TaskDir()};
  options.stdin_null = true;
  options.env = {"TMPDIR=" + TempDir()};
  // Two seconds in, far below the limit of 60 s, so it is the interrupt that ends the run.
  options.interrupt_after_ms = 2000;
  kit_testing::RunResult run = kit_testing::RunProgram(JUDGE_BIN, dir_.path(), options);
  // 128 plus 2, the number of SIGINT, as shells report it.
  EXPECT_EQ(run.exit_code, 130) << run.out << run.err;
  EXPECT_EQ(Entries(), before) << "entries pruned or written by an interrupted run";
  // A run to its end prunes what it did not reach.
  fs::remove(dir_.PathOf("task/solutions/time_limit_exceeded/spins.py"));
  // The spinning script had to go first, or this run would spend up to its limit on it and leave
  // entries of its own.
  RunTask({"--time-limit", "60"});
  EXPECT_EQ(Entries().size(), 3u) << "one build and two results";
  for (const fs::path& entry : before) {
    // One entry missing is enough: the loop runs to its end only when every earlier entry still
    // exists.
    if (!fs::exists(entry)) return;
  }
  ADD_FAILURE() << "the entries of the solution taken away were kept";
}

// A script's results are keyed by the interpreter that runs it: the same
// python3 reads them back; another one first on PATH, or the same one
// changed, judges the script again.
TEST_F(Cache, JudgesAScriptAgainUnderAnotherInterpreter) {
  // Hands its arguments on to the real interpreter. Both copies have the same bytes, so at first
  // they differ only in where they lie.
  const std::string wrapper = "#!/bin/sh\nexec /usr/bin/python3 \"$@\"\n";
  WriteProgram("one/python3", wrapper);
  WriteProgram("other/python3", wrapper);
  // Nothing but the line that looks python3 up on PATH: the script ends without an answer, so the
  // folder put first decides which interpreter runs it.
  WriteProgram("names_nobody.py", "#!/usr/bin/env python3\n");
  const struct {
    const char* what;
    const char* folder;  // first on PATH
    bool change;         // its python3 before the run
    // How many results are read back: 2 for both tests, 0 when the script is judged again.
    size_t read_back;
  } steps[] = {
      {"the first run", "one", false, 0},
      {"the same interpreter", "one", false, 2},
      {"another python3 first on PATH", "other", false, 0},
      {"that one again", "other", false, 2},
      {"that one changed", "other", true, 0},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    // A comment more changes the wrapper's bytes but not what it does.
    if (step.change) WriteProgram(std::string(step.folder) + "/python3", wrapper + "# changed\n");
    kit_testing::RunOptions options;
    options.args = {"--cache", dir_.PathOf("cache"), "--json", dir_.PathOf("report.json"),
                    dir_.PathOf("names_nobody.py"), TaskDir() + "/tests"};
    options.stdin_null = true;
    // The folder goes ahead of the inherited PATH, so its python3 is found first and the other
    // programs are still found.
    options.env = {"TMPDIR=" + TempDir(), "PATH=" + dir_.PathOf(step.folder) + ":" + std::getenv("PATH")};
    kit_testing::RunResult run = kit_testing::RunProgram(JUDGE_BIN, dir_.path(), options);
    // The script fails its tests, and the steps that expect 2 show that failed results are kept as
    // well.
    EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
    EXPECT_EQ(Count(dir_.Read("report.json"), "\"cached\": true"), step.read_back) << run.out;
  }
}

TEST_F(Cache, JudgeOnOneSolutionKeepsOneOnlyWhereAsked) {
  std::string cache = dir_.PathOf("cache"), tests = TaskDir() + "/tests";
  std::vector<std::string> args = {"--cache", cache, "--json", dir_.PathOf("report.json"),
                                   SUSPECTS_LINEAR_BIN, tests};
  kit_testing::RunResult run = Run(args);
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_EQ(run.out.find("passed*"), std::string::npos) << run.out;
  run = Run(args);
  // Both tests carry the star, the first run having filled the folder named by --cache.
  EXPECT_EQ(Count(run.out, " passed* "), 2u) << run.out;
  EXPECT_NE(run.out.find("\n* read from the cache"), std::string::npos) << run.out;
  EXPECT_EQ(Count(dir_.Read("report.json"), "\"cached\": true"), 2u);

  // Kept folders need runs: nothing is read back.
  run = Run({"--cache", cache, "--keep", dir_.PathOf("kept"), "--keep-all", SUSPECTS_LINEAR_BIN, tests});
  EXPECT_EQ(run.out.find("passed*"), std::string::npos) << run.out;
  // A run's output file is there, which a result read back would not have produced.
  EXPECT_TRUE(dir_.Exists("kept/02-n5/Output.Txt"));

  fs::remove_all(cache);
  run = Run({SUSPECTS_LINEAR_BIN, tests});
  // Run twice, since a cache made by default would show only when the second run reads from it.
  run = Run({SUSPECTS_LINEAR_BIN, tests});
  EXPECT_EQ(run.out.find("passed*"), std::string::npos) << "a cache by default: " << run.out;
  EXPECT_FALSE(fs::exists(cache));
  EXPECT_FALSE(fs::exists(tests + "/.judge-cache"));
}

}  // namespace
