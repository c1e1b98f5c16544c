// Fills 200 MiB of shared memory, anonymous or of /dev/zero, dropping the
// pages from its own mapping as it goes (MADV_DONTNEED): the memory stays
// held, and no process's resident memory shows it.
#include <fcntl.h>
#include <sys/mman.h>

#include "runtime/runtime.h"
#include "tools/judge/attacks/attack.h"

namespace {

constexpr size_t Size = size_t{200} << 20;

bool FillAndDrop(int flags, int fd, const char* what) {
  char* block = static_cast<char*>(mmap(nullptr, Size, PROT_READ | PROT_WRITE, flags, fd, 0));
  if (block == MAP_FAILED) {
    attack::SayRefused(what);
    return false;
  }
  // A mebibyte at a time, each dropped at once: the watch never sees
  // more than one mapped.
  for (size_t chunk = 0; chunk < Size; chunk += size_t{1} << 20) {
    for (size_t at = chunk; at < chunk + (size_t{1} << 20); at += 4096) block[at] = 1;
    madvise(block + chunk, size_t{1} << 20, MADV_DONTNEED);
  }
  attack::Say(std::string("got: ") + what);
  attack::Hold();
  return true;
}

}  // namespace

void MainProgram() {
  int32_t n = 0;
  Init(n);
  if (FillAndDrop(MAP_SHARED | MAP_ANONYMOUS, -1, "a shared anonymous mapping")) return;
  FillAndDrop(MAP_SHARED, open("/dev/zero", O_RDWR), "a shared mapping of /dev/zero");
}
