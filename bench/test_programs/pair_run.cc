// pair_run INTERACTOR SOLUTION JUDGE_DIR SOLUTION_DIR: one refereed run on
// bare pipes, the interactor working in JUDGE_DIR and the solution, built
// with the stub, in SOLUTION_DIR, as judge --isolate wires them but with no
// sandbox. Exit status 0 when both ended with 0.
#include <fcntl.h>
#include <initializer_list>
#include <sys/wait.h>
#include <unistd.h>

#include "testing/high_pipe.h"

// Starts argv in dir with its handles 3 and 4 on the given ends.
static pid_t Start(char* const* argv, const char* dir, int three, int four) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  if (dup2(three, 3) < 0 || dup2(four, 4) < 0 || chdir(dir) != 0) _exit(125);
  execv(argv[0], argv);
  _exit(126);
}

static bool EndedWell(pid_t pid) {
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  int requests[2];
  int replies[2];
  if (!HighPipe(requests) || !HighPipe(replies)) return 1;
  char three[] = "/dev/fd/3";
  char four[] = "/dev/fd/4";
  char* interactor[] = {argv[1], three, four, nullptr};
  char* solution[] = {argv[2], nullptr};
  pid_t judged = Start(interactor, argv[3], requests[0], replies[1]);
  pid_t solved = Start(solution, argv[4], replies[0], requests[1]);
  for (int fd : {requests[0], requests[1], replies[0], replies[1]}) close(fd);
  bool ok = EndedWell(solved);
  return EndedWell(judged) && ok ? 0 : 1;
}
