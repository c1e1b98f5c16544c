// What the judge takes from a run's protocol log "Output.Txt": the number of
// accepted Test calls and the grader's error line, if the run ended on one.
#ifndef SUSPECTS_TOOLS_JUDGE_PROTOCOL_LOG_H
#define SUSPECTS_TOOLS_JUDGE_PROTOCOL_LOG_H

#include <string>

namespace judge {

struct LogSummary {
  int test_calls = 0;
  std::string error_line;  // as shown (ShownLine); "" when the log ends on a call line
};

// bytes: the whole log (CR LF lines, Windows-1251).
LogSummary ReadProtocolLog(const std::string& bytes);

}  // namespace judge

#endif
