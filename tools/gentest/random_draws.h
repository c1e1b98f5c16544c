// gentest's random numbers: its own generator (splitmix64) and its own
// bounded draw, so that a seed gives the same tests with every compiler
// and standard library.
#ifndef SUSPECTS_TOOLS_GENTEST_RANDOM_DRAWS_H
#define SUSPECTS_TOOLS_GENTEST_RANDOM_DRAWS_H

#include <cstdint>

namespace gentest {

class RandomDraws {
 public:
  explicit RandomDraws(uint64_t seed) : state_(seed) {}

  uint64_t Next();

  // A draw from 0 to bound - 1 (bound > 0), every value equally likely.
  uint64_t Below(uint64_t bound);

 private:
  uint64_t state_;
};

}  // namespace gentest

#endif
