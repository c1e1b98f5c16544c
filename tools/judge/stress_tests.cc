// Random tests from a seed, and the removals that shrink a failing test.
#include "tools/judge/stress_tests.h"

#include <algorithm>

#include "grader/rules.h"
#include "tools/gentest/random_draws.h"

namespace judge {

namespace {

using gentest::Kinds;
using gentest::Placement;

const Placement Placements[] = {Placement::Random, Placement::First, Placement::Last,
                                Placement::Alternate};

// N grows by one every few tests, so that the first tests are the
// smallest and a failure is met first where it is small.
constexpr uint64_t TestsPerSize = 4;

int MostRobbers(int n) { return (n - 1) / 2; }

std::vector<size_t> RunStarts(const Kinds& kinds, int kind) {
  std::vector<size_t> starts;
  for (size_t i = 0; i < kinds.size(); i++) {
    if (kinds[i] == kind && (i == 0 || kinds[i - 1] != kind)) starts.push_back(i);
  }
  return starts;
}

}  // namespace

Kinds StressTest(uint64_t seed, uint64_t k, int max_n) {
  // Each test draws from a stream of its own, so that tests judged side
  // by side need not be made in order.
  gentest::RandomDraws draws(seed ^ (k * 0xD6E8FEB86659FD93ull));
  draws.Next();
  uint64_t cap = std::min<uint64_t>(static_cast<uint64_t>(max_n), 1 + k / TestsPerSize);
  int n = 1 + static_cast<int>(draws.Below(cap));
  int most = MostRobbers(n);
  // No robbers, or as many as allowed or some, in each placement.
  uint64_t shape = draws.Below(1 + 2 * std::size(Placements));
  if (shape == 0) return gentest::PlaceRobbers(n, 0, Placement::First, 0);
  shape -= 1;
  Placement placement = Placements[shape % std::size(Placements)];
  bool all = shape < std::size(Placements);
  int robbers = all ? most : static_cast<int>(draws.Below(static_cast<uint64_t>(most) + 1));
  return gentest::PlaceRobbers(n, robbers, placement, draws.Next());
}

SmallerTests::SmallerTests(const Kinds& kinds)
    : kinds_(kinds), robber_runs_(RunStarts(kinds, 0)), honest_runs_(RunStarts(kinds, 1)) {
  // A robber alone, or with an honest suspect, leaves a valid test; an
  // honest suspect alone only while the robbers stay fewer than half.
  int n = static_cast<int>(kinds.size());
  int robbers = static_cast<int>(std::count(kinds.begin(), kinds.end(), 0));
  honest_removable_ = n > 1 && !Grader::TooManyRobbers(robbers, n - 1);
}

uint64_t SmallerTests::Count() const {
  uint64_t singles = robber_runs_.size() + (honest_removable_ ? honest_runs_.size() : 0);
  return singles + robber_runs_.size() * honest_runs_.size();
}

Kinds SmallerTests::Test(uint64_t i) const {
  // Singles: the robbers' runs, then the honest ones'; then the pairs.
  std::vector<size_t> removed;
  uint64_t honest_singles = honest_removable_ ? honest_runs_.size() : 0;
  if (i < robber_runs_.size()) {
    removed = {robber_runs_[i]};
  } else if (i - robber_runs_.size() < honest_singles) {
    removed = {honest_runs_[i - robber_runs_.size()]};
  } else {
    uint64_t pair = i - robber_runs_.size() - honest_singles;
    removed = {robber_runs_[pair / honest_runs_.size()], honest_runs_[pair % honest_runs_.size()]};
  }
  Kinds smaller;
  smaller.reserve(kinds_.size());
  for (size_t s = 0; s < kinds_.size(); s++) {
    if (std::find(removed.begin(), removed.end(), s) == removed.end()) smaller.push_back(kinds_[s]);
  }
  return smaller;
}

std::vector<int> RobberNumbers(const Kinds& kinds) {
  std::vector<int> numbers;
  for (size_t i = 0; i < kinds.size(); i++) {
    if (kinds[i] == 0) numbers.push_back(static_cast<int>(i + 1));
  }
  return numbers;
}

TestCase AsTestCase(const std::string& name, const Kinds& kinds) {
  TestCase test;
  test.name = name;
  test.bytes = gentest::TestText(kinds);
  test.reading = input_reader::ReadInput(test.bytes);
  test.problem = input_reader::Problem(test.reading);
  test.size.n = test.reading.n;
  test.size.robbers = test.reading.robbers;
  return test;
}

}  // namespace judge
