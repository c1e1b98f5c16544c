// names_nobody: a solution that ends after Init, naming no robber.
#include <cstdint>

#include "grader.h"

void MainProgram() {
  int32_t n = 0;
  Init(n);
}
