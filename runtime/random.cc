// The pseudo-random generator: a linear congruential step over the 32-bit
// state RandSeed (multiplier 134775813, increment 1, modulus 2^32).
#include "runtime/runtime.h"

uint16_t RandomFrom(int32_t& seed, uint16_t n) {
  uint32_t state = static_cast<uint32_t>(seed) * 134775813u + 1u;
  seed = static_cast<int32_t>(state);
  return static_cast<uint16_t>((static_cast<uint64_t>(state) * n) >> 32);
}

uint16_t Random(uint16_t n) { return RandomFrom(RandSeed, n); }
