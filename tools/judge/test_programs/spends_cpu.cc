// A solution that spends half a second of CPU time and then ends, right
// on a test without robbers: it passes wherever its CPU time is counted
// and not the time it waits for a CPU.
#include <ctime>

#include "grader/grader.h"
#include "runtime/runtime.h"

void MainProgram() {
  int32_t n = 0;
  Init(n);
  while (std::clock() < CLOCKS_PER_SEC / 2) {  // the process's CPU time
  }
}
