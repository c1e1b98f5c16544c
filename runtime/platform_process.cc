// Process services: the user break, the stack-overflow stop, writing the
// stop message straight to standard output, a line to standard error,
// and the end of the process.
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <sys/resource.h>
#include <ucontext.h>
#include <unistd.h>

#include "runtime/platform.h"
#include "runtime/platform_private.h"
#include "runtime/runtime.h"

extern "C" char __executable_start;

static volatile sig_atomic_t BreakPending;
static uintptr_t StackTop;
static uintptr_t StackLimit;  // RLIMIT_STACK, or 0 when unlimited
// The stack-overflow stop runs the program's handlers on this stack.
alignas(16) static char SignalStack[256 * 1024];

sigjmp_buf BreakLanding;
volatile sig_atomic_t BreakArmed;

void PlatformCheckBreak() {
  if (BreakPending) {
    BreakArmed = 0;
    BreakPending = 0;
    Stop(255);
  }
}

// Reached by the jump out of OnBreak, where the break is still blocked.
void PlatformStopForBreak() {
  BreakArmed = 0;
  BreakPending = 0;
  sigset_t breaks;
  sigemptyset(&breaks);
  sigaddset(&breaks, SIGINT);
  sigprocmask(SIG_UNBLOCK, &breaks, nullptr);
  Stop(255);
}

// The first break is acted on at the next system call, or at once during
// one; a program busy computing makes none, so a second break ends it at
// once.
static void OnBreak(int) {
  if (BreakPending) _exit(255);
  BreakPending = 1;
  if (BreakArmed) siglongjmp(BreakLanding, 1);
}

static void ReadRegisters(void* context, uintptr_t& pc, uintptr_t& sp) {
  auto* uc = static_cast<ucontext_t*>(context);
#if defined(__x86_64__)
  pc = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
  sp = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
  pc = static_cast<uintptr_t>(uc->uc_mcontext.pc);
  sp = static_cast<uintptr_t>(uc->uc_mcontext.sp);
#else
#error "stack-overflow detection needs this processor's registers"
#endif
}

// A fault near the stack pointer, or in the room the stack may grow into,
// is the stack running out.
static bool IsStackFault(uintptr_t address, uintptr_t sp) {
  const uintptr_t near = 1024 * 1024;
  if (address + 64 * 1024 >= sp && address <= sp + near) return true;
  if (StackLimit == 0 || StackLimit > StackTop) return false;
  return address < StackTop && address + StackLimit + 2 * near >= StackTop;
}

static void OnFault(int signal, siginfo_t* info, void* context) {
  uintptr_t pc = 0;
  uintptr_t sp = 0;
  ReadRegisters(context, pc, sp);
  if (signal == SIGSEGV && IsStackFault(reinterpret_cast<uintptr_t>(info->si_addr), sp)) {
    // The location is the faulting instruction, counted from the start of
    // the program image.
    uintptr_t offset = pc - reinterpret_cast<uintptr_t>(&__executable_start);
    CodeLocation where;
    where.Known = 1;
    where.Segment = static_cast<uint16_t>(offset >> 16);
    where.Offset = static_cast<uint16_t>(offset);
    RunTimeStopAt(ErrorStackOverflow, where);
  }
  // Any other fault is a crash: let it happen the ordinary way.
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigaction(signal, &action, nullptr);
}

void PlatformStart(void* stack_top) {
  StackTop = reinterpret_cast<uintptr_t>(stack_top);
  struct rlimit limit;
  if (getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    StackLimit = static_cast<uintptr_t>(limit.rlim_cur);
  }

  stack_t alternate = {};
  alternate.ss_sp = SignalStack;
  alternate.ss_size = sizeof SignalStack;
  sigaltstack(&alternate, nullptr);

  struct sigaction fault = {};
  fault.sa_sigaction = OnFault;
  fault.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&fault.sa_mask);
  sigaction(SIGSEGV, &fault, nullptr);

  // No SA_RESTART: a break interrupts a waiting read so it can be acted on.
  struct sigaction brk = {};
  brk.sa_handler = OnBreak;
  sigemptyset(&brk.sa_mask);
  sigaction(SIGINT, &brk, nullptr);

  // A closed pipe is an error number from the write, not a silent death.
  signal(SIGPIPE, SIG_IGN);
}

static void WriteAll(int fd, const char* bytes, int32_t count) {
  while (count > 0) {
    ssize_t n = write(fd, bytes, static_cast<size_t>(count));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    count -= static_cast<int32_t>(n);
  }
}

void PlatformWriteConsole(const char* bytes, int32_t count) { WriteAll(STDOUT_FILENO, bytes, count); }

void PlatformWriteError(const char* bytes, int32_t count) { WriteAll(STDERR_FILENO, bytes, count); }

void PlatformExit(int32_t code) { _exit(code); }
