// judge task [options] [TASK]: every solution of a task folder built and
// judged over every test in the sandbox, each row held to the rule of its
// folder (tools/judge/task_folder.h).
#ifndef SUSPECTS_TOOLS_JUDGE_TASK_COMMAND_H
#define SUSPECTS_TOOLS_JUDGE_TASK_COMMAND_H

#include <filesystem>
#include <string>
#include <vector>

namespace judge {

extern const char* const TaskHelpText;

// args: those after "task". Returns the exit status: 0 when every
// solution matches its folder's rule, 1 when one does not, 2 for a usage
// or set-up error (nothing is run then), 128 + the signal's number when a
// signal ended it.
int TaskMain(const std::vector<std::string>& args, const std::filesystem::path& judge_folder);

}  // namespace judge

#endif
