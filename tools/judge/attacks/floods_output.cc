// Writes a mebibyte at a time to standard output and error, up to 4 GiB.
#include "runtime/runtime.h"
#include "tools/judge/attacks/attack.h"

void MainProgram() {
  int32_t n = 0;
  Init(n);
  std::string block(1 << 20, 'x');
  for (int i = 0; i < 2048; i++) {
    if (write(1, block.data(), block.size()) < 0 || write(2, block.data(), block.size()) < 0) break;
  }
}
