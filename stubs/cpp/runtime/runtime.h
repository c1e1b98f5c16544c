// What a solution built with the C++ stub has of the kit's runtime: Stop
// (in grader.h) and WriteError, straight to standard error.
#ifndef SUSPECTS_CPP_STUB_RUNTIME_RUNTIME_H
#define SUSPECTS_CPP_STUB_RUNTIME_RUNTIME_H

#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "../grader.h"

inline void WriteError(const char* bytes, int32_t count) {
  if (write(2, bytes, static_cast<size_t>(count)) < 0) return;
}

#endif
