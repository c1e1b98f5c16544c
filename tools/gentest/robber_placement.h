// Where the robbers of a generated test sit: at random from a seed, first,
// last, every other one, or at given positions; and the test's file.
#ifndef SUSPECTS_TOOLS_GENTEST_ROBBER_PLACEMENT_H
#define SUSPECTS_TOOLS_GENTEST_ROBBER_PLACEMENT_H

#include <cstdint>
#include <string>
#include <vector>

namespace gentest {

enum class Placement { Random, First, Last, Alternate };

// The kinds of suspects 1 to n, suspect 1 first: 1 honest, 0 robber.
using Kinds = std::vector<int>;

// robbers suspects out of n, placed as asked; the seed matters for Random
// only. The caller has checked that 2 * robbers < n.
Kinds PlaceRobbers(int n, int robbers, Placement placement, uint64_t seed);

// Robbers exactly at the given suspect numbers, each within 1 to n.
Kinds RobbersAt(int n, const std::vector<int>& positions);

// The test file of these kinds: N, then one kind per line, CR LF.
std::string TestText(const Kinds& kinds);

}  // namespace gentest

#endif
