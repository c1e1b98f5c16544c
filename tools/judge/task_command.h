// judge task [options] [TASK]: every solution of a task folder built and
// judged over every test in the sandbox, each row held to the rule of its
// folder (tools/judge/task_folder.h).
#ifndef SUSPECTS_TOOLS_JUDGE_TASK_COMMAND_H
#define SUSPECTS_TOOLS_JUDGE_TASK_COMMAND_H

#include <filesystem>
#include <string>
#include <vector>

#include "tools/judge/options.h"
#include "tools/judge/task_results.h"

namespace judge {

extern const char* const TaskHelpText;

// args: those after "task". Returns the exit status: 0 when every
// solution matches its folder's rule, 1 when one does not, 2 for a usage
// or set-up error (nothing is run then), 128 + the signal's number when a
// signal ended it.
int TaskMain(const std::vector<std::string>& args, const std::filesystem::path& judge_folder);

// All of judge task but the report: every solution of the task folder
// options.tests built (into build_dir, kept, when it is not "") and judged
// over every test. Throws UsageError before anything runs; after a stop
// request the results are not whole.
TaskResults JudgeTaskFolder(const Options& options, const std::string& build_dir = "");

}  // namespace judge

#endif
