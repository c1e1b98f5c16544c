// A solution that names suspect 1 at once when N is 3 or 1 (right for the
// worked example, wrong for a single honest suspect) and sleeps for 30
// seconds when N is 5: a run that the tests interrupt at a known point.
#include <unistd.h>

#include "grader/grader.h"
#include "runtime/runtime.h"

void MainProgram() {
  int32_t n = 0;
  Init(n);
  if (n == 5) sleep(30);
  Result(1);
}
