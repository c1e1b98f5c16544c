// A solution that asks one question and then ends in run-time stop 215
// (arithmetic overflow).
#include "grader/grader.h"
#include "runtime/runtime.h"

void MainProgram() {
  int32_t n = 0;
  int32_t x = 0;
  int32_t y = 0;
  Init(n);
  Test(1, 2, x, y);
  RunTimeStop(215);
}
