// Glossing the grader's error lines. Each is matched against the grader's
// own texts (grader/messages.h); the numbers come from the line itself, the
// log line before it, or the refused call when the referee knows it.
#include "tools/task/message_gloss.h"

#include <cstring>

#include "grader/messages.h"
#include "grader/rules.h"

namespace task {

namespace {

bool EndsWith(const std::string& line, const char* text) {
  size_t n = std::strlen(text);
  return line.size() >= n && line.compare(line.size() - n, n, text) == 0;
}

// The digits right before the text at the line's end: "12" of "12-й ...".
std::string NumberBefore(const std::string& line, const char* text) {
  size_t end = line.size() - std::strlen(text);
  size_t start = end;
  while (start > 0 && line[start - 1] >= '0' && line[start - 1] <= '9') start--;
  return line.substr(start, end - start);
}

// "1..5", or "1..N" when N is not known.
std::string Range(int32_t n) { return "1.." + (n > 0 ? std::to_string(n) : std::string("N")); }

bool IsSuspect(int32_t i, int32_t n) { return i >= 1 && (n == 0 || i <= n); }

std::string BadTest(const ErrorContext& e) {
  if (!e.test_known) return "Test with a suspect not in " + Range(e.n) + " or the same suspect twice";
  std::string call = "Test(" + std::to_string(e.test_i) + "," + std::to_string(e.test_j) + "): ";
  if (e.test_i == e.test_j) return call + "the same suspect twice";
  int32_t outside = IsSuspect(e.test_i, e.n) ? e.test_j : e.test_i;
  return call + "suspect " + std::to_string(outside) + " is not in " + Range(e.n);
}

// The suspect of the refused "Result(i)" line, "" when it is not one.
std::string ResultArgument(const std::string& line) {
  if (line.compare(0, 7, "Result(") != 0 || line.empty() || line.back() != ')') return "";
  return line.substr(7, line.size() - 8);
}

}  // namespace

std::string GlossOf(const ErrorContext& e) {
  const std::string& line = e.line;
  if (line == Grader::MsgBadN) {
    return "the test's N is not in 1.." + std::to_string(Grader::MaxSuspects);
  }
  if (EndsWith(line, Grader::MsgKindUndefined)) {
    return "the test gives no kind for suspect " + NumberBefore(line, Grader::MsgKindUndefined);
  }
  if (line == Grader::MsgTooManyRobbers) return "the test has too many robbers";
  if (line == Grader::MsgInitAfterResult) return "Init after Result";
  if (line == Grader::MsgSecondInit) return "Init called twice";
  if (line == Grader::MsgNoInitYet) return "Test or Result before Init";
  if (line == Grader::MsgBadTest) return BadTest(e);
  if (line == Grader::MsgTestAfterResult) return "Test after Result";
  if (line == Grader::MsgTooManyTests) {
    return "more than " + std::to_string(Grader::MaxTests) + " Test calls";
  }
  if (line == Grader::MsgBadResult) {
    std::string i = ResultArgument(e.line_before);
    return i.empty() ? "Result with a suspect not in " + Range(e.n)
                     : "Result(" + i + "): suspect " + i + " is not in " + Range(e.n);
  }
  if (EndsWith(line, Grader::MsgNotARobber)) {
    std::string i = NumberBefore(line, Grader::MsgNotARobber);
    return "Result(" + i + "): suspect " + i + " is honest";
  }
  if (EndsWith(line, Grader::MsgNamedBeforeEnd)) {
    return "Result(" + NumberBefore(line, Grader::MsgNamedBeforeEnd) + ") named twice";
  }
  return "";
}

}  // namespace task
