// Puts the runtime back as at program start, for the tests and fuzzers
// that run many programs in one process.
#ifndef SUSPECTS_RUNTIME_RUNTIME_RESET_H
#define SUSPECTS_RUNTIME_RUNTIME_RESET_H

// Every module-level variable of the runtime back to all bits zero. The
// platform layer keeps its own state (see PlatformFault, MemoryReset).
void ResetRuntime();

#endif
