// One solution for each way a run can end, chosen by ENDING when it is
// built: every judge (plain, --isolate, the CMS and the Kattis packages)
// must give each the verdict of verdicts.txt, whose lines are in the order
// of the numbers below. It uses only what a contestant's grader.h offers,
// so the same file builds against each.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "grader.h"

#define CRASHES 1
#define STOPS_AT_RUN_TIME 2
#define STOPS_3_AFTER_NAMING_ALL 3
#define PRINTS_ON_STANDARD_OUTPUT 4
#define READS_STANDARD_INPUT 5

#ifndef ENDING
#error "build with -DENDING=<one of the endings above>"
#endif

namespace {

// A chain of suspects each vouched for by the next keeps the honest in the
// majority, so its first is honest; that one tells who the robbers are.
void NameEveryRobber(int32_t n) {
  std::vector<int32_t> chain;
  for (int32_t s = 1; s <= n; s++) {
    int32_t x = 1, y = 1;
    if (!chain.empty()) Test(chain.back(), s, x, y);
    if (x == 1 && y == 1) {
      chain.push_back(s);
    } else {
      chain.pop_back();
    }
  }
  std::vector<int32_t> robbers;
  for (int32_t s = 1; s <= n; s++) {
    int32_t x = 1, y = 1;
    if (s != chain.front()) Test(chain.front(), s, x, y);
    if (x == 0) robbers.push_back(s);
  }
  for (int32_t robber : robbers) Result(robber);
}

// Recursion that runs out of a stack of 8 MiB, the usual one, and stops
// with the stack overflow's number where the stack is larger.
volatile int32_t MaxDepth = 256;  // 16 MiB of frames

// Every page of each frame is written, and the frame is read after the
// call, so that no compiler folds the recursion into a loop or shrinks
// the frame.
int32_t Deeper(int32_t depth) {
  volatile char frame[64 * 1024];
  for (int32_t i = 0; i < 64 * 1024; i += 4096) frame[i] = static_cast<char>(depth);
  if (depth >= MaxDepth) return 0;
  int32_t below = Deeper(depth + 1);
  return below + frame[depth % 16 * 4096];
}

}  // namespace

void MainProgram() {
  constexpr int ending = ENDING;
  if (ending == READS_STANDARD_INPUT) {
    while (std::getchar() != EOF) {
    }
  }
  if (ending == PRINTS_ON_STANDARD_OUTPUT) {
    std::printf("starting\n");
    std::fflush(stdout);
  }
  int32_t n = 0;
  Init(n);
  if (ending == CRASHES) *static_cast<volatile int*>(nullptr) = 1;
  if (ending == STOPS_AT_RUN_TIME) Stop(static_cast<int16_t>(202 + Deeper(0) * 0));
  NameEveryRobber(n);
  if (ending == PRINTS_ON_STANDARD_OUTPUT) std::printf("named them\n");
  if (ending == STOPS_3_AFTER_NAMING_ALL) Stop(3);
}
