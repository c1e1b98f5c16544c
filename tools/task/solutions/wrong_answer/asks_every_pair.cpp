// asks_every_pair: a wrong solution. It asks about every pair before it
// thinks, which the grader allows up to 200 suspects (19900 questions of
// its 20000); on larger tests the grader refuses the question past its
// limit. With every answer known, a suspect whom a strict majority of the
// others calls honest is honest, and the honest one's answers name the
// robbers.
#include <cstdint>
#include <vector>

#include "grader.h"

void MainProgram() {
  int32_t n = 0;
  Init(n);
  // Says[i][j]: what i says of j.
  std::vector<std::vector<int8_t>> says(n + 1, std::vector<int8_t>(n + 1, 1));
  for (int32_t i = 1; i <= n; i++) {
    for (int32_t j = i + 1; j <= n; j++) {
      int32_t x = 0, y = 0;
      Test(i, j, x, y);
      says[i][j] = static_cast<int8_t>(x);
      says[j][i] = static_cast<int8_t>(y);
    }
  }
  // The honest, a majority, all call each other honest: a suspect called
  // honest by at least half of all the others is honest.
  int32_t honest = 1;
  for (int32_t s = 1; s <= n; s++) {
    int32_t votes = 0;
    for (int32_t t = 1; t <= n; t++) votes += t != s && says[t][s] == 1;
    if (2 * (votes + 1) > n) {
      honest = s;
      break;
    }
  }
  for (int32_t s = 1; s <= n; s++) {
    if (s != honest && says[honest][s] == 0) Result(s);
  }
}
