// The heap counter's report (testing/heap_counter.cc) read back from a
// program's standard error.
#pragma once

#include <string>

namespace kit_testing {

struct HeapReport {
  bool found = false;  // false when the program printed no report
  unsigned long before_main = 0;
  unsigned long after_main = 0;
  unsigned long in_tzset = 0;
};

HeapReport ReadHeapReport(const std::string& err);

}  // namespace kit_testing
