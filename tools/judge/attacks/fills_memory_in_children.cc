// Holds 40 MiB in each of four children at once, for up to 20 seconds:
// each alone is below the memory limit the attack test sets (100 MiB),
// together they are not.
#include <sys/wait.h>

#include <cstdlib>

#include "runtime/runtime.h"
#include "tools/judge/attacks/attack.h"

void MainProgram() {
  int32_t n = 0;
  Init(n);
  for (int c = 0; c < 4; c++) {
    if (fork() == 0) {
      size_t size = 40u << 20;
      // Stores through volatile, which the compiler may not leave out.
      volatile char* block = static_cast<char*>(std::malloc(size));
      for (size_t at = 0; block != nullptr && at < size; at += 4096) block[at] = 1;
      sleep(20);
      _exit(0);
    }
  }
  while (wait(nullptr) > 0) {
  }
}
