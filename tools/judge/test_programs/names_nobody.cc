// A solution that reads the test and names no robber.
#include "grader/grader.h"
#include "runtime/runtime.h"

void MainProgram() {
  int32_t n = 0;
  Init(n);
}
