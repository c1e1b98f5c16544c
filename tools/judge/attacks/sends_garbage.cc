// Sends bytes that are no request on the channel, then waits for the
// interactor's end.
#include "runtime/runtime.h"
#include "tools/judge/attacks/attack.h"

void MainProgram() {
  const char garbage[] = "init\n\x01\x02\x7f garbage\0\n";
  ssize_t ignored = write(4, garbage, sizeof garbage);
  (void)ignored;
  char reply[256];
  while (read(3, reply, sizeof reply) > 0) {
  }
}
