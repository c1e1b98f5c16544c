// The in-memory platform: a second implementation of the seam in
// platform.h, for tests and fuzzers that run a program many times in one
// process, and for the CMS manager, which may write no file. It is the
// library runtime_memory, linked instead of the real platform.
//
// Files are held in a fixed table with their names and contents, open
// files in a table of handles; the standard input is bytes the caller
// puts, the standard output and standard error are buffers it reads; the
// clock stands where the caller sets it; and the end of a program returns
// to MemoryRunProgram instead of ending the process. A failure has the
// real platform's number: a missing file 2, a missing folder 3, no handle
// left 4, a folder opened as a file 5, a handle not open 6, and a full
// disk a write taken only in part (101). The names follow the real case
// rule. The fault hook PlatformFault works here as on the real platform.
#ifndef SUSPECTS_RUNTIME_PLATFORM_MEMORY_H
#define SUSPECTS_RUNTIME_PLATFORM_MEMORY_H

#include <cstdint>

#include "runtime/platform.h"

constexpr int MemoryEntryMax = 16;                // files and folders together
constexpr int MemoryHandleMax = 8;                // open files besides the standard three
constexpr int32_t MemoryFileSize = 1024 * 1024;   // a file takes no byte beyond this
constexpr int32_t MemoryStreamSize = 64 * 1024;   // each standard stream likewise

// Everything as before the first program: no files or folders, nothing
// open, the streams empty, the disk without limit, the clock at midnight,
// the standard output no device, the hooks PlatformFault and PlatformClock
// unset.
void MemoryReset();

// A file holding count bytes (replacing any of that exact name), and a
// folder. A name with a folder in it needs that folder put first.
void MemoryPutFile(const char* name, const void* bytes, int32_t count);
void MemoryPutFolder(const char* name);
// Takes away the file of exactly this name, if there is one (and it is
// not open).
void MemoryRemoveFile(const char* name);

// The bytes of the file of exactly this name, or nullptr when there is no
// such file; count receives the size.
const uint8_t* MemoryFileBytes(const char* name, int32_t& count);

// The disk takes this many more bytes in all, then writes are taken only
// in part; negative: no limit.
void MemorySetDiskRoom(int32_t bytes);

void MemorySetStandardInput(const void* bytes, int32_t count);
// Whether the standard handles count as a character device (a console,
// where the runtime hands every statement on at once).
void MemorySetConsoleIsDevice(uint8_t is_device);
// Everything written to standard output (the stop message among it) and
// to standard error.
const uint8_t* MemoryConsoleBytes(int32_t& count);
const uint8_t* MemoryErrorBytes(int32_t& count);

void MemorySetTime(const PlatformTimeOfDay& now);

// How many files are open now, besides the standard handles.
int32_t MemoryOpenHandles();

// Runs program as the runtime's main() does (start-up, the program, then
// Stop(0)) and returns the exit code of its end. The end comes back here
// by a long jump, so the frames of the program are left without running
// destructors: a program run this way keeps no objects that need them.
// Not reentrant.
int32_t MemoryRunProgram(void (*program)());

#endif
