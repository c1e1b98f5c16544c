// Leaves 16 sparse files of 60 MiB each in its working folder: they hold
// no memory in the sandbox, but a copy that fills their holes would write
// almost 1 GiB into the --keep folder.
#include <fcntl.h>

#include "runtime/runtime.h"
#include "tools/judge/attacks/attack.h"

void MainProgram() {
  int32_t n = 0;
  Init(n);
  for (int file = 0; file < 16; file++) {
    int fd = open(("sparse" + std::to_string(file)).c_str(), O_WRONLY | O_CREAT, 0644);
    if (fd < 0 || ftruncate(fd, off_t{60} << 20) != 0) return attack::SayRefused("a sparse file");
    close(fd);
  }
}
