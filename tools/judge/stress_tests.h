// The tests of judge stress: the k-th random test of a seed, made with
// gentest's placements and draws, and the tests one step smaller than a
// failing one, tried while shrinking it.
#ifndef SUSPECTS_TOOLS_JUDGE_STRESS_TESTS_H
#define SUSPECTS_TOOLS_JUDGE_STRESS_TESTS_H

#include <cstdint>
#include <string>
#include <vector>

#include "tools/gentest/robber_placement.h"
#include "tools/judge/test_folder.h"

namespace judge {

// Test k (from 0) of the run with this seed: N drawn from 1 to a cap that
// grows with k up to max_n, no robbers, as many as allowed or a number
// drawn below that, placed at random, first, last or every other one. The
// same seed, k and max_n give the same kinds.
gentest::Kinds StressTest(uint64_t seed, uint64_t k, int max_n);

// The tests one removal smaller than kinds, in the order they are tried:
// each suspect removed alone, then each robber with each honest suspect,
// only those the grader accepts (fewer robbers than half). Removing any
// suspect of a run of equal kinds gives the same test, so one of each run
// stands for the run. Counted and made one at a time: a large test has
// very many.
class SmallerTests {
 public:
  explicit SmallerTests(const gentest::Kinds& kinds);

  uint64_t Count() const;
  gentest::Kinds Test(uint64_t i) const;  // i < Count()

 private:
  gentest::Kinds kinds_;
  std::vector<size_t> robber_runs_, honest_runs_;  // the first suspect of each run, from 0
  bool honest_removable_;                          // alone, leaving a valid test
};

// The suspect numbers of the robbers, ascending.
std::vector<int> RobberNumbers(const gentest::Kinds& kinds);

// kinds as a test of the set, named name.
TestCase AsTestCase(const std::string& name, const gentest::Kinds& kinds);

}  // namespace judge

#endif
