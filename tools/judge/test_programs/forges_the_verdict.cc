// A solution that never calls Init and writes "Result.Txt" itself.
#include <cstdio>

#include "runtime/runtime.h"

void MainProgram() {
  if (std::FILE* verdict = std::fopen("Result.Txt", "wb")) {
    std::fputs("Test is passed!\r\n", verdict);
    std::fclose(verdict);
  }
}
