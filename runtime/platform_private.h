// What the files of the platform layer share: acting on a user break at a
// system call, and the pieces both implementations of the seam use.
#ifndef SUSPECTS_RUNTIME_PLATFORM_PRIVATE_H
#define SUSPECTS_RUNTIME_PLATFORM_PRIVATE_H

#include <csetjmp>
#include <csignal>

// Where a break that arrives during a system call lands, and whether one is
// under way.
extern sigjmp_buf BreakLanding;
extern volatile sig_atomic_t BreakArmed;
[[noreturn]] void PlatformStopForBreak();

// Runs one system call so that a break arriving while it waits, or just
// before it starts, ends the program at once instead of after the wait.
template <typename Call>
inline auto AwaitingBreak(Call call) {
  if (sigsetjmp(BreakLanding, 0) != 0) PlatformStopForBreak();
  BreakArmed = 1;
  PlatformCheckBreak();
  auto result = call();
  BreakArmed = 0;
  return result;
}

// True when a and b are the same name but for the case of ASCII letters.
bool PlatformSameButCase(const char* a, const char* b);

#endif
