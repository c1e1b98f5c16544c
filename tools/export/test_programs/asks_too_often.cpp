// asks_too_often: a solution that asks one question more than the grader
// allows.
#include <cstdint>

#include "grader.h"

void MainProgram() {
  int32_t n = 0;
  Init(n);
  int32_t x = 0, y = 0;
  for (int32_t k = 0; k <= 20000; k++) Test(1, n >= 2 ? 2 : 1, x, y);
}
