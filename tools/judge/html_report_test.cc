// The report page as text: what it holds and that nothing a solution or a
// test is named can become markup.
#include <gtest/gtest.h>

#include <string>

#include "tools/judge/html_report.h"

namespace {

// Moves on by one character after a match, so overlapping matches would count too.
size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) count++;
  return count;
}

// The times follow from n, while the verdict is set apart from them: n = 1000 gives 10000 ms of
// wall time, beyond the limits in Results, and can still be Passed.
judge::TestReport Report(const std::string& name, int n, judge::Verdict verdict, int calls) {
  judge::TestReport r;
  r.name = name;
  r.size.n = n;
  r.verdict = verdict;
  r.test_calls = calls;
  r.wall_ms = 10.0 * n;
  r.cpu_ms = 5.0 * n;
  r.exit_code = 0;
  return r;
}

judge::TaskResults Results() {
  judge::TaskResults results;
  results.task = "task";
  // In the order CPU seconds, KiB, wall seconds, as the "Limits:" text expected below bears out.
  results.limits = {2.0, 256 * 1024, 5.0};
  // The sizes 3 to 1000 span more than two decades, so the plots use their logarithmic axes.
  results.tests = {"01-n3", "02-<b>n50</b>", "03-n1000"};
  const struct {
    const char* name;
    judge::Expectation expected;
    judge::Verdict last;
  } rows[] = {
      {"accepted/good.cpp", judge::Expectation::Accepted, judge::Verdict::Passed},
      {"accepted/<script>alert(1)</script>.cpp", judge::Expectation::Accepted, judge::Verdict::NotPassed},
  };
  for (const auto& row : rows) {
    judge::SolutionResult result;
    result.solution.name = row.name;
    result.solution.expected = row.expected;
    result.build.ok = true;
    result.tests = {Report("01-n3", 3, judge::Verdict::Passed, 3),
                    Report("02-<b>n50</b>", 50, judge::Verdict::Passed, 98),
                    Report("03-n1000", 1000, row.last, 1998)};
    // Set in both rows, but the list of breaking tests shows it for the second alone; the first
    // has it as hover text.
    result.tests[2].message = "robber \"7\" & <not> named";
    result.tests[1].cached = true;
    results.solutions.push_back(result);
  }
  // Has no test reports and leaves build.ok at its default. It is expected to give a wrong answer,
  // and a failed build does not satisfy that, so it is one of the two rows not as expected.
  judge::SolutionResult broken;
  broken.solution.name = "wrong_answer/broken.c";
  broken.solution.expected = judge::Expectation::WrongAnswer;
  broken.build.message = "broken.c:1: error: expected ';'";
  results.solutions.push_back(broken);
  return results;
}

TEST(HtmlReport, HoldsTheMatrixTheBreakingTestsAndAPlotSeriesPerSolutionThatRan) {
  std::string page = judge::TaskHtml(Results());
  EXPECT_EQ(Count(page, "<tr class=\"solution\">"), 3u);
  EXPECT_EQ(Count(page, "<td class=\"cell "), 9u) << "a cell per test, also for the one not built";
  EXPECT_EQ(Count(page, "<svg class=\"plot\""), 2u);
  EXPECT_EQ(Count(page, "<g class=\"series\""), 4u) << "the two that ran, in each plot";
  // One cached test in each of the two built rows. The leading space and closing quote keep the
  // style sheet's td.cached from matching.
  EXPECT_EQ(Count(page, " cached\""), 2u);
  EXPECT_NE(page.find("Limits: CPU time 2 s, wall time 5 s, memory 256 MiB."), std::string::npos);
  EXPECT_NE(page.find("3 solutions: 1 as expected, 2 not"), std::string::npos);
  EXPECT_NE(page.find("expected &#39;;&#39;"), std::string::npos) << "the compiler's message";
  EXPECT_NE(page.find("robber &quot;7&quot; &amp; &lt;not&gt; named"), std::string::npos);
  for (const char* guide : {"time limit 2 s", "2N\u22122", "20000 calls"}) {
    EXPECT_NE(page.find(guide), std::string::npos) << guide;
  }
}

TEST(HtmlReport, NeedsNothingFromOutsideAndTakesNoNameForMarkup) {
  std::string page = judge::TaskHtml(Results());
  // Also rules out a namespace address on the svg elements, which inline SVG in HTML does not
  // need.
  EXPECT_EQ(page.find("://"), std::string::npos) << "a link to fetch";
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("<b>n50"), std::string::npos);
  // Checks that the name is present in escaped form, since the check above would also pass if it
  // were dropped.
  EXPECT_NE(page.find("02-&lt;b&gt;n50"), std::string::npos);
  EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt;.cpp"), std::string::npos);
}

}  // namespace
