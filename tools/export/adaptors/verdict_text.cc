// Telling the verdict. The reason is the log's last line: the grader's
// error line when a call was refused, matched against the grader's own
// texts (messages.h); the suspect's number in it is kept.
#include "tools/export/adaptors/verdict_text.h"

#include <cstdio>
#include <cstring>

#include "grader/messages.h"
#include "grader/rules.h"

namespace {

struct ErrorLine {
  const char* text;     // the grader's text: the whole line, or its end
  bool numbered;        // the suspect's number comes before the text
  const char* meaning;  // in English; " <i>" follows for a numbered line
};

const ErrorLine ErrorLines[] = {
    {Grader::MsgBadN, false, "the test's N is out of range"},
    {Grader::MsgKindUndefined, true, "the test gives no kind for suspect"},
    {Grader::MsgTooManyRobbers, false, "the test has too many robbers"},
    {Grader::MsgInitAfterResult, false, "Init was called after Result"},
    {Grader::MsgSecondInit, false, "Init was called twice"},
    {Grader::MsgNoInitYet, false, "Test or Result was called before Init"},
    {Grader::MsgBadTest, false, "Test was called with a suspect out of range or twice the same"},
    {Grader::MsgTestAfterResult, false, "Test was called after Result"},
    {Grader::MsgTooManyTests, false, "more Test calls than the 20000 allowed"},
    {Grader::MsgBadResult, false, "Result was called with a suspect out of range"},
    {Grader::MsgNotARobber, true, "Result named an honest suspect,"},
    {Grader::MsgNamedBeforeEnd, true, "Result named a robber a second time, suspect"},
};

std::string LastLogLine(const std::string& log) {
  std::string line, last;
  for (char c : log) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      last = line;
      line.clear();
    } else {
      line += c;
    }
  }
  return line.empty() ? last : line;
}

std::string LogFile() {
  FILE* file = std::fopen(Grader::LogFileName, "rb");
  if (file == nullptr) return "";
  std::string log;
  for (int c; (c = std::fgetc(file)) != EOF;) log += static_cast<char>(c);
  std::fclose(file);
  return log;
}

bool EndsWith(const std::string& line, const char* text) {
  size_t n = std::strlen(text);
  return line.size() >= n && line.compare(line.size() - n, n, text) == 0;
}

// The digits right before the text of a numbered line.
std::string NumberBefore(const std::string& line, const char* text) {
  size_t end = line.size() - std::strlen(text);
  size_t start = end;
  while (start > 0 && line[start - 1] >= '0' && line[start - 1] <= '9') start--;
  return line.substr(start, end - start);
}

std::string Why(const InteractorOutcome& outcome, const std::string& log) {
  if (outcome.Solution != SolutionFinished) return std::string("the solution failed: ") + outcome.Reason;
  if (outcome.VerdictWritten == 0) return "the solution never called Init";
  std::string line = LastLogLine(log);
  if (line.empty()) return "Test or Result was called before Init";
  for (const ErrorLine& error : ErrorLines) {
    if (!EndsWith(line, error.text)) continue;
    if (!error.numbered) return error.meaning;
    return std::string(error.meaning) + " " + NumberBefore(line, error.text);
  }
  return "the run ended with a robber not named, or in a run-time error";
}

}  // namespace

std::string VerdictText(const InteractorOutcome& outcome, const std::string& log) {
  if (outcome.VerdictWritten != 0 && outcome.Passed != 0) return Grader::MsgPassed;
  return std::string(Grader::MsgNotPassed) + " (" + Why(outcome, log) + ")";
}

std::string VerdictText(const InteractorOutcome& outcome) { return VerdictText(outcome, LogFile()); }
