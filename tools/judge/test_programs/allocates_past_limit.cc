// A solution that reads the test and then fills memory, a mebibyte at a
// time up to 256 MiB, far past the memory limit the tests set.
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "grader/grader.h"
#include "runtime/runtime.h"

constexpr int Blocks = 256;
constexpr size_t BlockSize = 1 << 20;

char* Block[Blocks];

void MainProgram() {
  int32_t n = 0;
  Init(n);
  for (int b = 0; b < Blocks; b++) {
    Block[b] = static_cast<char*>(std::malloc(BlockSize));
    if (Block[b] == nullptr) break;
    std::memset(Block[b], b + 1, BlockSize);
    usleep(1000);  // a few milliseconds per block, so the watch sees it grow
  }
}
