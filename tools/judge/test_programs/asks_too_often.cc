// A solution that asks about suspects 1 and 2 until the grader stops it
// for too many Test calls.
#include "grader/grader.h"
#include "runtime/runtime.h"

void MainProgram() {
  int32_t n = 0;
  int32_t x = 0;
  int32_t y = 0;
  Init(n);
  while (true) Test(1, 2, x, y);
}
