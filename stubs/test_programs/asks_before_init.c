/* Asks a question before Init, which the grader refuses. */
#include "grader.h"

int main(void) {
  int32_t x = 0;
  int32_t y = 0;
  Test(1, 2, &x, &y);
  return 0;
}
