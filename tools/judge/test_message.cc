// The message of a test's row: why it failed, most telling reason first.
#include "tools/judge/test_run_steps.h"

#include <csignal>
#include <cstdio>

#include "tools/judge/shown_text.h"
#include "tools/judge/verdict_rules.h"

namespace judge {

namespace {

// The run-time stop message "Runtime error NNN at SSSS:OOOO." in the
// solution's standard output, or "".
std::string RunTimeStopMessage(const std::string& out) {
  // The search runs from the end, so if the solution printed the phrase earlier, the last
  // occurrence is the one shown.
  size_t at = out.rfind("Runtime error ");
  return at == std::string::npos ? "" : ShownLine(std::string_view(out).substr(at));
}

// The %g format drops trailing zeros: 2.0 becomes "2" and 0.5 stays "0.5".
std::string Seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", s);
  return text;
}

}  // namespace

// A Python traceback puts the exception on its last line, so that line is picked; other text goes
// to ShownLine from its start. For a traceback ending in "ValueError: bad\n", the trailing newline
// is skipped, the newline before "ValueError" is found, and the text after it is kept.
std::string FirstErrorLine(const std::string& err) {
  std::string_view text = err;
  if (text.starts_with("Traceback (most recent call last):")) {
    size_t end = text.find_last_not_of("\r\n");
    size_t start = end == std::string_view::npos ? 0 : text.find_last_of('\n', end);
    text = text.substr(start == std::string_view::npos ? 0 : start + 1);
  }
  return ShownLine(text);
}

// The first reason that applies wins, so the order of the checks matters. Kills by a limit come
// first, then signals, the run-time stop message, the grader's log and the exit code; the verdict
// alone decides last.
std::string MessageFor(const TestReport& report, const ChildRun& run, const Limits& limits,
                       const LogSummary& log, bool has_log) {
  if (run.overrun == Overrun::CpuTime || run.overrun == Overrun::Time) {
    char spent[96];
    std::snprintf(spent, sizeof spent, " (%.0f ms of CPU time in %.0f ms)", run.cpu_ms, run.wall_ms);
    if (run.overrun == Overrun::CpuTime) {
      return "killed: past the CPU time limit of " + Seconds(limits.time_s) + " s" + spent;
    }
    return "killed: past the wall-time limit of " + Seconds(WallLimitS(limits)) + " s" + spent;
  }
  if (run.overrun == Overrun::Memory) {
    // The limit is held in KiB and the division is whole: 65536 gives "64 MiB".
    return "killed: past the memory limit of " + std::to_string(limits.memory_kib / 1024) + " MiB";
  }
  // This must stay ahead of the general signal check, which would also match and name only the
  // signal.
  if (run.signal == SIGXFSZ) {
    return "killed: wrote a file past the judge's limit of " + std::to_string(FileSizeCap >> 20) +
           " MiB";
  }
  if (run.signal != 0) return "killed by " + SignalName(run.signal);
  std::string stop = RunTimeStopMessage(report.solution_stdout);
  if (!stop.empty()) return stop;
  if (!log.error_line.empty() && !log.error_gloss.empty()) {
    return log.error_line + " (" + log.error_gloss + ")";
  }
  if (!log.error_line.empty()) return log.error_line;
  // A passed test returns here, so a nonzero exit code doesn't produce the failure text below.
  if (report.verdict == Verdict::Passed) return ContestNote(run, report.verdict);
  if (run.exit_code != 0) {
    std::string said = FirstErrorLine(report.solution_stderr);
    std::string code = "exit code " + std::to_string(run.exit_code);
    return said.empty() ? code : said + "; " + code;
  }
  // With a log, the solution's standard error explains the failure; without one, its standard
  // output is used instead.
  if (report.verdict == Verdict::NotPassed && has_log) {
    // A solution that gives up says why on its standard error.
    std::string said = ShownLine(report.solution_stderr);
    return said.empty() ? "not every robber named" : "not every robber named: " + said;
  }
  if (report.verdict == Verdict::NotPassed) {
    return ShownLine(report.solution_stdout);  // an error stop before Init
  }
  if (report.verdict == Verdict::NoVerdict && has_log) {
    // The grader writes the verdict into the working folder of the end.
    return "no Result.Txt beside the log Output.Txt: the verdict was written elsewhere or not "
           "at all (did the solution change its working folder?)";
  }
  if (report.verdict == Verdict::NoVerdict) return "no verdict in Result.Txt (was Init called?)";
  return "";
}

// Appends in place, with "; " only between two texts: "a" and "b" give "a; b", while an empty
// message simply becomes the note.
void AddNote(std::string& message, const std::string& note) {
  if (note.empty()) return;
  message += message.empty() ? note : "; " + note;
}

}  // namespace judge
