// stops_after_naming_all: the package's accepted suspects_linear, given
// beside it as suspects_linear_source.h, with its final Stop(0) made
// Stop(3): every robber is named, but the program ends with a code other
// than 0.
#include <cstdint>

#include "grader.h"

namespace {
[[noreturn]] void StopWithThree(int16_t) { Stop(3); }
}  // namespace

#define Stop StopWithThree
#include "suspects_linear_source.h"
#undef Stop
