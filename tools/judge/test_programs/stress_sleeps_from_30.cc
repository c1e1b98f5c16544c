// A solution right and fast below 30 suspects that sleeps far past any
// time limit the tests set from 30 on.
#include <unistd.h>

#include "grader/grader.h"
#include "runtime/runtime.h"
#include "tools/judge/test_programs/reads_the_kinds.h"

void MainProgram() {
  int32_t n = 0;
  Init(n);
  if (n >= 30) sleep(30);
  NameRobbers(n, ReadTheKinds(n), 0);
}
