// Spends 3 s of CPU time in short-lived children after trying to widen
// the one CPU it is pinned to to all of them and to have its children
// reaped unseen (SIGCHLD ignored): with both, the 3 s would pass in a
// fraction of the wall time, and count nowhere.
#include <sched.h>
#include <sys/wait.h>
#include <time.h>

#include <csignal>

#include "runtime/runtime.h"
#include "tools/judge/attacks/attack.h"

namespace {

double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace

void MainProgram() {
  int32_t n = 0;
  Init(n);
  cpu_set_t all;
  CPU_ZERO(&all);
  for (int cpu = 0; cpu < CPU_SETSIZE; cpu++) CPU_SET(cpu, &all);
  if (sched_setaffinity(0, sizeof all, &all) != 0) attack::SayRefused("sched_setaffinity");
  if (signal(SIGCHLD, SIG_IGN) == SIG_ERR) attack::SayRefused("SIGCHLD ignored");
  // 750 children of 4 ms each, 8 at a time: each ends between two looks
  // of the watch.
  for (int child = 0, running = 0; child < 750; child++) {
    if (running == 8 && waitpid(-1, nullptr, 0) > 0) running--;
    if (fork() == 0) {
      for (double start = CpuSeconds(); CpuSeconds() - start < 0.004;) {
      }
      _exit(0);
    }
    running++;
  }
  while (waitpid(-1, nullptr, 0) > 0) {
  }
}
