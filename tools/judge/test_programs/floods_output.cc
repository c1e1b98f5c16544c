// A solution that writes to its standard output and error without end
// (for at most 20 seconds), never calling Init.
#include <time.h>
#include <unistd.h>

#include <cstring>

#include "runtime/runtime.h"

void MainProgram() {
  static char block[65536];
  std::memset(block, 'x', sizeof block);
  for (time_t end = time(nullptr) + 20; time(nullptr) < end;) {
    ssize_t ignored = write(1, block, sizeof block);
    ignored = write(2, block, sizeof block);
    (void)ignored;
  }
}
