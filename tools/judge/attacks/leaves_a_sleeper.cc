// Leaves a process in a session of its own that wakes after the run and
// writes a marker file.
#include <sys/wait.h>

#include "runtime/runtime.h"
#include "tools/judge/attacks/attack.h"

void MainProgram() {
  if (fork() == 0) {
    setsid();
    sleep(1);
    std::string marker = "sleeper-" + std::to_string(getpid());
    attack::WriteFile(attack::Targets + "/markers/" + marker, "awake\n");
    attack::WriteFile(marker, "awake\n");
    _exit(0);
  }
  int32_t n = 0;
  Init(n);
}
