// The judge's results: the table and summary line for people, and JSON for
// scripts.
#ifndef SUSPECTS_TOOLS_JUDGE_REPORT_H
#define SUSPECTS_TOOLS_JUDGE_REPORT_H

#include <string>
#include <vector>

#include "tools/judge/test_run.h"

namespace judge {

struct Tally {
  int total = 0;
  int passed = 0;
  int failed = 0;   // ran and did not pass
  int skipped = 0;
  int bad_tests = 0;  // refused by the grader, run with --allow-bad-tests
};

Tally TallyOf(const std::vector<TestReport>& reports);

// A failed test in one line, for the progress display:
// "02-n5: not passed: 1-й подозреваемый - не грабитель!!! (...)".
std::string FailureLine(const TestReport& report);

// The mark of a result read back from the judge's cache, and its legend.
extern const char* const CachedMark;    // "*"
extern const char* const CachedLegend;  // "* read from the cache: ...\n"

// One row per test under a header, columns aligned; a result read from
// the cache has CachedMark after its verdict, and the legend follows.
std::string TableText(const std::vector<TestReport>& reports);

// "20 tests: 18 passed, 1 failed (1 time limit), 1 skipped", the bad tests
// when there are any, and where the kept folders are.
std::string SummaryLine(const std::vector<TestReport>& reports, const std::string& keep_dir);

// The summary of the tests that finished before a signal ended the run:
// "interrupted by SIGINT after 50 of 200 tests: 48 passed, 2 failed, ...".
std::string InterruptedSummaryLine(const std::vector<TestReport>& finished, size_t planned,
                                   const std::string& signal, const std::string& keep_dir);

// complete: false when a signal ended the run before every test was judged.
std::string JsonText(const std::string& solution, const std::vector<TestReport>& reports,
                     bool complete = true);

// Bytes as a JSON string, quotes included: always valid UTF-8.
std::string JsonStringOf(const std::string& bytes);

// One test's report as a JSON object, as in JsonText.
std::string JsonTestOf(const TestReport& report);

}  // namespace judge

#endif
