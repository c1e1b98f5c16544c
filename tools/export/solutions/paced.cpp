// An accepted solution that also paces itself: on the tests of PacedN
// suspects it runs on until it has used PaceCpuSeconds of CPU time, so
// that a judging system which sets the time limit from the slowest
// accepted solution times a multiplier lands on the task's limit (judge
// export sets both constants above this text). It finds one honest
// suspect with at most N - 1 questions, asks it about every other one and
// names the robbers.
#include <cstdint>
#include <ctime>
#include <vector>

#include "grader.h"

namespace {

// A chain in which each vouched for the one above it and was vouched for
// by it: a newcomer whom the top does not call honest, or who does not
// call the top honest, leaves with the top, as one of the two is a
// robber. What remains is honest, a strict majority of it at every step.
int32_t FindHonestSuspect(int32_t n) {
  std::vector<int32_t> chain;
  for (int32_t s = 1; s <= n; s++) {
    if (chain.empty()) {
      chain.push_back(s);
      continue;
    }
    int32_t x = 0, y = 0;
    Test(chain.back(), s, x, y);
    if (x == 1 && y == 1) {
      chain.push_back(s);
    } else {
      chain.pop_back();
    }
  }
  return chain.front();
}

void Pace() {
  volatile uint64_t spins = 0;
  while (static_cast<double>(std::clock()) / CLOCKS_PER_SEC < PaceCpuSeconds) spins = spins + 1;
}

}  // namespace

void MainProgram() {
  int32_t n = 0;
  Init(n);
  int32_t honest = FindHonestSuspect(n);
  std::vector<int32_t> robbers;
  for (int32_t s = 1; s <= n; s++) {
    int32_t x = 0, y = 0;
    if (s != honest) Test(honest, s, x, y);
    if (s != honest && x == 0) robbers.push_back(s);
  }
  for (int32_t s : robbers) Result(s);
  if (n == PacedN) Pace();
}
