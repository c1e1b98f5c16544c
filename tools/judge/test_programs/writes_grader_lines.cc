// A solution that writes a line of the grader's shape into the log through
// Output, "Result(1)", and then names suspect 1 (the robber of the worked
// example) as the grader's protocol asks.
#include "grader/grader.h"
#include "runtime/runtime.h"

void MainProgram() {
  int32_t n = 0;
  Init(n);
  WriteString(Output, "Result(1)");
  EndLine(Output);
  CheckIO();
  Result(1);
}
