// A preloadable library (LD_PRELOAD) that counts the heap allocations of a
// program: those before main() (the C library's own start-up), those made
// while the C library loads the time zone (tzset, which reads the zone file
// through stdio and keeps its rules on the heap), and all the others from
// main() on, which are the program's. At the end of the process, through
// exit or _exit, it reports on standard error:
//
//   heap-counter: <n> before main, <m> after main, <z> in tzset
//
// With HEAP_COUNTER_TRACE set, every allocation after main() is reported as
// well, with its size and the library and symbol that asked for it.
#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);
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

void PutNumber(unsigned long value) {
  char digits[24];
  int at = sizeof digits - 1;
  digits[at] = '\0';
  do {
    digits[--at] = static_cast<char>('0' + value % 10);
    value /= 10;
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
  Tracing = false;  // dladdr may allocate itself
  Dl_info info{};
  dladdr(caller, &info);
  Put("heap-counter: ");
  Put(what);
  Put("(");
  PutNumber(size);
  Put(") from ");
  Put(info.dli_fname != nullptr ? info.dli_fname : "?");
  Put(" ");
  Put(info.dli_sname != nullptr ? info.dli_sname : "?");
  Put("\n");
  Tracing = true;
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

using MainFunction = int (*)(int, char**, char**);
MainFunction RealMain;

int CountedMain(int argc, char** argv, char** envp) {
  Tracing = getenv("HEAP_COUNTER_TRACE") != nullptr;
  MainStarted = true;
  return RealMain(argc, argv, envp);
}

}  // namespace

extern "C" {

void* malloc(size_t size) {
  Count("malloc", size, __builtin_return_address(0));
  return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
  Count("calloc", count * size, __builtin_return_address(0));
  return __libc_calloc(count, size);
}

void* realloc(void* block, size_t size) {
  Count("realloc", size, __builtin_return_address(0));
  return __libc_realloc(block, size);
}

void* memalign(size_t alignment, size_t size) {
  Count("memalign", size, __builtin_return_address(0));
  return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
  Count("aligned_alloc", size, __builtin_return_address(0));
  return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, size_t alignment, size_t size) {
  Count("posix_memalign", size, __builtin_return_address(0));
  *out = __libc_memalign(alignment, size);
  return *out != nullptr ? 0 : 12;  // ENOMEM
}

void free(void* block) { __libc_free(block); }

// The program's entry is wrapped, so that the count knows where main() begins.
int __libc_start_main(MainFunction main, int argc, char** argv, void (*init)(), void (*fini)(),
                      void (*rtld_fini)(), void* stack_end) {
  using Start = int (*)(MainFunction, int, char**, void (*)(), void (*)(), void (*)(), void*);
  auto real = reinterpret_cast<Start>(dlsym(RTLD_NEXT, "__libc_start_main"));
  RealMain = main;
  return real(CountedMain, argc, argv, init, fini, rtld_fini, stack_end);
}

void tzset() {
  InTimeZone++;
  auto real = reinterpret_cast<void (*)()>(dlsym(RTLD_NEXT, "tzset"));
  real();
  InTimeZone--;
}

void _exit(int code) {
  Report();
  syscall(SYS_exit_group, code);
  __builtin_unreachable();
}

void _Exit(int code) { _exit(code); }

}  // extern "C"

// A normal exit runs the destructors.
__attribute__((destructor)) static void ReportAtExit() { Report(); }
