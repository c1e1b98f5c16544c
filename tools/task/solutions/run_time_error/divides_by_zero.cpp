// divides_by_zero: a solution that ends with a run-time error on every
// test. It divides by the number of questions it has asked, none yet.
#include <cstdint>

#include "grader.h"

namespace {

volatile int32_t Asked;  // read back from memory, so the division stays

}  // namespace

void MainProgram() {
  int32_t n = 0;
  Init(n);
  int32_t per_question = n / Asked;
  if (per_question > 0) Result(1);
}
