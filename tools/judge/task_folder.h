// A task folder: its tests, and its solutions sorted by the verdict each
// is expected to get.
//
//   TASK/tests/                          the test files
//   TASK/solutions/accepted/             each passes every test
//   TASK/solutions/wrong_answer/         each fails some test, within the limits
//   TASK/solutions/time_limit_exceeded/  each runs out of time on some test
//   TASK/solutions/run_time_error/       each ends with a run-time error on some test
//
// A solution is one source file, a folder of sources of one program, or a
// ready program (an executable file or a #! script).
#ifndef SUSPECTS_TOOLS_JUDGE_TASK_FOLDER_H
#define SUSPECTS_TOOLS_JUDGE_TASK_FOLDER_H

#include <string>
#include <vector>

#include "tools/judge/test_folder.h"

namespace judge {

enum class Expectation { Accepted, WrongAnswer, TimeLimitExceeded, RunTimeError };

// The folder under solutions/ of each expectation, in the order rows are
// shown: "accepted", "wrong_answer", ... (the Kattis format names its
// submissions/ folders the same).
const char* ExpectationFolder(Expectation expectation);

enum class Language { Cpp, C, Pascal, Python, Program };

// "cpp", "c", "pascal", "python", "program".
const char* LanguageName(Language language);

struct TaskSolution {
  std::string name;      // under solutions/: "accepted/suspects_linear.cpp"
  std::string path;      // the file or folder
  Expectation expected;
  Language language;
  // The source files (Program: the program itself), in natural order but
  // for the main one of a Pascal or Python folder (main.*, else the first),
  // which comes first.
  std::vector<std::string> sources;
};

struct TaskFolder {
  std::string path;                      // as given
  std::vector<TestCase> tests;           // in natural order
  std::vector<TaskSolution> solutions;   // by expectation, then in natural order
};

// Reads the folder and every test. Throws UsageError for a missing tests/
// or solutions/, an unknown folder or a stray file under solutions/, an
// entry that is no solution, no solution at all, and (unless
// allow_bad_tests) a test the grader refuses.
TaskFolder ReadTaskFolder(const std::string& path, bool allow_bad_tests);

}  // namespace judge

#endif
