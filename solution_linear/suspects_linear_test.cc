// suspects_linear end to end: adversarial placements of the robbers, each
// run checked for its verdict, its number of Test calls (at most 2N - 2)
// and its robbers named in ascending order. The bundled test set is run in
// tools/testset.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "testing/grader_run.h"

namespace {

// Kinds of suspects 1..N: 1 honest, 0 robber.
using Kinds = std::vector<int>;

// The count comes first, then one kind per line in suspect order, so {0, 1, 1} becomes
// "3\r\n0\r\n1\r\n1\r\n".
std::string InputOf(const Kinds& kinds) {
  std::string text = std::to_string(kinds.size()) + "\r\n";
  for (int kind : kinds) text += std::to_string(kind) + "\r\n";
  return text;
}

// Runs suspects_linear on the kinds: solved within 2N - 2 calls.
void ExpectSolved(const Kinds& kinds) {
  // The limit is 0 calls for a single suspect and 19998 for 10000.
  kit_testing::ExpectSolves(LINEAR_BIN, InputOf(kinds), 2 * static_cast<long>(kinds.size()) - 2);
}

// ---- Adversarial placements ------------------------------------------------

enum class Place { None, First, Last, Interleaved, Middle, Random };

struct PlacementCase {
  const char* name;
  int n;
  int robbers;  // -1: the most allowed, (N - 1) / 2
  Place place;
};

// Starts with everyone honest and turns exactly r entries to 0. Place::None leaves the robber
// count unused; the other places need r to be at most n.
Kinds KindsFor(const PlacementCase& c) {
  // The division rounds down, which keeps robbers below half: 2 for both N = 5 and N = 6, 0 for N
  // = 1 or 2.
  const int r = c.robbers < 0 ? (c.n - 1) / 2 : c.robbers;
  Kinds kinds(static_cast<size_t>(c.n), 1);
  switch (c.place) {
    case Place::None:
      break;
    case Place::First:
      std::fill(kinds.begin(), kinds.begin() + r, 0);
      break;
    case Place::Last:
      std::fill(kinds.end() - r, kinds.end(), 0);
      break;
    case Place::Interleaved:  // suspects 2, 4, 6, ...
      // The last index written is 2r - 1, at most n - 2 when r is (n - 1) / 2. For n = 6, r is 2
      // and suspects 2 and 4 become robbers.
      for (int k = 0; k < r; k++) kinds[static_cast<size_t>(2 * k + 1)] = 0;
      break;
    case Place::Middle: {
      // For n = 1000 and r = 499 this is 250: suspects 251 to 749 are robbers, with 250 honest
      // ones before them and 251 after.
      const int from = (c.n - r) / 2;
      std::fill(kinds.begin() + from, kinds.begin() + from + r, 0);
      break;
    }
    case Place::Random: {
      std::fill(kinds.begin(), kinds.begin() + r, 0);
      // Seeding with n makes the generator repeat its sequence on every run, so a failing case can
      // be run again. The shuffle only moves entries and keeps the robber count.
      std::mt19937 gen(static_cast<unsigned>(c.n));
      std::shuffle(kinds.begin(), kinds.end(), gen);
      break;
    }
  }
  return kinds;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PlacementCase.
void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

class Placement : public testing::TestWithParam<PlacementCase> {};

TEST_P(Placement, NamesEveryRobberWithinTwoNMinusTwoCalls) {
  ExpectSolved(KindsFor(GetParam()));
}

// Each name becomes part of a test's name, so it must be unique and hold only letters, digits or
// underscores.
const PlacementCase kPlacements[] = {
    {"N1", 1, 0, Place::None},
    {"N2", 2, 0, Place::None},
    {"N3First", 3, -1, Place::First},
    {"N3Last", 3, -1, Place::Last},
    {"N4First", 4, -1, Place::First},
    {"N5First", 5, -1, Place::First},
    {"N5Last", 5, -1, Place::Last},
    {"N5Interleaved", 5, -1, Place::Interleaved},
    {"N6Interleaved", 6, -1, Place::Interleaved},
    {"N100None", 100, 0, Place::None},
    {"N100OneFirst", 100, 1, Place::First},
    {"N100OneLast", 100, 1, Place::Last},
    {"N100First", 100, -1, Place::First},
    {"N100Last", 100, -1, Place::Last},
    {"N100Interleaved", 100, -1, Place::Interleaved},
    {"N101First", 101, -1, Place::First},
    {"N101Interleaved", 101, -1, Place::Interleaved},
    {"N201First", 201, -1, Place::First},
    {"N1000Middle", 1000, -1, Place::Middle},
    {"N1000Random", 1000, -1, Place::Random},
    {"N1001Random", 1001, -1, Place::Random},
    {"N9999First", 9999, -1, Place::First},
    {"N9999Interleaved", 9999, -1, Place::Interleaved},
    {"N10000None", 10000, 0, Place::None},
    {"N10000First", 10000, -1, Place::First},
    {"N10000Last", 10000, -1, Place::Last},
    {"N10000Interleaved", 10000, -1, Place::Interleaved},
    {"N10000Middle", 10000, -1, Place::Middle},
    {"N10000Random", 10000, -1, Place::Random},
};

INSTANTIATE_TEST_SUITE_P(SuspectsLinear, Placement, testing::ValuesIn(kPlacements),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
