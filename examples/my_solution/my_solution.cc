// my_solution: names every robber with at most 2N - 2 questions.
#include <cstdint>

#include "grader/grader.h"
#include "runtime/runtime.h"

namespace {

int32_t N;
uint8_t IsRobber[10001];

// Keeps a candidate and how many suspects vouch for it and it for them; a
// newcomer who disagrees with the candidate cancels one of them (at least
// one of the two is a robber). The honest are a majority, so the candidate
// left standing is honest.
int32_t FindHonestSuspect() {
  int32_t candidate = 0;
  int32_t backers = 0;
  for (int32_t s = 1; s <= N; s++) {
    if (backers == 0) {
      candidate = s;
      backers = 1;
      continue;
    }
    int32_t x = 0;
    int32_t y = 0;
    Test(candidate, s, x, y);
    backers += (x == 1 && y == 1) ? 1 : -1;
  }
  return candidate;
}

}  // namespace

void MainProgram() {
  Init(N);
  const int32_t honest = FindHonestSuspect();
  for (int32_t s = 1; s <= N; s++) {
    if (s == honest) continue;
    int32_t x = 0;
    int32_t y = 0;
    Test(honest, s, x, y);  // x: what the honest one says of s
    IsRobber[s] = static_cast<uint8_t>(x == 0);
  }
  for (int32_t s = 1; s <= N; s++) {
    if (IsRobber[s] != 0) Result(s);
  }
}
