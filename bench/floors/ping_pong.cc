// ping_pong ROUNDS: the floor of one query between the interactor and a
// stub: two processes trading ROUNDS request lines and reply lines over two
// pipes, one write and one read per line on each side, and nothing else.
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  long rounds = strtol(argv[1], nullptr, 10);
  int requests[2];
  int replies[2];
  if (pipe(requests) != 0 || pipe(replies) != 0) return 1;
  char buffer[64];
  pid_t child = fork();
  if (child < 0) return 1;
  if (child == 0) {
    close(requests[1]);
    close(replies[0]);
    while (read(requests[0], buffer, sizeof buffer) > 0) {
      if (write(replies[1], "1 1\n", 4) != 4) _exit(1);
    }
    _exit(0);
  }
  close(requests[0]);
  close(replies[1]);
  for (long i = 0; i < rounds; i++) {
    if (write(requests[1], "test 1 2\n", 9) != 9) return 1;
    if (read(replies[0], buffer, sizeof buffer) <= 0) return 1;
  }
  close(requests[1]);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
