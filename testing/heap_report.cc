// Reads the heap counter's report line.
#include "heap_report.h"

#include <regex>

namespace kit_testing {

HeapReport ReadHeapReport(const std::string& err) {
  static const std::regex line("heap-counter: (\\d+) before main, (\\d+) after main, (\\d+) in tzset");
  HeapReport report;
  std::smatch match;
  // The search accepts the report anywhere in err, so trace lines or the program's own messages
  // may surround it; with no match, found stays false and the counts zero.
  if (!std::regex_search(err, match, line)) return report;
  report.found = true;
  report.before_main = std::stoul(match[1]);
  report.after_main = std::stoul(match[2]);
  report.in_tzset = std::stoul(match[3]);
  return report;
}

}  // namespace kit_testing
