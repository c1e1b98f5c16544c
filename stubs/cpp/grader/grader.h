// The kit's grader header as a C++ solution built with the C++ stub sees
// it: the calls of grader.h beside this folder.
#ifndef SUSPECTS_CPP_STUB_GRADER_GRADER_H
#define SUSPECTS_CPP_STUB_GRADER_GRADER_H

#include "../grader.h"

#endif
