// A heap counter linked into a test build of a program (its _heap_counted
// variant). The linker sends every call of the allocation functions, tzset,
// main and _exit made by the program's code and by the statically linked C
// and C++ libraries here (--wrap), so the counter sees what the program
// allocates wherever it asks: before main() (the libraries' own start-up),
// while the C library loads the time zone (tzset reads the zone file
// through stdio and keeps its rules on the heap), and everything else from
// main() on, which is the program's. At the end of the process, through
// _exit or a return from main, it reports on standard error:
//
//   heap-counter: <n> before main, <m> after main, <z> in tzset
//
// With HEAP_COUNTER_TRACE set, every allocation after main() is reported as
// well, with its size and its caller as an offset into the program (for
// addr2line -e <program>).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" {
void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* block, size_t size);
void* __real_memalign(size_t alignment, size_t size);
void* __real_aligned_alloc(size_t alignment, size_t size);
int __real_posix_memalign(void** out, size_t alignment, size_t size);
void __real_tzset();
int __real_main(int argc, char** argv, char** envp);
[[noreturn]] void __real__exit(int code);
extern char __executable_start;
}

namespace {

bool MainStarted;
bool Tracing;
bool Reported;
int InTimeZone;
unsigned long Before;
unsigned long After;
unsigned long TimeZone;

void Put(const char* text) {
  ssize_t ignored = write(STDERR_FILENO, text, strlen(text));
  (void)ignored;
}

void PutNumber(uintptr_t value, unsigned base = 10) {
  char digits[24];
  int at = sizeof digits - 1;
  digits[at] = '\0';
  do {
    digits[--at] = "0123456789abcdef"[value % base];
    value /= base;
  } while (value != 0);
  Put(digits + at);
}

void Count(const char* what, size_t size, void* caller) {
  if (!MainStarted) {
    Before++;
    return;
  }
  if (InTimeZone > 0) {
    TimeZone++;
    return;
  }
  After++;
  if (!Tracing) return;
  Put("heap-counter: ");
  Put(what);
  Put("(");
  PutNumber(size);
  Put(") from 0x");
  PutNumber(reinterpret_cast<uintptr_t>(caller) - reinterpret_cast<uintptr_t>(&__executable_start),
            16);
  Put("\n");
}

void Report() {
  if (Reported) return;
  Reported = true;
  Put("heap-counter: ");
  PutNumber(Before);
  Put(" before main, ");
  PutNumber(After);
  Put(" after main, ");
  PutNumber(TimeZone);
  Put(" in tzset\n");
}

}  // namespace

extern "C" {

void* __wrap_malloc(size_t size) {
  Count("malloc", size, __builtin_return_address(0));
  return __real_malloc(size);
}

void* __wrap_calloc(size_t count, size_t size) {
  Count("calloc", count * size, __builtin_return_address(0));
  return __real_calloc(count, size);
}

void* __wrap_realloc(void* block, size_t size) {
  Count("realloc", size, __builtin_return_address(0));
  return __real_realloc(block, size);
}

void* __wrap_memalign(size_t alignment, size_t size) {
  Count("memalign", size, __builtin_return_address(0));
  return __real_memalign(alignment, size);
}

void* __wrap_aligned_alloc(size_t alignment, size_t size) {
  Count("aligned_alloc", size, __builtin_return_address(0));
  return __real_aligned_alloc(alignment, size);
}

int __wrap_posix_memalign(void** out, size_t alignment, size_t size) {
  Count("posix_memalign", size, __builtin_return_address(0));
  return __real_posix_memalign(out, alignment, size);
}

void __wrap_tzset() {
  InTimeZone++;
  __real_tzset();
  InTimeZone--;
}

int __wrap_main(int argc, char** argv, char** envp) {
  Tracing = getenv("HEAP_COUNTER_TRACE") != nullptr;
  MainStarted = true;
  int code = __real_main(argc, argv, envp);
  Report();
  return code;
}

void __wrap__exit(int code) {
  Report();
  __real__exit(code);
}

}  // extern "C"
