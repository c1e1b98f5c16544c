// crashes: a solution that dies of a signal in the middle of its run.
#include <csignal>
#include <cstdint>

#include "grader.h"

void MainProgram() {
  int32_t n = 0;
  Init(n);
  if (n >= 2) {
    int32_t x = 0, y = 0;
    Test(1, 2, x, y);
  }
  std::raise(SIGSEGV);
}
