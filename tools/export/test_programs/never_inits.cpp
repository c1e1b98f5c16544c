// never_inits: a solution that ends without calling the grader.
#include "grader.h"

void MainProgram() {}
