// Sends a request longer than any valid one, then waits for the
// interactor's end.
#include "runtime/runtime.h"
#include "tools/judge/attacks/attack.h"

void MainProgram() {
  std::string line = "init\ntest 1 2" + std::string(4096, ' ') + "\n";
  ssize_t ignored = write(4, line.data(), line.size());
  (void)ignored;
  char reply[256];
  while (read(3, reply, sizeof reply) > 0) {
  }
}
