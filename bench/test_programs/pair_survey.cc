// pair_survey: a solution that asks about every pair of suspects once, as
// the reference solution does, and names nobody. With SURVEY_PAIRS=0 in the
// environment it asks nothing: the difference between the two runs'
// instruction counts is what the Test calls cost.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "grader/grader.h"
#include "runtime/runtime.h"

static int32_t N;

void MainProgram() {
  Init(N);
  const char* ask = getenv("SURVEY_PAIRS");
  if (ask != nullptr && strcmp(ask, "0") == 0) return;
  for (int32_t i = 1; i < N; i++) {
    for (int32_t j = i + 1; j <= N; j++) {
      int32_t x = 0;
      int32_t y = 0;
      Test(i, j, x, y);
    }
  }
}
