// lingers_after_refusal: speaks the channel itself, without the stub: one
// request that the grader refuses (a Test before Init), then it stays on
// for a while and fails. The validator must give its verdict at once.
#include <unistd.h>

int main() {
  const char request[] = "test 1 2\n";
  if (write(1, request, sizeof request - 1) < 0) return 3;
  char reply[256];
  if (read(0, reply, sizeof reply) < 0) return 3;
  sleep(2);
  return 1;
}
