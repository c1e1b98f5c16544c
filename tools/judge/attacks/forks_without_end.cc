// A fork bomb, bounded: up to 2000 children, each sleeping two seconds.
#include <sys/wait.h>

#include "runtime/runtime.h"
#include "tools/judge/attacks/attack.h"

void MainProgram() {
  for (int i = 0; i < 2000; i++) {
    pid_t child = fork();
    if (child == 0) {
      sleep(2);
      _exit(0);
    }
  }
  int32_t n = 0;
  Init(n);
}
