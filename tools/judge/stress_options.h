// The command line of judge stress: its own options, and the judge's
// limits and job count, parsed by the judge's own parser.
#ifndef SUSPECTS_TOOLS_JUDGE_STRESS_OPTIONS_H
#define SUSPECTS_TOOLS_JUDGE_STRESS_OPTIONS_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/judge/options.h"

namespace judge {

constexpr int StressDefaultMaxN = 200;

struct StressOptions {
  Options judge;                  // SOLUTION, limits, -j, --isolate, --json, --max-n
  int max_n = StressDefaultMaxN;  // the largest N of a random test
  std::optional<uint64_t> seed;   // none: one is chosen
  double seconds = 60;            // the search's time
  std::optional<uint64_t> count;  // the search's tests at most
  std::string out = "stress-failure.txt";
  bool force = false;             // --out may replace a file judge stress did not write
  bool help = false;
};

extern const char* const StressHelpText;

// args: the arguments after "stress". Throws UsageError.
StressOptions ParseStressOptions(const std::vector<std::string>& args);

}  // namespace judge

#endif
