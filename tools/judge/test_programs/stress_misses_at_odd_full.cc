// A solution wrong only when N is odd, at least 37, and the robbers are as
// many as allowed: then it leaves the last robber unnamed.
#include "grader/grader.h"
#include "runtime/runtime.h"
#include "tools/judge/test_programs/reads_the_kinds.h"

void MainProgram() {
  int32_t n = 0;
  Init(n);
  int32_t robbers = ReadTheKinds(n);
  bool wrong = n % 2 == 1 && n >= 37 && robbers == (n - 1) / 2;
  NameRobbers(n, robbers, wrong ? 1 : 0);
}
