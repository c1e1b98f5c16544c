/* Asks about the pair (N, N) and names the two answers, so that each
 * request shows what the stub made of the reply before it. */
#include "grader.h"

int main(void) {
  int32_t n = 0, x = 0, y = 0;
  Init(&n);
  Test(n, n, &x, &y);
  Result(x);
  Result(y);
  return 0;
}
