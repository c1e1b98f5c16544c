// prints_to_standard_output: a correct solution that also prints on
// standard output, which under Kattis is the request channel.
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <vector>

#include "grader.h"

void MainProgram() {
  std::printf("starting\n");
  int32_t n = 0;
  Init(n);
  std::cout << "n = " << n << std::endl;
  // A candidate survives every disagreement only if it is honest.
  int32_t candidate = 1, backers = 0;
  for (int32_t s = 1; s <= n; s++) {
    if (backers == 0) {
      candidate = s;
      backers = 1;
      continue;
    }
    int32_t x = 0, y = 0;
    Test(candidate, s, x, y);
    backers += x == 1 && y == 1 ? 1 : -1;
  }
  std::vector<int32_t> robbers;
  for (int32_t s = 1; s <= n; s++) {
    int32_t x = 1, y = 0;
    if (s != candidate) Test(candidate, s, x, y);
    if (x == 0) robbers.push_back(s);
  }
  std::printf("naming %zu robbers\n", robbers.size());
  for (int32_t r : robbers) Result(r);
}
