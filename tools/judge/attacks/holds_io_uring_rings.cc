// Makes 150 io_uring rings of 4096 entries each: kernel memory that no
// process's resident memory shows until it maps them, which it never does.
#include <linux/io_uring.h>
#include <sys/syscall.h>

#include "runtime/runtime.h"
#include "tools/judge/attacks/attack.h"

void MainProgram() {
  int32_t n = 0;
  Init(n);
  for (int ring = 0; ring < 150; ring++) {
    io_uring_params params{};
    if (syscall(__NR_io_uring_setup, 4096, &params) < 0) {
      if (ring == 0) return attack::SayRefused("io_uring_setup");
      break;
    }
  }
  attack::Say("got: io_uring rings");
  attack::Hold();
}
