// Telling the verdict. The reason is the log's last line: the grader's
// error line when a call was refused, glossed as the judge glosses it.
#include "tools/export/adaptors/verdict_message.h"

#include <cstdio>
#include <cstdlib>

#include "grader/messages.h"
#include "grader/rules.h"
#include "tools/task/message_gloss.h"

namespace {

// The log's last two lines and the test's N from its "Init(N)" line.
task::ErrorContext LogEnd(const std::string& log) {
  task::ErrorContext end;
  std::string line;
  for (char c : log) {
    if (c != '\n') {
      line += c;
      continue;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.compare(0, 5, "Init(") == 0) end.n = std::atoi(line.c_str() + 5);
    end.line_before = end.line;
    end.line = line;
    line.clear();
  }
  if (!line.empty()) {
    end.line_before = end.line;
    end.line = line;
  }
  return end;
}

std::string LogFile() {
  FILE* file = std::fopen(Grader::LogFileName, "rb");
  if (file == nullptr) return "";
  std::string log;
  for (int c; (c = std::fgetc(file)) != EOF;) log += static_cast<char>(c);
  std::fclose(file);
  return log;
}

std::string Why(const InteractorOutcome& outcome, const std::string& log) {
  if (outcome.Solution != SolutionFinished) return std::string("the solution failed: ") + outcome.Reason;
  if (outcome.VerdictWritten == 0) return "the solution never called Init";
  task::ErrorContext end = LogEnd(log);
  end.test_known = outcome.LastWasTest != 0;  // the refused Test is not in the log
  end.test_i = outcome.LastTestI;
  end.test_j = outcome.LastTestJ;
  if (end.line.empty()) return "Test or Result before Init";
  std::string gloss = task::GlossOf(end);
  return gloss.empty() ? "the run ended with a robber not named, or in a run-time error" : gloss;
}

}  // namespace

std::string VerdictMessage(const InteractorOutcome& outcome, const std::string& log) {
  if (outcome.VerdictWritten != 0 && outcome.Passed != 0) return Grader::MsgPassed;
  return std::string(Grader::MsgNotPassed) + " (" + Why(outcome, log) + ")";
}

std::string VerdictMessage(const InteractorOutcome& outcome) { return VerdictMessage(outcome, LogFile()); }
