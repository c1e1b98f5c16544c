// Reading a protocol log. Every accepted call of Test is logged as a line
// "Test(i,j,x,y)"; the call that goes past the limit is logged too, just
// before the error line "Слишком много вызовов Test!!!", but not accepted.
#include "tools/judge/protocol_log.h"

#include <string_view>

#include "grader/messages.h"
#include "tools/judge/log_lines.h"
#include "tools/judge/shown_text.h"
#include "tools/task/message_gloss.h"

namespace judge {

namespace {

// The lines a run writes on its way: the setup's two, and the calls.
bool IsOrdinaryLine(std::string_view line, bool first) {
  if (first) return true;  // "Чтение входных данных..."
  return line == "Ok!" || IsCallLine(line);
}

}  // namespace

// One pass over the bytes, holding no copy of them: a log may be large.
LogSummary ReadProtocolLog(const std::string& bytes, int n, const std::optional<TestCall>& last_test) {
  LogSummary summary;
  std::string_view text = bytes;
  std::string_view last, before_last;
  bool last_is_first = true;
  size_t start = 0;
  for (LogLine next; NextLogLine(text, start, next);) {
    last_is_first = next.text.data() == text.data();  // the first line
    std::string_view line = next.text;
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.starts_with("Test(")) summary.test_calls++;
    before_last = last;
    last = line;
  }
  if (text.empty()) return summary;
  if (last == Grader::MsgTooManyTests) summary.test_calls--;
  if (IsOrdinaryLine(last, last_is_first)) return summary;
  summary.error_line = ShownLine(last);
  task::ErrorContext error;
  error.line = last;
  error.line_before = before_last;
  error.n = n;
  if (last_test) {
    error.test_known = true;
    error.test_i = last_test->i;
    error.test_j = last_test->j;
  }
  summary.error_gloss = task::GlossOf(error);
  return summary;
}

}  // namespace judge
