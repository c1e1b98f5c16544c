// The folder rules over rows of cells, and the matrix within its width.
#include <gtest/gtest.h>

#include <string>

#include "tools/judge/task_report.h"

namespace {

using judge::Expectation;

// A report with the cell's verdict ('N' no verdict).
judge::TestReport ReportFor(char cell) {
  judge::TestReport r;
  switch (cell) {
    case '.': r.verdict = judge::Verdict::Passed; break;
    case 'W': r.verdict = judge::Verdict::NotPassed; break;
    case 'T': r.verdict = judge::Verdict::TimeLimit; break;
    case 'M': r.verdict = judge::Verdict::MemoryLimit; break;
    case 'R': r.verdict = judge::Verdict::RunTimeError; break;
    case 'N': r.verdict = judge::Verdict::NoVerdict; break;
    case 'B': r.verdict = judge::Verdict::BadTest; break;
  }
  return r;
}

judge::SolutionResult Row(Expectation expected, const std::string& cells, const std::string& name = "s") {
  judge::SolutionResult result;
  result.solution.name = name;
  result.solution.expected = expected;
  result.build.ok = true;
  for (char cell : cells) result.tests.push_back(ReportFor(cell));
  return result;
}

TEST(TaskRules, HoldEachRowToItsFolder) {
  const struct {
    Expectation expected;
    std::string cells;
    bool matches;
  } cases[] = {
      {Expectation::Accepted, "...", true},
      {Expectation::Accepted, "..W", false},
      {Expectation::Accepted, ".B.", true},  // a bad test is the test's fault
      {Expectation::WrongAnswer, ".W.", true},
      {Expectation::WrongAnswer, "...", false},
      {Expectation::WrongAnswer, "WWT", false},
      {Expectation::WrongAnswer, "WWR", false},
      {Expectation::WrongAnswer, "WWM", false},
      {Expectation::TimeLimitExceeded, "..T", true},
      {Expectation::TimeLimitExceeded, "TTT", true},
      {Expectation::TimeLimitExceeded, "W.T", false},
      {Expectation::TimeLimitExceeded, "...", false},
      {Expectation::RunTimeError, ".R.", true},
      {Expectation::RunTimeError, "NR.", true},  // no verdict counts as a run-time error
      {Expectation::RunTimeError, "RRW", false},
      {Expectation::RunTimeError, "RRT", false},
      {Expectation::RunTimeError, "...", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(judge::ExpectationFolder(c.expected)) + " " + c.cells);
    EXPECT_EQ(judge::CheckRule(Row(c.expected, c.cells)).matches, c.matches);
  }
  judge::SolutionResult not_built = Row(Expectation::Accepted, "");
  not_built.build.ok = false;
  EXPECT_FALSE(judge::CheckRule(not_built).matches);
}

TEST(TaskRules, NameTheTestsThatBreakARule) {
  judge::RuleCheck check = judge::CheckRule(Row(Expectation::WrongAnswer, ".WTR."));
  EXPECT_EQ(check.breaking, (std::vector<size_t>{2, 3}));
  EXPECT_EQ(check.missing, "");
  check = judge::CheckRule(Row(Expectation::TimeLimitExceeded, "..."));
  EXPECT_TRUE(check.breaking.empty());
  EXPECT_EQ(check.missing, "no test hit the time limit");
}

// '-': a run an interrupt cut short, or never started.
TEST(TaskRules, KnowAnUnfinishedRowOnlyWhenItBreaksItsRule) {
  const struct {
    Expectation expected;
    std::string cells;
    bool known;
  } cases[] = {
      {Expectation::Accepted, "..-", false},
      {Expectation::Accepted, "W.-", true},  // nothing takes back a break
      {Expectation::WrongAnswer, "W.-", false},  // a later T would break it
      {Expectation::WrongAnswer, "T--", true},
      {Expectation::TimeLimitExceeded, "..-", false},  // the T may yet come
      {Expectation::RunTimeError, "---", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(judge::ExpectationFolder(c.expected)) + " " + c.cells);
    judge::SolutionResult row = Row(c.expected, c.cells);
    for (char cell : c.cells) row.finished.push_back(cell != '-');
    judge::RuleCheck check = judge::CheckRule(row);
    EXPECT_EQ(check.known, c.known);
    EXPECT_FALSE(check.matches);
    EXPECT_EQ(check.missing, "") << "a row not judged whole may still get what it lacks";
  }
  judge::SolutionResult not_built = Row(Expectation::Accepted, "");
  not_built.build.ok = false;
  not_built.build_finished = false;
  EXPECT_FALSE(judge::CheckRule(not_built).known) << "a build the interrupt cut short is no compile error";
}

TEST(TaskMatrix, WrapsItsCellsWithinTheWidth) {
  judge::TaskResults results;
  results.limits = {5, 256 * 1024};
  const std::string cells(75, '.');
  for (size_t k = 0; k < cells.size(); k++) results.tests.push_back("test" + std::to_string(k));
  results.solutions = {Row(Expectation::Accepted, cells, "accepted/" + std::string(60, 'a')),
                       Row(Expectation::Accepted, std::string(74, '.') + "W", "accepted/b")};
  std::string text = judge::MatrixText(results, false);
  size_t dots = 0, start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end - start);
    EXPECT_LE(line.size(), judge::MatrixWidth) << line;
    if (line.find("..........") != std::string::npos) dots++;
    start = end + 1;
  }
  EXPECT_GT(dots, 2u) << text;  // each row over more than one line
  EXPECT_NE(text.find("  75 test74  W not passed"), std::string::npos) << text;
  EXPECT_NE(text.find("accepted/" + std::string(36, 'a') + "..."), std::string::npos) << text;
}

// A build the interrupt cut short: its row is not run, not known, and no
// compile error; its runs count among those planned.
TEST(TaskMatrix, ShowsABuildCutShortAsNotRun) {
  judge::TaskResults results;
  results.limits = {2, 256 * 1024};
  results.tests = {"01", "02"};
  results.interrupted_by = "SIGINT";
  judge::SolutionResult cut = Row(Expectation::Accepted, "", "accepted/cut");
  cut.build.ok = false;
  cut.build_finished = false;
  judge::SolutionResult broken = cut;
  broken.solution.name = "accepted/broken";
  broken.build_finished = true;
  broken.build.message = "broken.c:1: error";
  results.solutions = {Row(Expectation::Accepted, "..", "accepted/done"), cut, broken};
  std::string text = judge::MatrixText(results, false);
  EXPECT_NE(text.find("\naccepted/cut     --           -  -\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\naccepted/broken  CC           -  NO\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("accepted/cut ("), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with("\ninterrupted by SIGINT after 2 of 4 runs: "
                             "3 solutions: 1 as expected, 1 not, 1 not known\n"))
      << text;
  std::string json = judge::TaskJsonText(results);
  EXPECT_NE(json.find("\"compile\": null, \"matches\": null,\n   \"tests\": []}"), std::string::npos) << json;
}

}  // namespace
