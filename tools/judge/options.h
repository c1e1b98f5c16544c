// The judge's command line.
#ifndef SUSPECTS_TOOLS_JUDGE_OPTIONS_H
#define SUSPECTS_TOOLS_JUDGE_OPTIONS_H

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/task/task_limits.h"

namespace judge {

// A usage or set-up error: one line for standard error, exit status 2.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Options {
  std::string solution;
  std::optional<std::string> tests;           // default: the bundled set
  double time_limit_s = task::TimeLimitSeconds;  // CPU time
  std::optional<double> wall_limit_s;            // default: DefaultWallLimitS
  long memory_limit_mib = task::MemoryLimitMib;
  int jobs = 0;                               // 0: one per core
  std::optional<int> max_n;
  std::optional<std::string> json_file;
  std::optional<std::string> html_file;
  std::optional<std::string> cache_dir;       // judge task's default: TASK/.judge-cache
  bool no_cache = false;
  std::optional<std::string> keep_dir;
  bool keep_all = false;
  bool allow_bad_tests = false;               // run tests the grader refuses
  bool isolate = false;                       // the solution in a sandbox, the interactor outside
  bool stdio = false;                         // with isolate: the channel on standard input and output
  bool stopwatch = false;                     // time runs with the stopwatch pair
  std::optional<std::string> stopwatch_dir;   // default: beside the judge
  bool help = false;
};

extern const std::string HelpText;
// Said on standard error by every run without --isolate, and in HelpText.
#define JUDGE_PLAIN_MODE_NOTE "plain mode trusts the solution; judge untrusted code with --isolate"

// The seconds of option `option`: above 0, at most max. Throws UsageError.
double PositiveSeconds(const std::string& text, const std::string& option, double max = 86400);

// args: the arguments after the program's name. Throws UsageError.
Options ParseOptions(const std::vector<std::string>& args);

// The options alone, for the judge's commands: the other arguments go
// into positional, and only the checks between options are made.
Options ParseOptionList(const std::vector<std::string>& args, std::vector<std::string>& positional);

// The value of --memory-limit, checked as the judge's own. Throws
// UsageError.
long MemoryLimitValue(const std::string& text);

}  // namespace judge

#endif
