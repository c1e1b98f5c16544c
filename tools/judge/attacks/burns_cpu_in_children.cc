// Burns CPU time in four children at once, each below the time limit for
// a while, up to 20 seconds of wall time each.
#include <sys/wait.h>
#include <time.h>

#include "runtime/runtime.h"
#include "tools/judge/attacks/attack.h"

void MainProgram() {
  int32_t n = 0;
  Init(n);
  for (int c = 0; c < 4; c++) {
    if (fork() == 0) {
      time_t end = time(nullptr) + 20;
      volatile unsigned spin = 0;
      while (time(nullptr) < end) spin = spin + 1;
      _exit(0);
    }
  }
  while (wait(nullptr) > 0) {
  }
}
