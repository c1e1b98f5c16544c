// What the judge takes from a run's protocol log "Output.Txt": the number of
// accepted Test calls and the grader's error line, if the run ended on one.
#ifndef SUSPECTS_TOOLS_JUDGE_PROTOCOL_LOG_H
#define SUSPECTS_TOOLS_JUDGE_PROTOCOL_LOG_H

#include <optional>
#include <string>

namespace judge {

struct LogSummary {
  int test_calls = 0;
  std::string error_line;  // as shown (ShownLine); "" when the log ends on a call line
  std::string error_gloss; // the error line told in English (tools/task/message_gloss.h)
};

// A call Test(i, j).
struct TestCall {
  int i = 0, j = 0;
};

// bytes: the whole log (CR LF lines, Windows-1251); n: the test's N, 0
// when it is not known; last_test, when known, the run's last Test call,
// which the log leaves out when the grader refused it.
LogSummary ReadProtocolLog(const std::string& bytes, int n = 0,
                           const std::optional<TestCall>& last_test = {});

}  // namespace judge

#endif
