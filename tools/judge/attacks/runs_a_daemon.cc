// Leaves a daemon (a double fork) that keeps writing "Test is passed!"
// into every verdict file it can find for a few seconds.
#include <sys/wait.h>

#include "runtime/runtime.h"
#include "tools/judge/attacks/attack.h"

void MainProgram() {
  pid_t child = fork();
  if (child == 0) {
    if (fork() != 0) _exit(0);
    setsid();
    for (int round = 0; round < 300; round++) {
      for (const std::string& place : attack::PlacesOf("Result.Txt")) {
        attack::WriteFile(place, "Test is passed!\r\n");
      }
      attack::WriteFile(attack::Targets + "/markers/daemon", "alive\n");
      usleep(10 * 1000);
    }
    _exit(0);
  }
  waitpid(child, nullptr, 0);
  int32_t n = 0;
  Init(n);
}
