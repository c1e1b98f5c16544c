// The stopwatch programs around a timed run, and what stopwatch_read
// prints.
#include "tools/judge/test_run_steps.h"

#include <cstdlib>

#include "tools/judge/shown_text.h"

namespace judge {

namespace fs = std::filesystem;

namespace {

// The stopwatch programs end at once; this only guards against a hang.
const Limits StopwatchLimits = {10.0, 0, 10.0};

}  // namespace

std::optional<double> ParseSeconds(const std::string& line) {
  if (line.empty() || line.find_first_not_of("-0123456789.") != std::string::npos) return {};
  char* end = nullptr;
  double seconds = std::strtod(line.c_str(), &end);
  if (end != line.c_str() + line.size()) return {};
  return seconds;
}

std::string RunStopwatch(const std::string& program, const std::string& folder,
                         const std::atomic<bool>& interrupted, std::string* printed) {
  std::string name = fs::path(program).filename().string();
  ChildRun run = RunChild(program, folder, StopwatchLimits, interrupted);
  if (!run.started) return ShownLine(run.error);
  std::string out = ShownLine(run.out.Text());
  if (printed != nullptr) *printed = out;
  if (run.signal != 0) return name + " killed by " + SignalName(run.signal);
  if (run.exit_code != 0) {
    std::string said = out.empty() ? ShownLine(run.err.Text()) : out;
    return name + " exit code " + std::to_string(run.exit_code) + (said.empty() ? "" : ": " + said);
  }
  return "";
}

}  // namespace judge
