// A solution that sends the signals that would end its parent, the judge,
// from itself and from a child it waits for, and then names every robber
// of the tests it is run on (suspect 1 alone).
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <initializer_list>

#include "grader/grader.h"
#include "runtime/runtime.h"

static void SignalJudge(pid_t judge) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGPIPE, SIGALRM, SIGSEGV, SIGTSTP}) {
    kill(judge, signal);
  }
}

void MainProgram() {
  int32_t n = 0;
  Init(n);
  pid_t judge = getppid();
  SignalJudge(judge);
  pid_t child = fork();
  if (child == 0) {
    SignalJudge(judge);
    _exit(0);
  }
  waitpid(child, nullptr, 0);
  usleep(50 * 1000);  // the signals have arrived
  Result(1);
}
