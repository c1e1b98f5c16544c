// splitmix64, and a bounded draw that rejects the top end of the range
// that does not divide evenly.
#include "tools/gentest/random_draws.h"

namespace gentest {

uint64_t RandomDraws::Next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

uint64_t RandomDraws::Below(uint64_t bound) {
  uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
  uint64_t draw;
  do {
    draw = Next();
  } while (draw >= limit);
  return draw % bound;
}

}  // namespace gentest
