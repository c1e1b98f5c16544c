// The cross-check of a run's log against its test.
#include "tools/judge/test_run_steps.h"

#include "tools/judge/log_replay.h"

namespace judge {

std::string CrossCheck(const TestCase& test, const std::optional<std::string>& log_bytes,
                       const LogSummary& log, TestReport& report) {
  if (!log_bytes) return report.verdict == Verdict::Passed ? "no log Output.Txt beside the verdict" : "";
  if (!test.problem.empty()) {
    report.test_calls = log.test_calls;  // no test to replay against
    return "";
  }
  ReplayedLog replayed = ReplayLog(test.reading.kinds, *log_bytes);
  report.test_calls = replayed.test_calls;
  if (report.verdict != Verdict::Passed || replayed.matches) return "";
  return "log does not match the test: " + replayed.mismatch;
}

}  // namespace judge
