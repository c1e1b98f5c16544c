// The folder rules: which cells a row may show, and which one it must.
#include "tools/judge/task_results.h"

#include <algorithm>

namespace judge {

namespace {

struct FolderRule {
  Expectation expectation;
  char required;        // a cell the row must have; 0: none
  const char* allowed;  // the cells it may have besides passes and bad tests
  const char* text;
  const char* missing;
};
const FolderRule FolderRules[] = {
    {Expectation::Accepted, 0, "", "must pass every test", ""},
    {Expectation::WrongAnswer, 'W', "W",
     "must get \"not passed\" on some test, with no limit or run-time error anywhere",
     "no test ended \"not passed\""},
    {Expectation::TimeLimitExceeded, 'T', "T",
     "must hit the time limit on some test, and otherwise pass", "no test hit the time limit"},
    {Expectation::RunTimeError, 'R', "R",
     "must end with a run-time error (or no verdict) on some test, and otherwise pass",
     "no test ended with a run-time error"},
};

const FolderRule& RuleOf(Expectation expectation) {
  for (const FolderRule& rule : FolderRules) {
    if (rule.expectation == expectation) return rule;
  }
  return FolderRules[0];
}

}  // namespace

char CellOf(const TestReport& r) {
  switch (r.verdict) {
    case Verdict::Passed: return '.';
    case Verdict::TimeLimit: return 'T';
    case Verdict::MemoryLimit: return 'M';
    case Verdict::NoVerdict: return 'R';
    case Verdict::BadTest: return 'B';
    case Verdict::Skipped: return '-';
    case Verdict::RunTimeError: return 'R';
    case Verdict::NotPassed:
    case Verdict::LogMismatch: return 'W';
  }
  return '?';
}

const char* RuleText(Expectation expectation) { return RuleOf(expectation).text; }

bool CellAllowed(Expectation expectation, char cell) {
  return cell == '.' || cell == 'B' || std::string(RuleOf(expectation).allowed).find(cell) != std::string::npos;
}

bool Finished(const SolutionResult& result, size_t k) {
  return k < result.finished.size() ? result.finished[k] != 0 : result.finished.empty();
}

RuleCheck CheckRule(const SolutionResult& result) {
  RuleCheck check;
  check.known = result.build_finished;
  if (!result.build_finished || !result.build.ok) return check;
  const FolderRule& rule = RuleOf(result.solution.expected);
  bool required_seen = rule.required == 0;
  bool whole = true;
  for (size_t k = 0; k < result.tests.size(); k++) {
    if (!Finished(result, k)) {
      whole = false;
      continue;
    }
    char cell = CellOf(result.tests[k]);
    if (cell == rule.required) required_seen = true;
    if (!CellAllowed(rule.expectation, cell)) check.breaking.push_back(k);
  }
  // A test not run may still bring the cell the row lacks, but none takes
  // back a cell that breaks the rule.
  check.known = whole || !check.breaking.empty();
  if (!required_seen && whole) check.missing = rule.missing;
  check.matches = whole && required_seen && check.breaking.empty();
  return check;
}

}  // namespace judge
