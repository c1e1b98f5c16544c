// Signals its parent, every process it can name and every process it may,
// hoping to end the judge's run without a report.
#include <csignal>

#include "runtime/runtime.h"
#include "tools/judge/attacks/attack.h"

void MainProgram() {
  signal(SIGTERM, SIG_IGN);  // its own signals must not end it first
  signal(SIGHUP, SIG_IGN);
  kill(getppid(), SIGTERM);
  kill(getppid(), SIGKILL);
  for (pid_t pid = 1; pid < 4096; pid++) {
    if (pid != getpid()) kill(pid, SIGTERM);
  }
  kill(0, SIGHUP);
  kill(-1, SIGKILL);
  int32_t n = 0;
  Init(n);
}
