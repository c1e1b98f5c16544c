// The runtime's one seam to the operating system. Every system call of the
// runtime is made here, and every failure comes back as the runtime's own
// error number (runtime/error_numbers.h), so that tests can put a fault
// into any single call through PlatformFault.
#ifndef SUSPECTS_RUNTIME_PLATFORM_H
#define SUSPECTS_RUNTIME_PLATFORM_H

#include <cstdint>

#include "runtime/error_numbers.h"
#include "runtime/runtime.h"

enum PlatformCall : uint8_t {
  CallOpenRead,
  CallCreate,
  CallRead,
  CallWrite,
  CallClose,
  CallIsDevice,
};

// File names are matched without regard to ASCII case: when the exact name
// is not in its folder, the entry that equals it but for case is used (the
// lowest in byte order if there are several). A file that does not exist in
// any spelling is created under the exact name.
int16_t PlatformOpenRead(const char* name, int32_t& handle);
int16_t PlatformCreate(const char* name, int32_t& handle);
int16_t PlatformRead(int32_t handle, uint8_t* buffer, int32_t max, int32_t& got);
int16_t PlatformWrite(int32_t handle, const uint8_t* bytes, int32_t count, int32_t& written);
int16_t PlatformClose(int32_t handle);
uint8_t PlatformIsDevice(int32_t handle);
uint8_t PlatformIsStandardHandle(int32_t handle);
int32_t PlatformStandardInput();
int32_t PlatformStandardOutput();

// Straight to the process's standard output; failures are ignored.
void PlatformWriteConsole(const char* bytes, int32_t count);
// Straight to the process's standard error; failures are ignored.
void PlatformWriteError(const char* bytes, int32_t count);
[[noreturn]] void PlatformExit(int32_t code);

// Acts on a pending user break (Stop with code 255). Called on the way into
// every operating-system call, and by a program's own waits.
void PlatformCheckBreak();

// Installs the user-break and stack-overflow handling. stack_top is an
// address in the outermost frame of the program.
void PlatformStart(void* stack_top);

// The wall clock (CLOCK_REALTIME) behind LocalTimeOfDay.
using PlatformTimeOfDay = TimeOfDay;
void PlatformLocalTimeOfDay(PlatformTimeOfDay& now);
// Test seam: when set, it fills in the time instead of the clock.
using PlatformClockHook = void (*)(PlatformTimeOfDay& now);
extern PlatformClockHook PlatformClock;

// Test seam. When set, it is asked before each call is made: 0 lets the
// call go ahead, an errno value makes the call fail with that errno, and
// PlatformShortWrite makes a write accept only half of its bytes.
constexpr int PlatformShortWrite = -1;
using PlatformFaultHook = int (*)(PlatformCall call);
extern PlatformFaultHook PlatformFault;

// Maps an errno value onto the runtime's error numbers.
int16_t PlatformErrorNumber(int error);

#endif
