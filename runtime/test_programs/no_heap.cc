// A program linked with the runtime that counts every heap allocation made
// after the C++ library's own start-up, while it works through the
// runtime's operations: files written, read back under another case, a
// missing file, the generator, a handler. The handler prints the count.
#include <cstddef>
#include <cstdint>

#include "runtime/runtime.h"

extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* block, size_t size);
extern "C" void __libc_free(void* block);

static volatile uint8_t Counting;
static volatile int32_t Allocations;

extern "C" void* malloc(size_t size) {
  if (Counting) Allocations = Allocations + 1;
  return __libc_malloc(size);
}

extern "C" void* calloc(size_t count, size_t size) {
  if (Counting) Allocations = Allocations + 1;
  return __libc_calloc(count, size);
}

extern "C" void* realloc(void* block, size_t size) {
  if (Counting) Allocations = Allocations + 1;
  return __libc_realloc(block, size);
}

extern "C" void free(void* block) { __libc_free(block); }

// Runs after the shared libraries have started, before the runtime's
// start-up.
__attribute__((constructor)) static void StartCounting() { Counting = 1; }

static Text F;

static void Report() {
  int32_t seen = Allocations;
  WriteString(Output, "allocations ");
  WriteInt(Output, seen);
  EndLine(Output);
  CheckIO();
}

void MainProgram() {
  ExitProc = Report;
  BindText(F, "DATA.TXT");
  OpenWrite(F);
  CheckIO();
  for (int32_t i = 0; i < 100; i++) {
    WriteInt(F, i * 1000, 3);
    WriteChar(F, ' ', 2);
    WriteString(F, "$1F");
    EndLine(F);
    CheckIO();
  }
  CloseText(F);
  CheckIO();

  BindText(F, "Data.Txt");
  OpenRead(F);
  CheckIO();
  int32_t sum = 0;
  for (int32_t i = 0; i < 100; i++) {
    sum += ReadInt(F);
    sum += ReadInt(F);
    SkipLine(F);
    CheckIO();
  }
  CloseText(F);
  CheckIO();

  RandSeed = 3;
  for (int32_t i = 0; i < 100; i++) sum += Random(2);
  WriteInt(Output, sum);
  EndLine(Output);
  CheckIO();

  // The handler reports while the run-time stop of a missing file ends
  // the program.
  BindText(F, "Missing.Txt");
  OpenRead(F);
  CheckIO();
}
