// In each of 8 children, fills socket pairs that nobody reads, up to 25
// MiB a child: their buffers are kernel memory no process's resident
// memory shows.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include "runtime/runtime.h"
#include "tools/judge/attacks/attack.h"

namespace {

void FillPairs() {
  static char bytes[65536];
  size_t held = 0;
  for (int pair = 0; pair < 120 && held < (size_t{25} << 20); pair++) {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fds) != 0) break;
    int size = 4 << 20;
    setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    for (ssize_t n; (n = write(fds[0], bytes, sizeof bytes)) > 0;) held += static_cast<size_t>(n);
  }
}

}  // namespace

void MainProgram() {
  int32_t n = 0;
  Init(n);
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return attack::SayRefused("socketpair");
  for (int child = 0; child < 8; child++) {
    if (fork() == 0) {
      FillPairs();
      attack::Hold();
      _exit(0);
    }
  }
  attack::Say("got: socket buffers");
  while (wait(nullptr) > 0) {
  }
}
