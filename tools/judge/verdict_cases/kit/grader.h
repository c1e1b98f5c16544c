// The contestant's grader.h, for the builds of the kit's own judges: the
// calls of the kit's grader (or grader_stub) and Stop of its runtime.
#include "grader/grader.h"
#include "runtime/runtime.h"
