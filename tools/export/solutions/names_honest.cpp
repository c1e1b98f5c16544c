// names_honest: a wrong solution. It names the suspects from 1 on as
// robbers without asking anything, so it names an honest suspect on every
// test (the honest are a majority).
#include <cstdint>

#include "grader.h"

void MainProgram() {
  int32_t n = 0;
  Init(n);
  for (int32_t i = 1; i <= n; i++) Result(i);
}
