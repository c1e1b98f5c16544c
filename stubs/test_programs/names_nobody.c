/* Asks nothing, names nobody and ends normally. */
#include "grader.h"

int main(void) {
  int32_t n = 0;
  Init(&n);
  return 0;
}
