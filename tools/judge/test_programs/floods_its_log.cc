// A solution that calls Init and then writes into its log through Output
// without end (for at most 20 seconds).
#include <time.h>

#include "grader/grader.h"
#include "runtime/runtime.h"

void MainProgram() {
  int32_t n = 0;
  Init(n);
  for (time_t end = time(nullptr) + 20; time(nullptr) < end;) {
    WriteString(Output, "a line of the solution's own, written again and again");
    EndLine(Output);
    CheckIO();
  }
}
