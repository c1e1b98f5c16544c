// Reading a protocol log. Every accepted call of Test is logged as a line
// "Test(i,j,x,y)"; the call that goes past the limit is logged too, just
// before the error line "Слишком много вызовов Test!!!", but not accepted.
#include "tools/judge/protocol_log.h"

#include <vector>

#include "grader/messages.h"
#include "tools/judge/shown_text.h"

namespace judge {

namespace {

std::vector<std::string> SplitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// The lines a run writes on its way: the setup's two, and the calls.
bool IsOrdinaryLine(const std::string& line, size_t index) {
  if (index == 0) return true;  // "Чтение входных данных..."
  return line == "Ok!" || line.starts_with("Init(") || line.starts_with("Test(") ||
         line.starts_with("Result(");
}

}  // namespace

LogSummary ReadProtocolLog(const std::string& bytes) {
  LogSummary summary;
  std::vector<std::string> lines = SplitLines(bytes);
  for (const std::string& line : lines) {
    if (line.starts_with("Test(")) summary.test_calls++;
  }
  if (lines.empty()) return summary;
  const std::string& last = lines.back();
  if (last == Grader::MsgTooManyTests) summary.test_calls--;
  if (!IsOrdinaryLine(last, lines.size() - 1)) summary.error_line = ShownLine(last);
  return summary;
}

}  // namespace judge

