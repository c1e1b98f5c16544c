// What judge task prints: the matrix of solutions by tests with the
// legend, the tests that break a row's rule, and the summary; and the JSON.
#ifndef SUSPECTS_TOOLS_JUDGE_TASK_REPORT_H
#define SUSPECTS_TOOLS_JUDGE_TASK_REPORT_H

#include <string>

#include "tools/judge/task_results.h"

namespace judge {

// Rows fit this many columns, their cells wrapped past it.
constexpr size_t MatrixWidth = 100;

// colour: with the terminal's colours.
std::string MatrixText(const TaskResults& results, bool colour);

// "6 solutions: 5 as expected, 1 not".
std::string TaskSummaryLine(const TaskResults& results);

std::string TaskJsonText(const TaskResults& results);

// Whether every solution matches its folder's rule.
bool AllAsExpected(const TaskResults& results);

}  // namespace judge

#endif
