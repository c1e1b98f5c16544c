// The judge's verdict from a run's end and Result.Txt (verdict_rules.h).
#include "tools/judge/verdict_rules.h"

#include "grader/messages.h"

namespace judge {

namespace {

// Turns how a child run ended and the first line of its result file into one verdict. VerdictOf
// weighs overruns first, then the signal and exit code, and falls back on the grader's line;
// ContestNote takes that verdict with the same run.
bool EndedBadly(const ChildRun& run) { return run.signal != 0 || run.exit_code != 0; }

Verdict GraderVerdict(const std::optional<std::string>& result_file) {
  if (!result_file) return Verdict::NoVerdict;
  // With no line break find_first_of gives npos, so the whole text is compared.
  std::string line = result_file->substr(0, result_file->find_first_of("\r\n"));
  if (line == Grader::MsgPassed) return Verdict::Passed;
  if (line == Grader::MsgNotPassed) return Verdict::NotPassed;
  return Verdict::NoVerdict;
}

}  // namespace

const char* VerdictName(Verdict verdict) {
  switch (verdict) {
    case Verdict::Passed: return "passed";
    case Verdict::NotPassed: return "not passed";
    case Verdict::NoVerdict: return "no verdict";
    case Verdict::TimeLimit: return "time limit";
    case Verdict::MemoryLimit: return "memory limit";
    case Verdict::Skipped: return "skipped";
    case Verdict::BadTest: return "bad test";
    case Verdict::LogMismatch: return "log does not match the test";
    case Verdict::RunTimeError: return "run-time error";
  }
  return "?";
}

Verdict VerdictOf(const ChildRun& run, const std::optional<std::string>& result_file,
                  JudgedAs judged_as) {
  // Limits come before the signal and exit code: an overrun run that also has a signal is not a
  // run-time error.
  if (run.overrun == Overrun::Time || run.overrun == Overrun::CpuTime) return Verdict::TimeLimit;
  if (run.overrun == Overrun::Memory) return Verdict::MemoryLimit;
  Verdict grader = GraderVerdict(result_file);
  if (!run.started || !EndedBadly(run)) return grader;
  // Exit code 3 after "passed" stays Passed in plain mode but becomes RunTimeError when isolated;
  // after "not passed" it is RunTimeError in both.
  if (grader == Verdict::Passed && run.signal == 0 && judged_as == JudgedAs::Plain) return grader;
  return Verdict::RunTimeError;
}

std::string ContestNote(const ChildRun& run, Verdict verdict) {
  if (verdict != Verdict::Passed || !run.started || !EndedBadly(run)) return "";
  return "exit code " + std::to_string(run.exit_code) + ": a run-time error on contest judges";
}

}  // namespace judge
