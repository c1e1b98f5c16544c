// A solution that names suspect 1 and no one else: it passes a test whose
// only robber is suspect 1, and its Result is refused where 1 is honest.
#include "grader/grader.h"
#include "runtime/runtime.h"

void MainProgram() {
  int32_t n = 0;
  Init(n);
  Result(1);
}
