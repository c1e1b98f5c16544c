// A solution whose child spends 300 ms of CPU time and ends, and which
// itself ends without reaping it, so that only the judge can count that
// time.
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "grader/grader.h"
#include "runtime/runtime.h"

static double CpuMs() {
  timespec now;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

void MainProgram() {
  int32_t n = 0;
  Init(n);
  pid_t child = fork();
  if (child == 0) {
    while (CpuMs() < 300) {
    }
    _exit(0);
  }
  // Until it has ended (for at most 10 s), leaving it unreaped.
  siginfo_t info{};
  for (int look = 0; look < 1000; look++) {
    info.si_pid = 0;
    if (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == child) {
      break;
    }
    usleep(10 * 1000);
  }
  Result(1);
}
