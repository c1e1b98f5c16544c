// judge stress: random tests until the solution fails one, and that test
// shrunk to one a person can read.
//
//   judge stress [options] SOLUTION
#ifndef SUSPECTS_TOOLS_JUDGE_STRESS_H
#define SUSPECTS_TOOLS_JUDGE_STRESS_H

#include <filesystem>
#include <string>
#include <vector>

namespace judge {

// args: the arguments after "stress". Returns the exit status: 1 when a
// failing test was found, 0 when none was, 2 for a usage or set-up error,
// 128 + the signal's number when a signal ended it.
int StressMain(const std::vector<std::string>& args, const std::filesystem::path& judge_folder);

}  // namespace judge

#endif
