// The grader's Russian error lines told in English, each naming the call
// that broke the rule ("Test(1,6): suspect 6 is not in 1..5"), for the
// judge's table and JSON and for the packages' verdict texts. Plain C++17:
// the Kattis validator is built from this source by the judging system.
#ifndef SUSPECTS_TOOLS_TASK_MESSAGE_GLOSS_H
#define SUSPECTS_TOOLS_TASK_MESSAGE_GLOSS_H

#include <cstdint>
#include <string>

namespace task {

// What is known around the grader's error line, the last line of its log.
struct ErrorContext {
  std::string line;           // the error line's bytes (Windows-1251)
  std::string line_before;    // the log line before it: the refused Result(i) is logged
  int32_t n = 0;              // the test's N; 0: not known
  bool test_known = false;    // the arguments of the refused Test call are known
  int32_t test_i = 0, test_j = 0;
};

// The gloss, "" when the line is none of the grader's error lines.
std::string GlossOf(const ErrorContext& error);

}  // namespace task

#endif
