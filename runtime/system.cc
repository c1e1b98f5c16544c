// What programs take from the system besides their text files: a word on
// standard error and the time of day, each handed on to the platform.
#include "runtime/platform.h"
#include "runtime/runtime.h"

void WriteError(const char* bytes, int32_t count) { PlatformWriteError(bytes, count); }

void LocalTimeOfDay(TimeOfDay& now) { PlatformLocalTimeOfDay(now); }
