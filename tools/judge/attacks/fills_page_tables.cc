// Maps 100 GiB of nothing, read-only, and reads one byte in every 2 MiB:
// each read maps the zero page and no memory, but a page table of 4 KiB,
// 200 MiB of them in all.
#include <sys/mman.h>

#include "runtime/runtime.h"
#include "tools/judge/attacks/attack.h"

void MainProgram() {
  int32_t n = 0;
  Init(n);
  const size_t size = size_t{100} << 30;
  char* block = static_cast<char*>(
      mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0));
  if (block == MAP_FAILED) return attack::SayRefused("a mapping of 100 GiB");
  unsigned sum = 0;
  for (size_t at = 0; at < size; at += size_t{2} << 20) sum += static_cast<volatile char*>(block)[at];
  attack::Say("got: page tables of 100 GiB" + std::string(sum == 0 ? "" : "?"));
  attack::Hold();
}
