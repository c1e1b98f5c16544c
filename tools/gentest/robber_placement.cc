// Robber placement. The random placement uses its own generator
// (splitmix64) and its own bounded draw, so that a seed gives the same test
// with every compiler and standard library.
#include "tools/gentest/robber_placement.h"

#include <cstddef>
#include <numeric>
#include <utility>

namespace gentest {

namespace {

uint64_t SplitMix64(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// A draw from 0 to bound - 1, every value equally likely (rejection of the
// top end that does not divide evenly).
uint64_t DrawBelow(uint64_t& state, uint64_t bound) {
  uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
  uint64_t draw;
  do {
    draw = SplitMix64(state);
  } while (draw >= limit);
  return draw % bound;
}

// The first `robbers` entries of a seeded Fisher-Yates shuffle of 1..n.
std::vector<int> RandomPositions(int n, int robbers, uint64_t seed) {
  std::vector<int> order(static_cast<size_t>(n));
  std::iota(order.begin(), order.end(), 1);
  uint64_t state = seed;
  for (int i = 0; i < robbers; i++) {
    uint64_t pick = static_cast<uint64_t>(i) + DrawBelow(state, static_cast<uint64_t>(n - i));
    std::swap(order[static_cast<size_t>(i)], order[pick]);
  }
  order.resize(static_cast<size_t>(robbers));
  return order;
}

}  // namespace

Kinds RobbersAt(int n, const std::vector<int>& positions) {
  Kinds kinds(static_cast<size_t>(n), 1);
  for (int p : positions) kinds[static_cast<size_t>(p - 1)] = 0;
  return kinds;
}

Kinds PlaceRobbers(int n, int robbers, Placement placement, uint64_t seed) {
  std::vector<int> positions;
  for (int k = 0; k < robbers; k++) {
    switch (placement) {
      case Placement::First: positions.push_back(1 + k); break;
      case Placement::Last: positions.push_back(n - k); break;
      case Placement::Alternate: positions.push_back(2 + 2 * k); break;  // 2, 4, 6, ...
      case Placement::Random: break;
    }
  }
  if (placement == Placement::Random) positions = RandomPositions(n, robbers, seed);
  return RobbersAt(n, positions);
}

}  // namespace gentest
