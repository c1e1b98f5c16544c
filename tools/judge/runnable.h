// Whether a file is a program this system can run, found before anything
// runs rather than as an exec failure on every test.
#ifndef SUSPECTS_TOOLS_JUDGE_RUNNABLE_H
#define SUSPECTS_TOOLS_JUDGE_RUNNABLE_H

#include <string>

namespace judge {

// "" when path is an ELF program for the judge's own machine (class, byte
// order and machine as in the judge itself) or a script whose #!
// interpreter is an executable file; otherwise why not, such as "not a
// program this system can run (no ELF header and no #! line)".
std::string WhyNotRunnable(const std::string& path);

}  // namespace judge

#endif
