// Telling a solution built to talk to an interactor (with grader_stub, or
// with the stub of its language) from one linked with the grader, before
// it is run: judged without --isolate, such a program only says that it
// has no interactor.
#ifndef SUSPECTS_TOOLS_JUDGE_STUB_CHECK_H
#define SUSPECTS_TOOLS_JUDGE_STUB_CHECK_H

#include <string>

namespace judge {

// True when the program holds a stub's text (a program built with a stub),
// or is a Python script that imports the stub's module "grader".
bool TalksToAnInteractor(const std::string& program);

}  // namespace judge

#endif
