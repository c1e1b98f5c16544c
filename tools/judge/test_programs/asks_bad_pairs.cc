// A solution whose first Test call the grader refuses: Test(3,3) when N is
// 3, Test(1,6) when N is 5. Built linked and with grader_stub, for the
// glosses that name the call.
#include "grader/grader.h"
#include "runtime/runtime.h"

void MainProgram() {
  int32_t n = 0;
  int32_t x = 0;
  int32_t y = 0;
  Init(n);
  if (n == 3) Test(3, 3, x, y);
  Test(1, n + 1, x, y);
}
