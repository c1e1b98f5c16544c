// A solution that says why it gives up on standard error, in two lines,
// and ends with exit code 4.
#include <unistd.h>

#include "grader/grader.h"
#include "runtime/runtime.h"

void MainProgram() {
  int32_t n = 0;
  Init(n);
  const char said[] = "cannot go on: no memory for the table\nsecond line\n";
  if (write(2, said, sizeof said - 1) < 0) Stop(5);
  Stop(4);
}
