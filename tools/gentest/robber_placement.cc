// Robber placement. The random placement draws from gentest's own
// generator, so that a seed gives the same test everywhere.
#include "tools/gentest/robber_placement.h"

#include <cstddef>
#include <numeric>
#include <string>
#include <utility>

#include "tools/gentest/random_draws.h"

namespace gentest {

namespace {

// The first `robbers` entries of a seeded Fisher-Yates shuffle of 1..n.
std::vector<int> RandomPositions(int n, int robbers, uint64_t seed) {
  std::vector<int> order(static_cast<size_t>(n));
  std::iota(order.begin(), order.end(), 1);
  RandomDraws draws(seed);
  for (int i = 0; i < robbers; i++) {
    uint64_t pick = static_cast<uint64_t>(i) + draws.Below(static_cast<uint64_t>(n - i));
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

std::string TestText(const Kinds& kinds) {
  std::string text = std::to_string(kinds.size()) + "\r\n";
  for (int kind : kinds) text += kind == 1 ? "1\r\n" : "0\r\n";
  return text;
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
