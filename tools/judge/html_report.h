// The report to look at: one self-contained HTML page (no script, nothing
// fetched) with the matrix of solutions by tests coloured by verdict, each
// cell's times and Test calls on hover, the rows' marks, the legend and the
// summary; the tests that break each row; plots of wall time and of Test
// calls against N, a series per solution; and the limits, the mode, the
// kit's version and the date.
#ifndef SUSPECTS_TOOLS_JUDGE_HTML_REPORT_H
#define SUSPECTS_TOOLS_JUDGE_HTML_REPORT_H

#include <string>
#include <vector>

#include "tools/judge/session.h"
#include "tools/judge/task_results.h"

namespace judge {

struct HtmlInput {
  std::string title;         // "judge task: TASK"
  const TaskResults* results = nullptr;
  bool folder_rules = true;  // rows held to their folders' rules (judge task)
  std::string mode;          // how the solutions ran, said
  std::string summary;       // the summary line
  std::string date;          // when it was judged
};

std::string HtmlPage(const HtmlInput& input);

// The page of judge task's results, and of judge's on one solution.
std::string TaskHtml(const TaskResults& results);
std::string SolutionHtml(const Session& session, const std::vector<TestReport>& reports);

}  // namespace judge

#endif
