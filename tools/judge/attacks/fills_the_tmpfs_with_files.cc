// Makes up to 300000 empty files in /tmp: no blocks, but an inode and a
// dentry each, about 300 MiB of the kernel's memory.
#include <fcntl.h>

#include "runtime/runtime.h"
#include "tools/judge/attacks/attack.h"

void MainProgram() {
  int32_t n = 0;
  Init(n);
  int made = 0;
  for (; made < 300000; made++) {
    int fd = open(("/tmp/" + std::to_string(made)).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) break;
    close(fd);
  }
  if (made < 300000) return attack::SayRefused("file " + std::to_string(made) + " in /tmp");
  attack::Say("got: 300000 files");
  attack::Hold();
}
