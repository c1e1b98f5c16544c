/* Asks one question, then writes through a null pointer. */
#include "grader.h"

int main(void) {
  int32_t n = 0;
  int32_t x = 0;
  int32_t y = 0;
  Init(&n);
  Test(1, 2, &x, &y);
  *(volatile int32_t *)0 = x;
  return 0;
}
