// A solution that reads the test and then sleeps far past any time limit
// the tests set.
#include <unistd.h>

#include "grader/grader.h"
#include "runtime/runtime.h"

void MainProgram() {
  int32_t n = 0;
  Init(n);
  sleep(30);
}
